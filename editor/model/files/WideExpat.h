#pragma once
// The wide build of Expat (names and text as UTF-16), for the XML model reader and the Atom feed reader. The
// program links the narrow Expat too, and both export the same names, so the wide library is
// linked as a private copy whose symbols carry the prefix QmWide_ (see CMakeLists.txt); this
// header maps the calls its readers make onto that copy. Include it instead of <expat.h>.

#define XML_UNICODE
#define XML_ParserCreate_MM QmWide_XML_ParserCreate_MM
#define XML_ParserFree QmWide_XML_ParserFree
#define XML_ParserReset QmWide_XML_ParserReset
#define XML_SetStartDoctypeDeclHandler QmWide_XML_SetStartDoctypeDeclHandler
#define XML_SetUserData QmWide_XML_SetUserData
#define XML_SetElementHandler QmWide_XML_SetElementHandler
#define XML_SetCharacterDataHandler QmWide_XML_SetCharacterDataHandler
#define XML_GetBuffer QmWide_XML_GetBuffer
#define XML_ParseBuffer QmWide_XML_ParseBuffer
#define XML_Parse QmWide_XML_Parse
#define XML_StopParser QmWide_XML_StopParser
#define XML_GetErrorCode QmWide_XML_GetErrorCode
#include <expat.h>

static_assert(sizeof(XML_Char) == sizeof(char16_t), "the wide Expat takes UTF-16 text");

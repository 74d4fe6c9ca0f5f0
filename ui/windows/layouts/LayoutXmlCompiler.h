#pragma once
// The layout XML compiler: turns the token list of a layout document (the XML token reader's
// element and text tokens, with their depths) into a binary layout stream.
//
//   <graph> <object clsid="0x…" id="5"> <prop propid="0x10" type="int32" value="-5"/>
//     <prop propid="…" type="object" count="2"> <value value="5"/> <object clsid="…"/> </prop>
//   </object> </graph>
//
// Objects are numbered after the image, texture and hit-mask entries their values name, in the
// order their elements end; references by id resolve after the whole document. Every failure
// ends the compile without a stream, with a message that names what failed.

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::Xml {
struct cXmlToken;
}

namespace Zo::AxlWin {

// The type code of a compiler type name, 0 when the name is unknown.
uint16_t LayoutTypeCode(const char16_t* name);

// False, with a message in error (when given), on a document the stream cannot hold.
bool CompileLayoutXml(const Xml::cXmlToken* tokens, std::vector<uint8_t>& out, std::string* error = nullptr);

} // namespace Zo::AxlWin

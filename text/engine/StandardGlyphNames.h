#pragma once
// The standard glyph names shared by the Type 1 and AFM readers: 288 records, the first 256 in
// Macintosh Roman code order (0 ".notdef", 1..31 and 127 the control-character names ".SOH" ...
// ".DEL"), then the 32 names of the Macintosh glyph order without a Macintosh Roman code
// ("Lslash" ... "dcroat"). Each record gives the name's Macintosh Roman code, its Adobe
// StandardEncoding code, its ISOLatin1Encoding code (accents at 0x90..0x9F), its index in the
// 258-name Macintosh glyph order and its rank in alphabetical order; 0xFFFF where it has none.

#include <cstdint>

namespace ZoText {

struct StandardGlyphName
{
    const char* name;
    uint16_t macCode;
    uint16_t standardCode;
    uint16_t latin1Code;
    uint16_t macOrder;
    uint16_t alphabeticRank;
};

inline constexpr int kStandardGlyphNameCount = 288;
extern const StandardGlyphName kStandardGlyphNames[kStandardGlyphNameCount];

// The Macintosh Roman code of name (length bytes, not NUL-terminated), 0xFFFF when it is not a
// standard name; the StandardEncoding and ISOLatin1Encoding codes and the record index go to
// the outputs given (0xFFFF, 0xFFFF and -1 for an unknown name).
uint16_t FindStandardGlyphName(const char* name, int32_t length, uint16_t* standardCode, uint16_t* latin1Code,
                               int32_t* record);

} // namespace ZoText

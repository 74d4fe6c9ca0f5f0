#pragma once
// The built-in font's file: a small TrueType face of printable ASCII, family "Embedded", style
// "Regular", the one face the font server has when nothing else is installed. Generated (see
// tools/make_embedded_font.py).

#include <cstdint>

namespace ZoText {

extern const uint8_t kEmbeddedFontData[];
extern const uint32_t kEmbeddedFontSize;

} // namespace ZoText

#pragma once
// The UI's style sheets and the fonts they name. A style sheet is a record (type 0x0248F226,
// group 0x0248E873) that the text engine's style-sheet parser reads into the style manager;
// its "font" directives name font records, loaded into the font server. The parser comes
// with the text engine's fonts and styles; the font directive's handling is here.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string_view>

namespace StyleSheetFonts {

inline constexpr uint32_t kStyleSheetType = 0x0248F226;
inline constexpr uint32_t kFontGroup = 0x0248E873;
// The font record types, tried in this order.
inline constexpr uint32_t kFontType = 0x027C5CEF;
inline constexpr uint32_t kFontTypeAlternative = 0x043B1EC5;

// The key a font directive's value names: the value up to its first dot (the whole value
// without one), hashed lower-case, under the type.
Zo::ResourceKey FontKey(std::u16string_view value, uint32_t type);

// A style-sheet directive: ignored with fewer than 2 arguments or another name than "font"
// (case ignored); otherwise the font record opens (the localized groups first when
// localized), trying the second type when the first does not open, and is handed to the font
// server. A stream the font server does not take is closed. True when a font was loaded.
bool OnStyleSheetFont(int32_t argumentCount, std::u16string_view name, std::u16string_view value, bool localized);

} // namespace StyleSheetFonts

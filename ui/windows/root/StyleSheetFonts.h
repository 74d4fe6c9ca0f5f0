#pragma once
// The UI's style sheets and the fonts they name. A style sheet is a record (type 0x0248F226,
// group 0x0248E873) that the text engine's style-sheet parser reads into the style manager;
// its "font" directives name font records, loaded into the font server.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string_view>

namespace ZoText {
class StyleManager;
}

namespace StyleSheetFonts {

inline constexpr uint32_t kStyleSheetType = 0x0248F226;
inline constexpr uint32_t kFontGroup = 0x0248E873;
inline constexpr uint32_t kStyleSheetGroup = 0x0248E873;
// The UI's two style sheets: the base one and "UITextStyles" (its lower-case FNV-1).
inline constexpr uint32_t kBaseStyleSheet = 0x94DA47E5;
inline constexpr uint32_t kUITextStyleSheet = 0x0319C890;
// The font record types, tried in this order.
inline constexpr uint32_t kFontType = 0x027C5CEF;
inline constexpr uint32_t kFontTypeAlternative = 0x043B1EC5;

// The key a font directive's value names: the value up to its first dot (the whole value
// without one), hashed lower-case, under the type.
Zo::ResourceKey FontKey(std::u16string_view value, uint32_t type);

// A style-sheet directive: ignored with fewer than 2 arguments or another name than "font"
// (case ignored); otherwise the font record opens (the localized groups first when
// localized), trying the second type when the first does not open, and is handed to the font
// server as a copy of its bytes; the record is closed either way. True when a font was loaded.
bool OnStyleSheetFont(int32_t argumentCount, std::u16string_view name, std::u16string_view value, bool localized);

enum class SheetLoad
{
    kMissing, // the record does not open: skipped
    kLoaded,  // parsed without an error
    kFailed,  // the parser reported an error (the rules before it stay added)
};

// Opens the style sheet {instance, type, group} (the localized groups first when localized),
// reads it whole, closes it and parses it into styles, its directives going to
// OnStyleSheetFont with the localized flag.
SheetLoad LoadStyleSheet(uint32_t instance, bool localized, ZoText::StyleManager* styles);

// The UI's sheets in their order: the base sheet, its localized copy, "UITextStyles", its
// localized copy. The number that loaded.
uint32_t LoadUIStyleSheets(ZoText::StyleManager* styles);

} // namespace StyleSheetFonts

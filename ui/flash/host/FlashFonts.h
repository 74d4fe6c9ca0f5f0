#pragma once
// The fonts of the Flash movies by language: "$Header" and "$Body" map to the fonts of the
// language's font movie (Cyrillic faces for Russian; the header font at 0.9 for German).

#include "compat/flashkit/KitFontMap.h"

#include <string>

// Fills the map for a language code (its first two characters count, in any letter case).
void FillFlashFontMap(FlashKit::cFontMap& map, const std::u16string& language);
// The font movie of the language: "data:\UI\Scaleform\FontLibrary\fonts-<code>.swf".
std::string FlashFontMoviePath(const std::u16string& language);

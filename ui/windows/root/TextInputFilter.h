#pragma once
// The text-input character filter of the UI: under the "zh-cn" locale the CJK ideographs,
// radicals, kana and symbol blocks that the UI's fonts cannot show are typed as "?". Every
// other locale leaves characters as they are.

#include <cstdint>

// Whether the filter replaces characters (set for the "zh-cn" locale).
extern bool gUICjkFilter;

// Sets the filter for the current locale (ASCII case ignored).
void SetCjkFilterForLocale();
// Sets the filter for the locale name.
void SetCjkFilterForLocale(const char16_t* locale);
// May rewrite the character; always true (the character is kept).
bool FilterTextInputChar(char16_t& character);

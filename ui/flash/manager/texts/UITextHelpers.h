#pragma once
// The small pieces every UI text builder shares: a localized string's raw text, numbers
// written as the texts want them (whole numbers saturate at the 32-bit range), the FNV-1 ids
// of token names, and detokenizing with one extra translator asked first.

#include "app/kernel/StringDetokenizer.h"

#include <cstdint>
#include <string>

// String tables (the lower-case FNV-1 of their names).
inline constexpr uint32_t kItemTextTable = 0x068BDBB3;
inline constexpr uint32_t kAbilityTextTable = 0x46A91A19;
inline constexpr uint32_t kUpgradeTextTable = 0x3AE82676;
inline constexpr uint32_t kRarityWordTable = 0x077B4CC2;
inline constexpr uint32_t kCreatureNameTable = 0x0B6A9B6A;
// Tokens of the item and ability texts.
inline constexpr uint32_t kTokenValue = 0x658BD41E;

// The raw (not yet detokenized) text of (table, string id); false when it is missing.
bool LookUpRawText(uint32_t table, uint32_t stringId, std::u16string& out);
// The text of (table, string id) with the override tokens replaced and every other token
// through the program's detokenizer; "***" for a missing string.
std::u16string LocalizedText(uint32_t table, uint32_t stringId, const cStringDetokenizer::Override* overrides = nullptr,
                             uint32_t count = 0);

// Replaces the ~tokens~ of text: the override entries first, then the translator (may be
// null), then the program's detokenizer. A token nobody knows keeps its tildes; "~~" is one
// "~"; an unterminated token is kept as it stands.
std::u16string DetokenizeWith(const std::u16string& text, cStringTokenTranslator* translator,
                              const cStringDetokenizer::Override* overrides = nullptr, uint32_t count = 0);

// The lower-case FNV-1 id of a token name.
uint32_t TokenId(const std::u16string& name);
uint32_t TokenId(const char* name);

// 8-bit ASCII into 16-bit text.
std::u16string AsciiTo16(const char* text);
// printf of one double with a format such as "%+.0f" or "%.1f", as 16-bit text.
std::u16string FormatFloat16(const char* format, double value);
// "%d" of a whole number given as a double (truncated towards zero, saturating).
std::u16string FormatWhole16(double value);
// Rounds to the nearest whole number, ties to even; and upwards: the nearest, plus 1 when
// that is below the value.
double RoundNearestEven(double value);
double RoundUp(double value);

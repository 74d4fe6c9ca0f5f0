#pragma once
// Text utilities: wildcard matching with '*' and '?', and splitting a line into fields at a
// delimiter with double quotes that protect delimiters. Each in an 8-bit and a 16-bit form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zo::TextUtil {

// Splitting without a limit on the number of fields.
inline constexpr uint32_t kSplitNoLimit = 0xFFFFFFFFu;

// Exact wildcard match of text against pattern: '?' matches any one character, '*' any run of
// characters, every other pattern character itself. A '*' that ends the pattern matches whatever
// remains; once the text has ended, only the end of the pattern (or such a final '*') matches,
// so "a**" does not match "a". Runs in time bounded by the product of the two lengths.
bool WildcardMatchExact(const char* text, const char* pattern);
bool WildcardMatchExact16(const char16_t* text, const char16_t* pattern);

// Overwrites a secret's bytes with zeros (a write the compiler keeps), then empties it.
void WipeString(std::string& text);

// text without the characters of blanks at both ends.
std::string Trim(std::string_view text, std::string_view blanks = " \t");

// As the exact match, or, when not caseSensitive, with ASCII letters folded to lower case.
bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive);
bool WildcardMatch16(const char16_t* text, const char16_t* pattern, bool caseSensitive);

// Cuts text (length characters, or -1 for zero-terminated) into fields at delimiter and stores
// them as elements 0 to n - 1 of fields, growing it as needed (elements beyond n keep what they
// held); returns n. Blanks and tabs at both ends of the text are dropped first. A blank
// delimiter splits at runs of blanks and tabs and never yields empty fields; any other
// delimiter yields an empty field between two delimiters in a row, and blanks and tabs at
// the end of each field before a delimiter and at the start of the next field are dropped.
// A delimiter inside an odd number of double quotes belongs to the field; a field that begins
// and ends with a double quote loses both. Stops after maximum fields.
uint32_t Split(const char* text, int32_t length, char delimiter, std::vector<std::string>& fields,
               uint32_t maximum = kSplitNoLimit);
uint32_t Split16(const char16_t* text, int32_t length, char16_t delimiter, std::vector<std::u16string>& fields,
                 uint32_t maximum = kSplitNoLimit);

} // namespace Zo::TextUtil

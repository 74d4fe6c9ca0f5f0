#pragma once
// Zero-terminated 8-bit and 16-bit text: length, copy, bounded copy and append, search,
// tokenising, comparison and case folding.
//
// Lengths and results count characters: bytes for 8-bit text, 16-bit units for 16-bit text.
// Case folding is ASCII only: 'A'..'Z' <-> 'a'..'z' through two fixed 256-entry tables;
// 8-bit functions fold every byte through the table (so bytes 0x80..0xFF stay as they are),
// 16-bit functions fold characters below 256 through it and leave the others unchanged.
// Nothing here depends on the C library's locale.
//
// Every function that has a 16-suffixed name also has a char16_t overload of the plain
// name, and the 8-bit-only functions of the classic C library have char16_t overloads too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Zo::StdC {

constexpr std::array<uint8_t, 256> MakeCaseTable(bool lower)
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int c = i;
        if (lower && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        else if (!lower && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(c);
    }
    return table;
}

// The case-folding tables: kLowerCaseTable['A'] == 'a', kUpperCaseTable['a'] == 'A', every
// other entry maps a code to itself.
inline constexpr std::array<uint8_t, 256> kLowerCaseTable = MakeCaseTable(true);
inline constexpr std::array<uint8_t, 256> kUpperCaseTable = MakeCaseTable(false);

inline char ToLowerAscii(char c) { return static_cast<char>(kLowerCaseTable[static_cast<uint8_t>(c)]); }
inline char ToUpperAscii(char c) { return static_cast<char>(kUpperCaseTable[static_cast<uint8_t>(c)]); }
inline char16_t ToLowerAscii(char16_t c) { return c < 256 ? static_cast<char16_t>(kLowerCaseTable[c]) : c; }
inline char16_t ToUpperAscii(char16_t c) { return c < 256 ? static_cast<char16_t>(kUpperCaseTable[c]) : c; }
// Latin-1's lower-case table, for callers that sort or search names in Western European text:
// 'A'..'Z' and U+00C0..U+00DE (but the multiplication sign U+00D7) onto their small letters,
// every other code to itself. The functions above keep to ASCII.
constexpr std::array<uint8_t, 256> MakeLatin1LowerCaseTable()
{
    std::array<uint8_t, 256> table = MakeCaseTable(true);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            table[static_cast<size_t>(c)] = static_cast<uint8_t>(c + 0x20);
    return table;
}
inline constexpr std::array<uint8_t, 256> kLatin1LowerCaseTable = MakeLatin1LowerCaseTable();
inline char16_t ToLowerLatin1(char16_t c) { return c < 256 ? static_cast<char16_t>(kLatin1LowerCaseTable[c]) : c; }

// A copy of the text with every byte folded through the lower-case table.
inline std::string ToLowerAscii(std::string text)
{
    for (char& c : text)
        c = ToLowerAscii(c);
    return text;
}

// Number of characters before the terminator (Strlen16: 0 for null).
size_t Strlen(const char* text);
size_t Strlen16(const char16_t* text);
inline size_t Strlen(const char16_t* text) { return Strlen16(text); }

// Copies the text with its terminator; returns the destination. Strcpy16 moves the text
// (overlapping buffers allowed).
char* Strcpy(char* destination, const char* source);
char16_t* Strcpy16(char16_t* destination, const char16_t* source);
inline char16_t* Strcpy(char16_t* destination, const char16_t* source) { return Strcpy16(destination, source); }

// When n > 0 copies at most n - 1 characters and always terminates; n == 0 writes nothing.
// Returns the length of the source (truncation happened when the result >= n).
size_t Strlcpy(char* destination, const char* source, size_t n);
size_t Strlcpy16(char16_t* destination, const char16_t* source, size_t n);
inline size_t Strlcpy(char16_t* destination, const char16_t* source, size_t n) { return Strlcpy16(destination, source, n); }

// Appends the source to the text in a buffer of n characters; returns the length of the text it
// tried to create (existing length + source length; the existing length counts as 0 when n is 0).
// A destination without a terminator within its n cells is neither read nor written beyond n:
// it is left as it is and the result is n + source length.
size_t Strlcat(char* destination, const char* source, size_t n);
size_t Strlcat16(char16_t* destination, const char16_t* source, size_t n);
inline size_t Strlcat(char16_t* destination, const char16_t* source, size_t n) { return Strlcat16(destination, source, n); }

// Difference of the first differing characters, compared unsigned; 0 when equal.
int Strcmp(const char* a, const char* b);
int Strcmp16(const char16_t* a, const char16_t* b);
inline int Strcmp(const char16_t* a, const char16_t* b) { return Strcmp16(a, b); }

// As Strcmp on ASCII case-folded (lower-cased) characters.
int Stricmp(const char* a, const char* b);
int Stricmp16(const char16_t* a, const char16_t* b);
inline int Stricmp(const char16_t* a, const char16_t* b) { return Stricmp16(a, b); }

// Case-folded comparison of at most n characters, stopping after a terminator.
int Strnicmp(const char* a, const char* b, size_t n);
int Strnicmp16(const char16_t* a, const char16_t* b, size_t n);
inline int Strnicmp(const char16_t* a, const char16_t* b, size_t n) { return Strnicmp16(a, b, n); }

// First occurrence of the pattern; the text itself for an empty pattern; null when absent.
const char* Strstr(const char* text, const char* pattern);
const char16_t* Strstr16(const char16_t* text, const char16_t* pattern);
inline const char16_t* Strstr(const char16_t* text, const char16_t* pattern) { return Strstr16(text, pattern); }

// First occurrence ignoring ASCII case.
const char* Stristr(const char* text, const char* pattern);
const char16_t* Stristr16(const char16_t* text, const char16_t* pattern);
inline const char16_t* Stristr(const char16_t* text, const char16_t* pattern) { return Stristr16(text, pattern); }

// Last occurrence (searched from the end); the text itself for an empty pattern; null when absent.
const char* Strrstr(const char* text, const char* pattern);
const char16_t* Strrstr16(const char16_t* text, const char16_t* pattern);
inline const char16_t* Strrstr(const char16_t* text, const char16_t* pattern) { return Strrstr16(text, pattern); }

// Last occurrence of the character; for character 0 the terminator's position; null when absent.
const char* Strrchr(const char* text, char c);
const char16_t* Strrchr16(const char16_t* text, char16_t c);
inline const char16_t* Strrchr(const char16_t* text, char16_t c) { return Strrchr16(text, c); }

// Length of the leading part that holds no character of the set / only characters of the set.
size_t Strcspn(const char* text, const char* set);
size_t Strcspn16(const char16_t* text, const char16_t* set);
inline size_t Strcspn(const char16_t* text, const char16_t* set) { return Strcspn16(text, set); }
size_t Strspn(const char* text, const char* set);
size_t Strspn16(const char16_t* text, const char16_t* set);
inline size_t Strspn(const char16_t* text, const char16_t* set) { return Strspn16(text, set); }

// Next token of text (or, for a null text, of the text the context holds). Leading delimiters
// are skipped; the delimiter after the token is overwritten with 0 and the context points after
// it; at the end of the text the context becomes null and so does the result.
char* Strtok(char* text, const char* delimiters, char** context);
char16_t* Strtok16(char16_t* text, const char16_t* delimiters, char16_t** context);
inline char16_t* Strtok(char16_t* text, const char16_t* delimiters, char16_t** context) { return Strtok16(text, delimiters, context); }

// Lower-/upper-case in place through the ASCII tables (8-bit: bytes below 0x80; 16-bit:
// characters below 256); return the text.
char* Strlwr(char* text);
char16_t* Strlwr16(char16_t* text);
inline char16_t* Strlwr(char16_t* text) { return Strlwr16(text); }
char* Strupr(char* text);
char16_t* Strupr16(char16_t* text);
inline char16_t* Strupr(char16_t* text) { return Strupr16(text); }

} // namespace Zo::StdC

namespace zostl {
// Lower-cases a 16-bit string: characters below 256 through the ASCII table, others unchanged.
void WStringMakeLower(std::u16string& text);
} // namespace zostl

// Removes leading and trailing blanks (space, tab, line feed, carriage return, vertical tab,
// form feed) from a 16-bit string in place; a string of blanks becomes empty.
void TrimWideString(std::u16string& text);

#pragma once
// Small string and number helpers of the text library. Case folding is ASCII only: A-Z and
// a-z, nothing else.

#include <cstdint>
#include <string>

namespace ZoText {

// U+00AD, U+034F, U+200B-U+200F, U+2028, U+202A-U+202E, U+2060-U+2063 and U+FEFF.
bool IsIgnorableFormatChar(char16_t c);
// Copies src with its terminator when it fits in capacity, else capacity - 1 units and a
// terminator (nothing for capacity 0); returns the length of src.
uint32_t CopyString16(char16_t* dst, const char16_t* src, uint32_t capacity);
// Reads src up to a 0 byte or maxLength bytes (0xFFFFFFFF: no limit), writes the first
// capacity - 1 zero-extended and a terminator when dst and capacity are given; returns the
// number of bytes read.
uint32_t WidenString8(char16_t* dst, const char* src, uint32_t capacity, uint32_t maxLength);
void LowerCaseAscii16(char16_t* s);
// The difference of the first differing folded units; 0 when equal.
int32_t CompareNoCase8(const char* a, const char* b);
int32_t CompareNoCase16(const char16_t* a, const char16_t* b);
// The first occurrence of pattern in text, folded; an empty pattern gives text.
const char* FindNoCase8(const char* text, const char* pattern);
const char16_t* FindNoCase16(const char16_t* text, const char16_t* pattern);
// The next token of src up to delimiter (consumed, not copied), at most maxUnits units
// (0xFFFFFFFF: no limit) into out while room is left; *position advances one per unit
// taken. False for a null or empty src or maxUnits 0.
bool NextToken16(const char16_t* src, uint32_t maxUnits, char16_t delimiter, char16_t* out, uint32_t outCapacity,
                 const char16_t** position);
double ParseFloat(const char* text);
uint32_t ParseUInt(const char* text);
// The single-precision float whose big-endian bytes are p[0..3].
float ReadFloatBE(const uint8_t* p);
// False when the string ends in "/", ":" or "\"; otherwise appends "\" and returns true.
bool EnsureTrailingSeparator(std::u16string& path);
// name without " * / : < > ? \ |, cut to 256 units, into out (room for 257); true when not empty.
bool MakeFileName(const char16_t* name, char16_t* out);
// Lexicographic a < b over four floats; an unordered pair (NaN) is not less.
bool Vector4Less(const float a[4], const float b[4]);

} // namespace ZoText

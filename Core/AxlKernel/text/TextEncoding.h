#pragma once
// Conversion between the program's two text forms (8-bit strings holding UTF-8, 16-bit strings
// holding UTF-16 code units) and to and from code pages.
//
// Characters outside the Basic Multilingual Plane travel as surrogate pairs in 16-bit text and
// as four-byte sequences in UTF-8. A lone surrogate unit (invalid UTF-16, e.g. a damaged file
// name) is carried as its three-byte form, and that form reads back as the same unit, so such
// text survives a round trip.
//
// UTF-8, UTF-16, ASCII and Latin-1 are converted natively; other code pages go through iconv and
// are reported unsupported (nothing produced, 0 consumed) when iconv does not know them.
// The "system code page" (kEncodingSystem, and code page 0) is UTF-8 on this platform.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zo::TextEncoding {

// Encoding identifiers. Any other value is a code page number (0 = the system code page).
constexpr int32_t kEncodingUTF16Alias = 1;   // treated as kEncodingUTF16
constexpr int32_t kEncodingSystem = 2;       // the system code page: UTF-8 here
constexpr int32_t kEncodingASCII = 4;
constexpr int32_t kEncodingUTF8 = 8;
constexpr int32_t kEncodingUTF16 = 16;       // UTF-16 code units in machine order
constexpr int32_t kEncodingUTF32 = 32;       // measured only; no conversion exists
// Code page numbers this module knows natively.
constexpr int32_t kCodePageUTF16LE = 1200;   // = kEncodingUTF16 on this little-endian machine
constexpr int32_t kCodePageUTF16BE = 1201;
constexpr int32_t kCodePageASCII = 20127;
constexpr int32_t kCodePageLatin1 = 28591;
constexpr int32_t kCodePageUTF8 = 65001;

// General converter. sourceLength is in units of the source encoding (bytes for 8-bit encodings,
// 16-bit units for UTF-16), or -1 for zero-terminated text (the terminator is not converted).
// On entry *destinationLength holds the destination's capacity in its units; on return the
// number of units produced. Returns the number of source units consumed: fewer than the source
// holds when the destination filled up (never in the middle of a character) or at the first
// malformed UTF-8 sequence. Nothing is terminated. A null destination measures UTF-8 <-> UTF-16
// conversions within the given capacity; code-page conversions need a destination (result 0).
// Unsupported pairs (UTF-32, two code pages, a conversion in place) produce nothing, return 0.
int32_t Convert(const void* source, int32_t sourceLength, int32_t sourceEncoding,
                void* destination, int32_t* destinationLength, int32_t destinationEncoding);

// Two-step conversion through a UTF-16 intermediate; returns the source length when everything
// was converted, else 0 with *destinationLength 0.
int32_t ConvertThroughUTF16(const void* source, int32_t sourceLength, int32_t sourceEncoding,
                            void* destination, int32_t* destinationLength, int32_t destinationEncoding);

// Buffer conversions. Both ALWAYS terminate the destination when capacity > 0 (the text is
// converted into capacity - 1 units) and return the length of the text produced, without the
// terminator. *truncated (when given) tells whether the source was cut (by the capacity or, for
// ConvertToUTF16, at a malformed sequence). length -1: zero-terminated source.
int32_t ConvertToUTF8(char* destination, int32_t capacity, const char16_t* source, int32_t length,
                      bool* truncated = nullptr);
int32_t ConvertToUTF16(char16_t* destination, int32_t capacity, const char* source, int32_t length,
                       bool* truncated = nullptr);

// Checking UTF-8: the length in bytes (1 to 4) of the sequence of one code point at the start
// of text (length bytes), or 0 where there is none or it is not well formed: a bad lead or
// continuation byte, a sequence cut short, an overlong form, a value above U+10FFFF, or a
// surrogate's three-byte form (which the conversions above carry for a round trip).
size_t WellFormedUTF8Length(const char* text, size_t length);

} // namespace Zo::TextEncoding

// String-object conversions (length -1: zero-terminated). A null text gives an empty string.
// Malformed UTF-8 ends ConvertToString16's text at that point.
std::string ConvertToString8(const char16_t* text, int32_t length = -1);
std::string ConvertToString8FromString16(const std::u16string& text);
std::u16string ConvertToString16(const char* text, int32_t length = -1);
std::u16string ConvertToString16FromString8(const std::string& text);
// The same, replacing the contents of an existing string.
void ConvertToString8(std::string& out, const char16_t* text, int32_t length = -1);
void ConvertToString16(std::u16string& out, const char* text, int32_t length = -1);

namespace Zo::StdC {

// Zero-terminated source length for the two converters below.
constexpr size_t kUntilTerminator = static_cast<size_t>(-1);

// 16-bit text (up to sourceLength units or its first zero unit) into UTF-8. Sequences are
// written whole while they fit with one byte left for the terminator; once one does not fit
// nothing further is written, but the count goes on. The destination (when not null and
// capacity is not 0) is always terminated. Returns the number of bytes the whole text needs,
// without the terminator.
size_t Strlcpy16To8(char* destination, const char16_t* source, size_t capacity, size_t sourceLength);

// UTF-8 text (up to sourceLength bytes or its first zero byte) into 16-bit text; four-byte
// sequences become surrogate pairs. Returns the number of 16-bit units the whole text needs,
// without the terminator, or -1 for malformed input (a bad lead byte, a sequence cut short or a
// bad continuation byte); an overlong or out-of-range value ends the text quietly. Writing and
// termination as Strlcpy16To8, and a surrogate pair is never split.
ptrdiff_t Strlcpy8To16(char16_t* destination, const char* source, size_t capacity, size_t sourceLength);

} // namespace Zo::StdC

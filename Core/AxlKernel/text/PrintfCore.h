#pragma once
// The formatting cores behind Sprintf and its relatives: one core per character width walks a
// printf-style format and hands the pieces to a writer function.
//
// Conversions: d i u o x X b (base 2), c C s S, e E f F g G a A, p, %, n.
// Flags ' ', '#', '+', '-', '0'; width and precision as digits or '*' (at most 1,024 each;
// larger makes the conversion invalid). Invalid conversions are copied to the output as
// they stand.
//
// Arguments are read by type (va_arg), so the size prefixes mean, on this 64-bit platform:
//   (none), I32   int / unsigned int (32-bit)
//   hh, I8        int narrowed to 8 bits      h, I16     int narrowed to 16 bits
//   l             long (64-bit here)          ll, I64    long long (64-bit)
//   j             intmax_t (64-bit)           z          size_t / ssize_t (64-bit)
//   t             ptrdiff_t (64-bit)          L          64-bit for integers; long double for floats
//   I128          a 128-bit integer (__int128), printed in full
// Floating conversions read a double (a long double with L). %p reads a pointer and prints its
// 64 bits in lower-case hexadecimal without a prefix (0x1A2B -> 1a2b).
// Characters and text: in the 8-bit core %s / %c are 8-bit and %S / %C / %ls / %lc are 16-bit
// (char16_t); in the 16-bit core %s / %c are 16-bit and %S / %C / %hs / %hc are 8-bit. 8-bit
// text is UTF-8: 16-bit text written by the 8-bit core is converted to UTF-8 (surrogate pairs to
// four-byte sequences), and the 16-bit core reads 8-bit text as UTF-8 (malformed UTF-8 makes the
// field invalid). A null text pointer prints "(null)". A precision counts units of the argument's
// own width and never splits a UTF-8 sequence or a surrogate pair; long text of the other width
// is converted in pieces, so it is never cut by the work buffer.
// %g / %G: the value's decimal exponent x (with precision + 1 significant digits) chooses the
// fixed form with `precision` decimals when -5 < x < precision, else the exponent form with
// precision + 1 significant digits ('E' for %G, %a, %A); trailing zeros and a bare decimal point
// are dropped unless '#' is given (%g of 1.5 -> 1.5, %#g of 1.5 -> 1.500000, %g of 1e-5 -> 1e-05).
// %n is never honoured: format texts come from scripts and localisation data, so its pointer
// argument is consumed and nothing is written through it.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Zo::StdC {

// One parsed conversion conversion.
struct FormatData
{
    int32_t mAlignment;    // 0 left ('-'), 1 right (default), 2 right with zero fill ('0')
    int32_t mSignMode;     // 1 minus only (default), 2 always a sign ('+'), 3 blank for positive (' ')
    int32_t mAlternate;    // 0 or 1 ('#')
    int32_t mWidth;        // 0 .. kFormatLimit
    int32_t mPrecision;    // 0 .. kFormatLimit, or kPrecisionNotGiven
    int32_t mSizePrefix;   // one of the kPrefix values
    int32_t mConversion;   // the conversion character, '%' for "%%", 0 when invalid
    int32_t mDecimalPoint; // '.'
};

constexpr int32_t kFormatLimit = 1024;
constexpr int32_t kPrecisionNotGiven = 0x7FFFFFFF;
// Characters of the work buffer in which one field is built, backwards from its end.
constexpr size_t kFormatWorkBufferSize = 1032;

enum : int32_t {
    kPrefixNone = 0,
    kPrefixHH = 1,      // also: 8-bit text or character
    kPrefixH = 2,
    kPrefixL = 4,
    kPrefixLL = 5,
    kPrefixJ = 6,
    kPrefixZ = 7,
    kPrefixT = 8,
    kPrefixCapitalL = 10,
    kPrefixWide = 11,   // 16-bit text or character
    kPrefixI8 = 12,
    kPrefixI16 = 13,
    kPrefixI32 = 14,
    kPrefixI64 = 15,
    kPrefixI128 = 16,
};

// The buffer writer's state.
struct SprintfContext
{
    void* mBuffer;       // char* or char16_t*
    uint32_t mPosition;  // characters written so far
    uint32_t mCapacity;  // characters the buffer may receive
    bool mOverflow;      // set once something did not fit; nothing more is taken then
};

// Writers return the number of characters they took, or -1 to stop formatting.
using PrintfWriter = int32_t (*)(const char* data, int32_t count, void* context);
using PrintfWriter16 = int32_t (*)(const char16_t* data, int32_t count, void* context);

// Return the total number of characters of the output (literal text and every padded field),
// whether or not the writer took them all, or -1 as soon as a writer call returns -1 (or the
// total would exceed INT32_MAX).
int VprintfCore(PrintfWriter writer, void* context, const char* format, va_list args);
int VprintfCore16(PrintfWriter16 writer, void* context, const char16_t* format, va_list args);

// Parses the conversion at percent (which points at a '%'), consuming '*' arguments from
// *args; returns the position after it. data.mConversion is 0 when it is invalid.
const char* ReadFormat(const char* percent, FormatData& data, va_list* args);
const char16_t* ReadFormat(const char16_t* percent, FormatData& data, va_list* args);

// Build one field backwards from workEnd (the end of a kFormatWorkBufferSize work buffer) and
// return its start, or null when it cannot be formatted. WriteInteger32 reads value as int32_t
// for 'd' and 'i'; WriteInteger64 as int64_t.
char* WriteInteger32(const FormatData& data, uint32_t value, char* workEnd);
char* WriteInteger64(const FormatData& data, uint64_t value, char* workEnd);
char* WriteDouble(const FormatData& data, double value, char* workEnd);

// Buffer writers over a SprintfContext. StringWriter8 never splits a UTF-8 sequence: when the
// data does not fit it takes the longest prefix of whole sequences and sets the overflow mark.
// StringWriter16 likewise never splits a surrogate pair. Neither fails.
int32_t StringWriter8(const char* data, int32_t count, void* context);
int32_t StringWriter16(const char16_t* data, int32_t count, void* context);

} // namespace Zo::StdC

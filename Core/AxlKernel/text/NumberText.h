#pragma once
// Conversions between numbers and text, 8-bit and 16-bit, independent of the C library's locale
// ("1.5" reads as 1.5 whatever LC_NUMERIC says).
//
// Character classes: white space is tab, line feed, vertical tab, form feed, carriage return,
// blank and 0xA0; digits '0'..'9'; digit letters 'A'..'Z' / 'a'..'z' with the values 10..35.
// 16-bit characters of 256 and above are neither white space nor digits.

#include <cstddef>
#include <cstdint>

namespace Zo::StdC {

// ---- integer parsing ------------------------------------------------------------------------
// Skips white space, takes an optional sign, then digits of the base (0: "0x" selects 16, a
// leading '0' selects 8, else 10; base 16 skips a leading "0x"). Digits go on being consumed past
// an overflow; the result saturates (unsigned: all ones; signed: INT64_MIN for '-', INT64_MAX
// otherwise) and errno becomes ERANGE. A '-' negates also an unsigned result ("-1" gives all
// ones). A base below 0, equal to 1 or above 36, or text without a digit, gives 0 with *end at the
// start of the text. end may be null.
uint64_t StrtoInt64Core(const char* text, const char** end, int base, bool isUnsigned);
uint64_t StrtoInt64Core(const char16_t* text, const char16_t** end, int base, bool isUnsigned);

int64_t StrtoI64(const char* text, const char** end, int base);
uint64_t StrtoU64(const char* text, const char** end, int base);
int64_t StrtoI64_16(const char16_t* text, const char16_t** end, int base);
uint64_t StrtoU64_16(const char16_t* text, const char16_t** end, int base);
inline int64_t StrtoI64(const char16_t* text, const char16_t** end, int base) { return StrtoI64_16(text, end, base); }
inline uint64_t StrtoU64(const char16_t* text, const char16_t** end, int base) { return StrtoU64_16(text, end, base); }

// ---- float parsing --------------------------------------------------------------------------
// White space, optional sign, decimal digits, optional '.' and digits, optional 'e'/'E' with an
// optional sign and digits (the 'e' is consumed even when no digit follows). No "inf", "nan" or
// hexadecimal forms. The value is correctly rounded; it overflows to +-infinity and underflows
// to 0. *end (when end is not null) receives the first character not used.
double Atof(const char* text, const char** end = nullptr);
double Atof16(const char16_t* text, const char16_t** end = nullptr);
inline double Atof(const char16_t* text, const char16_t** end) { return Atof16(text, end); }

// ---- integer to text ------------------------------------------------------------------------
// Capacity a buffer needs for any 64-bit value in any radix: sign, 64 digits, terminator.
constexpr size_t kIntegerTextCapacity = 66;

// Writes '-' when negative is set, then the digits of value in radix (2..36; 'a'..'z' for digit
// values of 10 and above), terminates and returns the buffer. A radix outside 2..36 writes an
// empty text.
char* WriteDigits64(int radix, uint64_t value, char* buffer, bool negative);
char16_t* WriteDigits64(int radix, uint64_t value, char16_t* buffer, bool negative);

// A negative value gets a '-' in radix 10 only; in other radices it is written as its unsigned
// two's-complement pattern of its own width (I32toa of -255 in radix 16 gives ffffff01).
char* I32toa(int32_t value, char* buffer, int radix);
char* I64toa(int64_t value, char* buffer, int radix);
char* U64toa(uint64_t value, char* buffer, int radix);
char16_t* I32toa16(int32_t value, char16_t* buffer, int radix);
char16_t* I64toa16(int64_t value, char16_t* buffer, int radix);
char16_t* U64toa16(uint64_t value, char16_t* buffer, int radix);
inline char16_t* I32toa(int32_t value, char16_t* buffer, int radix) { return I32toa16(value, buffer, radix); }
inline char16_t* I64toa(int64_t value, char16_t* buffer, int radix) { return I64toa16(value, buffer, radix); }
inline char16_t* U64toa(uint64_t value, char16_t* buffer, int radix) { return U64toa16(value, buffer, radix); }

// ---- float to text --------------------------------------------------------------------------
// Writes value with at most `decimals` decimals, trailing zeros and a bare decimal point left
// out (3.0 -> "3", -0.0625 with 2 -> "-0.06"). With allowExponent, a value whose decimal
// exponent e is at least `decimals` or below -4 is written as mantissa, 'e', sign and the digits
// of |e| (123456.0 with 3 -> "1.235e+5"). Returns the buffer, or null when the text does not fit
// in capacity (terminator included): the buffer then holds a terminated prefix.
char* Ftoa(double value, char* buffer, int32_t capacity, int32_t decimals, bool allowExponent);
char16_t* Ftoa16(double value, char16_t* buffer, int32_t capacity, int32_t decimals, bool allowExponent);
inline char16_t* Ftoa(double value, char16_t* buffer, int32_t capacity, int32_t decimals, bool allowExponent)
{
    return Ftoa16(value, buffer, capacity, decimals, allowExponent);
}

// Digit generators in the manner of the classic ecvt/fcvt, correctly rounded (round half to even
// on the exact binary value). The buffer must hold kCvtBufferSize characters; at most
// kCvtBufferSize - 1 digits are produced.
// Ecvt: exactly digitCount (clamped to 1..kCvtBufferSize-1) significant digits; *decimalPoint is
// the position of the decimal point relative to the first digit (0 for the value 0).
// Fcvt: the digits of |value| rounded to `decimals` (clamped to 0..340) decimals, without leading
// zeros (an empty text when it rounds to 0, with *decimalPoint 0); *decimalPoint is the number of
// digits before the decimal point (negative when zeros follow the point first).
// *sign is 1 for a negative value (sign bit set), else 0. NaN and infinity give an empty text.
constexpr size_t kCvtBufferSize = 352;
char* Ecvt(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char* buffer);
char* Fcvt(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char* buffer);
char16_t* Ecvt16(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char16_t* buffer);
char16_t* Fcvt16(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char16_t* buffer);
inline char16_t* Ecvt(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char16_t* buffer)
{
    return Ecvt16(value, digitCount, decimalPoint, sign, buffer);
}
inline char16_t* Fcvt(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char16_t* buffer)
{
    return Fcvt16(value, decimals, decimalPoint, sign, buffer);
}

} // namespace Zo::StdC

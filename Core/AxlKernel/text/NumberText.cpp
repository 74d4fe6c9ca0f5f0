/*
 * Converts integers and floating-point numbers to and from text, for 8-bit and 16-bit characters
 * alike. Each job has one core template in the unnamed namespace, and the public functions at the
 * end only choose character type, signedness and buffer. Both parsers begin with SkipSpaceAndSign
 * and report where they stopped through end. Fixed-point output runs from FcvtCore through
 * WriteFixed into BoundedText, which enforces the capacity; the integer writers take no capacity
 * and rely on the caller for room. Floating-point conversion rests on from_chars and to_chars and
 * so ignores the C locale. The state touched outside the arguments is errno, set when an integer
 * overflows.
 */
#include "Core/AxlKernel/text/NumberText.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextInternal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace Zo::StdC {

namespace {

using TextInternal::Unit;

// Accepts tab to carriage return and the no-break space besides the blank. The terminator is not a
// space, so skipping loops stop at the end of the text.
template <typename C>
inline bool IsSpace(C c)
{
    const uint32_t u = Unit(c);
    return u == ' ' || (u >= 0x09 && u <= 0x0D) || u == 0xA0;
}

template <typename C>
inline bool IsDigit(C c)
{
    const uint32_t u = Unit(c);
    return u >= '0' && u <= '9';
}

// Value of a digit or digit letter, or 99.
template <typename C>
inline uint32_t DigitValue(C c)
{
    const uint32_t u = Unit(c);
    if (u >= '0' && u <= '9')
        return u - '0';
    // The bound keeps the table index in range, so no character from 256 up counts as a digit
    // letter. 99 exceeds the largest base, 36, so the comparison with the base is enough to end a
    // digit loop.
    if (u < 256) {
        const uint32_t upper = kUpperCaseTable[u];
        if (upper >= 'A' && upper <= 'Z')
            return upper - 'A' + 10;
    }
    return 99;
}

// Steps over leading white space and one sign; true when the sign is '-'.
template <typename C>
bool SkipSpaceAndSign(const C*& p)
{
    while (IsSpace(*p))
        ++p;
    // Only one sign is taken: in "+-5" the '-' is left standing, and the caller then finds no
    // digits.
    if (*p != '+' && *p != '-')
        return false;
    return *p++ == '-';
}

// Returns the 64 result bits for signed and unsigned callers alike; the signed wrappers cast them.
// When no number is found, end is set back to the start of the text, before any white space. errno
// is written only on overflow and never cleared, so a caller who tests it must zero it first.
template <typename C>
uint64_t StrtoCore(const C* text, const C** end, int base, bool isUnsigned)
{
    const C* p = text;
    const bool negative = SkipSpaceAndSign(p);
    if (base < 0 || base == 1 || base > 36) {
        if (end)
            *end = text;
        return 0;
    }
    // Base 0 takes the base from the prefix: "0x1F" is 31, "017" is 15 and "17" is 17. The octal
    // '0' is not skipped, because it is a digit itself and a lone "0" must still count as a
    // number.
    if (base == 0) {
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else {
            base = p[0] == '0' ? 8 : 10;
        }
    } else if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    }
    // "0x" followed by no hexadecimal digit: the '0' alone is the number.
    if (base == 16 && p > text && (p[-1] == 'x' || p[-1] == 'X') && DigitValue(*p) >= 16)
        --p;

    // The largest value is split by the base so that overflow is seen before it happens. For base
    // 10 the quotient is 1844674407370955161 and the remainder 5: once value equals the quotient,
    // a further digit up to 5 still fits and 6 does not.
    const uint64_t maximum = std::numeric_limits<uint64_t>::max();
    const uint64_t quotient = maximum / static_cast<uint64_t>(base);
    const uint64_t remainder = maximum % static_cast<uint64_t>(base);
    uint64_t value = 0;
    bool overflow = false;
    const C* digits = p;
    // Goes on through the digits after an overflow, so that end lands behind the whole number.
    for (uint32_t d; (d = DigitValue(*p)) < static_cast<uint32_t>(base); ++p) {
        if (value < quotient || (value == quotient && d <= remainder))
            value = value * static_cast<uint64_t>(base) + d;
        else
            overflow = true;
    }
    // No digit was read. A '0' just before this position means that the step back from "0x"
    // happened: "0xg" yields 0 with end at the 'x', not a failure.
    if (p == digits && !(digits > text && (digits[-1] == '0'))) {
        if (end)
            *end = text;
        return 0;
    }
    if (end)
        *end = p;
    // Overflow saturates. Signed results are the bit patterns of the smallest or largest 64-bit
    // integer; an unsigned one is the maximum, even after a '-'.
    if (overflow) {
        errno = ERANGE;
        if (isUnsigned)
            return maximum;
        return negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    }
    if (!isUnsigned) {
        // The negative side reaches one further than the positive, so -9223372036854775808 passes
        // without an error.
        if (negative && value > 0x8000000000000000ull) {
            errno = ERANGE;
            return 0x8000000000000000ull;
        }
        if (!negative && value > 0x7FFFFFFFFFFFFFFFull) {
            errno = ERANGE;
            return 0x7FFFFFFFFFFFFFFFull;
        }
    }
    // Negation is done in unsigned arithmetic, where it wraps: "-1" read as unsigned gives the
    // largest 64-bit value.
    return negative ? 0 - value : value;
}

// Scans the float syntax; returns the end and fills the narrowed mantissa-and-exponent text
// (sign excluded) into `out` when it holds any mantissa digit.
template <typename C>
double AtofCore(const C* text, const C** end)
{
    const C* p = text;
    const bool negative = SkipSpaceAndSign(p);
    // The sign stays outside the number because from_chars does not accept '+'; it is applied to
    // the finished value.
    const C* number = p;
    size_t mantissaDigits = 0;
    while (IsDigit(*p)) {
        ++p;
        ++mantissaDigits;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            ++mantissaDigits;
        }
    }
    // The two ends differ only when an exponent with digits follows, and the range handling below
    // relies on that.
    const C* mantissaEnd = p;
    const C* numberEnd = p;
    if (*p == 'e' || *p == 'E') {
        ++p;  // consumed even when no digit follows
        const C* exponent = p;
        if (*p == '+' || *p == '-')
            ++p;
        if (IsDigit(*p)) {
            while (IsDigit(*p))
                ++p;
            numberEnd = p;
        } else {
            // Goes back to just behind the 'e', so "2e+" gives 2 with end at the '+'. The number's
            // own end stays before the 'e', so from_chars never sees the incomplete exponent.
            p = exponent;
        }
    }
    if (end)
        *end = p;
    // Without a mantissa digit the result is a signed zero, and end stays where the scan stopped
    // instead of returning to the start as in StrtoCore.
    if (mantissaDigits == 0)
        return negative ? -0.0 : 0.0;

    // Narrow the number for from_chars (8-bit text is used in place).
    const size_t length = static_cast<size_t>(numberEnd - number);
    const char* first;
    std::string wide;
    char small[128];
    if constexpr (sizeof(C) == 1) {
        first = number;
    } else {
        char* narrow = small;
        // from_chars needs no terminator, so exactly 128 characters still fit the local array.
        // Only digits, signs, a point and an 'e' were scanned, so the narrowing loses nothing.
        if (length > sizeof small) {
            wide.resize(length);
            narrow = wide.data();
        }
        for (size_t i = 0; i < length; ++i)
            narrow[i] = static_cast<char>(number[i]);
        first = narrow;
    }
    double value = 0.0;
    const auto result = std::from_chars(first, first + length, value, std::chars_format::general);
    // from_chars leaves value untouched here and does not say in which direction the range was
    // left.
    if (result.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal magnitude of the text.
        const C* q = number;
        int64_t magnitude = 0;  // position of the first significant digit relative to the point
        bool seenPoint = false, seenDigit = false;
        // Counts integer digits from the first significant one, or minus the zeros between the
        // point and that digit: "123.4" gives 3 and "0.001" gives -2. Adding the exponent makes
        // 401 for "1e400", hence infinity, and -399 for "1e-400", hence zero.
        for (; q != mantissaEnd; ++q) {
            if (*q == '.') {
                seenPoint = true;
                continue;
            }
            if (!seenDigit && *q != '0')
                seenDigit = true;
            if (seenDigit && !seenPoint)
                ++magnitude;
            else if (!seenDigit && seenPoint)
                --magnitude;
        }
        int64_t exponent = 0;
        bool exponentNegative = false;
        if (numberEnd != mantissaEnd) {
            q = mantissaEnd + 1;
            if (*q == '+' || *q == '-')
                exponentNegative = *q++ == '-';
            for (; q != numberEnd; ++q)
                if (exponent < 100000000)
                    exponent = exponent * 10 + (Unit(*q) - '0');
        }
        magnitude += exponentNegative ? -exponent : exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

// Writes value in the given radix; an unsupported radix gives an empty text. The buffer must hold
// the longest case: 64 binary digits, a sign and the terminator.
template <typename C>
C* DigitsT(int radix, uint64_t value, C* buffer, bool negative)
{
    C* p = buffer;
    if (radix < 2 || radix > 36) {
        *p = 0;
        return buffer;
    }
    if (negative)
        *p++ = '-';
    C* first = p;
    // The body runs at least once so that 0 gives "0". Digits come out lowest first, and 123
    // stands as "321" until the loop below reverses it; first points behind the sign, which
    // therefore stays in front.
    do {
        const uint32_t d = static_cast<uint32_t>(value % static_cast<uint64_t>(radix));
        value /= static_cast<uint64_t>(radix);
        *p++ = static_cast<C>(d < 10 ? '0' + d : 'a' + d - 10);
    } while (value);
    *p = 0;
    for (C* q = p - 1; first < q; ++first, --q) {
        const C t = *first;
        *first = *q;
        *q = t;
    }
    return buffer;
}

// Ecvt / Fcvt into an 8-bit buffer of kCvtBufferSize.
char* EcvtCore(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char* buffer)
{
    *sign = std::signbit(value) ? 1 : 0;
    *decimalPoint = 0;
    buffer[0] = 0;
    // Infinity and NaN give an empty digit text with decimal point 0; only the sign is reported.
    if (!std::isfinite(value))
        return buffer;
    // At least one digit, and at most what fits beside the terminator. Scientific form prints one
    // digit before the point, so count - 1 decimals make count digits.
    const int32_t count = digitCount < 1 ? 1 : (digitCount > int32_t(kCvtBufferSize) - 1 ? int32_t(kCvtBufferSize) - 1 : digitCount);
    char text[kCvtBufferSize + 16];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, count - 1);
    // text: d[.ddd]e[+-]xx
    char* out = buffer;
    const char* q = text;
    for (; q != result.ptr && *q != 'e'; ++q)
        if (*q != '.')
            *out++ = *q;
    *out = 0;
    int32_t exponent = 0;
    // from_chars rejects a '+', so it is stepped over. 1234.5 with 5 digits prints as 1.2345e+03:
    // the digits are "12345", the exponent is 3 and the decimal point is 4.
    std::from_chars(q + 1 + (q[1] == '+'), result.ptr, exponent);
    *decimalPoint = value == 0.0 ? 0 : exponent + 1;
    return buffer;
}

char* FcvtCore(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char* buffer)
{
    *sign = std::signbit(value) ? 1 : 0;
    *decimalPoint = 0;
    buffer[0] = 0;
    if (!std::isfinite(value))
        return buffer;
    // The largest double has 309 integer digits, so with this limit the text array below holds any
    // finite value, point included.
    decimals = decimals < 0 ? 0 : (decimals > 340 ? 340 : decimals);
    char text[309 + 1 + 340 + 8];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed, decimals);
    int32_t integerDigits = 0;
    const char* q = text;
    for (; q != result.ptr && *q != '.'; ++q)
        ++integerDigits;
    // Collect the digits without the point and drop leading zeros.
    char* out = buffer;
    // Each dropped zero moves the decimal point left. 0.05 with 3 decimals prints as "0.050": one
    // integer digit and two dropped zeros give the digits "50" and the point -1. If only zeros
    // were printed, the digits are empty and the point is 0.
    bool leading = true;
    int32_t dropped = 0;
    for (q = text; q != result.ptr; ++q) {
        if (*q == '.')
            continue;
        if (leading && *q == '0') {
            ++dropped;
            continue;
        }
        leading = false;
        if (out - buffer < int32_t(kCvtBufferSize) - 1)
            *out++ = *q;
    }
    *out = 0;
    *decimalPoint = out == buffer ? 0 : integerDigits - dropped;
    return buffer;
}

// The target needs room for all digits and the terminator; kCvtBufferSize cells are enough for
// what Ecvt16 and Fcvt16 pass.
template <typename C>
C* WidenDigits(const char* digits, C* buffer)
{
    size_t i = 0;
    for (; digits[i]; ++i)
        buffer[i] = static_cast<C>(digits[i]);
    buffer[i] = 0;
    return buffer;
}

// Writes characters into a buffer of a given capacity (terminator included). A cut fraction
// loses its trailing zeros and a bare decimal point.
template <typename C>
struct BoundedText
{
    C* mBuffer;
    int32_t mCapacity;
    int32_t mLength = 0;
    bool mCut = false;
    bool mInFraction = false;

    void Put(char c)
    {
        if (mCut)
            return;
        // Keeps one cell free for the terminator. After the first character that does not fit,
        // later ones are ignored too, so the buffer holds a true prefix of the text.
        if (mLength + 1 >= mCapacity) {
            mCut = true;
            return;
        }
        mBuffer[mLength++] = static_cast<C>(c);
    }
    void Put(const char* text)
    {
        while (*text)
            Put(*text++);
    }
    // Terminates; a cut fraction loses its trailing zeros. Returns the buffer or null when cut.
    C* Finish()
    {
        // 1.0025 with capacity 5 is cut at "1.00" and ends as "1". The shortened text stays in the
        // buffer even though the result is null.
        if (mCut && mInFraction) {
            while (mLength > 0 && mBuffer[mLength - 1] == '0')
                --mLength;
            if (mLength > 0 && mBuffer[mLength - 1] == '.')
                --mLength;
        }
        mBuffer[mLength] = 0;
        return mCut ? nullptr : mBuffer;
    }
};

// Writes the fixed form of value with at most `decimals` decimals, trailing zeros dropped.
template <typename C>
void WriteFixed(BoundedText<C>& out, double value, int32_t decimals)
{
    char digits[kCvtBufferSize];
    int32_t point = 0, sign = 0;
    FcvtCore(value, decimals, &point, &sign, digits);
    const int32_t count = static_cast<int32_t>(std::strlen(digits));
    if (sign)
        out.Put('-');
    // A point at or below 0 means that there are no integer digits, so a '0' is written in their
    // place.
    if (count == 0 || point <= 0)
        out.Put('0');
    int32_t i = 0;
    // Zeros fill the integer part if the digits run out before the point.
    for (; i < point; ++i)
        out.Put(i < count ? digits[i] : '0');
    // The remaining digits up to the last non-zero one.
    int32_t last = count;
    while (last > i && digits[last - 1] == '0')
        --last;
    if (last > i && decimals > 0) {
        out.Put('.');
        out.mInFraction = true;
        // Restores the zeros that FcvtCore dropped after the point: 0.05 arrives as "50" with
        // point -1, so one '0' goes out before the '5', and the last zero was already trimmed.
        for (int32_t z = point; z < 0; ++z)
            out.Put('0');
        for (; i < last; ++i)
            out.Put(digits[i]);
    }
}

// Picks exponent or fixed form and returns the buffer, or null when there is no buffer or the text
// does not fit.
template <typename C>
C* FtoaT(double value, C* buffer, int32_t capacity, int32_t decimals, bool allowExponent)
{
    if (capacity <= 0 || !buffer)
        return nullptr;
    if (decimals < 0)
        decimals = 0;
    BoundedText<C> out{buffer, capacity};
    if (!std::isfinite(value)) {
        if (std::signbit(value) && !std::isnan(value))
            out.Put('-');
        out.Put(std::isnan(value) ? "nan" : "inf");
        return out.Finish();
    }
    if (allowExponent && value != 0.0) {
        // The exponent of the value as it will be printed (rounded to `decimals` decimals).
        char text[64];
        // The limit of 17 keeps the scientific text well within its 64 characters.
        const int32_t precision = decimals > 17 ? 17 : decimals;
        const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, precision);
        const char* e = static_cast<const char*>(std::memchr(text, 'e', static_cast<size_t>(result.ptr - text)));
        int32_t exponent = 0;
        std::from_chars(e + 1 + (e[1] == '+'), result.ptr, exponent);
        // The exponent is tested after rounding: 9.999 with 1 decimal prints as 1.0e+01 and
        // becomes "1e+1". 1500 becomes "1.5e+3" with 2 decimals, but stays "1500" with 6.
        if (exponent >= decimals || exponent < -4) {
            if (std::signbit(value))
                out.Put('-');
            // Mantissa: the digits with a point after the first, trailing zeros dropped.
            int32_t last = static_cast<int32_t>(e - text);
            while (last > 2 && text[last - 1] == '0')
                --last;
            if (last == 2)  // "d." left
                last = 1;
            const int32_t magnitude = exponent < 0 ? -exponent : exponent;
            // Space for the 'e', its sign and k exponent digits is set aside before the mantissa
            // is written. "1.5e+3" needs capacity 7: 7 - 1 - 2 leaves 4 cells, just enough for
            // "1.5" and a terminator.
            const int32_t k = magnitude >= 100 ? 3 : (magnitude >= 10 ? 2 : 1);
            // The whole text must fit; a mantissa that does not leaves a prefix and null.
            BoundedText<C> mantissa{buffer + out.mLength, capacity - out.mLength - k - 2};
            if (mantissa.mCapacity <= 0) {
                out.mCut = true;
                return out.Finish();
            }
            for (int32_t i = 0; i < last; ++i) {
                if (text[i] == '.')
                    mantissa.mInFraction = true;
                mantissa.Put(text[i]);
            }
            // A cut mantissa gets no exponent; the buffer keeps the prefix alone.
            if (!mantissa.Finish()) {
                out.mLength += mantissa.mLength;
                out.mCut = true;
                buffer[out.mLength] = 0;
                return nullptr;
            }
            // The mantissa was written directly behind out's text in the same buffer, so out has
            // to advance before the 'e' replaces the mantissa's terminator.
            out.mLength += mantissa.mLength;
            out.Put('e');
            out.Put(exponent < 0 ? '-' : '+');
            char digits[8];
            DigitsT(10, static_cast<uint64_t>(magnitude), digits, false);
            out.Put(digits);
            return out.Finish();
        }
    }
    WriteFixed(out, value, decimals);
    return out.Finish();
}

// A signed value: in decimal a negative one is written with its sign; other radices write
// the two's complement at the value's own width.
template <typename Int, typename C>
C* SignedDigitsT(Int value, C* buffer, int radix)
{
    // The magnitude is formed in unsigned arithmetic because the smallest integer has no positive
    // counterpart: -2147483648 gives 2147483648.
    if (value < 0 && radix == 10)
        return DigitsT(radix, 0 - static_cast<uint64_t>(static_cast<int64_t>(value)), buffer, true);
    // Converting at the type's own width keeps a 32-bit -1 in radix 16 at "ffffffff" instead of
    // sixteen digits.
    return DigitsT(radix, static_cast<std::make_unsigned_t<Int>>(value), buffer, false);
}

} // namespace

uint64_t StrtoInt64Core(const char* text, const char** end, int base, bool isUnsigned)
{
    return StrtoCore(text, end, base, isUnsigned);
}
uint64_t StrtoInt64Core(const char16_t* text, const char16_t** end, int base, bool isUnsigned)
{
    return StrtoCore(text, end, base, isUnsigned);
}

int64_t StrtoI64(const char* text, const char** end, int base)
{
    return static_cast<int64_t>(StrtoCore(text, end, base, false));
}
uint64_t StrtoU64(const char* text, const char** end, int base) { return StrtoCore(text, end, base, true); }
int64_t StrtoI64_16(const char16_t* text, const char16_t** end, int base)
{
    return static_cast<int64_t>(StrtoCore(text, end, base, false));
}
uint64_t StrtoU64_16(const char16_t* text, const char16_t** end, int base) { return StrtoCore(text, end, base, true); }

double Atof(const char* text, const char** end) { return AtofCore(text, end); }
double Atof16(const char16_t* text, const char16_t** end) { return AtofCore(text, end); }

char* WriteDigits64(int radix, uint64_t value, char* buffer, bool negative) { return DigitsT(radix, value, buffer, negative); }
char16_t* WriteDigits64(int radix, uint64_t value, char16_t* buffer, bool negative)
{
    return DigitsT(radix, value, buffer, negative);
}

char* I32toa(int32_t value, char* buffer, int radix) { return SignedDigitsT(value, buffer, radix); }
char* I64toa(int64_t value, char* buffer, int radix) { return SignedDigitsT(value, buffer, radix); }
char* U64toa(uint64_t value, char* buffer, int radix) { return DigitsT(radix, value, buffer, false); }
char16_t* I32toa16(int32_t value, char16_t* buffer, int radix) { return SignedDigitsT(value, buffer, radix); }
char16_t* I64toa16(int64_t value, char16_t* buffer, int radix) { return SignedDigitsT(value, buffer, radix); }
char16_t* U64toa16(uint64_t value, char16_t* buffer, int radix) { return DigitsT(radix, value, buffer, false); }

char* Ftoa(double value, char* buffer, int32_t capacity, int32_t decimals, bool allowExponent)
{
    return FtoaT(value, buffer, capacity, decimals, allowExponent);
}
char16_t* Ftoa16(double value, char16_t* buffer, int32_t capacity, int32_t decimals, bool allowExponent)
{
    return FtoaT(value, buffer, capacity, decimals, allowExponent);
}

char* Ecvt(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char* buffer)
{
    return EcvtCore(value, digitCount, decimalPoint, sign, buffer);
}
char* Fcvt(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char* buffer)
{
    return FcvtCore(value, decimals, decimalPoint, sign, buffer);
}
char16_t* Ecvt16(double value, int32_t digitCount, int32_t* decimalPoint, int32_t* sign, char16_t* buffer)
{
    // The digits are made in a local 8-bit buffer and then widened, so both character types give
    // the same digits.
    char digits[kCvtBufferSize];
    EcvtCore(value, digitCount, decimalPoint, sign, digits);
    return WidenDigits(digits, buffer);
}
char16_t* Fcvt16(double value, int32_t decimals, int32_t* decimalPoint, int32_t* sign, char16_t* buffer)
{
    char digits[kCvtBufferSize];
    FcvtCore(value, decimals, decimalPoint, sign, digits);
    return WidenDigits(digits, buffer);
}

} // namespace Zo::StdC

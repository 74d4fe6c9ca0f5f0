/*
 * Turns integers and doubles into text in buffers supplied by the caller, without checking their
 * size. The integer routines share one digit loop that works backwards and then reverses. The
 * floating forms build on each other: ExponentToText scales the value by its DecimalExponent and
 * lets FixedToText print the mantissa, and GeneralToText picks one of the two and trims zeros. The
 * exponent 999 is the shared marker for values that can't be scaled.
 */
#include "platform/src/core/NumberText.h"

#include <cmath>
#include <cstring>

namespace tz::core {

namespace {

int Reverse(char* buffer, int n)
{
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        const char t = buffer[i];
        buffer[i] = buffer[j];
        buffer[j] = t;
    }
    buffer[n] = 0;
    return n;
}

// Digits come out lowest first: 26 in base 16 gives "A", then "1", reversed to "1A". The do loop
// makes 0 print as "0". The base limit matches the 16 entries of the digit strings.
int UnsignedToText(uint64_t value, char* buffer, unsigned base, const char* digits)
{
    if (base < 2 || base > 16)
        base = 10;
    int n = 0;
    do {
        buffer[n++] = digits[value % base];
        value /= base;
    } while (value);
    return Reverse(buffer, n);
}

constexpr const char* kDigitsUpper = "0123456789ABCDEF";
constexpr const char* kDigitsLower = "0123456789abcdef";

bool IsNotANumber(double v) { return std::isnan(v); }

int Clamp(int decimals) { return decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals; }

double PowerOfTen(int k)
{
    double p = 1.0;
    for (int i = 0; i < k; ++i)
        p *= 10.0;
    return p;
}

} // namespace

// Only base 10 shows a sign. In base 16, -1 prints as "FFFFFFFF"; the cast to 32 bits keeps the
// sign from spreading into the upper half of the 64-bit argument.
int IntToText(int32_t value, char* buffer, int base)
{
    if (base == 10) {
        if (value == INT32_MIN) {
            std::strcpy(buffer, "-2147483648");
            return 11;
        }
        if (value < 0) {
            buffer[0] = '-';
            return 1 + UnsignedToText(uint64_t(-int64_t(value)), buffer + 1, 10, kDigitsUpper);
        }
    }
    // Other bases: the value's bits as unsigned digits counted up from "0".
    return UnsignedToText(uint32_t(value), buffer, unsigned(base), kDigitsUpper);
}

int Int64ToText(int64_t value, char* buffer, int base, bool isUnsigned)
{
    if (base == 10 && !isUnsigned) {
        // The smallest value has no positive counterpart in 64 bits, so it must be handled before
        // the negation below.
        if (value == INT64_MIN) {
            std::strcpy(buffer, "-9223372036854775808");
            return 20;
        }
        if (value < 0) {
            buffer[0] = '-';
            return 1 + UnsignedToText(uint64_t(-value), buffer + 1, 10, kDigitsUpper);
        }
    }
    return UnsignedToText(uint64_t(value), buffer, unsigned(base), kDigitsUpper);
}

int HexToText(uint32_t value, char* buffer, bool lowerCase)
{
    return UnsignedToText(value, buffer, 16, lowerCase ? kDigitsLower : kDigitsUpper);
}

int Hex64ToText(uint64_t value, char* buffer, bool lowerCase)
{
    return UnsignedToText(value, buffer, 16, lowerCase ? kDigitsLower : kDigitsUpper);
}

// Rounds halves away from zero, on the digit after the last one kept. 1.25 with 1 decimal: 12.5 is
// floored to 12, the next digit of 125 is 5, so 13 is printed as "1.3". The sign is written first,
// so a negative value that rounds to zero keeps its "-".
int FixedToText(char* buffer, double value, int decimals)
{
    const int k = Clamp(decimals);
    if (IsNotANumber(value)) {
        std::strcpy(buffer, "#NAN");
        return 4;
    }
    int n = 0;
    if (value < 0) {
        buffer[n++] = '-';
        value = -value;
    }
    const double scale = PowerOfTen(k);
    double scaled = std::floor(value * scale);
    if (!(scaled < 1e45)) {
        // More digits than the formatter produces (infinity included).
        buffer[n++] = '?';
        if (k > 0) {
            buffer[n++] = '.';
            for (int i = 0; i < k; ++i)
                buffer[n++] = '?';
        }
        buffer[n] = 0;
        return n;
    }
    const double roundDigit = std::fmod(std::floor(value * PowerOfTen(k + 1)), 10.0);
    if (roundDigit >= 5.0)
        scaled += 1.0;
    char digits[64];
    int count = 0;
    do {
        const double d = std::fmod(scaled, 10.0);
        digits[count++] = char('0' + int(d));
        // Running until count exceeds k pads small values with zeros: 0.0625 with 2 decimals
        // yields 6, 0, 0 and prints "0.06".
        scaled = std::floor(scaled / 10.0);
    } while ((scaled >= 1.0 || count <= k) && count < 60);
    // digits are least significant first
    for (int i = count - 1; i >= 0; --i) {
        if (i == k - 1)
            buffer[n++] = '.';
        buffer[n++] = digits[i];
    }
    buffer[n] = 0;
    return n;
}

// Counts the steps that bring the magnitude into 1 to 10, taking tens of powers first to keep the
// number of inexact operations low. 12345 takes four divisions and gives 4; 0.00025 takes four
// multiplications and gives -4.
int DecimalExponent(double value)
{
    if (value == 0.0)
        return 0;
    if (std::isnan(value) || std::isinf(value))
        return 999;
    double v = std::fabs(value);
    int e = 0;
    if (v >= 1.0) {
        while (v >= 1e10) {
            v /= 1e10;
            e += 10;
        }
        while (v >= 10.0) {
            v /= 10.0;
            e += 1;
        }
    } else {
        while (v <= 1e-10) {
            v *= 1e10;
            e -= 10;
            if (e < -400)
                return 999;
        }
        while (v < 1.0) {
            v *= 10.0;
            e -= 1;
        }
    }
    return e == -312 ? 999 : e;
}

int ExponentToText(char* buffer, double value, int decimals, bool upperCase)
{
    const int k = Clamp(decimals);
    int e = DecimalExponent(value);
    double mantissa = 0.0;
    if (e != 999 && value != 0.0) {
        mantissa = std::fabs(value);
        // Scale in the same steps as the exponent was found.
        int left = e;
        while (left >= 10) {
            mantissa /= 1e10;
            left -= 10;
        }
        while (left > 0) {
            mantissa /= 10.0;
            --left;
        }
        while (left <= -10) {
            mantissa *= 1e10;
            left += 10;
        }
        while (left < 0) {
            mantissa *= 10.0;
            ++left;
        }
        // Rounding to k decimals may reach 10: move to the next exponent.
        const double scale = PowerOfTen(k);
        // 9.996 with 2 decimals would round to 10.00; dividing first makes it 0.9996, which prints
        // as "1.00" with the exponent one higher.
        if (std::floor(mantissa * scale + 0.5) >= 10.0 * scale) {
            mantissa /= 10.0;
            ++e;
        }
        if (value < 0)
            mantissa = -mantissa;
    }
    int n = FixedToText(buffer, mantissa, k);
    buffer[n++] = upperCase ? 'E' : 'e';
    if (e == 999) {
        buffer[n++] = '?';
        buffer[n++] = '?';
        buffer[n] = 0;
        return n;
    }
    return n + IntToText(e, buffer + n, 10);
}

int GeneralToText(int decimals, char* buffer, double value, bool upperCase)
{
    const int k = Clamp(decimals);
    const int e = DecimalExponent(value);
    int n;
    char* exponent = nullptr;
    // Here decimals sets both the switch to exponent form and the number of fraction digits. The
    // 999 marker is at least k as well, so it takes the exponent form.
    if (e < -4 || e >= k) {
        n = ExponentToText(buffer, value, k, upperCase);
        exponent = std::strchr(buffer, upperCase ? 'E' : 'e');
    } else {
        n = FixedToText(buffer, value, k);
    }
    // Trailing zeros of the fraction, then a trailing ".".
    char* end = exponent ? exponent : buffer + n;
    // Without a point the zeros belong to the integer, so nothing is trimmed. The search stops
    // before the exponent, whose own zeros must stay.
    if (std::memchr(buffer, '.', size_t(end - buffer))) {
        char* p = end;
        while (p > buffer && p[-1] == '0')
            --p;
        if (p > buffer && p[-1] == '.')
            --p;
        if (p != end) {
            // Moves the exponent and the terminator down over the trimmed zeros: "1.500E10"
            // becomes "1.5E10".
            std::memmove(p, end, size_t(buffer + n - end) + 1);
            n -= int(end - p);
        }
    }
    return n;
}

} // namespace tz::core

/*
 * Checks conversions between numbers and text in both directions, for 8-bit and 16-bit characters.
 * Parsers return the value and can report where they stopped; the integer ones clamp on overflow
 * and set errno to ERANGE. Formatters write into a caller's buffer, and the floating-point one
 * returns null when the text doesn't fit. The digit generators underneath deliver bare digits,
 * with the decimal point position and the sign handed back separately.
 */
#include "Core/AxlKernel/text/NumberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <string>

namespace {

using namespace Zo::StdC;

TEST(NumberText, IntegerParsingTable)
{
    // endOffset is the number of characters consumed, and 0 means that nothing was converted, as
    // for a lone "-" or a base outside 2 to 36.
    struct Case { const char* text; int base; int64_t value; size_t endOffset; bool range; };
    // Base 0 picks the base from the prefix: "0x1F" is 31 and "017" is octal 15. A "0x" without
    // digits after it reads as the zero alone and stops at the x. On overflow the value is clamped
    // but the remaining digits are still consumed, so the 23-digit case ends at its x.
    const Case cases[] = {
        {"0x1F", 0, 31, 4, false},
        {"017", 0, 15, 3, false},
        {"19", 8, 1, 1, false},
        {"  -42xyz", 10, -42, 5, false},
        {"\xA0+7", 10, 7, 3, false},
        {"0x", 16, 0, 1, false},
        {"zz", 36, 35 * 36 + 35, 2, false},
        {"12", 1, 0, 0, false},
        {"12", 37, 0, 0, false},
        {"abc", 10, 0, 0, false},
        {"-", 10, 0, 0, false},
        {"9223372036854775807", 10, INT64_MAX, 19, false},
        {"9223372036854775808", 10, INT64_MAX, 19, true},
        {"-9223372036854775808", 10, INT64_MIN, 20, false},
        {"-9223372036854775809", 10, INT64_MIN, 20, true},
        {"99999999999999999999999x", 10, INT64_MAX, 23, true},
    };
    for (const Case& c : cases) {
        // Successful conversions needn't clear errno, so a range error from the previous row would
        // otherwise leak into this one.
        errno = 0;
        const char* end = nullptr;
        EXPECT_EQ(StrtoI64(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.endOffset) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;

        // The 16-bit form agrees.
        std::u16string wide;
        // The step through uint8_t keeps "\xA0" at 0x00A0; where char is signed, a direct cast
        // would sign-extend it to 0xFFA0.
        for (const char* p = c.text; *p; ++p)
            wide += static_cast<char16_t>(static_cast<uint8_t>(*p));
        const char16_t* wideEnd = nullptr;
        EXPECT_EQ(StrtoI64_16(wide.c_str(), &wideEnd, c.base), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.endOffset) << c.text;
    }
}

TEST(NumberText, UnsignedParsing)
{
    errno = 0;
    // The minus sign negates modulo 2^64, so -1 becomes the maximum without a range error.
    EXPECT_EQ(StrtoU64("-1", nullptr, 10), UINT64_MAX);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(StrtoU64("18446744073709551615", nullptr, 10), UINT64_MAX);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(StrtoU64("18446744073709551616", nullptr, 10), UINT64_MAX);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(StrtoU64(u"ffffffffffffffff", nullptr, 16), UINT64_MAX);
    // Characters of 256 and above are neither digits nor white space.
    const char16_t* end = nullptr;
    EXPECT_EQ(StrtoU64(u"\u3000" u"5", &end, 10), 0u);
    EXPECT_EQ(StrtoU64(u"7\uFF10", &end, 10), 7u);
}

TEST(NumberText, FloatParsing)
{
    struct Case { const char* text; double value; size_t endOffset; };
    // An exponent mark without digits is consumed but a sign after it is not, so "2e" and "2e+"
    // both end at 2. Overflow gives a signed HUGE_VAL and underflow zero, with the whole text
    // consumed. The word "inf" is not accepted as a number.
    const Case cases[] = {
        {"1.5e3x", 1500.0, 5},
        {"2e", 2.0, 2},
        {"2e+", 2.0, 2},
        {"  -0.25", -0.25, 7},
        {".5", 0.5, 2},
        {"7.", 7.0, 2},
        {"0.1", 0.1, 3},
        {"123456789012345678901234567890", 1.2345678901234568e29, 30},
        {"1e400", HUGE_VAL, 5},
        {"-1e400", -HUGE_VAL, 6},
        {"1e-400", 0.0, 6},
        {"4.9e-324", 4.9e-324, 8},
        {"abc", 0.0, 0},
        {"inf", 0.0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        // Compared exactly, without a tolerance, so a result off by the last bit fails.
        EXPECT_EQ(Atof(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.endOffset) << c.text;
    }
    const char16_t* end = nullptr;
    EXPECT_EQ(Atof16(u"3.25e1!", &end), 32.5);
    EXPECT_EQ(*end, u'!');
}

TEST(NumberText, FloatParsingIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // A locale whose decimal separator is a comma, when the machine has one.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(Atof("1.5"), 1.5);
        char buffer[32];
        EXPECT_STREQ(Ftoa(2.75, buffer, sizeof buffer, 2, false), "2.75");
    }
    // The locale is process-wide and would otherwise stay changed for tests that run later.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Atof("1.5"), 1.5);
}

TEST(NumberText, IntegerToText)
{
    char buffer[kIntegerTextCapacity];
    // Outside base 10 a negative value is written as its two's complement bits, so no minus sign
    // appears: -255 is 0xffffff01.
    EXPECT_STREQ(I32toa(-255, buffer, 16), "ffffff01");
    EXPECT_STREQ(I32toa(-255, buffer, 10), "-255");
    EXPECT_STREQ(I32toa(INT32_MIN, buffer, 10), "-2147483648");
    EXPECT_STREQ(I64toa(INT64_MIN, buffer, 10), "-9223372036854775808");
    // 64 binary digits, so the capacity constant has to allow for at least 65 characters with the
    // terminator.
    EXPECT_STREQ(I64toa(-1, buffer, 2), std::string(64, '1').c_str());
    EXPECT_STREQ(U64toa(UINT64_MAX, buffer, 36), "3w5e11264sgsf");
    EXPECT_STREQ(U64toa(0, buffer, 10), "0");
    // An invalid base yields an empty string, not a null pointer.
    EXPECT_STREQ(U64toa(5, buffer, 1), "");
    char16_t wide[kIntegerTextCapacity];
    EXPECT_EQ(std::u16string(I64toa16(-1234, wide, 10)), u"-1234");
    EXPECT_EQ(std::u16string(U64toa16(255, wide, 16)), u"ff");
}

TEST(NumberText, FloatToText)
{
    struct Case { double value; int32_t decimals; bool exponent; int32_t capacity; const char* text; bool fits; };
    // Trailing zeros of the fraction are dropped, so 0.999 at two decimals rounds to 1.00 and
    // prints as "1". The capacity includes the terminator: 4 leaves room for "123" of 1234.5. In
    // the 0.00012345 row the exponent is exactly -4, so plain notation is kept and three decimals
    // leave just "0".
    const Case cases[] = {
        {3.0, 4, false, 32, "3", true},
        {0.5, 4, false, 32, "0.5", true},
        {-0.0625, 2, false, 32, "-0.06", true},
        {123456.0, 3, true, 32, "1.235e+5", true},
        {0.00012345, 3, true, 32, "0", true},  // -4 is not below -4
        {0.0000125, 3, true, 32, "1.25e-5", true},
        {1.5e-12, 3, true, 32, "1.5e-12", true},
        {12.5, 3, true, 32, "12.5", true},
        {1234.5, 2, false, 4, "123", false},
        {1.25, 4, false, 4, "1.2", false},
        {1.05, 4, false, 4, "1", false},  // a cut fraction loses its trailing zeros
        {0.999, 2, false, 32, "1", true},
        {1e20, 2, false, 32, "100000000000000000000", true},
        {123456.0, 3, true, 6, "1", false},
    };
    for (const Case& c : cases) {
        char buffer[32];
        const char* result = Ftoa(c.value, buffer, c.capacity, c.decimals, c.exponent);
        EXPECT_EQ(result != nullptr, c.fits) << c.text;
        // The buffer is checked even when null was returned, because a cut text is still
        // terminated and readable.
        EXPECT_STREQ(buffer, c.text);
        char16_t wide[32];
        Ftoa16(c.value, wide, c.capacity, c.decimals, c.exponent);
        EXPECT_EQ(std::u16string(wide), std::u16string(c.text, c.text + std::char_traits<char>::length(c.text)));
    }
    char buffer[4];
    EXPECT_EQ(Ftoa(1.0, buffer, 0, 2, false), nullptr);
}

TEST(NumberText, DigitGenerators)
{
    char digits[kCvtBufferSize];
    int32_t point = 0, sign = 0;
    // Six significant digits with the point after the fourth, which reads as 1234.57.
    EXPECT_STREQ(Ecvt(1234.5678, 6, &point, &sign, digits), "123457");
    EXPECT_EQ(point, 4);
    EXPECT_EQ(sign, 0);
    EXPECT_STREQ(Ecvt(-0.00125, 3, &point, &sign, digits), "125");
    // A negative position means zeros between the point and the first digit: 0.125 times 10^-2 is
    // 0.00125.
    EXPECT_EQ(point, -2);
    EXPECT_EQ(sign, 1);
    EXPECT_STREQ(Ecvt(0.0, 3, &point, &sign, digits), "000");
    EXPECT_EQ(point, 0);
    // Here the count is of decimals rather than significant digits, so 3.14 gives three digits.
    EXPECT_STREQ(Fcvt(3.14159, 2, &point, &sign, digits), "314");
    EXPECT_EQ(point, 1);
    EXPECT_STREQ(Fcvt(0.0625, 2, &point, &sign, digits), "6");
    EXPECT_EQ(point, -1);
    // Rounding to 0.00 leaves no digits at all, whereas Ecvt pads a zero value to the requested
    // count.
    EXPECT_STREQ(Fcvt(0.001, 2, &point, &sign, digits), "");
    EXPECT_EQ(point, 0);
    // Correct rounding: 0.125 is exact and rounds half to even; 2.675 is just below its text.
    EXPECT_STREQ(Fcvt(0.125, 2, &point, &sign, digits), "12");
    EXPECT_STREQ(Fcvt(2.675, 2, &point, &sign, digits), "267");
    char16_t wide[kCvtBufferSize];
    // 1e300 has 301 digits before the point, so the buffer constant must cover those and the
    // terminator.
    EXPECT_EQ(std::u16string(Fcvt16(1e300, 0, &point, &sign, wide)).size(), 301u);
    EXPECT_EQ(point, 301);
}

} // namespace

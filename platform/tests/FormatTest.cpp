/*
 * Pins the exact text produced by the platform's own formatter and number converters, and the edge
 * cases of its string and memory helpers. Several results differ from the standard C library on
 * purpose of the expectations here, so swapping in the standard functions would fail these tests.
 * Format strings mostly go through one small wrapper that returns the result as a string.
 */
#include "platform/src/core/Format.h"
#include "platform/src/core/NumberText.h"
#include "platform/src/core/StringHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <cstring>
#include <algorithm>
#include <iterator>

using namespace tz::core;

namespace {
// Vsprintf is given no size, so every expected result must fit in 512 characters with its
// terminator.
std::string F(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    Vsprintf(buffer, format, args);
    va_end(args);
    return buffer;
}
} // namespace

TEST(FormatTest, IntegerFieldsAndPadding)
{
    EXPECT_EQ(F("%5d|", -42), "  -42|");
    // The sign counts towards the width and comes before the zeros: one sign and four digits make
    // 5.
    EXPECT_EQ(F("%05d|", -42), "-0042|");
    EXPECT_EQ(F("%-5d|", -42), "-42  |");
    // The magnitude of the lowest value does not fit its signed type, so plain signed negation
    // would overflow here.
    EXPECT_EQ(F("%I64d", INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(F("%d", INT32_MIN), "-2147483648");
    EXPECT_EQ(F("%u %o %x %X", 4000000000u, 8u, 0xABCu, 0xABCu), "4000000000 10 abc ABC");
    EXPECT_EQ(F("%I64x", 0x123456789ABCull), "123456789abc");
    EXPECT_EQ(F("%08x", 0x1Fu), "0000001f");
    EXPECT_EQ(F("%c%%", 'A'), "A%");
    EXPECT_EQ(F("%Id|", 7), "7|"); // "I" without 64 is skipped
}

TEST(FormatTest, PointersTextAndCount)
{
    EXPECT_EQ(F("%p", reinterpret_cast<void*>(0x1F)), "000000000000001F");
    EXPECT_EQ(F("%s|%6s|%-6s|", static_cast<const char*>(nullptr), "ab", "ab"), "(null)|    ab|ab    |");
    EXPECT_EQ(F("%S", u"wide"), "wide");
    EXPECT_EQ(F("%S", static_cast<const char16_t*>(nullptr)), "(null)");
    int count = 0;
    EXPECT_EQ(F("abc%n", &count), "abc");
    EXPECT_EQ(count, 3);
    char buffer[8];
    // A null format still writes the terminator, leaving an empty string.
    EXPECT_EQ(Sprintf(buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(FormatTest, FloatingConversions)
{
    struct Case
    {
        const char* format;
        double value;
        const char* expected;
    };
    // Halves round away from zero, so 0.5 gives 1 and -2.125 gives -2.13. Exponents carry neither
    // a plus sign nor padding zeros, and a precision of 20 yields ten decimals. Rounding can carry
    // into the exponent: 9.96 with one decimal becomes 10.0 and is written 1.0e1. Infinity and
    // values too large to convert show question marks in place of digits.
    const Case cases[] = {
        {"%.0f", 0.5, "1"},
        {"%f", 3.14159265, "3.141593"},
        {"%.2f", -2.125, "-2.13"},
        {"%.2f", 9.999, "10.00"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-5"},
        {"%G", 0.00001, "1E-5"},
        {"%g", 100.5, "100.5"},
        {"%e", 12345.678, "1.234568e4"},
        {"%.1e", 9.96, "1.0e1"},
        {"%.20f", 1.0, "1.0000000000"},
        {"%f", NAN, "#NAN"},
        {"%.0f", DBL_MAX, "?"},
        {"%.2f", INFINITY, "?.??"},
        {"%e", INFINITY, "0.000000e??"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(FormatTest, BoundedFormsCutAndReport)
{
    char buffer[16];
    // The size includes the terminator, so 4 leaves room for three characters. The result counts
    // what was written, not what was needed; "abc" returns 3 as well, so a cut cannot be told from
    // an exact fit.
    EXPECT_EQ(Snprintf(buffer, 4, "abcdef"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Snprintf(buffer, 4, "abc"), 3);
    EXPECT_EQ(Snprintf(buffer, 0, "abc"), -1);
    EXPECT_EQ(Snprintf(buffer, 6, "%s/%s", "dir", "file"), 5);
    EXPECT_STREQ(buffer, "dir/f");
    EXPECT_EQ(Snprintf(buffer, sizeof buffer, "%d-%d", 12, 34), 5);
    EXPECT_STREQ(buffer, "12-34");
}

TEST(NumberTextTest, IntegersInBases)
{
    char buffer[72];
    EXPECT_EQ(IntToText(-5, buffer, 10), 2);
    EXPECT_STREQ(buffer, "-5");
    // Outside base 10 a negative number is written as its bit pattern, here 32 ones, without a
    // sign.
    IntToText(-1, buffer, 2);
    EXPECT_EQ(std::string(buffer), std::string(32, '1'));
    IntToText(0, buffer, 8);
    EXPECT_STREQ(buffer, "0");
    Int64ToText(-1, buffer, 10, true);
    EXPECT_STREQ(buffer, "18446744073709551615");
    HexToText(0xBEEF, buffer, true);
    EXPECT_STREQ(buffer, "beef");
}

TEST(StringHelpersTest, CopyFillCompare)
{
    unsigned char source[600], target[600] = {};
    for (int i = 0; i < 600; ++i)
        source[i] = static_cast<unsigned char>(i * 7);
    // The copy starts at offset 1, and 598 is the largest length that keeps the guard byte
    // target[1 + n] inside the 600 bytes.
    for (size_t n : {0u, 7u, 13u, 511u, 512u, 598u}) {
        std::fill(std::begin(target), std::end(target), 0);
        MemCopy(target + 1, source, n);
        EXPECT_EQ(std::memcmp(target + 1, source, n), 0) << n;
        EXPECT_EQ(target[1 + n], 0) << n;
    }
    MemFill(target + 3, 0xAB, 43);
    EXPECT_EQ(target[2], source[1]);
    for (int i = 3; i < 46; ++i)
        ASSERT_EQ(target[i], 0xAB) << i;
    // Left over from the last copy: source[45] is 315 mod 256 = 59, which differs from the fill
    // value.
    EXPECT_NE(target[46], 0xAB);
    MemZero(target, 600);
    EXPECT_EQ(target[599], 0);

    EXPECT_EQ(StrCompare("abc", "abd"), -1);
    EXPECT_EQ(StrCompare("b", "a"), 1);
    EXPECT_EQ(StrCompare("\x80", "a"), -1); // signed characters
    EXPECT_EQ(StrCompareNoCase("HeLLo", "hello"), 0);
    // "[" is 5B, between "Z" and "a". The result is -1 because letters are compared in lower case;
    // in upper case "A" would be 41 and the order would flip.
    EXPECT_EQ(StrCompareNoCase("[", "a"), -1);
    const char* text = "abc";
    EXPECT_EQ(StrFindChar(text, 0), text + 3);
    EXPECT_EQ(StrFindChar(text, 'z'), nullptr);
    char copy[8] = "xxxxxxx";
    StrCopyN(copy, "ab", 5);
    EXPECT_STREQ(copy, "ab");
    StrCopyN(copy, "abcdef", 3);
    EXPECT_EQ(copy[3], 'x'); // the source did not end before n: no terminator
    EXPECT_EQ(std::string(copy, 3), "abc");
    char16_t wide[8];
    StrWiden(wide, "h\xE9");
    // The byte must widen without its sign; otherwise E9 would turn into FFE9.
    EXPECT_EQ(wide[1], u'\xE9');
    EXPECT_EQ(wide[2], 0);
    char list[8] = "";
    EXPECT_TRUE(StrAppendComma("ab", list, sizeof list));
    EXPECT_TRUE(StrAppendComma("cd", list, sizeof list));
    // "ab,cd," and its terminator take 7 of the 8 bytes, and "e," would need 9. The refused call
    // leaves the list as it was.
    EXPECT_FALSE(StrAppendComma("e", list, sizeof list));
    EXPECT_STREQ(list, "ab,cd,");
}

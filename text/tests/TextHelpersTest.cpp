/*
 * Checks the small text helpers used around fonts: comparing and searching without case,
 * splitting, copying and widening strings, reading numbers, building paths and file names, and
 * ordering vectors. The tests dwell on the edges, such as null or empty input, outputs that are
 * too small and values at the end of a range. The string functions share one habit: the output is
 * cut to fit and terminated, while the result still tells how far the source went.
 */
#include "text/fonts/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZoText;

TEST(TextHelpers, CaseFoldingIsAsciiOnly)
{
    EXPECT_EQ(CompareNoCase16(u"Arial", u"ARIAL"), 0);
    // The capital and small forms of a letter outside ASCII stay different.
    EXPECT_NE(CompareNoCase16(u"\u00C4", u"\u00E4"), 0);
    EXPECT_LT(CompareNoCase8("abc", "abd"), 0);
    EXPECT_GT(CompareNoCase8("abc", "ab"), 0);
    const char* text = "Bold Italic";
    EXPECT_EQ(FindNoCase8(text, "italic"), text + 5);
    EXPECT_EQ(FindNoCase8(text, ""), text);
    EXPECT_EQ(FindNoCase8(text, "oblique"), nullptr);
    const char16_t* wide = u"Bold Italic";
    EXPECT_EQ(FindNoCase16(wide, u"ITAL"), wide + 5);
    char16_t lower[] = u"MiXeD \u00C4";
    LowerCaseAscii16(lower);
    EXPECT_EQ(std::u16string(lower), u"mixed \u00C4");
}

TEST(TextHelpers, NextTokenSplitsAtTheDelimiter)
{
    const char16_t* src = u"a,,b";
    const char16_t* position = src;
    char16_t out[8];
    std::vector<std::u16string> tokens;
    // The call moves position past the token and its delimiter and returns false once the text is
    // used up. Two commas in a row give an empty token, so columns are not lost.
    while (NextToken16(position, 0xFFFFFFFFu, u',', out, 8, &position))
        tokens.emplace_back(out);
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_FALSE(NextToken16(nullptr, 10, u',', out, 8, nullptr));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(NextToken16(u"x", 0, u',', out, 8, nullptr));
    // A token longer than the output keeps what fits; the position still passes it all.
    position = u"abcdef,g";
    const char16_t* start = position;
    // Room for 3 holds two characters and the terminator. The position still moves past all six
    // letters and the comma, 7 in total, so the next call starts at "g".
    EXPECT_TRUE(NextToken16(position, 0xFFFFFFFFu, u',', out, 3, &position));
    EXPECT_EQ(std::u16string(out), u"ab");
    EXPECT_EQ(position, start + 7);
}

TEST(TextHelpers, CopyAndWiden)
{
    char16_t dst[4];
    // The result is the length of the source, not of the copy, so a result equal to or above the
    // capacity means the text was cut.
    EXPECT_EQ(CopyString16(dst, u"abcdef", 4), 6u);
    EXPECT_EQ(std::u16string(dst), u"abc");
    EXPECT_EQ(CopyString16(dst, u"ab", 4), 2u);
    EXPECT_EQ(std::u16string(dst), u"ab");
    dst[0] = u'z';
    // With a capacity of 0 nothing is written, not even a terminator.
    EXPECT_EQ(CopyString16(dst, u"ab", 0), 2u);
    EXPECT_EQ(dst[0], u'z');

    const std::string name(40, 'n');
    char16_t wide[32];
    EXPECT_EQ(WidenString8(wide, name.c_str(), 32, 0xFFFFFFFFu), 40u);
    EXPECT_EQ(std::u16string(wide), std::u16string(31, u'n'));
    // The limit counts source characters, so the third byte is not read. Bytes widen one to one:
    // 0xE9 becomes U+00E9, with no UTF-8 decoding.
    EXPECT_EQ(WidenString8(wide, "\xE9t\xE9", 32, 2), 2u);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t");
    // A null output with no capacity only measures the text.
    EXPECT_EQ(WidenString8(nullptr, "abc", 0, 0xFFFFFFFFu), 3u);
}

TEST(TextHelpers, NumbersAndPaths)
{
    EXPECT_DOUBLE_EQ(ParseFloat("2.5e1"), 25.0);
    // A leading zero does not mean octal, which would give 83.
    EXPECT_EQ(ParseUInt("0123"), 123u);
    // The bytes are in big-endian order: 0x3F800000 is the bit pattern of 1.0f.
    const uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
    const uint8_t minusTwo[] = {0xC0, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReadFloatBE(one), 1.0f);
    EXPECT_EQ(ReadFloatBE(minusTwo), -2.0f);

    std::u16string path = u"Fonts";
    EXPECT_TRUE(EnsureTrailingSeparator(path));
    EXPECT_EQ(path, u"Fonts\\");
    EXPECT_FALSE(EnsureTrailingSeparator(path));
    std::u16string empty;
    // An empty path gets a separator too; a forward slash at the end counts as one, so nothing is
    // added after it.
    EXPECT_TRUE(EnsureTrailingSeparator(empty));
    EXPECT_EQ(empty, u"\\");
    std::u16string slash = u"a/";
    EXPECT_FALSE(EnsureTrailingSeparator(slash));

    // Holds the longest name, 256 characters, and its terminator.
    char16_t out[257];
    EXPECT_TRUE(MakeFileName(u"a:b?c", out));
    EXPECT_EQ(std::u16string(out), u"abc");
    // If dropping the forbidden characters leaves nothing, the result is false and the output is
    // empty.
    EXPECT_FALSE(MakeFileName(u"\"*/:<>?\\|", out));
    EXPECT_EQ(out[0], 0);
    const std::u16string longName(300, u'x');
    EXPECT_TRUE(MakeFileName(longName.c_str(), out));
    EXPECT_EQ(std::u16string(out).size(), 256u);
}

TEST(TextHelpers, FormatCharactersAndVectorOrder)
{
    EXPECT_FALSE(IsIgnorableFormatChar(0x2029));
    EXPECT_TRUE(IsIgnorableFormatChar(0x2063));
    EXPECT_TRUE(IsIgnorableFormatChar(0x00AD));
    EXPECT_TRUE(IsIgnorableFormatChar(0xFEFF));
    // The ignorable range ends at 0x2063, so its neighbour is refused.
    EXPECT_FALSE(IsIgnorableFormatChar(0x2064));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5}, c[4] = {1, nan, 0, 0}, d[4] = {1, 3, 0, 0};
    EXPECT_TRUE(Vector4Less(a, b));
    EXPECT_FALSE(Vector4Less(b, a));
    EXPECT_FALSE(Vector4Less(a, a));
    // The vectors first differ where one holds a NaN. A NaN is neither less nor greater than 3, so
    // neither vector comes before the other.
    EXPECT_FALSE(Vector4Less(c, d));
    EXPECT_FALSE(Vector4Less(d, c));
}

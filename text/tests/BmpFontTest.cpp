/*
 * Checks how BmpFont reads its text format and answers from it. A test writes a small font as
 * "Key: value" lines, opens it through the fixture's stream and then asks for descriptions,
 * metrics, glyph ids, kerning or coverage. The map lists start with a record count; CharMapSet
 * leads from a character code to a glyph id, and metrics are found by that id. The expected values
 * are worked from the numbers in the text, so changing a record means changing the checks that
 * follow it.
 */
#include "text/fonts/BmpFont.h"

#include "support/FontTestData.h"
#include "text/layout/GlyphCache.h"

#include <gtest/gtest.h>

using namespace ZoText;
using ZoTextTest::BmpText;

namespace {

class BmpFontTest : public ::testing::Test
{
protected:
    // BmpFont::Open takes an array of stream pointers and its length, here an array of one.
    // mStreams is a fixture member and so outlives the fonts, which are locals of the test bodies.
    bool Open(BmpFont& font, const std::string& text)
    {
        Zo::IO::IStream* stream = mStreams.Make(text);
        return font.Open(&stream, 1);
    }
    ZoTextTest::Streams mStreams;
};

} // namespace

TEST_F(BmpFontTest, StyleAndPitchWords)
{
    // The pitch expected for "FixedPitch: Yes" is 0 and for "No" it is 1, so a file without the
    // line reads the same as one that says Yes.
    const struct
    {
        const char* lines;
        int32_t style, pitch, smooth, smallCaps;
    } cases[] = {
        {"Style: Bold Italic\nFixedPitch: Yes\n", 2, 0, 0, 0},
        {"Style: Oblique\nFixedPitch: No\nSmooth: yes\n", 1, 1, 1, 0},
        {"Style: normal\nVariant: SmallCaps\n", 0, 0, 0, 1}, // no pitch line: the default
    };
    for (const auto& c : cases) {
        BmpFont font;
        ASSERT_TRUE(Open(font, BmpText("Arial", c.lines)));
        FontDescription d;
        ASSERT_TRUE(font.GetDescription(&d));
        FontMetrics m;
        ASSERT_TRUE(font.GetFontMetrics(&m));
        EXPECT_EQ(d.mStyle, c.style) << c.lines;
        EXPECT_EQ(d.mFixedPitch, c.pitch) << c.lines;
        EXPECT_EQ(m.mFixedPitch, c.pitch) << c.lines;
        EXPECT_EQ(d.mSmooth, c.smooth) << c.lines;
        EXPECT_EQ(d.mSmallCaps, c.smallCaps) << c.lines;
        EXPECT_EQ(std::u16string(d.mFamily), u"Arial");
        EXPECT_EQ(m.mAscent, 10.0f);
        EXPECT_EQ(m.mDescent, -3.0f);
    }
}

TEST_F(BmpFontTest, AListSplitAfterACommaReadsAsOne)
{
    // A metrics record starts with glyph id, texture index, x, y and width, and ends with the y
    // bearing and the advance: glyph 65 sits at 10, 20 in texture 0, is 8 wide and advances 9.
    const std::string oneLine = "Family: A\nGlyphMetricsMap: 2 65 0 10 20 8.0 12.0 1.0 11.0 9.0, 66 0 30 20 7.0 12.0 "
                                "1.0 11.0 8.0\nCharMapSet: 1 65 65\n";
    const std::string split = "Family: A\nGlyphMetricsMap: 2 65 0 10 20 8.0 12.0 1.0 11.0 9.0,\r\n66 0 30 20 7.0 "
                              "12.0 1.0 11.0 8.0\nCharMapSet: 1 65 65\n";
    for (const std::string& text : {oneLine, split}) {
        BmpFont font;
        ASSERT_TRUE(Open(font, text));
        GlyphMetrics m;
        ASSERT_TRUE(font.GetGlyphMetrics(65, &m));
        EXPECT_EQ(m.mAdvance, 9.0f);
        // Glyph 66 has a metrics record but no character in CharMapSet, which shows that the
        // lookup goes by glyph id. Glyph 67 has no record and fails.
        ASSERT_TRUE(font.GetGlyphMetrics(66, &m));
        EXPECT_EQ(m.mWidth, 7.0f);
        EXPECT_EQ(m.mAdvance, 8.0f);
        EXPECT_FALSE(font.GetGlyphMetrics(67, &m));
        ASSERT_TRUE(font.GetGlyphMetrics(kGlyphIgnorable, &m));
        EXPECT_EQ(m.mWidth + m.mHeight + m.mBearingX + m.mBearingY + m.mAdvance, 0.0f);
    }
    // A list value without a space holds no records; a file without a family is not described.
    BmpFont bare;
    ASSERT_TRUE(Open(bare, "GlyphMetricsMap: 65\nCharMapSet: 1 65 65\n"));
    EXPECT_FALSE(bare.GetGlyphMetrics(65, nullptr));
    EXPECT_FALSE(bare.GetDescription(nullptr));
}

TEST_F(BmpFontTest, TexturesKerningAndPackedPositions)
{
    // The cache is declared before the font so that it is destroyed after it, as the font is given
    // a pointer to it. The listener is set before Open because the textures are read there.
    MemoryGlyphCache cache(nullptr, 8);
    BmpFont font;
    font.SetTextureListener(&cache);
    ASSERT_TRUE(Open(font, "Family: K\nTexture0: 0 512 256 K_0.png\nTexture1: 0 64 64\n"
                           "GlyphMetricsMap: 1 65 0 4095 20 8.0 12.0 0.0 11.0 9.0\n"
                           "KerningMap: 1 65 86 -1.5\nCharMapSet: 1 65 65\n"));
    ASSERT_EQ(font.GetTextureCount(), 2u);
    // The two dimensions differ, 512 and 256, to show that the second one becomes mSize.
    EXPECT_EQ(font.GetTexture(0)->mSize, 256u);
    EXPECT_EQ(font.GetTexture(0)->mFileName, u"K_0.png");
    EXPECT_EQ(font.GetTexture(1)->mSize, 64u);

    // x 4095 reads back as -1: the glyph's cache rectangle starts left of the texture.
    CachedGlyph cached;
    // The font's address and the glyph id are the key. The record's y is the baseline, so the top
    // is 20 - 11 = 9; the right edge is -1 + 8 = 7. Both are divided by the texture size, 256.
    ASSERT_TRUE(cache.GetGlyph(reinterpret_cast<uintptr_t>(&font), 65, &cached));
    EXPECT_FLOAT_EQ(cached.mUMin, -1.0f / 256.0f);
    EXPECT_FLOAT_EQ(cached.mVMin, 9.0f / 256.0f);
    EXPECT_FLOAT_EQ(cached.mUMax, 7.0f / 256.0f);

    // The 9s make it visible what a call writes. The file holds only the pair 65, 86: asking for
    // 86, 65 finds it when the fourth argument is 1, and fails when it is 0, which also clears
    // k[0].
    float k[2] = {9, 9};
    EXPECT_TRUE(font.GetKerning(65, 86, k, 0, 0));
    EXPECT_EQ(k[0], -1.5f);
    EXPECT_EQ(k[1], 0.0f);
    k[0] = 9;
    EXPECT_TRUE(font.GetKerning(86, 65, k, 1, 0));
    EXPECT_EQ(k[0], -1.5f);
    EXPECT_FALSE(font.GetKerning(86, 65, k, 0, 0));
    EXPECT_EQ(k[0], 0.0f);

    // The rectangle leaves the texture, and no image was decoded: no image and no coordinates.
    GlyphImage* image = nullptr;
    EXPECT_FALSE(font.LockGlyph(&image, 65, 0, 0, 0));
    BmpFont::TexCoords coords;
    EXPECT_FALSE(font.GetGlyphTexCoords(65, &coords));
}

TEST_F(BmpFontTest, AnOpenFontAnswersTrueWithoutReading)
{
    BmpFont font;
    ASSERT_TRUE(Open(font, BmpText("First")));
    ASSERT_TRUE(Open(font, BmpText("Second")));
    FontDescription d;
    ASSERT_TRUE(font.GetDescription(&d));
    EXPECT_EQ(std::u16string(d.mFamily), u"First");
    // This needs a font that was never opened, since an open one would answer true whatever it is
    // given.
    Zo::IO::IStream* none = nullptr;
    BmpFont closed;
    EXPECT_FALSE(closed.Open(&none, 1));
}

TEST_F(BmpFontTest, GlyphIdsAndCoverage)
{
    BmpFont font;
    // In hexadecimal the mapped characters after 97 are U+0621, U+0401, U+0414 and U+AC00.
    ASSERT_TRUE(Open(font, "Family: G\nGlyphMetricsMap: 1 7 0 0 0 1 1 0 0 1\n"
                           "CharMapSet: 5 97 7, 1569 8, 1025 9, 1044 10, 44032 11\n"));
    const char16_t text[3] = {u'a', 0x200B, 0x00E9};
    uint16_t ids[3] = {};
    // With the last argument true, a missing character gets 0xFFFF and the walk goes on. With
    // false it stops at U+00E9 and returns 2. U+200B is not mapped either, but gets 0xFFFE and
    // counts as found.
    EXPECT_EQ(font.GetGlyphIds(text, 3, ids, false, 2, true), 3u);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 0xFFFE);
    EXPECT_EQ(ids[2], 0xFFFF);
    uint16_t two[3] = {};
    EXPECT_EQ(font.GetGlyphIds(text, 3, two, false, 2, false), 2u);
    EXPECT_EQ(two[0], 7);
    EXPECT_EQ(two[1], 0xFFFE);
    // With the fourth argument true, missing characters take the default glyph, so all three
    // count. A null output just counts.
    EXPECT_EQ(font.GetGlyphIds(text, 3, nullptr, true, 2, false), 3u);
    // Ids into records: the stride steps over the rest of each record.
    uint16_t records[6] = {1, 1, 1, 1, 1, 1};
    // The stride is in bytes: 4 steps over two uint16_t, so the ids land in elements 0, 2 and 4.
    EXPECT_EQ(font.GetGlyphIds(text, 3, records, true, 4, false), 3u);
    EXPECT_EQ(records[0], 7);
    EXPECT_EQ(records[1], 1);
    EXPECT_EQ(records[2], 0xFFFE);
    EXPECT_EQ(records[4], 0); // the default glyph
    const uint8_t bytes[2] = {97, 0xAD};
    EXPECT_EQ(font.GetGlyphIds8(bytes, 2, ids, false, 2, false), 2u);
    EXPECT_EQ(ids[1], 0xFFFE);

    EXPECT_TRUE(font.HasGlyph(u'A', 22));
    EXPECT_FALSE(font.HasGlyph(0xAC00, 22)); // mapped, but the Hangul bit is clear
    EXPECT_FALSE(font.HasGlyph(0x4E00, 21));
    EXPECT_TRUE(font.HasGlyph(0xFFFF, -1));
    EXPECT_FALSE(font.HasGlyph(0xFFFF, 0));
    EXPECT_TRUE(font.HasGlyph(0x0401, 12)); // U+0401 and U+0414 set the Cyrillic bit
    EXPECT_FALSE(font.HasGlyph(0x0621, 2)); // U+0621 without U+0641: no Arabic bit
    // Coverage has 64 bits, numbered 0 to 63, so 64 names none of them.
    EXPECT_FALSE(font.HasGlyph(0x0621, 64));
    EXPECT_EQ(font.GetCoverage(), (uint64_t(1) << 0) | (uint64_t(1) << 12) | (uint64_t(1) << 30));
}

TEST_F(BmpFontTest, HangulCoverageComesFromItsTwoTestCharacters)
{
    BmpFont font;
    // 49849 and 51665 are U+C2B9 and U+C9D1. U+AC00 is not in this map and is still reported,
    // through the Hangul bit. U+4E00 (19968) and U+4E01 ask about the same bit, but only the first
    // is mapped.
    ASSERT_TRUE(Open(font, "Family: H\nGlyphMetricsMap: 1 1 0 0 0 1 1 0 0 1\nCharMapSet: 3 49849 1, 51665 1, 19968 1\n"));
    EXPECT_TRUE(font.HasGlyph(0xAC00, 22));
    EXPECT_TRUE(font.HasGlyph(0x4E00, 21));
    EXPECT_FALSE(font.HasGlyph(0x4E01, 21));
}

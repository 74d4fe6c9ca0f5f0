/*
 * Lays out short texts with a small hand-made bitmap font and compares glyph positions, flags and
 * metrics with sums worked out from that font. The fixture loads the font into a server, picks it
 * by family name and hands it to the context before a test starts. Tests then call the context
 * directly for single lines and glyph runs, or go through Rect for wrapped and aligned text in a
 * box. Positions are exact, so a change to the font's numbers changes the expected values.
 */
#include "text/layout/TextContext.h"

#include "support/FontTestData.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoText;

namespace {

// A bitmap font with hand-made metrics: baseline 9, descent -3 (line height 12); "a" advances
// 10 (box 1..9 wide, 9 up, 10 high), space and tab 5, "W" 30, U+25CF 7; "a" "W" kerns by -2.
const std::string kFont = "Family: Quick\nSize: 12\nBaseline: 9\nDescent: -3\n"
                          "GlyphMetricsMap: 5 1 0 0 0 8 10 1 9 10, 2 0 0 0 0 0 0 0 5, 3 0 0 0 0 0 0 0 5, "
                          "4 0 0 0 28 20 1 18 30, 5 0 0 0 6 6 0 6 7\n"
                          "CharMapSet: 5 97 1, 32 2, 9 3, 87 4, 9679 5\nKerningMap: 1 1 4 -2\n";

class TextContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on the
        // font being there.
        ASSERT_EQ(mServer.AddFontStream(mStreams.Make(kFont), kFontKindBmp), 1u);
        mStyle.SetFamily("Quick");
        mContext.mStyle = mStyle;
        mContext.SetFontsFromStyle(&mStyle, nullptr, &mServer);
        ASSERT_NE(mContext.FirstFont(), nullptr);
    }
    uint32_t Rect(const std::u16string& text, float width, TextMetrics* metrics, float bottom = 1000.0f)
    {
        // Clears the records of an earlier call and leaves more room than the text has characters,
        // so the size of the output is not what limits these layouts.
        mOut.assign(2 * text.size() + 2, GlyphRecord{});
        return mContext.LayoutTextInRect(text.data(), uint32_t(text.size()), 0.0f, 0.0f, width, bottom, &mStyle,
                                         mOut.data(), uint32_t(mOut.size()), metrics);
    }

    // Declared before the server, and so destroyed after it, because the server's font was read
    // from one of these streams.
    ZoTextTest::Streams mStreams;
    FontServer mServer;
    TextStyle mStyle;
    TextContext mContext;
    std::vector<GlyphRecord> mOut;
};

} // namespace

TEST_F(TextContextTest, EmptyTextReportsAnAscentOfOne)
{
    TextMetrics m;
    GlyphRecord out[1];
    EXPECT_EQ(mContext.LayoutTextLine(u"", 0, 0, 0, nullptr, out, 1, &m), 0u);
    EXPECT_EQ(m.ascent, 1.0f);
    EXPECT_EQ(m.descent, 0.0f);
    EXPECT_EQ(m.lineCount, 1u);
}

TEST_F(TextContextTest, AtMost1024CharactersGetRecords)
{
    // With room for 2100 records, the limit met at 1025 characters comes from the text's length
    // and not from the output.
    std::vector<GlyphRecord> out(2100);
    TextMetrics m;
    const std::u16string fits(1024, u'a'), longer(1025, u'a');
    EXPECT_EQ(mContext.LayoutTextLine(fits.data(), 1024, 0, 0, nullptr, out.data(), 2100, &m), 1024u);
    EXPECT_EQ(out[1023].mX, 10230.0f);
    EXPECT_EQ(m.extent, 10240.0f);
    // One character too many gives no records at all, not the first 1024.
    EXPECT_EQ(mContext.LayoutTextLine(longer.data(), 1025, 0, 0, nullptr, out.data(), 2100, &m), 0u);
    EXPECT_EQ(m.ascent, 9.0f); // the fonts' extent is still reported
    EXPECT_EQ(m.charCount, 1025u);
    const std::u16string much(5000, u'a');
    EXPECT_EQ(mContext.LayoutTextInRect(much.data(), 5000, 0, 0, 100, 100, nullptr, out.data(), 2100, &m), 0u);
    EXPECT_EQ(m.lineCount, 0u);
    EXPECT_EQ(m.ascent, 1.0f);
}

TEST_F(TextContextTest, OneLineWithKerningAndTrailingWhiteSpace)
{
    GlyphRecord out[8];
    TextMetrics m;
    const std::u16string text = u"aWa \t ";
    ASSERT_EQ(mContext.LayoutTextLine(text.data(), uint32_t(text.size()), 100, 50, nullptr, out, 8, &m), 6u);
    EXPECT_EQ(out[0].mY, 59.0f); // the top of the line plus the ascent
    EXPECT_EQ(out[0].mAdvance, 8.0f); // 10 less the pair's 2
    EXPECT_EQ(out[1].mX, 108.0f);
    EXPECT_EQ(out[1].mLeft, 109.0f);
    // A glyph's box starts at the pen plus its left bearing, 108 + 1, and its top lies 18 above
    // the baseline for "W".
    EXPECT_EQ(out[1].mTop, 59.0f - 18.0f);
    EXPECT_EQ(out[3].mFlags, GlyphRecord::kFlagGlyph | GlyphRecord::kFlagSpace);
    EXPECT_EQ(out[0].mFlags, GlyphRecord::kFlagGlyph);
    EXPECT_EQ(m.extent, 8.0f + 30 + 10 + 5 + 5 + 5);
    EXPECT_EQ(m.visibleCount, 3u);
    // The pen stands at 38 before the last "a", whose box begins 1 further on and is 8 wide, which
    // makes 47. The trailing white space adds to the extent but not to this value.
    EXPECT_EQ(m.visibleExtent, 8.0f + 30 + 1 + 8); // the right end of the last "a"
    EXPECT_EQ(m.ascent, 9.0f);
    EXPECT_EQ(m.descent, -3.0f);
}

TEST_F(TextContextTest, LongWordsStandAloneOrBreakInEmergencies)
{
    const std::u16string text = u"aaaa aaaaaaaaaa";
    TextMetrics m;
    // With wrap mode 1 a line breaks only between words. The second word is 100 wide in a box of
    // 45, so it starts a line of its own and runs past the edge.
    mStyle.mWrap = 1;
    EXPECT_EQ(Rect(text, 45, &m), 15u);
    EXPECT_EQ(m.lineCount, 2u);
    EXPECT_EQ(mOut[5].mX, 0.0f);
    EXPECT_EQ(mOut[5].mY, 21.0f); // the second baseline: 9 + 12
    EXPECT_EQ(mOut[14].mX, 90.0f); // the word overhangs the box

    // Mode 4 also breaks inside a word that is too long: four letters take 40 of the 45, and a
    // fifth would reach 50.
    mStyle.mWrap = 4;
    EXPECT_EQ(Rect(text, 45, &m), 15u);
    EXPECT_EQ(m.lineCount, 4u); // "aaaa ", then 4, 4 and 2 letters
    EXPECT_EQ(mOut[9].mX, 0.0f);
    EXPECT_EQ(mOut[9].mY, 33.0f);
    EXPECT_EQ(mOut[13].mY, 45.0f);
    // For text in a box the extent is the height of the lines, 4 * 12; for a single line it is the
    // width.
    EXPECT_EQ(m.extent, 48.0f);

    EXPECT_EQ(Rect(u"aa\naa", 1000, &m), 5u);
    EXPECT_EQ(m.lineCount, 2u);
    // The line break has a record of its own at index 2, so the second line begins at index 3.
    EXPECT_EQ(mOut[3].mX, 0.0f);
    EXPECT_EQ(mOut[3].mY, 21.0f);
}

TEST_F(TextContextTest, JustificationWidensTheSpacesOfEveryLine)
{
    mStyle.mTextAlign = 3;
    TextMetrics m;
    ASSERT_EQ(Rect(u"aa aa a a", 55, &m), 9u);
    EXPECT_EQ(m.lineCount, 2u);
    // The first line is "aa aa " with its trailing space: 20 + 5 + 20 + 5 = 50. That space takes
    // half of the spare 5, so the second word moves by 2.5 and not by 5.
    EXPECT_EQ(mOut[3].mX, 27.5f); // two spaces share 55 - 50
    EXPECT_EQ(mOut[8].mX, 45.0f); // the last line's one space takes 55 - 25
}

TEST_F(TextContextTest, AlignmentInTheBox)
{
    TextMetrics m;
    mStyle.mVAlign = 2;
    mStyle.mTextAlign = 2;
    ASSERT_EQ(Rect(u"aa", 100, &m, 100), 2u);
    // The descent is negative, so subtracting it from the baseline gives the bottom of the line:
    // 97 + 3 = 100.
    EXPECT_EQ(mOut[0].mY - m.descent, 100.0f); // the descent sits on the bottom
    EXPECT_EQ(mOut[0].mX, 80.0f);
    mStyle.mVAlign = 1;
    mStyle.mTextAlign = 1;
    ASSERT_EQ(Rect(u"aa", 100, &m, 100), 2u);
    EXPECT_EQ(mOut[0].mY, 44.0f + 9.0f); // (100 - 12) / 2 above the line
    EXPECT_EQ(mOut[0].mX, 40.0f);
}

TEST_F(TextContextTest, PasswordModeDrawsTheMaskGlyph)
{
    mStyle.mPasswordMode = 1;
    GlyphRecord out[3];
    ASSERT_EQ(mContext.LayoutTextLine(u"aW ", 3, 0, 0, &mStyle, out, 3, nullptr), 3u);
    // The space is masked too, and each mask glyph keeps its full advance of 7, so three
    // characters measure 21.
    for (const GlyphRecord& r : out) {
        EXPECT_EQ(r.mGlyph, 5);
        EXPECT_EQ(r.mAdvance, 7.0f);
    }
    EXPECT_EQ(mContext.MeasureText(u"aW ", 3, &mStyle, nullptr), 21.0f);
}

TEST_F(TextContextTest, GlyphRunsAndLineExtents)
{
    GlyphRecord out[2];
    ASSERT_EQ(mContext.LayoutGlyphRun(u"aW", 2, 5, 0, nullptr, out), 2u);
    EXPECT_EQ(out[0].mY, 9.0f);
    EXPECT_EQ(out[1].mX, 15.0f); // no kerning here
    EXPECT_EQ(mContext.GetLineAscent(nullptr), 9.0f);
    EXPECT_EQ(mContext.GetLineDescent(nullptr), -3.0f);
    float ascent = 20.0f, descent = 0.0f;
    // The call only widens the values passed in: 20 is already above the font's 9 and stays, while
    // 0 gives way to the lower -3.
    mContext.GetFontSetExtent(&ascent, &descent);
    EXPECT_EQ(ascent, 20.0f);
    EXPECT_EQ(descent, -3.0f);
    const TextContext copy = mContext;
    EXPECT_EQ(copy.FirstFont(), mContext.FirstFont());
}

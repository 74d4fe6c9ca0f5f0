/*
 * Builds short lines by hand and checks the geometry LineLayout answers from them: hit tests,
 * carets, selection rectangles, appending, visible extent and clearing. MakeLine fills the text,
 * the maps between characters and glyphs and the positions directly, so no font or shaping takes
 * part. Several tests then change single fields, such as an advance or a cluster size, before they
 * query the line. The expected numbers follow from the advances and the start x0 given to
 * MakeLine.
 */
#include "text/layout/LineLayout.h"

#include "text/layout/TextContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoText;

namespace {

// A line of one glyph per character, placed from x0 with the given advances.
LineLayout MakeLine(const std::u16string& text, const std::vector<float>& advances, float x0 = 0.0f)
{
    // The text, maps and glyph arrays grow together, one entry per character, because the maps
    // hold indexes into the others. advances needs at least as many entries as text has
    // characters.
    LineLayout line;
    float x = x0;
    for (size_t i = 0; i < text.size(); ++i) {
        line.AppendChar(text[i]);
        line.mChars.push_back({});
        line.mCharToGlyph.push_back(uint32_t(i));
        line.mGlyphToChar.push_back(uint32_t(i));
        line.mGlyphIds.push_back(uint16_t(i + 1));
        line.mGlyphInfo.push_back({});
        GlyphPosition p;
        p.mX = x;
        p.mAdvance = advances[i];
        p.mLeft = x;
        p.mRight = x + advances[i];
        line.mPositions.push_back(p);
        x += advances[i];
    }
    line.mCharCount = uint32_t(text.size());
    // Leaves x0 out: a line from 5 with three advances of 10 ends at x 35 and is 30 wide.
    line.mWidth = x - x0;
    line.mLineCount = 1;
    return line;
}

} // namespace

TEST(LineLayoutTest, HitLeftOfEveryGlyph)
{
    // The glyphs cover 5 to 35, so 1 misses on the left and 100 on the right.
    const LineLayout line = MakeLine(u"abc", {10, 10, 10}, 5.0f);
    int32_t trailing = 7;
    // With the third argument true a miss answers -1; with false it goes to an end of the text.
    EXPECT_EQ(line.HitTest(1.0f, 0, true, false, &trailing, false), -1);
    EXPECT_EQ(line.HitTest(1.0f, 0, false, false, &trailing, false), 0);
    EXPECT_EQ(trailing, 0);
    // Right to left: the far end of the text, trailing.
    EXPECT_EQ(line.HitTest(1.0f, 0, false, false, &trailing, true), 3);
    EXPECT_EQ(trailing, 1);
    // Right of every glyph: the last character, trailing.
    EXPECT_EQ(line.HitTest(100.0f, 0, false, false, &trailing, false), 2);
    EXPECT_EQ(trailing, 1);
}

TEST(LineLayoutTest, RightHalfOfAGlyph)
{
    const LineLayout line = MakeLine(u"abc", {10, 10, 10});
    int32_t trailing = 7;
    // 16 is 0.6 into "b": the next character, leading.
    EXPECT_EQ(line.HitTest(16.0f, 0, false, false, &trailing, false), 2);
    EXPECT_EQ(trailing, 0);
    // With the fourth argument true the hit character is kept and its right half is reported in
    // trailing; with false the answer moves on to the next character.
    EXPECT_EQ(line.HitTest(16.0f, 0, false, true, &trailing, false), 1);
    EXPECT_EQ(trailing, 1);
    EXPECT_EQ(line.HitTest(14.0f, 0, true, false, &trailing, false), 1);
    EXPECT_EQ(trailing, 0);
    // The right half of the last glyph gives the text length.
    EXPECT_EQ(line.HitTest(27.0f, 0, false, false, &trailing, false), 3);
}

TEST(LineLayoutTest, MirroredGlyphUsesTheMirroredFraction)
{
    LineLayout line = MakeLine(u"ab", {10, 10});
    // Mirrored: glyph 0 drawn from 20 back to 10.
    line.mPositions[0].mX = 20.0f;
    // Glyph 1 still covers 10 to 20 as well, so the expected 0 also shows that the earlier glyph
    // wins.
    line.mPositions[0].mAdvance = -10.0f;
    int32_t trailing = 7;
    // 11 is near the left edge of the mirrored glyph: t = 1 - 0.1 = 0.9, trailing.
    EXPECT_EQ(line.HitTest(11.0f, 0, false, true, &trailing, false), 0);
    EXPECT_EQ(trailing, 1);
    // 19 is near its start: t = 0.1, leading.
    EXPECT_EQ(line.HitTest(19.0f, 0, false, true, &trailing, false), 0);
    EXPECT_EQ(trailing, 0);
}

TEST(LineLayoutTest, CaretAtTheTextLengthIsTheLastTrailingEdge)
{
    const LineLayout line = MakeLine(u"abc", {10, 7, 4}, 3.0f);
    float x = 0, y = 9;
    line.GetCaretPosition(3, 0, &x, &y);
    // The start and all advances: 3 + 10 + 7 + 4 = 24. y was set to 9 so that the write of 0
    // shows.
    EXPECT_FLOAT_EQ(x, 24.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(line.GetCaretX(1, 0), 13.0f);
    EXPECT_FLOAT_EQ(line.GetCaretX(1, LineLayout::kCaretTrailing), 20.0f);
    LineLayout empty;
    empty.GetCaretPosition(0, 0, &x, &y);
    EXPECT_EQ(x, 0.0f);
}

TEST(LineLayoutTest, CaretAfterALigatureSpreadsOverItsGlyphCount)
{
    // A two-glyph cluster: the trailing edge is after the cluster's last glyph.
    LineLayout line = MakeLine(u"ab", {10, 6});
    line.mGlyphInfo[0] = {0, 0, 0, 2, 2};
    line.mGlyphInfo[1] = {0, 0, 1, 2, 2};
    // Both characters now lead to the first glyph of the cluster.
    line.mCharToGlyph[1] = 0;
    EXPECT_FLOAT_EQ(line.GetCaretX(0, LineLayout::kCaretTrailing), 20.0f);
    line.mGlyphInfo[0].mFlags |= GlyphInfo::kSpreadCarets;
    // The flag pulls the caret in by half of the first glyph's advance of 10.
    EXPECT_FLOAT_EQ(line.GetCaretX(0, LineLayout::kCaretTrailing), 15.0f);
}

TEST(LineLayoutTest, SmallOffsetsChangeNothing)
{
    LineLayout line = MakeLine(u"ab", {10, 10});
    line.OffsetGlyphs(0.05f, -0.05f);
    EXPECT_EQ(line.mPositions[1].mX, 10.0f);
    EXPECT_EQ(line.mPositions[1].mY, 0.0f);
    // The third argument is the first glyph to move. Without a fourth the move takes in the last
    // glyph too, and the glyph's box moves with its position.
    line.OffsetGlyphs(0.0f, 2.0f, 1);
    EXPECT_EQ(line.mPositions[0].mY, 0.0f);
    EXPECT_EQ(line.mPositions[1].mY, 2.0f);
    EXPECT_EQ(line.mPositions[1].mBottom, 2.0f);
    line.OffsetGlyphs(3.0f, 0.0f, 0, 1);
    EXPECT_EQ(line.mPositions[0].mLeft, 3.0f);
    EXPECT_EQ(line.mPositions[1].mLeft, 10.0f);
}

TEST(LineLayoutTest, SelectionSpansMergeWithinTheTolerance)
{
    struct Case
    {
        float secondStart;
        size_t rects;
    } cases[] = {{10.1f, 1}, {10.3f, 2}};
    for (const Case& c : cases) {
        // The second advance shrinks as the start moves right, so the line ends at 20 in both
        // cases. mRight stays at 10 plus the advance, 19.9 in the first case, so the expected 20
        // is mX plus mAdvance. A gap of 0.1 is bridged, one of 0.3 is not.
        LineLayout line = MakeLine(u"ab", {10, 20.0f - c.secondStart});
        line.mPositions[1].mX = c.secondStart;
        line.mAscent = 9.0f;
        line.mDescent = -3.0f;
        LayoutRectSet rects;
        EXPECT_EQ(line.GetSelectionRects(0, 2, &rects, nullptr, 100.0f), c.rects);
        ASSERT_EQ(rects.size(), c.rects);
        EXPECT_FLOAT_EQ(rects.begin()->mLeft, 0.0f);
        EXPECT_FLOAT_EQ(rects.rbegin()->mRight, 20.0f);
        // Without a context 100 is the baseline and y grows upwards: the top is 100 + 9 and the
        // bottom 100 - 3.
        EXPECT_FLOAT_EQ(rects.begin()->mTop, 109.0f);
        EXPECT_FLOAT_EQ(rects.begin()->mBottom, 97.0f);
    }
}

TEST(LineLayoutTest, SelectionOfABaselineFromTopContextStartsAtTheLineTop)
{
    LineLayout line = MakeLine(u"abc", {10, 10, 10});
    line.mAscent = 9.0f;
    line.mDescent = -3.0f;
    TextContext context;
    LayoutRectSet rects;
    EXPECT_EQ(line.GetSelectionRects(1, 3, &rects, &context, 100.0f), 1u);
    ASSERT_EQ(rects.size(), 1u);
    // With this context 100 is the top of the line, and the bottom lies ascent plus descent below
    // it: 100 - 12 = 88. The end of the character range is exclusive, so 1 to 3 covers "b" and
    // "c", x 10 to 30.
    EXPECT_EQ(*rects.begin(), (LayoutRect{10.0f, 100.0f, 30.0f, 88.0f}));
}

TEST(LineLayoutTest, SelectionOfALigatureSplitsItsAdvance)
{
    // One glyph for three characters: each character's share is a third of the advance.
    LineLayout line = MakeLine(u"a", {30});
    line.mGlyphInfo[0].mCharCount = 3;
    LayoutRectSet rects;
    line.GetSelectionRects(0, 1, &rects, nullptr, 0);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects.begin()->mRight, 10.0f);
}

TEST(LineLayoutTest, AppendRaisesTheSecondLinesMaps)
{
    LineLayout first = MakeLine(u"ab", {10, 10});
    const LineLayout second = MakeLine(u"cde", {5, 5, 5});
    first.Append(second, LineLayout::kAppendAll);
    EXPECT_EQ(std::u16string(first.Text()), u"abcde");
    ASSERT_EQ(first.mCharToGlyph.size(), 5u);
    // Glyph 0 of the second line, raised by the two glyphs already there.
    EXPECT_EQ(first.mCharToGlyph[2], 2u);
    EXPECT_EQ(first.mCharToGlyph[4], 4u);
    EXPECT_EQ(first.mGlyphToChar[3], 3u);
    EXPECT_EQ(first.GlyphCount(), 5u);
    EXPECT_EQ(first.mChars.size(), 5u);
    EXPECT_EQ(first.mCharCount, 5u);
    EXPECT_EQ(first.mLineCount, 2u);
    // The width stays that of the first line; the second line's 15 is not added.
    EXPECT_FLOAT_EQ(first.mWidth, 20.0f);
    // Only the text.
    LineLayout text;
    text.Append(second, LineLayout::kAppendText);
    EXPECT_EQ(std::u16string(text.Text()), u"cde");
    EXPECT_EQ(text.GlyphCount(), 0u);
}

TEST(LineLayoutTest, ALineOfSpacesHasNoVisibleExtent)
{
    LineLayout line = MakeLine(u"  \u3000", {5, 5, 5});
    line.ComputeVisibleExtent();
    EXPECT_EQ(line.mVisibleCount, 0u);
    EXPECT_EQ(line.mVisibleWidth, 0.0f);
    LineLayout words = MakeLine(u"ab \u00A0", {10, 10, 5, 5}, 2.0f);
    words.ComputeVisibleExtent();
    EXPECT_EQ(words.mVisibleCount, 2u);
    // Measured from the line's start at 2, not from zero. The trailing space and the no-break
    // space both drop out.
    EXPECT_FLOAT_EQ(words.mVisibleWidth, 20.0f);
}

TEST(LineLayoutTest, MapsPastTheirEndsAnswerTheEnds)
{
    const LineLayout line = MakeLine(u"ab", {10, 10});
    // The answer is the count, one past the last index, so it can serve as the end of a range but
    // not as an index.
    EXPECT_EQ(line.CharToGlyph(9), 2u);
    EXPECT_EQ(line.GlyphToChar(9), 2u);
    uint32_t g0 = 0, g1 = 0;
    line.CharRangeToGlyphs(1, 5, &g0, &g1);
    EXPECT_EQ(g0, 1u);
    EXPECT_EQ(g1, 2u);
}

TEST(LineLayoutTest, ClearKeepsTheTextAndResetDropsTheLineNumbers)
{
    LineLayout line = MakeLine(u"ab", {10, 10});
    line.mCharOffset = 4;
    line.mAscent = 9.0f;
    line.mDescent = -2.5f;
    // 9 + 2.5 is 11.5, which comes back as a whole 12.
    EXPECT_FLOAT_EQ(line.LineHeight(), 12.0f);
    // Clearing has three steps: Clear drops the glyphs and mCharCount, ClearText also the text,
    // and only Reset the line count and the character offset.
    line.Clear();
    EXPECT_EQ(line.TextLength(), 2u);
    EXPECT_EQ(line.mChars.size(), 2u);
    EXPECT_EQ(line.GlyphCount(), 0u);
    EXPECT_EQ(line.mCharCount, 0u);
    line.ClearText();
    EXPECT_EQ(line.TextLength(), 0u);
    EXPECT_EQ(std::u16string(line.Text()), u"");
    EXPECT_EQ(line.mLineCount, 1u);
    EXPECT_EQ(line.mCharOffset, 4u);
    line.Reset();
    EXPECT_EQ(line.mLineCount, 0u);
    EXPECT_EQ(line.mCharOffset, 0u);
}

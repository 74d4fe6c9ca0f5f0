#include "support/TypesetterFixture.h"

#include <gtest/gtest.h>

#include <fribidi/fribidi.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextTest;

namespace {

class LineFinishingTest : public TypesetterFixture
{
protected:
    // The line's characters in the order their glyphs appear from left to right.
    std::u16string VisualOrder(const LineLayout& line)
    {
        std::vector<std::pair<float, char16_t>> glyphs;
        for (uint32_t g = 0; g < line.GlyphCount(); ++g) {
            const GlyphPosition& p = line.mPositions[g];
            glyphs.push_back({std::min(p.mX, p.mX + p.mAdvance), line.mText[line.GlyphToChar(g)]});
        }
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::u16string out;
        for (const auto& g : glyphs)
            out.push_back(g.second);
        return out;
    }
};

// fribidi's visual order of a line of BMP text in a left-to-right paragraph.
std::u16string FribidiVisual(const std::u16string& text)
{
    std::vector<FriBidiChar> in(text.begin(), text.end()), out(text.size() + 1);
    FriBidiParType base = FRIBIDI_PAR_LTR;
    fribidi_log2vis(in.data(), FriBidiStrIndex(in.size()), &base, out.data(), nullptr, nullptr, nullptr);
    return {out.begin(), out.begin() + std::ptrdiff_t(text.size())};
}

} // namespace

TEST_F(LineFinishingTest, AnOverflowingSingleLineEndsInAnEllipsis)
{
    struct Case
    {
        const char* family;
        char16_t ellipsis;
    } cases[] = {{"Lay", 0x2026}, {"Bare", u'_'}};
    for (const Case& c : cases) {
        mStyle.SetFamily(c.family);
        Start(u"abcdefgh", 35.0f);
        mTypesetter.SetSingleLine(true);
        mTypesetter.ProcessLine();
        const LineLayout& line = mTypesetter.GetLineLayout();
        // "c" starts at 20, the last place where the ellipsis still ends inside 35.
        EXPECT_EQ(LineIds(), Ids(c.family, std::u16string(u"ab") + c.ellipsis)) << c.family;
        for (uint32_t i = 2; i < 8; ++i)
            EXPECT_EQ(line.mCharToGlyph[i], 2u);
        EXPECT_FLOAT_EQ(line.mPositions[2].mX, 20.0f);
        EXPECT_EQ(line.GlyphToChar(2), 2u);
    }
}

TEST_F(LineFinishingTest, JustifiedParagraphsFillAllButTheirLastLines)
{
    mStyle.mTextAlign = 3;
    LineLayout out;
    // "aa bb " lines of 50 (45 without the space) in a box of 55; one glyph per character.
    const std::u16string text = u"aa bb cc dd ee\u2029ff gg hh";
    mTypesetter.LayoutInRect(text.data(), uint32_t(text.size()), 0, 0, 55, 200, &mStyle, &out,
                             LineLayout::kAppendAll);
    ASSERT_EQ(out.mLineCount, 5u);
    auto right = [&](uint32_t glyph) { return out.mPositions[glyph].mX + out.mPositions[glyph].mAdvance; };
    EXPECT_FLOAT_EQ(right(4), 55.0f);  // "bb" ends at the box's end
    EXPECT_FLOAT_EQ(out.mPositions[3].mX, 35.0f);
    EXPECT_FLOAT_EQ(right(10), 55.0f); // "dd"
    // The paragraph's last line stays at the start.
    EXPECT_FLOAT_EQ(out.mPositions[12].mX, 0.0f);
    EXPECT_FLOAT_EQ(out.mPositions[13].mX, 10.0f);
    // The paragraph after U+2029 is justified again, but for its own last line.
    EXPECT_FLOAT_EQ(right(19), 55.0f); // "gg"
    EXPECT_FLOAT_EQ(out.mPositions[21].mX, 0.0f);
    EXPECT_FLOAT_EQ(out.mPositions[22].mX, 10.0f);
}

TEST_F(LineFinishingTest, CentringRoundsTheOffsetDown)
{
    mStyle.mTextAlign = 1;
    const LineLayout& line = First(u"ab", 30.6f);
    EXPECT_FLOAT_EQ(line.mPositions[0].mX, 5.0f);
    EXPECT_FLOAT_EQ(line.mPositions[0].mY, 9.0f);
}

TEST_F(LineFinishingTest, RightToLeftParagraphsAlignToTheRightByDefault)
{
    mTypesetter.GetContext().mDirection = 1;
    struct Case
    {
        int32_t align;
        float x;
    } cases[] = {{0, 80.0f}, {4, 80.0f}, {2, 0.0f}, {1, 40.0f}};
    for (const Case& c : cases) {
        mStyle.mTextAlign = c.align;
        EXPECT_FLOAT_EQ(First(u"ab", 100.0f).mPositions[0].mX, c.x) << c.align;
    }
    // And the other way round in a left-to-right paragraph.
    mTypesetter.GetContext().mDirection = 0;
    mStyle.mTextAlign = 2;
    EXPECT_FLOAT_EQ(First(u"ab", 100.0f).mPositions[0].mX, 80.0f);
}

TEST_F(LineFinishingTest, ATrailingSpaceAfterRightToLeftTextEndsAtTheRightEnd)
{
    const LineLayout& line = First(u"\u05D0\u05D1 ");
    // ALEF and BET (9 each) read right to left; the space follows them at 18.
    EXPECT_FLOAT_EQ(line.mPositions[2].mX, 18.0f);
    EXPECT_FLOAT_EQ(line.mPositions[0].mX, 18.0f);
    EXPECT_FLOAT_EQ(line.mPositions[0].mAdvance, -9.0f);
    EXPECT_FLOAT_EQ(line.mPositions[1].mX, 9.0f);
    EXPECT_EQ(VisualOrder(line), u"\u05D1\u05D0 ");
}

TEST_F(LineFinishingTest, AHebrewWordInLatinTextReadsRightToLeftInPlace)
{
    const std::u16string text = u"ab \u05D0\u05D1\u05D2 cd";
    const LineLayout& line = First(text);
    // "ab " takes 25; the Hebrew word 27 from there, ALEF at its right end.
    EXPECT_FLOAT_EQ(line.mPositions[3].mX, 52.0f);
    EXPECT_FLOAT_EQ(line.mPositions[5].mX, 34.0f);
    EXPECT_FLOAT_EQ(line.mPositions[5].mLeft, 26.0f);
    EXPECT_FLOAT_EQ(line.mPositions[7].mX, 57.0f);
    EXPECT_EQ(VisualOrder(line), u"ab \u05D2\u05D1\u05D0 cd");
    // fribidi puts the same characters in the same order.
    const std::u16string mixed[] = {text, u"x \u05D0\u05D1 y \u05D2\u05D3\u05D4 z", u"\u05D0 a \u05D1",
                                    u"ab \u05D0 12 \u05D1 cd"};
    for (const std::u16string& s : mixed)
        EXPECT_EQ(VisualOrder(First(s)), FribidiVisual(s));
}

TEST_F(LineFinishingTest, AJustifiedThaiLineWidensItsZeroWidthSpaces)
{
    mStyle.SetFamily("ThaiA");
    mStyle.mTextAlign = 3;
    // Six KO KAI of 8 with two U+200B: 48 wide in a box of 100, 26 more at each gap.
    const LineLayout& line = First(u"\u0E01\u0E01\u200B\u0E01\u0E01\u200B\u0E01\u0E01", 100.0f);
    EXPECT_FLOAT_EQ(line.mPositions[1].mX, 8.0f);
    EXPECT_FLOAT_EQ(line.mPositions[3].mX, 16.0f + 26.0f);
    EXPECT_FLOAT_EQ(line.mPositions[6].mX, 32.0f + 52.0f);
    EXPECT_FLOAT_EQ(line.mPositions[7].mX + 8.0f, 100.0f);
}

TEST_F(LineFinishingTest, AnEllipsizedLineIsAlignedByItsNewWidth)
{
    // Right-aligned in 35: "ab…" is 26 wide, so it starts at 9 and ends at the box's end.
    mStyle.mTextAlign = 2;
    Start(u"abcdefgh", 35.0f);
    mTypesetter.SetSingleLine(true);
    mTypesetter.ProcessLine();
    const LineLayout& line = mTypesetter.GetLineLayout();
    ASSERT_EQ(line.GlyphCount(), 3u);
    EXPECT_FLOAT_EQ(line.mPositions[0].mX, 9.0f);
    EXPECT_FLOAT_EQ(line.mPositions[2].mX + line.mPositions[2].mAdvance, 35.0f);
    // A second ProcessLine on the finished line changes nothing.
    mTypesetter.ProcessLine();
    EXPECT_FLOAT_EQ(line.mPositions[0].mX, 9.0f);
    EXPECT_FLOAT_EQ(line.mPositions[0].mY, 9.0f);
}

TEST_F(LineFinishingTest, LayoutInRectMovesOnlyTheLinesItAdds)
{
    mStyle.mVAlign = 2;
    LineLayout out;
    const std::u16string first = u"ab", second = u"cd";
    mTypesetter.LayoutInRect(first.data(), 2, 0, 0, 100, 100, &mStyle, &out, LineLayout::kAppendAll);
    EXPECT_FLOAT_EQ(out.mPositions[0].mY, 97.0f);
    mTypesetter.LayoutInRect(second.data(), 2, 0, 0, 100, 50, &mStyle, &out, LineLayout::kAppendAll);
    EXPECT_FLOAT_EQ(out.mPositions[0].mY, 97.0f);
    EXPECT_FLOAT_EQ(out.mPositions[2].mY, 47.0f);
    EXPECT_EQ(out.mLineCount, 2u);
    EXPECT_EQ(out.mCharToGlyph[1], 1u);
    EXPECT_EQ(out.mCharToGlyph[2], 2u);
}

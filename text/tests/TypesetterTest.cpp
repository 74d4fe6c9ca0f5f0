#include "text/layout/Typesetter.h"

#include "support/TypesetterFixture.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextTest;

using TypesetterTest = TypesetterFixture;


TEST_F(TypesetterTest, ALongParagraphIsLaidOutInBuffersWithoutLoss)
{
    mStyle.mWrap = 0;
    std::u16string text(20000, u'a');
    // A cluster straddling the buffer limit stays in the first buffer.
    text[16384] = 0x0301;
    const std::vector<std::u16string> lines = Lines(text, 100.0f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 16385u);
    EXPECT_EQ(lines[0] + lines[1], text);
    EXPECT_EQ(mTypesetter.GetLaidOutCount(), 20000u);
}

TEST_F(TypesetterTest, NormalWrapBreaksALongWordBetweenClusters)
{
    mStyle.mWrap = 1;
    EXPECT_EQ(Lines(u"abcdefgh", 35.0f), (std::vector<std::u16string>{u"abc", u"def", u"gh"}));
    // A combining mark stays with its letter.
    EXPECT_EQ(Lines(u"abc\u0301defgh", 25.0f),
              (std::vector<std::u16string>{u"ab", u"c\u0301d", u"ef", u"gh"}));
    // With a space earlier on the line the line ends there.
    EXPECT_EQ(Lines(u"ab abcdefgh", 50.0f), (std::vector<std::u16string>{u"ab ", u"abcde", u"fgh"}));
}

TEST_F(TypesetterTest, SpacesAfterABrokenWordHangAtTheEndOfItsLine)
{
    // "abc " is 40 units in a 35-unit box: the word is broken between clusters, and its space
    // stays with it instead of making a line of its own.
    for (uint32_t mode : {1u, 2u, 4u}) {
        mStyle.mWrap = mode;
        EXPECT_EQ(Lines(u"abc def", 35.0f), (std::vector<std::u16string>{u"abc ", u"def"})) << mode;
        EXPECT_EQ(Lines(u"abc   def", 35.0f), (std::vector<std::u16string>{u"abc   ", u"def"})) << mode;
    }
    // A word that does not fit at all still breaks, and only its own spaces follow it.
    mStyle.mWrap = 4;
    EXPECT_EQ(Lines(u"abcdef gh", 35.0f), (std::vector<std::u16string>{u"abc", u"def ", u"gh"}));
}

TEST_F(TypesetterTest, HardWrapKeepsALongWordWhole)
{
    // The line runs to the break after the segment that overflows.
    mStyle.mWrap = 3;
    EXPECT_EQ(Lines(u"abcdefgh ab", 50.0f), (std::vector<std::u16string>{u"abcdefgh ", u"ab"}));
    // Soft wrap breaks the overflowing segment from the previous break on.
    mStyle.mWrap = 2;
    EXPECT_EQ(Lines(u"ab abcdefgh", 50.0f), (std::vector<std::u16string>{u"ab ab", u"cdefg", u"h"}));
}

TEST_F(TypesetterTest, NoWrapAndTheSingleLineFlagKeepOneLine)
{
    mStyle.mWrap = 0;
    EXPECT_EQ(Lines(u"ab cd ef", 20.0f).size(), 1u);
    mStyle.mWrap = 4;
    Start(u"ab cd ef", 20.0f);
    mTypesetter.SetSingleLine(true);
    mTypesetter.ProcessLine();
    EXPECT_EQ(mTypesetter.GetLineLayout().mCharCount, 8u);
    mTypesetter.NextLine(true);
    EXPECT_EQ(mTypesetter.GetState(), Typesetter::kStateFinished);
    EXPECT_FALSE(mTypesetter.IsSingleLine());
}

TEST_F(TypesetterTest, PasswordModeShowsAnAsteriskWithAFontLackingTheMask)
{
    mStyle.SetFamily("Bare");
    mStyle.mPasswordMode = 1;
    const LineLayout& line = First(u"secret");
    ASSERT_EQ(line.GlyphCount(), 6u);
    for (uint16_t g : line.mGlyphIds)
        EXPECT_EQ(g, Glyph("Bare", u'*'));
}

TEST_F(TypesetterTest, PasswordModeMasksEveryScript)
{
    mStyle.mPasswordMode = 1;
    const LineLayout& line = First(u"a\u05D0\u05B8\u0E01\u0E48\uAC00\u0628");
    ASSERT_EQ(line.GlyphCount(), 7u);
    for (uint16_t g : line.mGlyphIds)
        EXPECT_EQ(g, Glyph("Lay", 0x25CF));
}

TEST_F(TypesetterTest, BottomAlignmentPutsTheLastLineOnTheRectangleBottom)
{
    mStyle.mVAlign = 2;
    LineLayout out;
    const std::u16string text = u"abcdef";
    EXPECT_EQ(mTypesetter.LayoutInRect(text.data(), 6, 0, 0, 35, 100, &mStyle, &out, LineLayout::kAppendAll), 6u);
    EXPECT_EQ(out.mLineCount, 2u);
    // Lines of 12 (ascent 9, descent -3): the last baseline is 3 above the bottom.
    EXPECT_FLOAT_EQ(out.mPositions[5].mY, 97.0f);
    EXPECT_FLOAT_EQ(out.mPositions[0].mY, 85.0f);
    EXPECT_FLOAT_EQ(out.mPositions[5].mY - out.mDescent, 100.0f);
    // Into the typesetter's own line.
    LineLayout& own = mTypesetter.GetLineLayout();
    mStyle.mVAlign = 0;
    EXPECT_EQ(mTypesetter.LayoutInRect(text.data(), 6, 0, 10, 35, 100, &mStyle, &own, LineLayout::kAppendAll), 6u);
    EXPECT_EQ(own.mLineCount, 2u);
    EXPECT_FLOAT_EQ(own.mPositions[5].mY, 10.0f + 12.0f + 9.0f);
}

TEST_F(TypesetterTest, AMissingCharacterFallsBackThroughTheFontServer)
{
    mStyle.SetFamily("Bare", 0);
    mStyle.SetFamily("Heb", 1);
    const LineLayout& line = First(u"ab\u05D0");
    EXPECT_EQ(line.mChars[0].mFont, FontOf("Bare"));
    EXPECT_EQ(line.mChars[1].mFont, FontOf("Bare"));
    EXPECT_EQ(line.mChars[2].mFont, FontOf("Heb"));
    EXPECT_EQ(line.mGlyphIds[2], Glyph("Heb", 0x05D0));
    EXPECT_EQ(line.mPositions[2].mFont, FontOf("Heb"));
}

TEST_F(TypesetterTest, ABoxAlmostWithoutWidthEndsInEveryWrapMode)
{
    const std::u16string text = u"ab cd\u0301e f";
    for (uint32_t mode = 0; mode <= 4; ++mode) {
        mStyle.mWrap = mode;
        const std::vector<std::u16string> lines = Lines(text, 0.1f, 100);
        ASSERT_LT(lines.size(), 100u) << "mode " << mode;
        std::u16string joined;
        for (const std::u16string& line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line[0], 0x0301) << "a cluster was split in mode " << mode;
            joined += line;
        }
        EXPECT_EQ(joined, text) << "mode " << mode;
    }
}

TEST_F(TypesetterTest, AResetKeepingTheItemsGoesOnFromTheLineStart)
{
    // The controls measure first, then reset without the items and add the text again.
    mStyle.mWrap = 4;
    Start(u"abcdef", 35.0f);
    while (mTypesetter.GetState() != Typesetter::kStateFinished) {
        mTypesetter.ProcessLine();
        mTypesetter.NextLine(false);
    }
    mTypesetter.Reset(false);
    const std::u16string again = u"ghijkl";
    mTypesetter.AddText(again.data(), 6);
    std::u16string seen;
    for (int guard = 0; mTypesetter.GetState() != Typesetter::kStateFinished && guard < 10; ++guard) {
        mTypesetter.ProcessLine();
        seen += mTypesetter.GetLineLayout().Text();
        mTypesetter.NextLine(true);
    }
    EXPECT_EQ(seen, again);
}

TEST_F(TypesetterTest, LineNumbersOfItemsAndCharEnds)
{
    mTypesetter.Reset(true);
    mTypesetter.SetStyle(&mStyle);
    const std::u16string a = u"ab", b = u"cd";
    mTypesetter.AddText(a.data(), 2);
    mTypesetter.AddParagraphEnd();
    mTypesetter.AddText(b.data(), 2);
    mTypesetter.SetBounds(1000, 0, 0);
    EXPECT_EQ(mTypesetter.FindItem(2, false).mItem, 1u);
    EXPECT_EQ(mTypesetter.FindItem(4, false).mOffset, 1u);
    EXPECT_EQ(mTypesetter.FindItem(9, false).mItem, 3u);
    EXPECT_EQ(mTypesetter.GetItemAt(3, false)->mText, b.data());
    mTypesetter.ProcessLine();
    // The paragraph end ends the first line.
    EXPECT_EQ(std::u16string(mTypesetter.GetLineLayout().Text()), u"ab\u2029");
    EXPECT_FLOAT_EQ(mTypesetter.GetCharEndX(2), 20.0f);
    EXPECT_EQ(mTypesetter.GetCharEndX(0), 0.0f);
    mTypesetter.NextLine(true);
    EXPECT_FLOAT_EQ(mTypesetter.GetY(), 12.0f);
    EXPECT_EQ(mTypesetter.GetLineLayout().mCharOffset, 3u);
    EXPECT_EQ(mTypesetter.FindItem(1, true).mItem, 2u);
    mTypesetter.ProcessLine();
    EXPECT_EQ(std::u16string(mTypesetter.GetLineLayout().Text()), u"cd");
    EXPECT_EQ(mTypesetter.LayoutSingleLine(u"abc", 3, 5, 0, nullptr), 3u);
    EXPECT_FLOAT_EQ(mTypesetter.GetLineLayout().mPositions[0].mX, 5.0f);
}

namespace {

// Words of 1 to 12 letters, one space after each, with letter i of a word taken from the
// alphabet so that no two neighbouring words are alike.
std::u16string Words(size_t length, const std::u16string& insert = {}, size_t insertAt = 0)
{
    std::u16string text;
    for (uint32_t i = 0; text.size() < length; ++i) {
        if (!insert.empty() && text.size() >= insertAt && text.size() < insertAt + 16)
            text += insert + u" ";
        text += std::u16string(1 + (i * 7) % 12, char16_t(u'a' + i % 26)) + u" ";
    }
    text.resize(length);
    return text;
}

// The lines of a greedy fill in the "Lay" font (letters 10 wide, Hebrew letters 9, spaces 5):
// a line takes each next word with its spaces while they still fit the box.
std::vector<std::u16string> GreedyLines(const std::u16string& text, float width)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    float lineWidth = 0.0f;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        float wordWidth = 0.0f;
        while (end < text.size() && text[end] != u' ')
            wordWidth += text[end++] >= 0x05D0 ? 9.0f : 10.0f;
        while (end < text.size() && text[end] == u' ') {
            wordWidth += 5.0f;
            ++end;
        }
        if (!line.empty() && lineWidth + wordWidth > width) {
            lines.push_back(line);
            line.clear();
            lineWidth = 0.0f;
        }
        line += text.substr(i, end - i);
        lineWidth += wordWidth;
        i = end;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

TEST_F(TypesetterTest, LinesOfAnyLengthBreakAsAGreedyFillOfTheWholeParagraph)
{
    // Lines of about 80, 400 and 2,400 characters, the longer ones past the first buffer a
    // plain line is made from, and a Hebrew word late in a long paragraph, which the lines
    // within a buffer's reach of it are laid out with.
    struct Case
    {
        size_t length;
        float width;
        std::u16string insert;
        size_t insertAt;
    };
    const Case cases[] = {
        {12000, 1000.0f, {}, 0},
        {12000, 5000.0f, {}, 0},
        {12000, 30000.0f, {}, 0},
        {24000, 1000.0f, u"\u05D0\u05D1\u05D2", 22000},
    };
    mStyle.mWrap = 4;
    for (const Case& c : cases) {
        const std::u16string text = Words(c.length, c.insert, c.insertAt);
        const std::vector<std::u16string> expected = GreedyLines(text, c.width);
        ASSERT_GT(expected.size(), 3u);
        EXPECT_EQ(Lines(text, c.width, 10000), expected) << c.length << " in " << c.width;
        EXPECT_EQ(mTypesetter.GetLaidOutCount(), c.length);
    }
}

TEST_F(TypesetterTest, AWordLongerThanAPlainBufferBreaksAtTheBoxWidth)
{
    // 700 letters of 10 in a 3,000-wide box: lines of 300, 300 and 100 characters.
    mStyle.mWrap = 4;
    const std::u16string word(700, u'x');
    EXPECT_EQ(Lines(word + u" ab", 3000.0f),
              (std::vector<std::u16string>{word.substr(0, 300), word.substr(300, 300), word.substr(600) + u" ab"}));
}

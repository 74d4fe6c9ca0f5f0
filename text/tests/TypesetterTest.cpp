#include "text/layout/Typesetter.h"

#include "support/TypesetterFixture.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"

#include <fribidi/fribidi.h>
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// Everything a line holds that its buffer decides: the characters with their classes, levels
// and fonts, the glyphs and where they are, the runs, the count and the width.
struct LineSnapshot
{
    uint32_t offset = 0, count = 0;
    float width = 0.0f;
    std::u16string text;
    std::vector<uint32_t> flags;
    std::vector<const Font*> fonts;
    std::vector<uint16_t> glyphs;
    std::vector<float> places;
    std::vector<int32_t> runs;
    bool operator==(const LineSnapshot&) const = default;
};

// Mixed words: Latin, Hebrew (with points), Arabic, Thai, numbers with separators and
// currency signs, punctuation between words of either direction; no brackets, quotes, tabs or
// explicit embeddings, so that fribidi's levels and ours follow the same rules.
std::u16string MixedWords(size_t length, uint32_t seed)
{
    static const std::u16string words[] = {
        u"alpha", u"be", u"\u05E9\u05DC\u05D5\u05DD", u"\u05D0\u05B8\u05D1", u"\u0645\u0631\u062D\u0628\u0627",
        u"\u0644\u0627", u"12", u"3.5", u"$40", u"70%", u"-8", u",", u".", u"\u0E01\u0E32\u0E23\u0E1A",
        u"word", u"\u05D3\u05D2", u"\u0660\u0661", u"x-y", u"1,000", u"!",
    };
    std::u16string text;
    uint32_t r = seed;
    while (text.size() < length) {
        r = r * 1103515245u + 12345u;
        text += words[(r >> 16) % std::size(words)];
        text += (r >> 8) % 7 == 0 ? u"  " : u" ";
    }
    text.resize(length);
    return text;
}

// Thai words run together in groups of up to 120 words, a space after each group: lines break
// inside the groups where the dictionary finds words.
std::u16string ThaiRuns(size_t length)
{
    static const std::u16string words[] = {u"\u0E01\u0E32\u0E23", u"\u0E1A\u0E49\u0E32\u0E19",
                                           u"\u0E20\u0E32\u0E29\u0E32", u"\u0E44\u0E17\u0E22",
                                           u"\u0E19\u0E49\u0E33", u"\u0E21\u0E32"};
    std::u16string text;
    for (uint32_t i = 0; text.size() < length; ++i) {
        text += words[(i * 5 + i / 7) % std::size(words)];
        if ((i * 13) % 120 == 0)
            text += u" ";
    }
    text.resize(length);
    return text;
}

} // namespace

class TypesetterBuffersTest : public TypesetterFixture
{
protected:
    std::vector<LineSnapshot> Snapshots(const std::u16string& text, float width, bool whole)
    {
        mTypesetter.SetWholeBuffers(whole);
        Start(text, width);
        std::vector<LineSnapshot> lines;
        while (mTypesetter.GetState() != Typesetter::kStateFinished && lines.size() < 5000) {
            mTypesetter.ProcessLine();
            const LineLayout& line = mTypesetter.GetLineLayout();
            LineSnapshot s;
            s.offset = line.mCharOffset;
            s.count = line.mCharCount;
            s.width = line.mWidth;
            s.text.assign(line.Text(), line.TextLength());
            for (const CharInfo& info : line.mChars) {
                s.flags.push_back(info.mFlags);
                s.fonts.push_back(info.mFont);
            }
            s.glyphs.assign(line.mGlyphIds.begin(), line.mGlyphIds.end());
            for (const GlyphPosition& p : line.mPositions) {
                s.places.push_back(p.mX);
                s.places.push_back(p.mAdvance);
            }
            for (const BidiRun& run : mTypesetter.GetRuns())
                s.runs.insert(s.runs.end(), {run.mScript, run.mLevel, int32_t(run.mStart), int32_t(run.mEnd)});
            lines.push_back(std::move(s));
            mTypesetter.NextLine(true);
        }
        mTypesetter.SetWholeBuffers(false);
        return lines;
    }
};

TEST_F(TypesetterBuffersTest, MixedDirectionLinesAreThoseOfTheWholeBuffer)
{
    // Lines near right-to-left and complex text come from buffers holding only the start of
    // the whole one; every line must be what a whole buffer from its start makes of it.
    struct Case
    {
        std::u16string text;
        float width;
        uint32_t wrap, direction;
        const char* family = "Lay";
    };
    // Latin words with one far right-to-left letter or Thai word: the whole buffers of the
    // lines before it hold it, and so are levelled (or shaped as complex text) throughout.
    const std::u16string latin = Words(6000);
    // A run of neutrals 3,000 long between Hebrew letters, right-to-left only once the run
    // ends.
    std::u16string neutrals;
    for (int i = 0; i < 1500; ++i)
        neutrals += u" .";
    const std::vector<Case> cases = {
        {MixedWords(3000, 1), 300.0f, 4, 0},
        {MixedWords(3000, 2), 300.0f, 4, 1},
        {MixedWords(3000, 3), 1200.0f, 2, 0},
        {MixedWords(3000, 4), 90.0f, 1, 1},
        {MixedWords(20000, 5), 600.0f, 4, 0},
        {MixedWords(20000, 6), 8000.0f, 3, 1},
        {latin + u"\u05D0 " + latin, 500.0f, 4, 1},
        {latin + u"\u0E01\u0E32 " + latin, 500.0f, 4, 0},
        {ThaiRuns(6000), 300.0f, 4, 0, "ThaiA"},
        {MixedWords(500, 9) + u"\u05D0" + neutrals + u"\u05D3 " + MixedWords(500, 10), 400.0f, 4, 0},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        mStyle.SetFamily(c.family);
        mStyle.mWrap = c.wrap;
        mTypesetter.GetContext().mDirection = int32_t(c.direction);
        const std::vector<LineSnapshot> whole = Snapshots(c.text, c.width, true);
        const std::vector<LineSnapshot> parts = Snapshots(c.text, c.width, false);
        ASSERT_GT(whole.size(), 3u);
        ASSERT_EQ(parts.size(), whole.size()) << "case " << n;
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_TRUE(parts[i] == whole[i]) << "case " << n << " line " << i << " at " << whole[i].offset;
    }
    mTypesetter.GetContext().mDirection = 0;
}

TEST_F(TypesetterBuffersTest, MixedDirectionLevelsAreFribidisForTheBufferFromEachLineStart)
{
    // Each line's levels are those of the buffer copied from the line's start (up to the
    // 16,384-character limit), levelled with the paragraph's direction. fribidi resets trailing
    // white space to the paragraph level (rule L1), which this pass leaves to line finishing,
    // so spaces are not compared.
    for (uint32_t direction : {0u, 1u}) {
        mStyle.mWrap = 4;
        mTypesetter.GetContext().mDirection = int32_t(direction);
        const std::u16string text = MixedWords(20000, 11 + direction);
        const std::vector<LineSnapshot> lines = Snapshots(text, 700.0f, false);
        ASSERT_GT(lines.size(), 100u);
        size_t compared = 0;
        for (size_t i = 0; i < lines.size(); i += 7) {
            const LineSnapshot& line = lines[i];
            const size_t n = std::min<size_t>(text.size() - line.offset, Typesetter::kBufferLimit);
            std::vector<FriBidiChar> chars(text.begin() + line.offset, text.begin() + line.offset + n);
            std::vector<FriBidiCharType> types(n);
            std::vector<FriBidiLevel> levels(n);
            fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(n), types.data());
            FriBidiParType base = direction ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            ASSERT_NE(fribidi_get_par_embedding_levels_ex(types.data(), nullptr, FriBidiStrIndex(n), &base,
                                                          levels.data()),
                      0);
            for (uint32_t k = 0; k < line.count; ++k) {
                if (line.text[k] == u' ')
                    continue;
                const uint32_t level = (line.flags[k] >> 12) & 0xF;
                ASSERT_EQ(level, uint32_t(levels[k])) << "line " << i << " char " << k << " of " << line.offset;
                ++compared;
            }
        }
        EXPECT_GT(compared, 1000u);
    }
    mTypesetter.GetContext().mDirection = 0;
}

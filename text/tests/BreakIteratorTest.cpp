/*
 * Checks where BreakIterator ends characters, words, sentences and paragraphs, walking forwards
 * and backwards. Positions count UTF-16 units from the start of the text, and a forward step
 * returns the end of the piece it passes, so the last one equals the text's length. The iterator
 * keeps its position between calls, so the order of calls within a test matters.
 */
#include "text/unicode/BreakIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoText;

namespace {

struct Text
{
    // The run points into mText, not into the moved-from parameter, so mText must stay declared
    // before mRun. A copied Text would have a run that still points into the source's string.
    explicit Text(std::u16string s) : mText(std::move(s)), mRun{mText.data(), uint32_t(mText.size())}
    {
        mIterator.Init(&mRun, 1);
    }
    std::u16string mText;
    TextRun mRun;
    BreakIterator mIterator;
};

// The step has to move the iterator forward, or the loop does not end.
template <typename Step>
std::vector<uint32_t> All(const std::u16string& s, Step step)
{
    Text t(s);
    std::vector<uint32_t> out;
    while (!t.mIterator.AtEnd())
        out.push_back(step(t.mIterator));
    return out;
}

std::vector<uint32_t> Characters(const std::u16string& s)
{
    return All(s, [](BreakIterator& it) { return it.NextCharacter(); });
}
std::vector<uint32_t> Words(const std::u16string& s)
{
    return All(s, [](BreakIterator& it) { return it.NextWord(); });
}
using V = std::vector<uint32_t>;

} // namespace

TEST(Boundaries, GraphemeClusters)
{
    EXPECT_EQ(Characters(u"a\r\nb"), (V{1, 3, 4}));
    EXPECT_EQ(Characters(u"e\u0301x"), (V{2, 3}));
    EXPECT_EQ(Characters(u"\u1100\u1161x"), (V{2, 3}));   // L V
    EXPECT_EQ(Characters(u"\uAC00\u1100"), (V{1, 2}));     // LV then L
    EXPECT_EQ(Characters(u"\uAC00\u11A8"), (V{2}));        // LV T
    EXPECT_EQ(Characters(u"\r\r"), (V{1, 2}));
    EXPECT_EQ(Characters(u"\n\u0301"), (V{1, 2}));          // a mark does not join a control
}

TEST(Boundaries, PreviousCharacter)
{
    Text t(u"ae\u0301\r\nb");
    EXPECT_EQ(t.mIterator.PrevCharacter(), 0u);
    t.mIterator.SetPosition(6);
    EXPECT_EQ(t.mIterator.PrevCharacter(), 5u);
    EXPECT_EQ(t.mIterator.PrevCharacter(), 3u);
    EXPECT_EQ(t.mIterator.PrevCharacter(), 1u);
    t.mIterator.SetPosition(2); // inside the cluster e + acute
    EXPECT_EQ(t.mIterator.PrevCharacter(), 1u);
    t.mIterator.SetPosition(1);
    EXPECT_EQ(t.mIterator.CharAfterNextCharacter(), u'\r');
    t.mIterator.SetPosition(5);
    // The cluster before 5 is CR LF, from 3 to 5. The unit just before it is the accent at 2, but
    // the answer is the base letter of that cluster.
    EXPECT_EQ(t.mIterator.CharBeforePrevCharacter(), u'e');
    t.mIterator.SetPosition(1);
    EXPECT_EQ(t.mIterator.CharBeforePrevCharacter(), 0xFFFF);
}

TEST(Boundaries, Words)
{
    EXPECT_EQ(Words(u"can't stop"), (V{5, 6, 10}));
    EXPECT_EQ(Words(u"3.14"), (V{4}));
    EXPECT_EQ(Words(u"ab_cd"), (V{5}));
    EXPECT_EQ(Words(u"\u30AB\u30BF\u30AB\u30CA"), (V{4}));
    EXPECT_EQ(Words(u"abc\u4E2D\u6587"), (V{3, 4, 5}));
    EXPECT_EQ(Words(u"a1b 2,5"), (V{3, 4, 7}));
    EXPECT_EQ(Words(u"a\u00ADb"), (V{3})); // a format character joins
    EXPECT_EQ(Words(u"it's."), (V{4, 5}));
    Text t(u"ab cd");
    // A step that finds a word sets mBreakType; at the end of the text NextWord returns the same
    // position and leaves the 77 alone.
    t.mIterator.mBreakType = 0;
    EXPECT_EQ(t.mIterator.NextWord(), 2u);
    EXPECT_EQ(t.mIterator.mBreakType, kBreakWord);
    t.mIterator.SetPosition(5);
    t.mIterator.mBreakType = 77;
    EXPECT_EQ(t.mIterator.NextWord(), 5u);
    EXPECT_EQ(t.mIterator.mBreakType, 77u);
    // Position 4 is inside "cd", so the first step back goes to that word's start, and at 0 the
    // iterator stays put.
    t.mIterator.SetPosition(4);
    EXPECT_EQ(t.mIterator.PrevWord(), 3u);
    EXPECT_EQ(t.mIterator.PrevWord(), 2u);
    EXPECT_EQ(t.mIterator.PrevWord(), 0u);
    EXPECT_EQ(t.mIterator.PrevWord(), 0u);
}

TEST(Boundaries, SentencesAndParagraphs)
{
    Text hi(u"Hi. Bye");
    EXPECT_EQ(hi.mIterator.NextSentence(), 3u);
    EXPECT_EQ(hi.mIterator.NextSentence(), 7u);
    Text usa(u"U.S.A");
    // Full stops between capitals do not end a sentence, nor does the one inside 3.14 below, where
    // the first end is after the exclamation mark.
    EXPECT_EQ(usa.mIterator.NextSentence(), 5u);
    Text number(u"Pi is 3.14! Yes");
    EXPECT_EQ(number.mIterator.NextSentence(), 11u);
    number.mIterator.SetPosition(13);
    EXPECT_EQ(number.mIterator.PrevSentence(), 11u);

    Text cr(u"a\rb");
    EXPECT_EQ(cr.mIterator.NextParagraph(), 2u);
    Text crlf(u"a\r\nb");
    // 4 is the whole text: a CR followed by LF does not end a paragraph here, nor does a lone LF,
    // while a lone CR and U+2029 do.
    EXPECT_EQ(crlf.mIterator.NextParagraph(), 4u);
    Text lf(u"a\nb");
    EXPECT_EQ(lf.mIterator.NextParagraph(), 3u);
    Text ps(u"a\u2029b");
    EXPECT_EQ(ps.mIterator.NextParagraph(), 2u);
}

TEST(Boundaries, AcrossRuns)
{
    // Together the runs spell "can't stop", and the positions match the single-run result. The
    // apostrophe has to find its letters across the empty run, and "stop" is split at 8.
    const TextRun runs[] = {{u"can", 3}, {u"", 0}, {u"'t st", 5}, {u"op", 2}};
    BreakIterator it;
    it.Init(runs, 4);
    EXPECT_EQ(it.NextWord(), 5u);
    EXPECT_EQ(it.NextWord(), 6u);
    EXPECT_EQ(it.NextWord(), 10u);
}

/*
 * Checks a cursor that walks a list of text runs as one sequence of 16-bit characters, with
 * positions counted across the whole list. A test hands Init the runs and, where it matters, a
 * start position and a window, then moves with Next, Seek or AdvanceToBreak and reads back
 * Position and Current. At the end Current gives 0xFFFF and further moves leave the position
 * alone.
 */
#include "text/layout/TextRun.h"

#include <gtest/gtest.h>

using namespace ZoText;

TEST(TextRunIterator, InitClampsPositionAndWindow)
{
    const TextRun run{u"abc", 3};
    TextRunIterator it;
    it.Init(&run, 1, 5, 0, 0xFFFFFFFFu);
    EXPECT_EQ(it.End(), 3u);
    EXPECT_EQ(it.Position(), 3u);
    EXPECT_EQ(it.Current(), 0xFFFF);
    EXPECT_EQ(it.TotalLength(), 3u);
}

TEST(TextRunIterator, WindowEndIsTheEnd)
{
    const TextRun run{u"abcd", 4};
    TextRunIterator it;
    // The window stops at 2 of 4 characters, so one Next from position 1 reaches the end although
    // the run goes on with 'c'.
    it.Init(&run, 1, 1, 0, 2);
    it.Next();
    EXPECT_EQ(it.Position(), 2u);
    EXPECT_EQ(it.Current(), 0xFFFF);
    it.Next();
    EXPECT_EQ(it.Position(), 2u);
    EXPECT_EQ(it.CharAt(2), 0xFFFF);
    EXPECT_EQ(it.CharAt(1), u'b');
}

TEST(TextRunIterator, EmptyRunsArePassedOver)
{
    const TextRun runs[] = {{u"ab", 2}, {u"", 0}, {u"cd", 2}};
    TextRunIterator it;
    // Empty runs take up no positions: "ab" holds 0 and 1, "cd" holds 2 and 3.
    it.Init(runs, 3, 1);
    EXPECT_EQ(it.Current(), u'b');
    it.Next();
    EXPECT_EQ(it.Position(), 2u);
    EXPECT_EQ(it.Current(), u'c');
    it.Seek(3);
    EXPECT_EQ(it.Position(), 3u);
    EXPECT_EQ(it.Current(), u'd');
    it.Next();
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Position(), 4u);
    EXPECT_EQ(it.CharAt(0xFFFFFFFFu), 0xFFFF);
    EXPECT_EQ(it.CharAt(2), u'c');
    // Trailing empty runs: the end state stays on the last run.
    const TextRun trailing[] = {{u"x", 1}, {u"", 0}};
    it.Init(trailing, 2);
    it.Next();
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Current(), 0xFFFF);
}

TEST(TextRunIterator, ARunListOfNoRunsIsOneEmptyRun)
{
    TextRunIterator it;
    it.Init(nullptr, 0, 3);
    EXPECT_EQ(it.TotalLength(), 0u);
    EXPECT_EQ(it.Position(), 0u);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Current(), 0xFFFF);
    it.Seek(7);
    it.Next();
    EXPECT_EQ(it.Position(), 0u);
    // Preset to a letter so that the 0 expected below must have been written by the call.
    char16_t last = u'x';
    EXPECT_EQ(it.AdvanceToBreak(last), 0u);
    EXPECT_EQ(last, 0);
}

TEST(TextRunIterator, AdvanceToBreakStepsByWords)
{
    const TextRun run{u"hello world", 11};
    TextRunIterator it;
    it.Init(&run, 1);
    char16_t last = 0;
    // The space counts with its word: "hello " is 6, then "world" is 5.
    EXPECT_EQ(it.AdvanceToBreak(last), 6u);
    EXPECT_EQ(last, u' ');
    EXPECT_EQ(it.Position(), 6u);
    EXPECT_EQ(it.Current(), u'w');
    EXPECT_EQ(it.AdvanceToBreak(last), 5u);
    EXPECT_EQ(last, u'd');
    EXPECT_EQ(it.AdvanceToBreak(last), 0u);
    EXPECT_EQ(last, 0);
}

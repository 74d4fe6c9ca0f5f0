// The replay's moments: the -captureReplayAt list, each moment's file and the captures asked
// for as the replay's time passes them.
#include "app/kernel/AppLog.h"
#include "app/shell/FrameCapture.h"
#include "app/shell/ReplayMoments.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The time goes before the last dot of the file name, as a dash, the seconds and an s. Whole
// seconds are written without decimals, so 5.0 gives -5s while 2.5 gives -2.5s.
TEST(ReplayMomentsTest, EachMomentsFileHasItsTimeBeforeTheExtension)
{
    struct Case
    {
        const char* path;
        float seconds;
        const char* expected;
    };
    // Not every dot starts an extension. The one in "/a.b/shot" belongs to a folder and the one in
    // "/tmp/.png" begins the name, so both paths get the time at their end; "b.c.png" is split at
    // its last dot only.
    const Case cases[] = {
        {"/tmp/shot.png", 5.0f, "/tmp/shot-5s.png"},   {"shot.png", 2.5f, "shot-2.5s.png"},
        {"/a.b/shot", 0.0f, "/a.b/shot-0s"},           {"/tmp/.png", 1.0f, "/tmp/.png-1s"},
        {"a/b.c.png", 10.0f, "a/b.c-10s.png"},         {"shot", 0.25f, "shot-0.25s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayMomentPath(c.path, c.seconds), c.expected) << c.path;
}

TEST(ReplayMomentsTest, AListIsReadInIncreasingOrderAndABadOneChangesNothing)
{
    std::vector<cReplayMoment> moments;
    std::string error;
    // The list is given out of order, and 6, 2, 5.5 must come back as 2, 5.5, 6.
    ASSERT_TRUE(ParseReplayMoments(u"6,2,5.5", "f.png", moments, error)) << error;
    ASSERT_EQ(moments.size(), 3u);
    EXPECT_EQ(moments[0].mSeconds, 2.0f);
    EXPECT_EQ(moments[0].mPath, "f-2s.png");
    EXPECT_EQ(moments[1].mSeconds, 5.5f);
    EXPECT_EQ(moments[2].mPath, "f-6s.png");

    // "90000" is well formed but too large, and U+0663 is a digit in Unicode but not one accepted
    // here.
    const char16_t* bad[] = {u"", u"2,", u",2", u"-1", u"two", u"1e3", u"2;3", u"90000", u"1..2", u"inf", u"\u0663"};
    for (const char16_t* list : bad) {
        // Starting from the three good moments shows a parser that clears or adds to the output
        // before it finds the fault.
        std::vector<cReplayMoment> kept = moments;
        error.clear();
        EXPECT_FALSE(ParseReplayMoments(list, "f.png", kept, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept.size(), 3u);
    }
    std::u16string many;
    // Makes 33 one-digit entries, 0 to 9 over and over, one above the limit. Only ten values
    // differ, so repeated times count towards the limit too.
    for (int i = 0; i < 33; ++i)
        many += (i ? u"," : u"") + std::u16string(1, char16_t(u'0' + i % 10));
    EXPECT_FALSE(ParseReplayMoments(many, "f.png", moments, error));
    EXPECT_EQ(error, "more than 32 moments");
}

TEST(ReplayMomentsTest, AReplaySpeedIsANumberAbove0AndAtMost8)
{
    const struct
    {
        const char16_t* mText;
        float mSpeed;
    } good[] = {{u"0.25", 0.25f}, {u"1", 1.0f}, {u"8", 8.0f}, {u"2.5", 2.5f}};
    for (const auto& c : good) {
        float speed = 0.0f;
        std::string error;
        EXPECT_TRUE(ParseReplaySpeed(c.mText, speed, error)) << error;
        EXPECT_EQ(speed, c.mSpeed);
    }
    // 1e-50 is above 0 but below the least float, which it would round to 0.
    const std::u16string tiny = u"0." + std::u16string(49, u'0') + u"1";
    for (const std::u16string& text : std::vector<std::u16string>{u"", u"0", u"0.0", u"8.5", u"-1", u"quarter", u"1e1", u"inf",
                                                                 u"nan", u" 1", u"\u0661", tiny}) {
        // 3 is a valid speed that no text here spells, so it survives only if a refusal leaves the
        // output alone.
        float speed = 3.0f;
        std::string error;
        EXPECT_FALSE(ParseReplaySpeed(text, speed, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(speed, 3.0f);
    }
}

TEST(ReplayMomentsTest, ReplayLoopsAreAWholeNumberOf1To10000)
{
    const struct
    {
        const char16_t* mText;
        uint32_t mLoops;
    } good[] = {{u"1", 1}, {u"51", 51}, {u"007", 7}, {u"10000", 10000}};
    for (const auto& c : good) {
        uint32_t loops = 0;
        std::string error;
        EXPECT_TRUE(ParseReplayLoops(c.mText, loops, error)) << error;
        EXPECT_EQ(loops, c.mLoops);
    }
    // The digits are checked before the range, which decides the message. "184467440737095516170"
    // is ten times 2^64 plus 10: a 64-bit sum that wrapped would read it as 10 and accept it.
    const struct
    {
        const char16_t* mText;
        const char* mError;
    } bad[] = {
        {u"", "\"\" is not a whole number"},
        {u"0", "\"0\" is not 1 to 10000"},
        {u"10001", "\"10001\" is not 1 to 10000"},
        {u"184467440737095516170", "\"184467440737095516170\" is not 1 to 10000"},
        {u"-1", "\"-1\" is not a whole number"},
        {u"2.5", "\"2.5\" is not a whole number"},
        {u" 3", "\" 3\" is not a whole number"},
        {u"3x", "\"3x\" is not a whole number"},
        {u"\u0663", "the number holds a character that is not a digit"},
    };
    for (const auto& c : bad) {
        uint32_t loops = 5;
        std::string error;
        EXPECT_FALSE(ParseReplayLoops(c.mText, loops, error));
        EXPECT_EQ(error, c.mError);
        EXPECT_EQ(loops, 5u);
    }
}

TEST(ReplayMomentsTest, AMomentIsAskedForOnceWhenTheReplaysTimePassesIt)
{
    SetReplayMoments({{5.0f, "b.png"}, {2.0f, "a.png"}, {6.0f, "c.png"}});
    // The capture queue is shared by the process, so the test compares with the count at its
    // start.
    const size_t before = PendingFrameCaptures();
    EXPECT_EQ(CaptureReplayMomentsUpTo(1.99f), 0u);
    // A moment is due when the time equals it, so 2.0 takes the 2 s moment and 2.5 finds nothing
    // new before 5.
    EXPECT_EQ(CaptureReplayMomentsUpTo(2.0f), 1u);
    EXPECT_EQ(CaptureReplayMomentsUpTo(2.5f), 0u);
    // A long frame passes two at once; each takes the frame then shown.
    EXPECT_EQ(CaptureReplayMomentsUpTo(6.1f), 2u);
    EXPECT_EQ(PendingReplayMoments(), 0u);
    EXPECT_EQ(CaptureReplayMomentsUpTo(100.0f), 0u);
    EXPECT_EQ(PendingFrameCaptures(), before + 3);
    // The captures asked for would otherwise stay queued for later tests.
    DropPendingFrameCaptures();
}

TEST(ReplayMomentsTest, TheEndTakesEveryMomentLeftEachLoggedAtTheEndsTime)
{
    // The replay ends at 11.88 s, after the 11 s moment but before the 20 s one, and both are
    // still taken, earliest first.
    SetReplayMoments({{20.0f, "late.png"}, {11.0f, "end.png"}});
    const size_t before = PendingFrameCaptures();
    AppLogCapture(true);
    EXPECT_EQ(CaptureReplayMomentsAtEnd(11.88f), 2u);
    // The lines are copied before the capture is switched off, so the checks below don't depend on
    // what the log keeps.
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    EXPECT_EQ(PendingReplayMoments(), 0u);
    EXPECT_EQ(PendingFrameCaptures(), before + 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "replay state: the frame at 11.88 s of the replay (its 11 s moment) goes to end.png");
    EXPECT_EQ(lines[1], "replay state: the frame at 11.88 s of the replay (its 20 s moment) goes to late.png");
    DropPendingFrameCaptures();
}

} // namespace

/*
 * Checks the clock arithmetic of cAppFramework, the thread settings it derives from the processor
 * count and the command line, its busy count and its queue of addresses. Time enters as the
 * milliseconds passed to Update, so the clock tests need no waiting. The thread settings come from
 * static functions and are checked through tables of cases, whose failure message names the number
 * and the last argument of the failing row.
 */
#include "app/shell/AppFramework.h"
#include "app/kernel/AppLog.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "gameplay/SimClock.h"

#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

namespace {

class AppFrameworkTest : public ::testing::Test
{
protected:
    Zo::Time::cManualClock mClock;
    // Declared after mClock because it is built from it; members are destroyed in reverse order,
    // so the framework goes first and the clock last.
    Zo::Time::cScopedClock mScope{mClock};
    cAppFramework mFramework;

    // The fixed frame step is the program's; no test leaves one behind.
    void TearDown() override { Gameplay::SetFixedWallStep(0); }
};

TEST_F(AppFrameworkTest, FramesAreClampedTo100Milliseconds)
{
    mFramework.Update(250);
    EXPECT_FLOAT_EQ(mFramework.GetRealClock(), 0.1f);
    EXPECT_FLOAT_EQ(mFramework.GetGameClock(), 0.1f);
    EXPECT_EQ(mFramework.GetFrameCounter(), 1);
}

TEST_F(AppFrameworkTest, PausedWithSpeedTwoOnlyTheRealClockMoves)
{
    mFramework.SetSpeed(2.0f);
    mFramework.Update(50);
    // 50 ms at speed 2 is 0.1 s of game time but 0.05 s of real time. The paused frame then brings
    // the real clock to 0.1 s and leaves the game clock alone.
    EXPECT_FLOAT_EQ(mFramework.GetGameClock(), 0.1f);
    mFramework.Pause();
    mFramework.Update(50);
    EXPECT_FLOAT_EQ(mFramework.GetRealClock(), 0.1f);
    EXPECT_FLOAT_EQ(mFramework.GetGameClock(), 0.1f);
    EXPECT_EQ(mFramework.Unpause(), 0);
    // The single Pause was already undone, so a further Unpause reports -1.
    EXPECT_EQ(mFramework.Unpause(), -1);
    EXPECT_FALSE(mFramework.IsPaused());
}

TEST_F(AppFrameworkTest, TheClocksWrapAt43200Seconds)
{
    mFramework.SetClocks(43199.95f, 43199.95f);
    // 43199.95 s plus 0.1 s passes the limit by 0.05 s, and that remainder is kept instead of
    // restarting from zero.
    mFramework.Update(100);
    // float32 at this magnitude resolves about 0.004 s.
    EXPECT_NEAR(mFramework.GetRealClock(), 0.05f, 0.01f);
    EXPECT_NEAR(mFramework.GetGameClock(), 0.05f, 0.01f);
}

TEST_F(AppFrameworkTest, AFixedStepReplacesTheFrameAfterTheClamp)
{
    // 150 is chosen above the 100 ms limit: were the clamp applied after the step, the clock would
    // show 0.1 s.
    Gameplay::SetFixedWallStep(150);
    mFramework.Update(20);
    EXPECT_FLOAT_EQ(mFramework.GetRealClock(), 0.15f);
}

TEST_F(AppFrameworkTest, UnderAFixedStepEveryFrameAdvancesTheClocksByExactlyIt)
{
    Gameplay::SetFixedWallStep(10);
    mFramework.SetSpeed(0.5f);
    // Measured frames of 3, 47 and a 250 ms stall.
    const uint32_t measured[] = {3, 47, 250};
    float real = 0.0f;
    for (uint32_t ms : measured) {
        mFramework.Update(ms);
        real += 0.01f;
        EXPECT_EQ(mFramework.FrameStepMs(ms), 10u);
        EXPECT_FLOAT_EQ(mFramework.GetRealClock(), real) << ms;
        EXPECT_FLOAT_EQ(mFramework.GetGameClock(), real * 0.5f) << ms;
    }
    // A step of 0 switches back to measured frames, so 47 ms comes through unchanged.
    Gameplay::SetFixedWallStep(0);
    EXPECT_EQ(mFramework.FrameStepMs(47), 47u);
}

TEST_F(AppFrameworkTest, JobThreadCounts)
{
    struct Case
    {
        uint32_t processors;
        std::vector<std::string> arguments;
        uint32_t expected;
    };
    // The default is one less than the processors, held between 1 and 3. An accepted -jobThreads
    // may exceed that, as 8 does; 25 and -1 are refused and fall back to the default.
    // -noBackground wins over -jobThreads. Options match in either case, after a dash or a slash.
    const Case cases[] = {
        {4, {"q"}, 3},
        {8, {"q"}, 3},
        {2, {"q"}, 1},
        {1, {"q"}, 1},
        {4, {"q", "-jobThreads:8"}, 8},
        {4, {"q", "/JOBTHREADS:2"}, 2},
        {4, {"q", "-jobThreads:25"}, 3},
        {4, {"q", "-jobThreads:-1"}, 3},
        {4, {"q", "-noBackground", "-jobThreads:2"}, 0},
    };
    for (const Case& c : cases) {
        CommandLine commandLine = MakeCommandLine(c.arguments);
        EXPECT_EQ(cAppFramework::JobThreadCount(c.processors, commandLine), c.expected)
            << c.processors << " " << c.arguments.back();
    }
}

// A compression step's threads: as many as the job threads (the step runs on one of them, or on
// the main thread when there are none), and only the stepping thread when everything keeps to
// the main thread or the process to one processor.
TEST_F(AppFrameworkTest, CompressionThreadsFollowTheJobThreads)
{
    struct Case
    {
        uint32_t jobThreads;
        std::vector<std::string> arguments;
        int32_t expected;
    };
    // Zero job threads still gives 1, the stepping thread itself, and -noMP gives 1 whatever the
    // job thread count.
    const Case cases[] = {
        {3, {"q"}, 3},
        {1, {"q"}, 1},
        {0, {"q", "-jobThreads:0"}, 1},
        {8, {"q", "-jobThreads:8"}, 8},
        {0, {"q", "-noBackground"}, 1},
        {3, {"q", "-noMP"}, 1},
        {5, {"q", "/NOMP", "-jobThreads:5"}, 1},
    };
    for (const Case& c : cases) {
        CommandLine commandLine = MakeCommandLine(c.arguments);
        EXPECT_EQ(cAppFramework::CompressionThreadCount(c.jobThreads, commandLine), c.expected)
            << c.jobThreads << " " << c.arguments.back();
    }
}

// The main thread serves classes 1 and 2; with no job threads the general class (bit 31) too,
// and the loading class 4 when no background worker runs.
TEST_F(AppFrameworkTest, MainThreadClassesCoverWhatNoThreadRuns)
{
    EXPECT_EQ(cAppFramework::MainThreadClasses(3, false), 0x00000003u);
    EXPECT_EQ(cAppFramework::MainThreadClasses(0, false), 0x80000003u);
    // The mask adds up as 0x80000000 for the general class, 4 for loading, and 3 for classes 1 and
    // 2.
    EXPECT_EQ(cAppFramework::MainThreadClasses(0, true), 0x80000007u);
    EXPECT_EQ(cAppFramework::MainThreadClasses(2, true), 0x00000007u);
}

TEST_F(AppFrameworkTest, JobThreadPriorities)
{
    struct Case
    {
        uint32_t processors;
        std::vector<std::string> arguments;
        int32_t expected;
    };
    // A number on the command line replaces the default on a single processor too: -2 is used
    // there instead of -1.
    const Case cases[] = {
        {1, {"q"}, -1}, // below normal on a single processor
        {4, {"q"}, 0},
        {4, {"q", "-jobPriority:2"}, 2},
        {1, {"q", "/JOBPRIORITY:-2"}, -2},
        {4, {"q", "-jobPriority:high"}, 0}, // not a number: the default stays
    };
    for (const Case& c : cases) {
        CommandLine commandLine = MakeCommandLine(c.arguments);
        EXPECT_EQ(cAppFramework::JobThreadPriority(c.processors, commandLine), c.expected)
            << c.processors << " " << c.arguments.back();
    }
}

TEST_F(AppFrameworkTest, BusyCountsHolders)
{
    mFramework.SetBusy(true);
    mFramework.SetBusy(true);
    mFramework.SetBusy(false);
    // Two holds and one release leave one holder, so the framework is still busy.
    EXPECT_TRUE(mFramework.IsBusy());
    mFramework.SetBusy(false);
    EXPECT_FALSE(mFramework.IsBusy());
}

TEST_F(AppFrameworkTest, QueuedAddressesOpenInOrderAtTheNextUpdate)
{
    std::vector<std::vector<std::string>> opened;
    // The launcher captures a local by reference, so the previous one must be put back before this
    // test returns.
    auto previous = Zo::IO::SetShellLauncher([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments);
        return true;
    });
    mFramework.OpenURL("https://example.org/a?b=c");
    // Expected to be dropped: the file address is missing from the launches below, while the http
    // one queued after it still opens.
    mFramework.OpenURLWide(u"file:///etc/passwd");
    mFramework.OpenURLWide(u"http://example.org/d");
    // Queuing launches nothing by itself; the launches happen inside Update.
    EXPECT_TRUE(opened.empty());
    mFramework.Update(10);
    Zo::IO::SetShellLauncher(previous);
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.org/a?b=c"},
                                                             {"xdg-open", "http://example.org/d"}}));
    EXPECT_TRUE(mFramework.GetUrlQueue().empty());
}

} // namespace

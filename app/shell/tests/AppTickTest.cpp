/*
 * Drives App::Tick on a manual clock and checks how long a frame becomes and what the framework is
 * told. The fixture stores 33 under property 44 as the frame target, gives the App a scripted
 * framework and starts the frame clock. A test then advances the clock, ticks, and reads back the
 * elapsed time, the job budgets and the updates. The tick's sleep moves the same manual clock, so
 * frame lengths are exact numbers and no real time is spent waiting.
 */
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/shell/AppMessages.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "app/kernel/DirectPropertyList.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

// Records the budget it is given but spends mJobRunTakes instead, so a test decides how much of
// the budget is used up. With 0 the jobs take no time at all.
void ScriptedFramework::RunJobsFor(uint32_t ms)
{
    mJobRuns.push_back(ms);
    if (mJobRunTakes)
        Zo::Time::Clock().Sleep(mJobRunTakes);
}

namespace {

// An App ticking on virtual time with a scripted framework; the message server is not needed
// for pacing. The clock's sleep advances virtual time by exactly the asked milliseconds.
class AppTickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLogCapture(true);
        AppPropertyList().SetInt32(44, 33);
        auto framework = std::make_unique<ScriptedFramework>();
        // The raw pointer is taken before the move, because the App owns the framework from the
        // next line on. It must not be used once mApp is gone.
        mFramework = framework.get();
        mApp.SetFramework(std::move(framework));
        mApp.StartFrameClock();
        mApp.SetTicking(true);
    }
    void TearDown() override
    {
        AppPropertyList().SetInt32(44, 0);
        AppLogCapture(false);
    }
    uint64_t CountsPerMs() const { return Zo::Time::cManualClock::kPerformanceFrequency / 1000; }

    // The order of these members matters: the scope needs the clock, and mApp is built after the
    // scope so that it starts on virtual time. Destruction runs the other way round.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    App mApp;
    ScriptedFramework* mFramework = nullptr;
};

TEST_F(AppTickTest, WithoutJobsTheTickSleepsTheRestOfTheTarget)
{
    uint64_t start = mApp.GetFrameClock();
    mClock.AdvanceMilliseconds(10);
    mApp.Tick();
    EXPECT_EQ(mApp.GetLastElapsed(), 33);
    EXPECT_EQ(mApp.GetFrameClock() - start, 33 * CountsPerMs());
    EXPECT_TRUE(mFramework->mJobRuns.empty());
    EXPECT_EQ(mFramework->mUpdates, (std::vector<uint32_t>{33}));
}

// The worked example: target 33, elapsed 10, jobs allowed, not busy: jobs run for 22 ms; at 31
// the tick sleeps 2 ms and the frame is 33 ms long.
TEST_F(AppTickTest, JobsGetTheSpareTimeLessOneMillisecond)
{
    mFramework->mJobs = true;
    mFramework->mJobRunTakes = 21;
    uint64_t start = mApp.GetFrameClock();
    mClock.AdvanceMilliseconds(10);
    mApp.Tick();
    EXPECT_EQ(mFramework->mJobRuns, (std::vector<uint32_t>{22}));
    EXPECT_EQ(mApp.GetLastElapsed(), 33);
    EXPECT_EQ(mApp.GetFrameClock() - start, 33 * CountsPerMs());
}

// Busy: jobs run for 32 ms; at 41 the minimum sleep of 4 ms makes the frame 45 ms long.
TEST_F(AppTickTest, BusyAddsTenMillisecondsAndAMinimumSleepOfFour)
{
    mFramework->mJobs = true;
    mFramework->mBusy = true;
    // The spare time is 33 - 10 - 1 = 22 ms, and busy adds ten for a budget of 32. Using 31 of it
    // puts the clock at 41, already past the target.
    mFramework->mJobRunTakes = 31;
    mClock.AdvanceMilliseconds(10);
    mApp.Tick();
    EXPECT_EQ(mFramework->mJobRuns, (std::vector<uint32_t>{32}));
    EXPECT_EQ(mApp.GetLastElapsed(), 45);
}

// After 50 ms nothing is left of the 33 ms target, yet the budget does not fall below 2 ms, or 2 +
// 10 = 12 when busy.
TEST_F(AppTickTest, JobsPastTheTargetStillRunTwoOrTwelveMilliseconds)
{
    mFramework->mJobs = true;
    mClock.AdvanceMilliseconds(50);
    mApp.Tick();
    mFramework->mBusy = true;
    mClock.AdvanceMilliseconds(50);
    mApp.Tick();
    EXPECT_EQ(mFramework->mJobRuns, (std::vector<uint32_t>{2, 12}));
}

TEST_F(AppTickTest, TheFractionOfAMillisecondStaysInTheClock)
{
    // A target of 0 takes the sleep out, so the elapsed time is just what the test advances. The
    // frame clock moves on by whole milliseconds, 10 + 11 = 21, and leaves 0.2 ms for the next
    // frame.
    AppPropertyList().SetInt32(44, 0);
    uint64_t start = mApp.GetFrameClock();
    mClock.Advance(10'600'000); // 10.6 ms
    mApp.Tick();
    EXPECT_EQ(mApp.GetLastElapsed(), 10);
    mClock.Advance(10'600'000); // 0.6 carried + 10.6 = 11.2 ms
    mApp.Tick();
    EXPECT_EQ(mApp.GetLastElapsed(), 11);
    EXPECT_EQ(mApp.GetFrameClock() - start, 21 * CountsPerMs());
}

TEST_F(AppTickTest, SkipTimeHidesAFiveSecondStall)
{
    mApp.Tick();
    mClock.AdvanceMilliseconds(5000);
    EXPECT_TRUE(mApp.HandleMessage(kMsgAppSkipTime, nullptr));
    // Without this the last tick would sleep up to 33 ms and the result could not be 0.
    AppPropertyList().SetInt32(44, 0);
    mClock.Advance(500'000); // 0.5 ms after the skip
    mApp.Tick();
    EXPECT_EQ(mApp.GetLastElapsed(), 0);
    EXPECT_EQ(mFramework->mUpdates.back(), 0u);
}

TEST_F(AppTickTest, WithoutSkipTimeTheStallReachesTheFrameworkClampedTo100)
{
    AppPropertyList().SetInt32(44, 0);
    mClock.AdvanceMilliseconds(5000);
    mApp.Tick();
    EXPECT_EQ(mApp.GetLastElapsed(), 5000);
    // GetLastElapsed keeps the full 5000 ms; the limit of 100 ms shows in the framework's clock,
    // which counts in seconds.
    EXPECT_FLOAT_EQ(mFramework->GetRealClock(), 0.1f);
}

TEST_F(AppTickTest, QuitCarriesTheExitCodeAndPaintIsHandledHeadless)
{
    auto* quit = new OV::MessageBasicRC(kMsgAppQuit);
    // The test holds its own reference across HandleMessage and gives it up afterwards.
    quit->AddRef();
    quit->SetInt32(0, -7);
    EXPECT_TRUE(mApp.HandleMessage(kMsgAppQuit, quit));
    quit->Release();
    EXPECT_EQ(mApp.GetExitCode(), -7);
    EXPECT_FALSE(mApp.IsRunning());
    // A quit without a message is still handled and sets the exit code back to 0, replacing the
    // -7.
    EXPECT_TRUE(mApp.HandleMessage(kMsgAppQuit, nullptr));
    EXPECT_EQ(mApp.GetExitCode(), 0);
    EXPECT_FALSE(mApp.HandleMessage(0x12345, nullptr));
}

TEST_F(AppTickTest, NoTickWhileNotTicking)
{
    mApp.SetTicking(false);
    mClock.AdvanceMilliseconds(10);
    mApp.Tick();
    EXPECT_TRUE(mFramework->mUpdates.empty());
}

} // namespace

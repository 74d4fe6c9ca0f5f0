/*
 * Checks a countdown timer against a clock moved by hand, so the expected values follow from the
 * time advanced and no test sleeps. The fixture installs the clock and resets the timer
 * calibration around each test.
 */
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/CountdownTimer.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

#include <gtest/gtest.h>

namespace {

using Zo::StdC::CountdownTimer;

class CountdownTimerTest : public ::testing::Test
{
protected:
    CountdownTimerTest() : mScope(mClock) { Zo::StdC::ResetTimerCalibration(); }
    ~CountdownTimerTest() override { Zo::StdC::ResetTimerCalibration(); }

    // Must stay declared before mScope: members are destroyed in reverse order, so the clock
    // outlives the scope built on it.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope;
};

TEST_F(CountdownTimerTest, RemainingTimeCountsDownPastZero)
{
    CountdownTimer timer(CountdownTimer::kUnitsMilliseconds);
    timer.SetTimeLimit(100, true);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetTimeRemaining(), 100);
    mClock.AdvanceMilliseconds(40);
    EXPECT_EQ(timer.GetTimeRemaining(), 60);
    EXPECT_EQ(timer.GetElapsedTime(), 40u);
    mClock.AdvanceMilliseconds(70);
    EXPECT_EQ(timer.GetTimeRemaining(), -10);
}

TEST_F(CountdownTimerTest, LimitWithoutStartLeavesTheStopwatchStopped)
{
    CountdownTimer timer(CountdownTimer::kUnitsSeconds);
    timer.SetTimeLimit(3, false);
    EXPECT_FALSE(timer.IsRunning());
    // Three seconds come to 30,000,000 counts, or 10,000,000 a second. The deadline is set and
    // counts down even though the stopwatch is stopped.
    EXPECT_EQ(timer.GetDeadline(), int64_t(mClock.PerformanceCounter()) + 30'000'000);
    mClock.AdvanceMilliseconds(1'600);
    EXPECT_EQ(timer.GetTimeRemaining(), 1); // 1.4 s rounds to 1
    mClock.AdvanceMilliseconds(200);
    EXPECT_EQ(timer.GetTimeRemaining(), 1); // 1.2 s
    mClock.AdvanceMilliseconds(600);
    EXPECT_EQ(timer.GetTimeRemaining(), 1); // 0.6 s rounds to 1
}

} // namespace

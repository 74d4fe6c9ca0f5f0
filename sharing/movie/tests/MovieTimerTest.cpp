/*
 * Checks how a movie's time is measured and turned into a frame number. Time is virtual: the tests
 * advance a manual clock by hand, so results are exact and no test waits. MovieTimer is read
 * directly and through TargetFrame, first on its own stopwatch and then with an outside clock
 * attached.
 */
#include "sharing/movie/MovieTimer.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

#include <gtest/gtest.h>

namespace {

using namespace Movie;

// Virtual time, with the stopwatch calibrated against it.
class cVirtualTime
{
public:
    // Calibration is reset on both sides so that no factor measured against one clock is used with
    // another. mClock is declared before mScope, so it is built first and outlives the scope made
    // from it.
    cVirtualTime() : mScope(mClock) { Zo::StdC::ResetTimerCalibration(); }
    ~cVirtualTime() { Zo::StdC::ResetTimerCalibration(); }
    Zo::Time::cManualClock mClock;

private:
    Zo::Time::cScopedClock mScope;
};

class cFixedClock : public IMovieClock
{
public:
    int64_t TimeMilliseconds() override { return mTime; }
    // Negative means the clock has no time to give yet.
    int64_t mTime = -1;
};

TEST(MovieTimerTest, TargetFrameFromClock)
{
    // The frame is (offset + time) * rate / 1000, rounded down and never below 0. At 15 frames a
    // second, 66 ms gives 0.99 and so frame 0, while 67 ms gives 1.005 and frame 1. Offset -200
    // with time 100 is still before the start, so frame 0.
    const struct
    {
        int64_t offset;
        int64_t time;
        float rate;
        uint32_t frame;
    } cases[] = {
        {0, 1000, 15.0f, 15},  {0, 999, 15.0f, 14},   {0, 0, 15.0f, 0},      {0, 1000, 29.97f, 29},
        {0, 2000, 29.97f, 59}, {100, 900, 15.0f, 15}, {-200, 100, 15.0f, 0}, {0, 66, 15.0f, 0},
        {0, 67, 15.0f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetFrame(c.offset, c.time, c.rate), c.frame) << c.offset << " " << c.time << " " << c.rate;
}

TEST(MovieTimerTest, PauseAndResumeSkipThePausedInterval)
{
    cVirtualTime time;
    Zo::Time::cManualClock& manual = time.mClock;
    MovieTimer timer;
    timer.Start();
    manual.AdvanceMilliseconds(1000);
    EXPECT_EQ(timer.TimeMilliseconds(), 1000);
    EXPECT_EQ(TargetFrame(0, timer.TimeMilliseconds(), 15.0f), 15u);
    timer.Pause();
    manual.AdvanceMilliseconds(5000);
    EXPECT_EQ(timer.TimeMilliseconds(), 1000);
    timer.Resume();
    EXPECT_EQ(TargetFrame(0, timer.TimeMilliseconds(), 15.0f), 15u);
    manual.AdvanceMilliseconds(200);
    // 1000 ms before the pause plus 200 after it; the 5000 between do not count. 1200 ms at 15 a
    // second is frame 18.
    EXPECT_EQ(timer.TimeMilliseconds(), 1200);
    EXPECT_EQ(TargetFrame(0, timer.TimeMilliseconds(), 15.0f), 18u);
}

TEST(MovieTimerTest, ClockWithTimeTakesPrecedence)
{
    cVirtualTime time;
    Zo::Time::cManualClock& manual = time.mClock;
    MovieTimer timer;
    cFixedClock sound;
    timer.SetClock(&sound);
    timer.Start();
    manual.AdvanceMilliseconds(400);
    EXPECT_EQ(timer.TimeMilliseconds(), 400);  // no time yet: the stopwatch
    // Zero is a valid time and must win over the stopwatch's 400.
    sound.mTime = 0;
    EXPECT_EQ(timer.TimeMilliseconds(), 0);
    sound.mTime = 2500;
    EXPECT_EQ(timer.TimeMilliseconds(), 2500);
}

} // namespace

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

#include <gtest/gtest.h>

namespace {

using Zo::StdC::Stopwatch;
using Zo::Time::cManualClock;

// Runs every stopwatch on virtual time, calibrated against it.
class StopwatchTest : public ::testing::Test
{
protected:
    StopwatchTest() : mScope(mClock) { Zo::StdC::ResetTimerCalibration(); }
    ~StopwatchTest() override { Zo::StdC::ResetTimerCalibration(); }

    void AdvanceMicroseconds(double us) { mClock.Advance(uint64_t(us * 1000.0 + 0.5)); }

    cManualClock mClock;
    Zo::Time::cScopedClock mScope;
};

TEST_F(StopwatchTest, CalibrationReadsTheClockInForce)
{
    Zo::StdC::CalibrateTimers();
    const Zo::StdC::TimerValues& values = Zo::StdC::GetTimerValues();
    EXPECT_EQ(values.mCounterFrequency, cManualClock::kPerformanceFrequency);
    EXPECT_EQ(Zo::StdC::GetPerformanceFrequency(), cManualClock::kPerformanceFrequency);
    EXPECT_EQ(values.mReadOverhead, 0u); // virtual time does not move between readings
    EXPECT_FLOAT_EQ(values.mMillisecondsPerTick, 1e-4f);
    EXPECT_FLOAT_EQ(values.mMinutesPerTick, 1e-7f * 0.016666668f);
}

TEST_F(StopwatchTest, TimeStampCounterIsCalibratedOnlyWhenAsked)
{
    const uint64_t before = mClock.Nanoseconds();
    Stopwatch milliseconds(Stopwatch::kUnitsMilliseconds, true);
    EXPECT_EQ(mClock.Nanoseconds(), before); // nobody slept
    EXPECT_EQ(Zo::StdC::GetTimerValues().mCycleFrequency, 1u);

    Stopwatch cycles(Stopwatch::kUnitsCycles);
    EXPECT_EQ(Zo::StdC::GetTimerValues().mCycleFrequency, cManualClock::kCycleFrequency);
    const uint64_t afterCalibration = mClock.Nanoseconds();
    EXPECT_GE(afterCalibration - before, 250'000'000u); // a quarter of a virtual second

    // A second calibration returns at once.
    Zo::StdC::CalibrateCycleCounter();
    Zo::StdC::CalibrateTimers();
    EXPECT_EQ(mClock.Nanoseconds(), afterCalibration);

    // Unit 1 reports performance-counter ticks measured on the time-stamp counter.
    cycles.Start();
    AdvanceMicroseconds(1000);
    EXPECT_EQ(cycles.GetElapsedTime(), 10'000u);
}

TEST_F(StopwatchTest, StartedAndStoppedAtOnceCountsOneTick)
{
    Stopwatch stopwatch(Stopwatch::kUnitsTicks, true);
    EXPECT_TRUE(stopwatch.IsRunning());
    stopwatch.Stop();
    EXPECT_FALSE(stopwatch.IsRunning());
    EXPECT_EQ(stopwatch.GetElapsedTicks(), 1u);
    stopwatch.Stop(); // a stopped stopwatch is unchanged
    EXPECT_EQ(stopwatch.GetElapsedTicks(), 1u);
}

TEST_F(StopwatchTest, HalfUnitsRoundDown)
{
    const struct
    {
        double elapsedMilliseconds;
        uint64_t reported;
    } cases[] = {
        {0.5, 0}, {0.51, 1}, {2.5, 2}, {2.51, 3}, {7.49, 7}, {7.5, 7}, {7.51, 8},
    };
    for (const auto& c : cases) {
        Stopwatch stopwatch(Stopwatch::kUnitsMilliseconds, true);
        AdvanceMicroseconds(c.elapsedMilliseconds * 1000.0);
        EXPECT_EQ(stopwatch.GetElapsedTime(), c.reported) << c.elapsedMilliseconds;
    }
}

TEST_F(StopwatchTest, UnitsConvertTheSameTicks)
{
    Stopwatch stopwatch(Stopwatch::kUnitsMilliseconds, true);
    AdvanceMicroseconds(2'600'000); // 2.6 s
    stopwatch.Stop();
    EXPECT_EQ(stopwatch.GetElapsedTicks(), 26'000'000u);
    const struct
    {
        int32_t units;
        uint64_t reported;
    } cases[] = {
        {Stopwatch::kUnitsTicks, 26'000'000},
        {Stopwatch::kUnitsNanoseconds, 2'600'000'000},
        {Stopwatch::kUnitsMicroseconds, 2'600'000},
        {Stopwatch::kUnitsMilliseconds, 2'600},
        {Stopwatch::kUnitsSeconds, 3},
        {Stopwatch::kUnitsMinutes, 0},
        {99, 26'000'000},
    };
    for (const auto& c : cases) {
        stopwatch.SetUnits(c.units);
        EXPECT_EQ(stopwatch.GetElapsedTicks(), 26'000'000u);
        EXPECT_NEAR(double(stopwatch.GetElapsedTime()), double(c.reported), double(c.reported) * 1e-6) << c.units;
    }
}

TEST_F(StopwatchTest, RunsAccumulateAndRestartBeginsAfresh)
{
    Stopwatch stopwatch(Stopwatch::kUnitsMicroseconds, true);
    AdvanceMicroseconds(300);
    stopwatch.Stop();
    AdvanceMicroseconds(1000); // not counted
    stopwatch.Start();
    AdvanceMicroseconds(200);
    EXPECT_EQ(stopwatch.GetElapsedTime(), 500u);
    stopwatch.Restart();
    AdvanceMicroseconds(40);
    EXPECT_EQ(stopwatch.GetElapsedTime(), 40u);
}

TEST_F(StopwatchTest, RawTicksStayExactBeyondFloatPrecision)
{
    Stopwatch stopwatch(Stopwatch::kUnitsTicks, true);
    mClock.Advance(uint64_t(100'000'001) * 100); // 100,000,001 ticks
    EXPECT_EQ(stopwatch.GetElapsedTime(), 100'000'001u);
}

// A reading taken before the stopwatch was last started (a frame's one reading, given to a
// stopwatch restarted later in that frame) is an interval of nothing, its one tick, and not a
// wrap to the end of time; readings after the start count as ever.
TEST_F(StopwatchTest, AReadingFromBeforeTheStartCountsOneTick)
{
    Stopwatch stopwatch(Stopwatch::kUnitsTicks);
    const uint64_t early = stopwatch.ReadCounter();
    mClock.Advance(500); // 5 ticks
    stopwatch.Restart();
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early), 1u);
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early + 5), 1u);
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early + 8), 3u);
    stopwatch.StopAt(early);
    EXPECT_EQ(stopwatch.GetElapsedTicks(), 1u);
}

// Restarting at such a reading keeps the later running start: the next interval runs from it,
// not from the reading. A stopped stopwatch starts at the reading.
TEST_F(StopwatchTest, ARestartAtAReadingFromBeforeTheStartKeepsTheStart)
{
    Stopwatch stopwatch(Stopwatch::kUnitsTicks);
    const uint64_t early = stopwatch.ReadCounter();
    mClock.Advance(500); // 5 ticks
    stopwatch.Restart();
    stopwatch.RestartAt(early);
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early + 8), 3u);
    stopwatch.RestartAt(early + 6);
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early + 8), 2u);
    stopwatch.Stop();
    stopwatch.RestartAt(early + 1);
    EXPECT_EQ(stopwatch.GetElapsedTicksAt(early + 8), 7u);
}

} // namespace

/*
 * Checks counter calibration and Timer arithmetic against clocks that move only when told to, so
 * elapsed values can be stated exactly. The fixture installs a manual clock, calibrates against it
 * and afterwards puts the earlier calibration back, since the factors are shared by all timers.
 * The last test swaps in a clock that several threads can read and counts how often calibration
 * runs.
 */
#include "platform/src/core/Timer.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace tz::core;

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before CalibrateAll overwrites the shared factors; TearDown recomputes them from
        // these two frequencies.
        mSaved = GetCounterCalibration();
        CalibrateAll();
    }
    void TearDown() override
    {
        mScope.reset();
        ComputeTimerFactors(mSaved.performanceFrequency, mSaved.timeStampFrequency);
    }
    CounterCalibration mSaved;
    Zo::Time::cManualClock mClock;
    // Declared after mClock because it is built from that clock and has to be destroyed before it.
    std::unique_ptr<Zo::Time::cScopedClock> mScope = std::make_unique<Zo::Time::cScopedClock>(mClock);
};

TEST_F(TimerTest, CalibrationMeasuresTheTimeStampCounterAgainstThePerformanceCounter)
{
    uint64_t pf = 0, tf = 0;
    const uint64_t before = mClock.Nanoseconds();
    CalibrateCounters(&pf, &tf);
    EXPECT_EQ(pf, Zo::Time::cManualClock::kPerformanceFrequency);
    EXPECT_EQ(tf, Zo::Time::cManualClock::kCycleFrequency);
    EXPECT_GE(mClock.Nanoseconds() - before, 250'000'000u); // a quarter second of 50 ms sleeps
    // The result is the ratio of the two frequencies: 3 GHz over 10 MHz gives 300.
    EXPECT_EQ(ComputeTimerFactors(pf, tf), 300u);
    EXPECT_FLOAT_EQ(GetCounterCalibration().performanceFactors[2], 1000.0f / 1e7f);
    EXPECT_EQ(GetCounterCalibration().performanceReadCost, 0u); // virtual time does not move
}

TEST_F(TimerTest, UnitsConvertTheAccumulatedTicks)
{
    CalibrateAll();
    Timer ms(Timer::kMilliseconds, true);
    Timer ticks(Timer::kPerformanceTicks, true);
    Timer cycles(Timer::kTimeStampTicks, true);
    Timer never(Timer::kSeconds, false);
    mClock.AdvanceMilliseconds(250);
    EXPECT_NEAR(ms.GetElapsed(), 250.0, 1e-3);
    ms.Stop();
    mClock.AdvanceMilliseconds(100);
    EXPECT_NEAR(ms.GetElapsed(), 250.0, 1e-3); // stopped
    ms.Stop();
    EXPECT_NEAR(ms.GetElapsed(), 250.0, 1e-3);
    // Not stopped, so it counts both advances: 350 ms at 10 MHz is 3,500,000 ticks, and at 3 GHz
    // 1,050,000,000 cycles.
    EXPECT_DOUBLE_EQ(ticks.GetElapsed(), 3'500'000.0);
    EXPECT_DOUBLE_EQ(cycles.GetElapsed(), 1'050'000'000.0);
    EXPECT_EQ(never.GetElapsed(), 0.0);

    Timer minutes(Timer::kMinutes, true);
    mClock.AdvanceMilliseconds(60'000);
    EXPECT_NEAR(minutes.GetElapsed(), 1.0, 1e-5);
    minutes.SetUnit(12345); // unknown: the factor stays
    EXPECT_NEAR(minutes.GetElapsed(), 1.0, 1e-5);
}

TEST_F(TimerTest, StopWithinTheReadCostAddsOneTick)
{
    Timer t(Timer::kPerformanceTicks, true);
    // No virtual time passes between start and stop, so the raw difference is 0 and the single
    // tick comes from Stop itself.
    t.Stop();
    EXPECT_EQ(t.GetElapsed(), 1.0);
}

TEST_F(TimerTest, MinutesOnAThreeMegahertzCounter)
{
    ComputeTimerFactors(3'000'000, 3'000'000);
    Timer t(Timer::kMinutes, false);
    // 180 000 000 ticks of 3 MHz are one minute.
    EXPECT_NEAR(double(180'000'000) * double(GetCounterCalibration().performanceFactors[4]), 1.0, 1e-6);
}

namespace {

// A clock that several threads may read: it counts the calibrations (each asks for the
// performance frequency once) and makes each one take a while of real time.
class CountingClock final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return uint32_t(mNanoseconds.load() / 1'000'000); }
    // One tick per 100 ns agrees with the 10 MHz reported by PerformanceFrequency.
    uint64_t PerformanceCounter() override { return mNanoseconds.load() / 100; }
    uint64_t PerformanceFrequency() override
    {
        ++calibrations;
        // The real delay holds the first calibration open long enough for the other threads to
        // arrive while it is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 10'000'000;
    }
    uint64_t TimeStampCounter() override { return mNanoseconds.load() * 3; }
    int64_t WallTimeMicroseconds() override { return 0; }
    // Advances virtual time without waiting; a calibration that sleeps between readings would
    // otherwise see no ticks pass.
    void Sleep(uint32_t milliseconds) override { mNanoseconds += uint64_t(milliseconds) * 1'000'000; }
    std::atomic<int> calibrations{0};

private:
    std::atomic<uint64_t> mNanoseconds{1'000'000'000};
};

} // namespace

TEST_F(TimerTest, TimersMadeOnSeveralThreadsAtOnceCalibrateOnce)
{
    // The fixture's scope goes first so that the two scopes do not overlap; the local one ends
    // before TearDown, whose own reset then finds nothing.
    mScope.reset();
    CountingClock clock;
    Zo::Time::cScopedClock scope(clock);
    ComputeTimerFactors(0, 0); // not calibrated
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<float> seconds(6);
    for (size_t i = 0; i < seconds.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            Timer t(Timer::kSeconds, false);
            // Read after the Timer is constructed, so a thread that did not wait for the running
            // calibration would store a wrong factor. Each thread writes its own element, so no
            // lock is needed.
            seconds[i] = float(GetCounterCalibration().performanceFactors[3]);
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(clock.calibrations.load(), 1);
    for (float s : seconds)
        EXPECT_FLOAT_EQ(s, 1.0f / 1e7f);
}

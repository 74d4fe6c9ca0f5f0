/*
 * Measures the clock once per process and publishes the results in one shared record. Each
 * calibration checks its atomic flag, takes the lock and checks again, so that threads arriving
 * together measure only once. The cycle calibration builds on the counter frequency and therefore
 * runs CalibrateTimers first. A reset clears the record and both flags, after which the next use
 * measures again.
 */
#include "Core/AxlKernel/time/TimerCalibration.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <mutex>

namespace Zo::StdC {

namespace detail {
// Guards gTimerValues: a reader that sees true with acquire order also sees the values written
// before the release store.
std::atomic<bool> gCounterCalibrated{false};
TimerValues gTimerValues;
} // namespace detail

namespace {

using detail::gCounterCalibrated;
// Separate from the counter's flag, because the cycle frequency may stay unmeasured for the whole
// run.
std::atomic<bool> gCycleCalibrated{false};

std::mutex& CalibrationLock()
{
    // Constructed on the first call, so calibration from another file's static initialiser still
    // finds a live mutex.
    static std::mutex lock;
    return lock;
}

constexpr int kCounterProbes = 5;
constexpr uint32_t kCycleSleepMilliseconds = 50;
constexpr double kCycleMeasureSeconds = 0.25;
constexpr int kOverheadProbes = 8;
// Bounds the wait when the counter stands still: 100 sleeps of 50 ms, about 5 seconds, instead of
// an endless loop.
constexpr int kCycleMaxRounds = 100;

} // namespace

void CalibrateTimers()
{
    if (gCounterCalibrated.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(CalibrationLock());
    // Another thread may have finished measuring while this one waited for the lock.
    if (gCounterCalibrated.load(std::memory_order_relaxed))
        return;
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    uint64_t frequency = clock.PerformanceFrequency();
    if (frequency < 2)
        frequency = 2; // a frequency of 1 would mean "not calibrated"
    detail::gTimerValues.mCounterFrequency = frequency;
    // Seconds per tick; the other units scale it. At 10 MHz it is 1e-7, giving 100 ns per tick.
    const float f = float(1.0 / double(frequency));
    detail::gTimerValues.mNanosecondsPerTick = f * 1e9f;
    detail::gTimerValues.mMicrosecondsPerTick = f * 1e6f;
    detail::gTimerValues.mMillisecondsPerTick = f * 1000.0f;
    detail::gTimerValues.mSecondsPerTick = f;
    detail::gTimerValues.mMinutesPerTick = f * 0.016666668f;

    // Keeps the smallest gap, since an interruption between two readings can only widen it: gaps
    // of 30, 25 and 400 give 25.
    uint64_t overhead = ~uint64_t(0);
    for (int i = 0; i < kOverheadProbes; ++i) {
        const uint64_t a = clock.PerformanceCounter();
        const uint64_t b = clock.PerformanceCounter();
        if (b - a < overhead)
            overhead = b - a;
    }
    detail::gTimerValues.mReadOverhead = overhead;
    // Stored last, because GetTimerValues reads the record without the lock once this flag is set.
    gCounterCalibrated.store(true, std::memory_order_release);
}

void CalibrateCycleCounter()
{
    if (gCycleCalibrated.load(std::memory_order_acquire))
        return;
    // Must run before the lock is taken: it takes the same non-recursive mutex and would otherwise
    // deadlock.
    CalibrateTimers();
    std::lock_guard<std::mutex> guard(CalibrationLock());
    if (gCycleCalibrated.load(std::memory_order_relaxed))
        return;
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = detail::gTimerValues.mCounterFrequency;
    uint64_t cycles = 0;
    // A performance counter that runs on the time-stamp counter reads about the same.
    for (int i = 0; i < kCounterProbes && cycles == 0; ++i) {
        const uint64_t counter = clock.PerformanceCounter();
        const uint64_t stamp = clock.TimeStampCounter();
        // Skips a reading of 0, which cannot be divided by. A ratio within 2 percent of 1 adopts
        // the known frequency and avoids the sleeps below; cycles stays 0 while nothing has
        // matched.
        if (counter != 0) {
            const double ratio = double(stamp) / double(counter);
            if (ratio > 0.98 && ratio < 1.02)
                cycles = frequency;
        }
    }
    if (cycles == 0) {
        const uint64_t t0 = clock.PerformanceCounter();
        const uint64_t c0 = clock.TimeStampCounter();
        uint64_t t = t0;
        uint64_t c = c0;
        double seconds = 0;
        // Time is taken from the performance counter, not from the requested sleep, so a sleep
        // that overruns does no harm: 750,000,000 cycles in 0.25 s give 3 GHz.
        for (int round = 0; round < kCycleMaxRounds && seconds < kCycleMeasureSeconds; ++round) {
            clock.Sleep(kCycleSleepMilliseconds);
            t = clock.PerformanceCounter();
            c = clock.TimeStampCounter();
            seconds = double(t - t0) / double(frequency);
        }
        // A clock that does not move leaves the two counters as one.
        cycles = seconds > 0 ? uint64_t(double(c - c0) / seconds) : frequency;
        if (cycles < 2)
            cycles = 2;
    }
    detail::gTimerValues.mCycleFrequency = cycles;
    gCycleCalibrated.store(true, std::memory_order_release);
}

uint64_t GetPerformanceFrequency()
{
    return GetTimerValues().mCounterFrequency;
}

// Stopwatches keep the multiplier they copied in SetUnits until their unit is set again. Readers
// take no lock, so none should be running during a reset.
void ResetTimerCalibration()
{
    std::lock_guard<std::mutex> guard(CalibrationLock());
    detail::gTimerValues = TimerValues{};
    gCounterCalibrated.store(false, std::memory_order_release);
    gCycleCalibrated.store(false, std::memory_order_release);
}

} // namespace Zo::StdC

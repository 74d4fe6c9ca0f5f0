#pragma once
// Process-wide timing values of the stopwatches: the frequencies of the performance counter
// and of the time-stamp counter, the tick lengths of the performance counter, and the cost
// of one counter reading, which every measurement subtracts. All counters are read through
// the clock seam.
//
// The performance-counter values are measured on first use. The time-stamp counter's
// frequency takes a quarter of a second to measure, so it is measured only when a
// stopwatch first asks for it (unit 1).

#include <atomic>
#include <cstdint>

namespace Zo::StdC {

struct TimerValues
{
    uint64_t mCounterFrequency = 1; // performance-counter ticks per second; 1 until calibrated
    uint64_t mCycleFrequency = 1;   // time-stamp counter ticks per second; 1 until calibrated
    float mNanosecondsPerTick = 0;
    float mMicrosecondsPerTick = 0;
    float mMillisecondsPerTick = 0;
    float mSecondsPerTick = 0;
    float mMinutesPerTick = 0;
    uint64_t mReadOverhead = 0; // smallest difference of two consecutive counter readings
};

// Measures the performance counter; returns at once when that was done before.
void CalibrateTimers();
// Measures the time-stamp counter's frequency (after CalibrateTimers); returns at once when
// that was done before.
void CalibrateCycleCounter();
namespace detail {
// Set once the performance counter is measured (the values are then fixed until a reset).
extern std::atomic<bool> gCounterCalibrated;
extern TimerValues gTimerValues;
} // namespace detail

// The values measured so far (calibrating the performance counter first). Inline: every
// stopwatch reading subtracts the read overhead.
inline const TimerValues& GetTimerValues()
{
    if (!detail::gCounterCalibrated.load(std::memory_order_acquire))
        CalibrateTimers();
    return detail::gTimerValues;
}
// The performance counter's frequency.
uint64_t GetPerformanceFrequency();
// Forgets every measurement, so the next use measures the clock in force (tests).
void ResetTimerCalibration();

} // namespace Zo::StdC

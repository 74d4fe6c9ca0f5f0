/*
 * Measures elapsed time with the performance counter or the time-stamp counter and converts ticks
 * to a chosen unit. The first timer, or the first request for the calibration, measures both
 * counter frequencies and fills one process-wide record; later users find a flag set and skip the
 * mutex. A Timer stores raw ticks and applies its factor only when the elapsed time is read.
 */
#include "platform/src/core/Timer.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <mutex>

namespace tz::core {

namespace {

CounterCalibration sCalibration;
// Set once the record holds a usable calibration; the first users of the timers calibrate
// under the mutex, one of them only.
std::atomic<bool> sCalibrated{false};
std::mutex sCalibrationMutex;

// Double-checked: the acquire load pairs with the release store in ComputeTimerFactors, so whoever
// sees the flag set also sees the filled record. The second test stops threads that waited for the
// mutex from measuring again.
void EnsureCalibrated()
{
    if (sCalibrated.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(sCalibrationMutex);
    if (!sCalibrated.load(std::memory_order_relaxed))
        CalibrateAll();
}

uint64_t ReadCost(uint64_t (*read)())
{
    // Taking the smallest of eight back-to-back differences filters out pairs that were
    // interrupted between the two reads.
    uint64_t best = UINT64_MAX;
    for (int i = 0; i < 8; ++i) {
        const uint64_t a = read();
        const uint64_t b = read();
        const uint64_t d = b - a;
        if (d < best)
            best = d;
    }
    return best;
}

uint64_t ReadPerformance() { return Zo::Time::GetPerformanceCounter(); }
uint64_t ReadTimeStamp() { return Zo::Time::GetTimeStampCounter(); }

void FillFactors(float* factors, float* reciprocals, uint64_t frequency)
{
    // A zero frequency is treated as 1 to avoid dividing by zero. At 10,000,000 ticks per second
    // the nanosecond factor is 100 and its reciprocal 0.01.
    const float f = float(frequency ? frequency : 1);
    const float perUnit[5] = {1e9f, 1e6f, 1000.0f, 1.0f, 0.016666668f};
    for (int i = 0; i < 5; ++i) {
        factors[i] = perUnit[i] / f;
        reciprocals[i] = factors[i] != 0.0f ? 1.0f / factors[i] : 0.0f;
    }
}

} // namespace

// Calibrated on first use rather than at start-up, so no program pays the quarter-second
// measurement unless it measures time.
const CounterCalibration& GetCounterCalibration()
{
    EnsureCalibrated();
    return sCalibration;
}

void CalibrateCounters(uint64_t* performanceFrequency, uint64_t* timeStampFrequency)
{
    // Priorities are a hint on this system: the measurement runs at the caller's.
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    uint64_t tsc = 0;
    bool same = false;
    // If both counters show nearly the same value, within 2 percent, they are taken to run at the
    // same rate and the slow measurement below is skipped.
    for (int i = 0; i < 5 && !same; ++i) {
        const uint64_t pc = clock.PerformanceCounter();
        const uint64_t ts = clock.TimeStampCounter();
        if (ts != 0) {
            const double ratio = double(pc) / double(ts);
            if (ratio > 0.98 && ratio < 1.02) {
                tsc = frequency;
                same = true;
            }
        }
    }
    if (!same && frequency > 0) {
        const uint64_t pc0 = clock.PerformanceCounter();
        const uint64_t ts0 = clock.TimeStampCounter();
        uint64_t pc1 = pc0, ts1 = ts0;
        double seconds = 0.0;
        // Sleeps until the performance counter shows a quarter second. The guard ends the loop
        // when the clock does not advance; seconds then stays 0 and the time-stamp frequency is
        // reported as 0.
        for (int guard = 0; seconds < 0.25 && guard < 1000; ++guard) {
            clock.Sleep(50);
            pc1 = clock.PerformanceCounter();
            ts1 = clock.TimeStampCounter();
            seconds = double(pc1 - pc0) / double(frequency);
        }
        // 750,000,000 time-stamp ticks in 0.25 seconds give 3,000,000,000 per second.
        tsc = seconds > 0.0 ? uint64_t(double(ts1 - ts0) / seconds) : 0;
    }
    if (timeStampFrequency)
        *timeStampFrequency = tsc;
    if (performanceFrequency)
        *performanceFrequency = frequency;
}

uint32_t ComputeTimerFactors(uint64_t performanceFrequency, uint64_t timeStampFrequency)
{
    CounterCalibration& c = sCalibration;
    c.performanceFrequency = performanceFrequency;
    c.timeStampFrequency = timeStampFrequency;
    FillFactors(c.performanceFactors, c.performanceReciprocals, performanceFrequency);
    FillFactors(c.timeStampFactors, c.timeStampReciprocals, timeStampFrequency);
    c.performanceReadCost = ReadCost(ReadPerformance);
    c.timeStampReadCost = ReadCost(ReadTimeStamp);
    // Integer division drops the fraction: 3,000,000,000 over 10,000,000 gives 300. A zero
    // performance frequency gives 0, and larger results are capped to 32 bits.
    const uint64_t ratio = performanceFrequency ? timeStampFrequency / performanceFrequency : 0;
    c.ratio = ratio > UINT32_MAX ? UINT32_MAX : uint32_t(ratio);
    // Stored last, so that the whole record is visible once the flag is. With a frequency of 0 or
    // 1 the flag stays clear and the next user calibrates again.
    sCalibrated.store(performanceFrequency > 1, std::memory_order_release);
    return c.ratio;
}

void CalibrateAll()
{
    uint64_t pf = 0, tf = 0;
    CalibrateCounters(&pf, &tf);
    ComputeTimerFactors(pf, tf);
}

Timer::Timer(int32_t unit, bool startNow)
{
    // The order matters: SetUnit needs the calibrated frequency, and Now picks its counter from
    // the unit.
    EnsureCalibrated();
    SetUnit(unit);
    if (startNow)
        mStart = Now();
}

void Timer::SetUnit(int32_t unit)
{
    // Ticks already gathered are not converted; the new factor applies to all of them at the next
    // read. Only kTimeStampTicks selects the other counter, so a running timer's start value
    // matches later reads only while the unit does not switch to or from it.
    mUnit = unit;
    const float f = float(sCalibration.performanceFrequency ? sCalibration.performanceFrequency : 1);
    switch (unit) {
    case kPerformanceTicks:
    case kTimeStampTicks:
    case kTicks: mFactor = 1.0f; break;
    case kNanoseconds: mFactor = 1e9f / f; break;
    case kMicroseconds: mFactor = 1e6f / f; break;
    case kMilliseconds: mFactor = 1000.0f / f; break;
    case kSeconds: mFactor = 1.0f / f; break;
    case kMinutes: mFactor = 0.016666668f / f; break;
    default: break; // other units keep the factor
    }
}

uint64_t Timer::Now() const
{
    return mUnit == kTimeStampTicks ? Zo::Time::GetTimeStampCounter() : Zo::Time::GetPerformanceCounter();
}

// With a read cost of 2, 100 elapsed ticks count as 98. A span no longer than the cost counts as
// 1, so a timed span is never zero or negative.
uint64_t Timer::Since(uint64_t now) const
{
    const uint64_t elapsed = now - mStart;
    // The performance counter's read cost is subtracted for both counters.
    return elapsed > sCalibration.performanceReadCost ? elapsed - sCalibration.performanceReadCost : 1;
}

void Timer::Stop()
{
    // A start value of 0 means stopped, which makes a second Stop harmless to the accumulated
    // total.
    if (mStart == 0)
        return;
    mAccumulated += Since(Now());
    mStart = 0;
}

double Timer::GetElapsed() const
{
    uint64_t ticks = mAccumulated;
    // A running timer adds its current span without storing it, so reading does not disturb the
    // measurement.
    if (mStart != 0)
        ticks += Since(Now());
    return double(ticks) * double(mFactor);
}

} // namespace tz::core

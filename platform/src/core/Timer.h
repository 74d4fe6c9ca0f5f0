#pragma once
// Counter calibration and timers. Both counters (the performance counter and the
// processor's time-stamp counter) are read through the clock seam, so tests run on
// virtual time.

#include <cstdint>

namespace tz::core {

// Process-wide calibration results.
struct CounterCalibration
{
    uint64_t performanceFrequency = 0; // ticks per second; calibration needed while <= 1
    uint64_t timeStampFrequency = 0;
    uint64_t performanceReadCost = 0; // smallest observed cost of one read, in ticks
    uint64_t timeStampReadCost = 0;
    uint32_t ratio = 0; // time-stamp frequency / performance frequency
    // Factors from ticks to nanoseconds, microseconds, milliseconds, seconds and minutes,
    // and their reciprocals, for each counter.
    float performanceFactors[5] = {};
    float performanceReciprocals[5] = {};
    float timeStampFactors[5] = {};
    float timeStampReciprocals[5] = {};
};

const CounterCalibration& GetCounterCalibration();

// Measures both frequencies (the performance frequency from the clock seam, the
// time-stamp frequency against it) and stores them in the given places.
void CalibrateCounters(uint64_t* performanceFrequency, uint64_t* timeStampFrequency);
// Fills the factors, reciprocals and read costs from the two frequencies; returns the ratio.
uint32_t ComputeTimerFactors(uint64_t performanceFrequency, uint64_t timeStampFrequency);
// Calibrates and computes the factors (what the static initialiser does).
void CalibrateAll();

class Timer
{
public:
    enum Unit : int32_t
    {
        kPerformanceTicks = 0,
        kTimeStampTicks = 1,
        kNanoseconds = 2,
        kMicroseconds = 3,
        kMilliseconds = 4,
        kSeconds = 5,
        kMinutes = 6,
        kTicks = 1000,
    };

    explicit Timer(int32_t unit = kPerformanceTicks, bool startNow = false);
    virtual ~Timer() = default;

    void SetUnit(int32_t unit);
    int32_t GetUnit() const { return mUnit; }
    void Stop();
    double GetElapsed() const;
    bool IsRunning() const { return mStart != 0; }

private:
    uint64_t Now() const;
    uint64_t Since(uint64_t now) const;

    int32_t mUnit = 0;
    uint64_t mStart = 0;
    uint64_t mAccumulated = 0;
    float mFactor = 1.0f;
};

} // namespace tz::core

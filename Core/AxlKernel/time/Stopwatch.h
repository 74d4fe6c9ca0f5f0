#pragma once
// Zo::StdC::Stopwatch: measures elapsed time on the performance counter (or, in unit 1, on
// the time-stamp counter) and reports it in the unit chosen at construction. Every running
// interval has the cost of a counter reading taken off and counts at least one tick.

#include <cstdint>

#include "Core/AxlKernel/time/TimerCalibration.h"

namespace Zo::StdC {

class Stopwatch
{
public:
    enum Units : int32_t
    {
        kUnitsTicks = 0,        // raw performance-counter ticks
        kUnitsCycles = 1,       // time-stamp counter, reported in performance-counter ticks
        kUnitsNanoseconds = 2,
        kUnitsMicroseconds = 3,
        kUnitsMilliseconds = 4,
        kUnitsSeconds = 5,
        kUnitsMinutes = 6,
    };

    explicit Stopwatch(int32_t units = kUnitsTicks, bool start = false);

    // Sets the unit; the ticks measured so far are kept.
    void SetUnits(int32_t units);
    int32_t GetUnits() const { return mUnits; }
    float GetMultiplier() const { return mMultiplier; }

    // Starts a stopped stopwatch; a running one is unchanged.
    void Start();
    // Starts afresh.
    void Restart();
    // Adds the running interval to the elapsed count and stops.
    void Stop();
    bool IsRunning() const { return mStartCount != 0; }

    uint64_t GetElapsedTicks() const;

    // The same operations at a counter reading the caller took (ReadCounter's), so that one
    // reading serves a caller that both measures and starts afresh: no time passes between
    // the measurement and the restart, and none of it is lost.
    uint64_t ReadCounter() const;
    // Inline, as are RestartAt and StopAt: a caller stepping many stopwatches to one reading
    // a frame makes no call for them.
    uint64_t GetElapsedTicksAt(uint64_t reading) const
    {
        return mElapsedCount + (mStartCount != 0 ? RunningIntervalAt(reading) : 0);
    }
    // A reading from before a running start (a frame's one reading, given to a stopwatch
    // restarted later in that frame) keeps that start: a restart never moves it back.
    void RestartAt(uint64_t reading)
    {
        mStartCount = reading > mStartCount ? reading : mStartCount;
        mElapsedCount = 0;
    }
    void StopAt(uint64_t reading)
    {
        if (mStartCount != 0) {
            mElapsedCount += RunningIntervalAt(reading);
            mStartCount = 0;
        }
    }
    // The elapsed ticks in the unit, rounded with a half just below one half.
    uint64_t GetElapsedTime() const;

protected:
    uint64_t RunningInterval() const { return RunningIntervalAt(ReadCounter()); }
    uint64_t RunningIntervalAt(uint64_t reading) const
    {
        // A reading taken before the start (a frame's reading given to a stopwatch restarted
        // since) is an interval of nothing: its one tick.
        const uint64_t delta = reading > mStartCount ? reading - mStartCount : 0;
        const uint64_t overhead = GetTimerValues().mReadOverhead;
        return delta > overhead ? delta - overhead : 1;
    }

    uint64_t mStartCount = 0;   // the reading when started; 0 = stopped
    uint64_t mElapsedCount = 0; // ticks of earlier runs
    int32_t mUnits = kUnitsTicks;
    float mMultiplier = 1.0f;   // units per tick
};

} // namespace Zo::StdC

#pragma once
// Zo::StdC::Stopwatch: measures elapsed time on the performance counter (or, in unit 1, on
// the time-stamp counter) and reports it in the unit chosen at construction. Every running
// interval has the cost of a counter reading taken off and counts at least one tick.

#include <cstdint>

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
    uint64_t GetElapsedTicksAt(uint64_t reading) const;
    // A reading from before a running start (a frame's one reading, given to a stopwatch
    // restarted later in that frame) keeps that start: a restart never moves it back.
    void RestartAt(uint64_t reading);
    void StopAt(uint64_t reading);
    // The elapsed ticks in the unit, rounded with a half just below one half.
    uint64_t GetElapsedTime() const;

protected:
    uint64_t RunningInterval() const { return RunningIntervalAt(ReadCounter()); }
    uint64_t RunningIntervalAt(uint64_t reading) const;

    uint64_t mStartCount = 0;   // the reading when started; 0 = stopped
    uint64_t mElapsedCount = 0; // ticks of earlier runs
    int32_t mUnits = kUnitsTicks;
    float mMultiplier = 1.0f;   // units per tick
};

} // namespace Zo::StdC

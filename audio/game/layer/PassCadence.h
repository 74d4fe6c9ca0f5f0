// The cadence of the audio thread: one pass about every 20 ms.
//
// Each turn reads the time since the last pass; from 0.02 s on it runs a pass with that time as
// its step (never more than 0.06 s, so a stall does not make one huge step), adds the step to the
// accumulated time and restarts the measure. It then sleeps what is left of the 20 ms since the
// last pass, rounded up to whole milliseconds, or a full 20 ms when more has already passed.
// Every reading and every sleep goes through the clock seam.
#pragma once

#include <cstdint>

namespace Audio
{

class PassCadence
{
public:
    static constexpr uint64_t kPeriodMicroseconds = 20000;
    static constexpr uint64_t kMaxStepMicroseconds = 60000;

    // One audio pass: accumulated time and step in seconds.
    using PassFunction = void (*)(void* context, double time, double step);

    // Starts measuring; the accumulated time goes back to 0.
    void Start();
    // One turn of the loop; true when a pass ran.
    bool Turn(PassFunction pass, void* context);
    double AccumulatedTime() const { return mAccumulated; }

    // The sleep after a turn, `elapsed` microseconds after the last pass (or the start).
    static uint32_t SleepMilliseconds(uint64_t elapsedMicroseconds);

private:
    uint64_t ElapsedMicroseconds() const;

    uint64_t mStartCount = 0;
    double mAccumulated = 0.0;
};

} // namespace Audio

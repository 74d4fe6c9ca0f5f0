#pragma once
// Clocks and logical time. A clock calls a function of its owner at a logical time (seconds, a
// double). One schedule holds the set clocks in ascending time, equal times in setting order.
// The System sets the logical time at each update and then advances the clocks: every clock due
// before the horizon fires, with the logical time moved to its own due time while it runs.
// Patches speak milliseconds; they turn into seconds with the single-precision factor 0.001.
//
// Also here: the engine-wide random generator, seeded at class set-up from the tick count, that
// the random objects and the voice player draw their seeds from.

#include <cstdint>

namespace Zo::StdC {
class RandomLCG;
}

namespace ZoPd {

using t_clockmethod = void (*)(void* owner);

enum : int32_t
{
    kClockUnset = 0,
    kClockSet = 1,
    kClockPaused = 2,
};

struct t_clock
{
    double time; // due time while set, seconds still to run while paused; -1 at creation
    int32_t state;
    void* owner;
    t_clockmethod function;
    t_clock* next; // the schedule's neighbours while set
    t_clock* prev;
};

// A new unset clock ("ZoPd/t_clock"); null when it cannot be allocated.
t_clock* NewClock(void* owner, t_clockmethod function);
// Unlinks the clock when set and frees it (null is ignored).
void FreeClock(t_clock* clock);
// Schedules the clock at max(time, now), after every clock due at or before it.
void SetClock(t_clock* clock, double time);
// SetClock(now + milliseconds x 0.001).
void DelayClock(t_clock* clock, double milliseconds);
// Takes the clock off the schedule; a paused clock becomes unset too.
void UnsetClock(t_clock* clock);
// A set clock keeps its remaining seconds and leaves the schedule; nothing otherwise.
void PauseClock(t_clock* clock);
// A paused clock is set again, due its remaining seconds from now; nothing otherwise.
void ResumeClock(t_clock* clock);
bool IsClockPaused(const t_clock* clock);

double LogicalTime();
// Milliseconds since t: (now - t) x 999.999952502551.
double TimeSince(double t);
// now + milliseconds x 0.001.
double FutureTime(double milliseconds);
// now and the update's real time become t.
void SetLogicalTime(double t);
// Fires every clock due before real time + window, where window is step when step > 0 and
// otherwise the time since the previous advance, at most 0.5 s; at most the fire budget of
// clocks an advance (the others stay due for the next one). A clock's function may set, unset or
// free any clock, its own included.
void AdvanceClocks(float step);
inline constexpr uint32_t kMaxClockFiresPerAdvance = 100'000;
// The fire budget of one advance, kMaxClockFiresPerAdvance until set (at least 1).
void SetClockFireBudget(uint32_t fires);
// Takes every clock off the schedule (they stay allocated, unset) and sets every time to 0.
void ResetScheduler();

// The engine-wide generator.
Zo::StdC::RandomLCG& SystemRandom();
// Seeds it (0 and -1: from the time-stamp counter).
void SetRandomSeed(uint32_t seed);

// The "random" and "frandom" classes; the engine-wide generator is seeded from the tick count.
bool SetupRandomObjects();

} // namespace ZoPd

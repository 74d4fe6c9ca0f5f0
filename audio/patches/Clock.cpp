#include "audio/patches/Clock.h"

#include "audio/patches/PdAlloc.h"

#include <algorithm>

namespace ZoPd {

namespace {

constexpr const char* kClockTag = "ZoPd/t_clock";
// The single-precision 0.001 and its reciprocal.
constexpr double kMillisecond = double(0.001f);
constexpr double kPerMillisecond = 999.999952502551;
constexpr double kMaxWindow = 0.5;

// Both ends of the schedule: a clock leaves it in one step, and one set for later than every
// clock (the usual case) joins it at once, found from the end.
t_clock* gSchedule = nullptr;
t_clock* gLast = nullptr;
double gNow = 0.0;
double gRealTime = 0.0;
double gLastAdvance = 0.0;
uint32_t gFiresPerAdvance = kMaxClockFiresPerAdvance;

void Unlink(t_clock* clock)
{
    (clock->prev ? clock->prev->next : gSchedule) = clock->next;
    (clock->next ? clock->next->prev : gLast) = clock->prev;
    clock->next = clock->prev = nullptr;
}

// After every clock due at or before its time.
void Link(t_clock* clock)
{
    t_clock* before = gLast;
    while (before && before->time > clock->time)
        before = before->prev;
    clock->prev = before;
    clock->next = before ? before->next : gSchedule;
    (clock->prev ? clock->prev->next : gSchedule) = clock;
    (clock->next ? clock->next->prev : gLast) = clock;
}

} // namespace

t_clock* NewClock(void* owner, t_clockmethod function)
{
    auto* clock = static_cast<t_clock*>(PdAlloc(sizeof(t_clock), kClockTag));
    if (!clock)
        return nullptr;
    clock->time = -1.0;
    clock->state = kClockUnset;
    clock->owner = owner;
    clock->function = function;
    clock->next = clock->prev = nullptr;
    return clock;
}

void FreeClock(t_clock* clock)
{
    if (!clock)
        return;
    if (clock->state == kClockSet)
        Unlink(clock);
    PdFree(clock, sizeof(t_clock));
}

void SetClock(t_clock* clock, double time)
{
    if (!clock)
        return;
    if (clock->state == kClockSet)
        Unlink(clock);
    clock->time = std::max(time, gNow);
    Link(clock);
    clock->state = kClockSet;
}

void DelayClock(t_clock* clock, double milliseconds) { SetClock(clock, gNow + milliseconds * kMillisecond); }

void UnsetClock(t_clock* clock)
{
    if (!clock)
        return;
    if (clock->state == kClockSet)
        Unlink(clock);
    clock->state = kClockUnset;
}

void PauseClock(t_clock* clock)
{
    if (!clock || clock->state != kClockSet)
        return;
    clock->time -= gNow;
    Unlink(clock);
    clock->state = kClockPaused;
}

void ResumeClock(t_clock* clock)
{
    if (!clock || clock->state != kClockPaused)
        return;
    clock->state = kClockUnset;
    SetClock(clock, gNow + clock->time);
}

bool IsClockPaused(const t_clock* clock) { return clock && clock->state == kClockPaused; }

double LogicalTime() { return gNow; }
double TimeSince(double t) { return (gNow - t) * kPerMillisecond; }
double FutureTime(double milliseconds) { return gNow + milliseconds * kMillisecond; }

void SetLogicalTime(double t)
{
    gNow = t;
    gRealTime = t;
}

void AdvanceClocks(float step)
{
    const double window = step > 0.0f ? double(step) : std::min(gRealTime - gLastAdvance, kMaxWindow);
    gLastAdvance = gRealTime;
    const double horizon = gRealTime + window;
    // The fired clock leaves the schedule before its function runs and is never touched after:
    // the function may free it, or its owner.
    // A clock that sets itself again for now (a "delay 0" fed back) would keep the loop going
    // for ever: past the budget the clocks still due wait for the next advance.
    for (uint32_t fired = 0; gSchedule && horizon > gSchedule->time && fired < gFiresPerAdvance; ++fired)
    {
        t_clock* clock = gSchedule;
        gNow = clock->time;
        Unlink(clock);
        clock->state = kClockUnset;
        clock->function(clock->owner);
    }
}

void SetClockFireBudget(uint32_t fires) { gFiresPerAdvance = fires < 1 ? 1 : fires; }

void ResetScheduler()
{
    while (t_clock* clock = gSchedule)
    {
        Unlink(clock);
        clock->state = kClockUnset;
    }
    gNow = gRealTime = gLastAdvance = 0.0;
}

} // namespace ZoPd

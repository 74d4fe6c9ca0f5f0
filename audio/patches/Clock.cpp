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

t_clock* gSchedule = nullptr;
double gNow = 0.0;
double gRealTime = 0.0;
double gLastAdvance = 0.0;

void Unlink(t_clock* clock)
{
    for (t_clock** link = &gSchedule; *link; link = &(*link)->next)
    {
        if (*link == clock)
        {
            *link = clock->next;
            break;
        }
    }
    clock->next = nullptr;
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
    t_clock** link = &gSchedule;
    while (*link && (*link)->time <= clock->time)
        link = &(*link)->next;
    clock->next = *link;
    *link = clock;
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
    while (gSchedule && horizon > gSchedule->time)
    {
        t_clock* clock = gSchedule;
        gNow = clock->time;
        gSchedule = clock->next;
        clock->next = nullptr;
        clock->state = kClockUnset;
        clock->function(clock->owner);
    }
}

void ResetScheduler()
{
    while (t_clock* clock = gSchedule)
    {
        gSchedule = clock->next;
        clock->next = nullptr;
        clock->state = kClockUnset;
    }
    gNow = gRealTime = gLastAdvance = 0.0;
}

} // namespace ZoPd

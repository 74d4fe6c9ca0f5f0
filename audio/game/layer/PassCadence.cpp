/*
 * Paces a loop from a performance counter: Start sets the mark, and Turn compares against it,
 * perhaps runs a pass, and sleeps. Start must come before the first Turn, or the time is measured
 * from counter value 0.
 */
#include "audio/game/layer/PassCadence.h"

#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>

namespace Audio
{

void PassCadence::Start()
{
    mStartCount = Zo::Time::GetPerformanceCounter();
    mAccumulated = 0.0;
}

uint64_t PassCadence::ElapsedMicroseconds() const
{
    const uint64_t ticks = Zo::Time::GetPerformanceCounter() - mStartCount;
    // The product is formed in 128 bits because ticks times a million can overflow 64.
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    // In whole microseconds, so that 20 ms less 5 ms sleeps 15 ms and not 16.
    return uint64_t((unsigned __int128)ticks * 1000000u / frequency);
}

uint32_t PassCadence::SleepMilliseconds(uint64_t elapsedMicroseconds)
{
    const uint64_t rest = elapsedMicroseconds > kPeriodMicroseconds ? kPeriodMicroseconds
                                                                    : kPeriodMicroseconds - elapsedMicroseconds;
    // Rounding up avoids waking early: 999 microseconds left sleep 1 ms, not 0.
    return uint32_t((rest + 999) / 1000);
}

bool PassCadence::Turn(PassFunction pass, void* context)
{
    const uint64_t elapsed = ElapsedMicroseconds();
    const bool ran = elapsed >= kPeriodMicroseconds;
    if (ran)
    {
        const double step = double(std::min(elapsed, kMaxStepMicroseconds)) / 1e6;
        mAccumulated += step;
        // Restarted before the pass, so its running time counts towards the next period: a pass of
        // 8 ms is followed by a sleep of 12 ms.
        mStartCount = Zo::Time::GetPerformanceCounter();
        pass(context, mAccumulated, step);
    }
    Zo::Thread::ThreadSleep(SleepMilliseconds(ElapsedMicroseconds()));
    return ran;
}

} // namespace Audio

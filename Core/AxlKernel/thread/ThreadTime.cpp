/*
 * Turns durations into absolute 32-bit tick deadlines and measures what is left of them, with the
 * two special values handled before any arithmetic.
 */
#include "Core/AxlKernel/thread/ThreadTime.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::Thread {

ThreadTime GetThreadTime(uint32_t milliseconds)
{
    if (milliseconds == kThreadTimeInfinite)
        return kThreadTimeInfinite;
    // The sum may wrap. At tick 0xFFFFFFF0, 16 ms lands on 0 and becomes 1, while 15 ms lands on
    // 0xFFFFFFFF and becomes 0xFFFFFFFE.
    const ThreadTime deadline = Zo::Time::GetTickCount() + milliseconds;
    if (deadline == kThreadTimeNoWait)
        return 1;
    if (deadline == kThreadTimeInfinite)
        return kThreadTimeInfinite - 1;
    return deadline;
}

bool IsThreadTimeReached(ThreadTime deadline, uint32_t now)
{
    if (deadline == kThreadTimeInfinite)
        return false;
    if (deadline == kThreadTimeNoWait)
        return true;
    // Deadline 5 at tick 0xFFFFFFFB differs by 10, so it is still ahead although the number is
    // smaller.
    return int32_t(deadline - now) <= 0;
}

bool IsThreadTimeReached(ThreadTime deadline)
{
    // Special values are answered without reading the clock.
    if (deadline == kThreadTimeInfinite || deadline == kThreadTimeNoWait)
        return deadline == kThreadTimeNoWait;
    return IsThreadTimeReached(deadline, Zo::Time::GetTickCount());
}

uint32_t GetThreadTimeRemaining(ThreadTime deadline, uint32_t now)
{
    if (deadline == kThreadTimeInfinite)
        return kThreadTimeInfinite;
    if (IsThreadTimeReached(deadline, now))
        return 0;
    return deadline - now;
}

uint32_t GetThreadTimeRemaining(ThreadTime deadline)
{
    if (deadline == kThreadTimeInfinite || deadline == kThreadTimeNoWait)
        return deadline == kThreadTimeInfinite ? kThreadTimeInfinite : 0;
    return GetThreadTimeRemaining(deadline, Zo::Time::GetTickCount());
}

} // namespace Zo::Thread

/*
 * Bounds a wait by both the tick clock and a steady-clock end fixed at construction.
 */
#include "Core/AxlKernel/thread/WaitBudget.h"

namespace Zo::Thread {

cWaitBudget::cWaitBudget(ThreadTime deadline)
    : mDeadline(deadline), mRealEnd(tClock::now())
{
    // For an infinite deadline mRealEnd stays at the construction time, which is harmless because
    // both methods test IsInfinite before using it.
    if (deadline != kThreadTimeInfinite)
        mRealEnd += std::chrono::milliseconds(GetThreadTimeRemaining(deadline));
}

bool cWaitBudget::IsExpired() const
{
    if (IsInfinite())
        return false;
    if (mDeadline == kThreadTimeNoWait || tClock::now() >= mRealEnd)
        return true;
    return IsThreadTimeReached(mDeadline);
}

cWaitBudget::tClock::time_point cWaitBudget::NextSliceEnd() const
{
    const tClock::time_point slice = tClock::now() + kSlice;
    if (IsInfinite())
        return slice;
    return slice < mRealEnd ? slice : mRealEnd;
}

} // namespace Zo::Thread

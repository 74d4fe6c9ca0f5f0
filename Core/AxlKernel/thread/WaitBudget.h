#pragma once
// The real time a blocking wait may spend for a deadline on the tick clock. The budget is
// the time left until the deadline when the wait begins; the wait blocks in short slices
// and ends when either the tick clock reaches the deadline or the budget is spent. With
// the system clock both agree; with a virtual clock that another thread moves the wait
// notices the deadline within one slice, and with a virtual clock that stands still it
// still ends once the budget is spent.

#include "Core/AxlKernel/thread/ThreadTime.h"

#include <chrono>

namespace Zo::Thread {

class cWaitBudget
{
public:
    using tClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSlice{10};

    explicit cWaitBudget(ThreadTime deadline);

    bool IsInfinite() const { return mDeadline == kThreadTimeInfinite; }
    // True when the wait must not block any further.
    bool IsExpired() const;
    // The end of the next slice of blocking (never past the budget).
    tClock::time_point NextSliceEnd() const;

private:
    ThreadTime mDeadline;
    tClock::time_point mRealEnd;
};

} // namespace Zo::Thread

#include "Core/AxlKernel/thread/RecursiveLock.h"

#include "Core/AxlKernel/thread/SpinPause.h"
#include "Core/AxlKernel/thread/WaitBudget.h"

namespace Zo::Thread {

namespace {

// Looks at a held lock this many times before sleeping: a lock held for a few hundred
// instructions is then taken without a trip through the kernel.
constexpr int kSpins = 100;

} // namespace

// Held by another thread: a short spin before sleeping.
int cRecursiveLock::LockContended(uint64_t self, ThreadTime deadline)
{
    int spins = 0;
    do {
        do {
            SpinPause();
        } while (++spins < kSpins && mOwner.load(std::memory_order_relaxed) != 0);
        if (TryTake(self)) {
            mDepth = 1;
            return 0;
        }
    } while (spins < kSpins);
    return LockSlow(self, deadline);
}

int cRecursiveLock::LockSlow(uint64_t self, ThreadTime deadline)
{
    std::unique_lock<std::mutex> guard(mGuard);
    mWaiters.fetch_add(1, std::memory_order_seq_cst);
    int result = 0;
    if (deadline == kThreadTimeInfinite) {
        while (!TryTake(self))
            mReleased.wait(guard);
    } else {
        const cWaitBudget budget(deadline);
        while (!TryTake(self)) {
            if (budget.IsExpired()) {
                result = kWaitTimeout;
                break;
            }
            mReleased.wait_until(guard, budget.NextSliceEnd());
        }
    }
    mWaiters.fetch_sub(1, std::memory_order_seq_cst);
    if (result == 0) {
        mDepth = 1;
    } else if (mOwner.load(std::memory_order_seq_cst) == 0 && mWaiters.load(std::memory_order_seq_cst) != 0) {
        mReleased.notify_one(); // a wake-up this thread may have taken goes on to the next
    }
    return result;
}

void cRecursiveLock::WakeWaiter()
{
    // Through mGuard, so that a thread between counting itself and sleeping is asleep.
    { std::lock_guard<std::mutex> guard(mGuard); }
    mReleased.notify_one();
}

} // namespace Zo::Thread

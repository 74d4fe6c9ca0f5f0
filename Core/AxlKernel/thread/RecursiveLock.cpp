#include "Core/AxlKernel/thread/RecursiveLock.h"

#include "Core/AxlKernel/thread/WaitBudget.h"

namespace Zo::Thread {

namespace {

// Looks at a held lock this many times before sleeping: a lock held for a few hundred
// instructions is then taken without a trip through the kernel.
constexpr int kSpins = 100;

inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

bool cRecursiveLock::IsOwnedByCurrentThread() const
{
    return mOwner.load(std::memory_order_relaxed) == GetCurrentThreadKey();
}

bool cRecursiveLock::TryTake(uint64_t self)
{
    uint64_t expected = 0;
    return mOwner.compare_exchange_strong(expected, self, std::memory_order_seq_cst, std::memory_order_relaxed);
}

// Free, the lock is taken with one exchange. A thread that must wait counts itself in
// mWaiters under mGuard before it sleeps, and the owner looks at mWaiters after it has
// cleared mOwner (both sequentially consistent), so it either sees the sleeper and wakes
// it, or the sleeper sees the lock free.
int cRecursiveLock::Lock(ThreadTime deadline)
{
    const uint64_t self = GetCurrentThreadKey();
    if (mOwner.load(std::memory_order_relaxed) == self) {
        ++mDepth;
        return 0;
    }
    int spins = 0;
    while (!TryTake(self)) {
        if (spins >= kSpins)
            return LockSlow(self, deadline);
        do {
            SpinPause();
        } while (++spins < kSpins && mOwner.load(std::memory_order_relaxed) != 0);
    }
    mDepth = 1;
    return 0;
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

bool cRecursiveLock::Unlock()
{
    if (!IsOwnedByCurrentThread())
        return false;
    if (--mDepth == 0) {
        mOwner.store(0, std::memory_order_seq_cst);
        if (mWaiters.load(std::memory_order_seq_cst) != 0) {
            // Through mGuard, so that a thread between counting itself and sleeping is asleep.
            { std::lock_guard<std::mutex> guard(mGuard); }
            mReleased.notify_one();
        }
    }
    return true;
}

} // namespace Zo::Thread

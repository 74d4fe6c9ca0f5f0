#pragma once
// A lock that its owner may take again, with deadlines on the tick clock. It knows its
// owner, so a release by a thread that does not hold it is refused instead of corrupting
// the lock.

#include "Core/AxlKernel/thread/KernelObject.h"
#include "Core/AxlKernel/thread/ThreadTime.h"

#include <condition_variable>
#include <mutex>

namespace Zo::Thread {

class cRecursiveLock final : public cKernelObject
{
public:
    cRecursiveLock() : cKernelObject(eKind::kMutex) {}

    // 0 when taken, kWaitTimeout when the deadline came first, kWaitFailed otherwise.
    int Lock(ThreadTime deadline)
    {
        const uint64_t self = GetCurrentThreadKey();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return 0;
        }
        if (!TryTake(self))
            return LockContended(self, deadline);
        mDepth = 1;
        return 0;
    }
    // False when the calling thread does not hold the lock.
    bool Unlock()
    {
        if (!IsOwnedByCurrentThread())
            return false;
        if (--mDepth == 0) {
            mOwner.store(0, std::memory_order_seq_cst);
            if (mWaiters.load(std::memory_order_seq_cst) != 0)
                WakeWaiter();
        }
        return true;
    }
    bool IsOwnedByCurrentThread() const { return mOwner.load(std::memory_order_relaxed) == GetCurrentThreadKey(); }

private:
    // Free, the lock is taken with one exchange. A thread that must wait counts itself in
    // mWaiters under mGuard before it sleeps, and the owner looks at mWaiters after it has
    // cleared mOwner (both sequentially consistent), so it either sees the sleeper and wakes
    // it, or the sleeper sees the lock free.
    bool TryTake(uint64_t self)
    {
        uint64_t expected = 0;
        return mOwner.compare_exchange_strong(expected, self, std::memory_order_seq_cst, std::memory_order_relaxed);
    }
    int LockContended(uint64_t self, ThreadTime deadline);
    int LockSlow(uint64_t self, ThreadTime deadline);
    void WakeWaiter();

    std::mutex mGuard;
    std::condition_variable mReleased;
    std::atomic<uint64_t> mOwner{0}; // thread key of the owner, 0 when free
    std::atomic<int32_t> mWaiters{0}; // threads asleep on mReleased or about to be
    int32_t mDepth = 0;              // changed by the owner only
};

} // namespace Zo::Thread

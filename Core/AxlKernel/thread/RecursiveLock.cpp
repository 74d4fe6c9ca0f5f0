#include "Core/AxlKernel/thread/RecursiveLock.h"

#include "Core/AxlKernel/thread/WaitBudget.h"

namespace Zo::Thread {

bool cRecursiveLock::IsOwnedByCurrentThread() const
{
    return mOwner.load(std::memory_order_relaxed) == GetCurrentThreadKey();
}

int cRecursiveLock::Lock(ThreadTime deadline)
{
    const uint64_t self = GetCurrentThreadKey();
    if (mOwner.load(std::memory_order_relaxed) == self) {
        ++mDepth;
        return 0;
    }
    std::unique_lock<std::mutex> guard(mGuard);
    if (deadline == kThreadTimeInfinite) {
        mReleased.wait(guard, [this] { return mOwner.load(std::memory_order_relaxed) == 0; });
    } else if (mOwner.load(std::memory_order_relaxed) != 0) {
        const cWaitBudget budget(deadline);
        while (mOwner.load(std::memory_order_relaxed) != 0) {
            if (budget.IsExpired())
                return kWaitTimeout;
            mReleased.wait_until(guard, budget.NextSliceEnd());
        }
    }
    mOwner.store(self, std::memory_order_relaxed);
    mDepth = 1;
    return 0;
}

bool cRecursiveLock::Unlock()
{
    if (!IsOwnedByCurrentThread())
        return false;
    if (--mDepth == 0) {
        {
            std::lock_guard<std::mutex> guard(mGuard);
            mOwner.store(0, std::memory_order_relaxed);
        }
        mReleased.notify_one();
    }
    return true;
}

} // namespace Zo::Thread

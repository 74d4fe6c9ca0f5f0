/*
 * Hands out units of a count guarded by one mutex. Wait sleeps until Release raises the count, and
 * tests it again after each wakeup because another thread may have taken the unit first.
 */
#include "Core/AxlKernel/thread/KernelSemaphore.h"

#include "Core/AxlKernel/thread/WaitBudget.h"

namespace Zo::Thread {

int cKernelSemaphore::Wait(ThreadTime deadline)
{
    std::unique_lock<std::mutex> lock(mLock);
    if (deadline == kThreadTimeInfinite) {
        mAvailable.wait(lock, [this] { return mCount > 0; });
    } else if (mCount <= 0) {
        const cWaitBudget budget(deadline);
        while (mCount <= 0) {
            if (budget.IsExpired())
                return kWaitTimeout;
            mAvailable.wait_until(lock, budget.NextSliceEnd());
        }
    }
    --mCount;
    return 0;
}

bool cKernelSemaphore::Release(int32_t n)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Subtracting keeps the test from overflowing: at a count of 0x3FFFFFFE, n = 2 exceeds the
        // 1 left and is refused.
        if (n <= 0 || n > kMaximumCount - mCount)
            return false;
        mCount += n;
    }
    if (n == 1)
        mAvailable.notify_one();
    else
        mAvailable.notify_all();
    return true;
}

int32_t cKernelSemaphore::GetCount()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCount;
}

} // namespace Zo::Thread

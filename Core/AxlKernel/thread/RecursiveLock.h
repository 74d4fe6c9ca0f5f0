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
    int Lock(ThreadTime deadline);
    // False when the calling thread does not hold the lock.
    bool Unlock();
    bool IsOwnedByCurrentThread() const;

private:
    bool TryTake(uint64_t self);
    int LockSlow(uint64_t self, ThreadTime deadline);

    std::mutex mGuard;
    std::condition_variable mReleased;
    std::atomic<uint64_t> mOwner{0}; // thread key of the owner, 0 when free
    std::atomic<int32_t> mWaiters{0}; // threads asleep on mReleased or about to be
    int32_t mDepth = 0;              // changed by the owner only
};

} // namespace Zo::Thread

#pragma once
// A counting semaphore with a maximum count, waited on with deadlines on the tick clock:
// the object behind Zo::Thread::Semaphore.

#include "Core/AxlKernel/thread/KernelObject.h"
#include "Core/AxlKernel/thread/ThreadTime.h"

#include <condition_variable>
#include <mutex>

namespace Zo::Thread {

class cKernelSemaphore final : public cKernelObject
{
public:
    static constexpr int32_t kMaximumCount = 0x3FFFFFFF;

    explicit cKernelSemaphore(int32_t initialCount)
        : cKernelObject(eKind::kSemaphore), mCount(initialCount) {}

    // 0 when a unit was taken, kWaitTimeout when the deadline came first.
    int Wait(ThreadTime deadline);
    // False (and nothing released) when the count would pass the maximum or n is not positive.
    bool Release(int32_t n);
    int32_t GetCount();

private:
    std::mutex mLock;
    std::condition_variable mAvailable;
    int32_t mCount;
};

} // namespace Zo::Thread

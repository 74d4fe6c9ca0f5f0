#pragma once
// Zo::Thread::Condition: a condition variable built from two semaphores and a mutex.
// Waiters hold a mutex, which the wait releases while blocked and takes again before it
// returns. A broadcast wakes the threads waiting at that moment and none that start
// waiting afterwards.

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Semaphore.h"

#include <atomic>
#include <cstdint>

namespace Zo::Thread {

// A condition takes the parameters of a mutex.
using ConditionParameters = MutexParameters;

class Condition
{
public:
    explicit Condition(const ConditionParameters* parameters = nullptr, bool useDefaults = true);
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // True only when all three members were made.
    bool Init(const ConditionParameters* parameters);

    // The caller holds mutex. 0 when signalled, kWaitTimeout or kWaitFailed from the wait,
    // the unlock's negative result when mutex was not held, -1 when it cannot be taken again.
    int Wait(Mutex* mutex, ThreadTime deadline = kThreadTimeInfinite);
    // Wakes one waiter, or all with broadcast; false only when the block lock cannot be taken.
    bool Signal(bool broadcast = false);

private:
    std::atomic<int32_t> mWaitersBlocked{0};
    int32_t mWaitersToUnblock = 0; // guarded by mUnblockLock
    int32_t mWaitersGone = 0;      // guarded by mUnblockLock
    Semaphore mBlockQueue;
    Semaphore mBlockLock;
    Mutex mUnblockLock;
};

} // namespace Zo::Thread

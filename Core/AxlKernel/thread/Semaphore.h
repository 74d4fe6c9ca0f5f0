#pragma once
// Zo::Thread::Semaphore: a counting semaphore. An intra-process semaphore keeps its count
// in the object and blocks on the system semaphore only when a waiter finds no unit; any
// other is a system semaphore shared by name within the process.

#include "Core/AxlKernel/thread/ThreadTime.h"

#include <atomic>
#include <cstdint>

namespace Zo::Thread {

class cKernelSemaphore;

struct SemaphoreParameters
{
    explicit SemaphoreParameters(int32_t initialCount = 0, bool intraProcess = true, const char* name = nullptr);

    int32_t mInitialCount;
    bool mIntraProcess;
    char mName[16];
};

class Semaphore
{
public:
    // Null parameters with useDefaults take (0, intra-process, unnamed); null parameters
    // without it leave the semaphore uninitialised until Init.
    explicit Semaphore(const SemaphoreParameters* parameters = nullptr, bool useDefaults = true);
    // (initialCount, intra-process, unnamed).
    explicit Semaphore(int32_t initialCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Constructs a semaphore with the defaults in caller memory (null gives null).
    static Semaphore* Construct(void* memory);

    // False for null parameters, when already initialised, or when the system refuses.
    bool Init(const SemaphoreParameters* parameters);

    // The count after the wait (0 or more), kWaitTimeout when the deadline came first,
    // kWaitFailed otherwise.
    int Wait(ThreadTime deadline = kThreadTimeInfinite);
    // The count after the post, or -1; n of 0 or less returns the count unchanged.
    int Post(int32_t n = 1);

    int32_t GetCount() const { return mCount.load(std::memory_order_relaxed); }
    bool IsIntraProcess() const { return mIntraProcess; }

private:
    void GiveBack(int32_t units);

    cKernelSemaphore* mHandle = nullptr;
    std::atomic<int32_t> mCount{0};           // negative: waiters of the fast path
    std::atomic<int32_t> mPendingReleases{0}; // units that timed-out waiters could not return
    bool mIntraProcess = true;
};

} // namespace Zo::Thread

#pragma once
// Zo::Thread::Mutex: the program's lock. An intra-process mutex is a private lock; any
// other is a lock shared by name within the process (an empty name gives a private one).
// Both are recursive: the owner may lock again, and each lock is counted.

#include "Core/AxlKernel/thread/RecursiveLock.h"
#include "Core/AxlKernel/thread/ThreadTime.h"

#include <cstdint>

namespace Zo::Thread {

struct MutexParameters
{
    // Copies at most 15 characters of the name (null gives the empty name, that is unnamed).
    explicit MutexParameters(bool intraProcess = true, const char* name = nullptr);

    bool mIntraProcess;
    char mName[16];
};

class Mutex
{
public:
    // Null parameters with useDefaults take (intra-process, unnamed); null parameters
    // without it leave the mutex uninitialised until Init.
    explicit Mutex(const MutexParameters* parameters = nullptr, bool useDefaults = true);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool Init(const MutexParameters* parameters);

    // The new lock count (1 or more), kWaitTimeout (-2) when the deadline came first,
    // kWaitFailed (-1) otherwise (also for an uninitialised mutex).
    int Lock(ThreadTime deadline = kThreadTimeInfinite)
    {
        if (!mLock)
            return kWaitFailed;
        const int result = mLock->Lock(deadline);
        if (result < 0)
            return result;
        return ++mLockCount;
    }
    // The new lock count; -1 when the calling thread does not hold the mutex.
    int Unlock()
    {
        if (!mLock || !mLock->IsOwnedByCurrentThread())
            return -1;
        const int count = --mLockCount;
        mLock->Unlock();
        return count;
    }

    int GetLockCount() const { return mLockCount; }
    bool HasLock() const { return mLock && mLock->IsOwnedByCurrentThread(); }
    bool IsIntraProcess() const { return mIntraProcess; }

private:
    void Close();

    cRecursiveLock mCriticalSection; // the intra-process lock
    cRecursiveLock* mLock = nullptr; // the lock in use: the above, a shared one, or none
    int32_t mLockCount = 0;
    bool mIntraProcess = true;
};

// Holds a mutex for a scope.
class AutoMutex
{
public:
    explicit AutoMutex(Mutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~AutoMutex() { mMutex.Unlock(); }
    AutoMutex(const AutoMutex&) = delete;
    AutoMutex& operator=(const AutoMutex&) = delete;

private:
    Mutex& mMutex;
};

} // namespace Zo::Thread

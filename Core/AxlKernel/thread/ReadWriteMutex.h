#pragma once
// Zo::Thread::ReadWriteMutex: many readers or one writer. A writer waits until nobody holds
// the lock; readers wait only while a writer holds it. Waits take a deadline on the tick clock
// (Zo::Thread::ThreadTime). Releasing wakes a waiting writer before waiting readers.

#include "Core/AxlKernel/thread/Condition.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Zo::Thread {

class ReadWriteMutex
{
public:
    static constexpr int32_t kRead = 1;
    static constexpr int32_t kWrite = 2;

    // The name only labels the lock; it is private to the process either way.
    explicit ReadWriteMutex(const char* name = nullptr);
    ReadWriteMutex(const ReadWriteMutex&) = delete;
    ReadWriteMutex& operator=(const ReadWriteMutex&) = delete;

    // Read: the number of readers now holding it. Write: 1. Any other kind: 0. kWaitTimeout
    // (-2) when the deadline came first.
    int32_t Lock(int32_t kind, ThreadTime deadline = kThreadTimeInfinite);
    // Releases a write hold or one read hold; the readers still holding it, or 0.
    int32_t Unlock();

    int32_t GetReaderCount() const { return mReaders.load(std::memory_order_relaxed); }
    bool IsWriteLocked() const { return mWriteLocked.load(std::memory_order_relaxed); }

private:
    int32_t mWaitingReaders = 0;
    int32_t mWaitingWriters = 0;
    std::atomic<int32_t> mReaders{0};
    std::atomic<bool> mWriteLocked{false};
    Mutex mMutex;
    Condition mReadersCondition;
    Condition mWritersCondition;
};

// Holds a read-write mutex shared (kRead) or exclusively (kWrite) for a scope.
class AutoReadWriteMutex
{
public:
    AutoReadWriteMutex(ReadWriteMutex& mutex, int32_t kind) : mMutex(mutex) { mMutex.Lock(kind); }
    ~AutoReadWriteMutex() { mMutex.Unlock(); }
    AutoReadWriteMutex(const AutoReadWriteMutex&) = delete;
    AutoReadWriteMutex& operator=(const AutoReadWriteMutex&) = delete;

private:
    ReadWriteMutex& mMutex;
};

} // namespace Zo::Thread

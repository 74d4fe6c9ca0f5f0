#pragma once
// RWLock: many readers or one writer. New readers are let in while writers wait, as long as
// no writer holds the lock. Waits take a deadline on the tick clock (Zo::Thread::ThreadTime).

#include "Core/AxlKernel/thread/Condition.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <thread>

class RWLock
{
public:
    static constexpr int32_t kRead = 1;
    static constexpr int32_t kWrite = 2;

    explicit RWLock(const Zo::Thread::MutexParameters* parameters = nullptr);
    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    // Read: the number of readers now holding it. Write: 1. Any other kind: 0. -2 when the
    // deadline came first.
    int32_t Lock(int32_t kind, Zo::Thread::ThreadTime deadline = Zo::Thread::kThreadTimeInfinite);
    // Releases a write hold or one read hold; the readers still holding it, or 0.
    int32_t Unlock();

    int32_t GetReaderCount() const { return mReaders; }
    bool IsWriteLocked() const { return mWriter != std::thread::id(); }

private:
    int32_t mWaitingReaders = 0;
    int32_t mWaitingWriters = 0;
    int32_t mReaders = 0;
    std::thread::id mWriter;
    Zo::Thread::Mutex mMutex;
    Zo::Thread::Condition mReadersCondition;
    Zo::Thread::Condition mWritersCondition;
};

/*
 * Lets several readers or one writer hold the lock, with all state guarded by mMutex. Lock counts
 * itself as waiting before it sleeps, and Unlock uses those counts to choose whom to signal:
 * writers first, readers only when no writer waits.
 */
#include "app/resources/package/RWLock.h"

using Zo::Thread::AutoMutex;

RWLock::RWLock(const Zo::Thread::MutexParameters* parameters)
    : mMutex(parameters), mReadersCondition(parameters), mWritersCondition(parameters)
{
}

int32_t RWLock::Lock(int32_t kind, Zo::Thread::ThreadTime deadline)
{
    AutoMutex lock(mMutex);
    if (kind == kRead)
    {
        while (mWriter != std::thread::id())
        {
            ++mWaitingReaders;
            const int result = mReadersCondition.Wait(&mMutex, deadline);
            --mWaitingReaders;
            if (result == Zo::Thread::kWaitTimeout)
                return Zo::Thread::kWaitTimeout;
        }
        return ++mReaders;
    }
    if (kind == kWrite)
    {
        // The owner is not compared with the caller, so a thread that already holds the lock in
        // either mode waits here for itself.
        while (mReaders > 0 || mWriter != std::thread::id())
        {
            ++mWaitingWriters;
            const int result = mWritersCondition.Wait(&mMutex, deadline);
            --mWaitingWriters;
            if (result == Zo::Thread::kWaitTimeout)
                return Zo::Thread::kWaitTimeout;
        }
        mWriter = std::this_thread::get_id();
        return 1;
    }
    // Any other kind takes nothing and returns 0.
    return 0;
}

int32_t RWLock::Unlock()
{
    AutoMutex lock(mMutex);
    // A writer excludes readers, so a set mWriter means the write lock is the one being released.
    if (mWriter != std::thread::id())
        mWriter = std::thread::id();
    else if (mReaders > 0 && --mReaders > 0)
        return mReaders;
    if (mWaitingWriters > 0)
        mWritersCondition.Signal(false);
    else if (mWaitingReaders > 0)
        mReadersCondition.Signal(true);
    return 0;
}

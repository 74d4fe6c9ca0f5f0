/*
 * Keeps a reader count and a writer flag under one internal mutex, held just long enough to test
 * or change them. Lock sleeps on a separate condition for readers and for writers, and Unlock
 * picks which to signal from the waiting counts. No owner is recorded, so Unlock tells the kind of
 * hold from the writer flag.
 */
#include "Core/AxlKernel/thread/ReadWriteMutex.h"

namespace Zo::Thread {

ReadWriteMutex::ReadWriteMutex(const char* name)
{
    (void)name;
}

int32_t ReadWriteMutex::Lock(int32_t kind, ThreadTime deadline)
{
    AutoMutex lock(mMutex);
    if (kind == kRead)
    {
        // Tested again after each wake-up, since another writer may have got in first.
        while (mWriteLocked.load(std::memory_order_relaxed))
        {
            ++mWaitingReaders;
            const int result = mReadersCondition.Wait(&mMutex, deadline);
            --mWaitingReaders;
            if (result == kWaitTimeout)
                return kWaitTimeout;
        }
        return mReaders.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    if (kind == kWrite)
    {
        while (mReaders.load(std::memory_order_relaxed) > 0 || mWriteLocked.load(std::memory_order_relaxed))
        {
            ++mWaitingWriters;
            const int result = mWritersCondition.Wait(&mMutex, deadline);
            --mWaitingWriters;
            if (result == kWaitTimeout)
                return kWaitTimeout;
        }
        mWriteLocked.store(true, std::memory_order_relaxed);
        return 1;
    }
    return 0;
}

int32_t ReadWriteMutex::Unlock()
{
    AutoMutex lock(mMutex);
    if (mWriteLocked.load(std::memory_order_relaxed))
        mWriteLocked.store(false, std::memory_order_relaxed);
    else if (mReaders.load(std::memory_order_relaxed) > 0)
    {
        // With 3 readers, the first release returns 2 and signals nobody.
        const int32_t left = mReaders.fetch_sub(1, std::memory_order_relaxed) - 1;
        if (left > 0)
            return left;
    }
    if (mWaitingWriters > 0)
        mWritersCondition.Signal(false);
    else if (mWaitingReaders > 0)
        mReadersCondition.Signal(true);
    return 0;
}

} // namespace Zo::Thread

#pragma once
// A static pool of thread data records with interlocked in-use words. A new record takes
// the first word a compare-exchange turns from 0 to 1; when every record is taken it comes
// from the heap. The last Release of a record closes its thread handle and gives it back.

#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Zo::Thread {

template <size_t N>
class tThreadDataPool
{
public:
    static constexpr size_t kSize = N;

    ThreadDynamicData* Allocate()
    {
        for (size_t i = 0; i < N; ++i) {
            uint32_t expected = 0;
            if (mInUse[i].load(std::memory_order_relaxed) == 0 &&
                mInUse[i].compare_exchange_strong(expected, 1, std::memory_order_acquire))
                return &mRecords[i];
        }
        return new ThreadDynamicData;
    }

    bool Owns(const ThreadDynamicData* data) const { return data >= mRecords && data < mRecords + N; }

    static void AddRef(ThreadDynamicData* data) { data->mRefCount.fetch_add(1, std::memory_order_relaxed); }

    void Release(ThreadDynamicData* data)
    {
        if (data && data->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free(data);
    }

private:
    void Free(ThreadDynamicData* data)
    {
        if (const ThreadHandle handle = data->mHandle.exchange(0))
            CloseThreadHandle(handle);
        if (Owns(data))
            mInUse[size_t(data - mRecords)].store(0, std::memory_order_release);
        else
            delete data;
    }

    ThreadDynamicData mRecords[N];
    std::atomic<uint32_t> mInUse[N] = {};
};

} // namespace Zo::Thread

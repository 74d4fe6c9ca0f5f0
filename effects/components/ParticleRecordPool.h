#pragma once
// The record stores of the fast and meta particle components: one process-wide pool per record
// type over the core's growable pool (128 records a chunk, chunks kept for the life of the
// program), and the intrusive doubly linked list a component keeps its live records on.
//
// Records come back zeroed; a pool that cannot grow answers null and the caller's emission
// stops for the step. Main thread only: nothing here locks.

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace Plexa
{

template <class T>
class tParticleRecordPool
{
public:
    static_assert(std::is_trivially_copyable_v<T>, "pooled particle records are plain data");
    static constexpr uint32_t kRecordsPerChunk = 128;

    tParticleRecordPool() : mPool(uint32_t(sizeof(T)), uint32_t(alignof(T)), kRecordsPerChunk) {}
    tParticleRecordPool(const tParticleRecordPool&) = delete;
    tParticleRecordPool& operator=(const tParticleRecordPool&) = delete;

    // A zeroed record; null when the pool cannot grow.
    T* Acquire()
    {
        if (mFailGrowth && !mPool.GetFreeList())
            return nullptr;
        void* memory = mPool.Allocate();
        if (!memory)
            return nullptr;
        ++mOutstanding;
        return new (memory) T{};
    }

    void Free(T* record)
    {
        if (!record)
            return;
        --mOutstanding;
        mPool.Free(record);
    }

    // Records handed out and not given back.
    int64_t Outstanding() const { return mOutstanding; }
    // Tests: refuse to add chunks (records already free are still handed out).
    void SetFailGrowth(bool fail) { mFailGrowth = fail; }

    static tParticleRecordPool& Shared()
    {
        static tParticleRecordPool pool;
        return pool;
    }

private:
    Zo::StdC::GrowablePool mPool;
    int64_t mOutstanding = 0;
    bool mFailGrowth = false;
};

// Live records of one component, linked through their mNext and mPrev members.
template <class T>
class tParticleList
{
public:
    T* Head() const { return mHead; }
    int32_t Count() const { return mCount; }
    bool Empty() const { return mCount == 0; }

    void PushFront(T* record)
    {
        record->mPrev = nullptr;
        record->mNext = mHead;
        if (mHead)
            mHead->mPrev = record;
        else
            mTail = record;
        mHead = record;
        ++mCount;
    }

    void PushBack(T* record)
    {
        record->mNext = nullptr;
        record->mPrev = mTail;
        if (mTail)
            mTail->mNext = record;
        else
            mHead = record;
        mTail = record;
        ++mCount;
    }

    // The record must be on this list.
    void Remove(T* record)
    {
        (record->mPrev ? record->mPrev->mNext : mHead) = record->mNext;
        (record->mNext ? record->mNext->mPrev : mTail) = record->mPrev;
        record->mNext = record->mPrev = nullptr;
        --mCount;
    }

private:
    T* mHead = nullptr;
    T* mTail = nullptr;
    int32_t mCount = 0;
};

} // namespace Plexa

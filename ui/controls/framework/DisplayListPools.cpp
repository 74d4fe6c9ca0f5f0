/*
 * Recycles display lists and chunks and manages the renderable references held in them. A list
 * comes from AllocateDisplayList, is joined to a caller's ring, filled through AppendRenderable,
 * and given back with its whole ring by ReleaseDisplayListRing. The lock guards the pools alone:
 * appending to a list and linking it into a ring take no lock, so the caller must keep other
 * threads off them.
 */
#include "ui/controls/framework/DisplayListPools.h"

#include <new>

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/thread/Mutex.h"

namespace Zo::AxlWin {

namespace {

struct Pools
{
    Thread::Mutex mLock;
    RenderableListChunk* mpFreeChunks = nullptr;
    DisplayList mFreeRing; // sentinel
};

Pools& GetPools()
{
    // Never destroyed: lists may be given back during program exit.
    static Pools* pools = new Pools;
    return *pools;
}

class PoolLock
{
public:
    explicit PoolLock(Pools& pools) : mPools(pools) { mPools.mLock.Lock(Thread::kThreadTimeInfinite); }
    ~PoolLock() { mPools.mLock.Unlock(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

private:
    Pools& mPools;
};

// The memory comes from TaggedAlloc, so a record has to go back through DeleteRecord and not
// through delete.
template <typename T>
T* NewRecord(const char* tag)
{
    void* memory = TaggedAlloc(sizeof(T), tag, 0);
    return memory ? new (memory) T : nullptr;
}

template <typename T>
void DeleteRecord(T* record)
{
    record->~T();
    TaggedFree(record);
}

// The node ends linked to itself, so unlinking it again changes nothing.
void Unlink(DisplayList* list)
{
    list->mpPrev->mpNext = list->mpNext;
    list->mpNext->mpPrev = list->mpPrev;
    list->mpNext = list->mpPrev = list;
}

} // namespace

RenderableListChunk* AllocateChunk()
{
    Pools& pools = GetPools();
    RenderableListChunk* chunk = nullptr;
    {
        PoolLock lock(pools);
        chunk = pools.mpFreeChunks;
        if (chunk)
            pools.mpFreeChunks = chunk->mpNext;
    }
    if (!chunk)
        chunk = NewRecord<RenderableListChunk>("AxlWin/RenderableListChunk");
    if (chunk)
    {
        // The chunk is off the pool by now and other threads can't get it from there, so it is
        // reset without the lock.
        chunk->mpNext = nullptr;
        chunk->mCount = 0;
    }
    return chunk;
}

// Moves the chunks only; references in their entries must be released before.
void FreeChunks(RenderableListChunk* first, RenderableListChunk* last)
{
    if (!first)
        return;
    if (!last)
    {
        // The walk to the end comes before the lock, which then covers just two pointer writes.
        last = first;
        while (last->mpNext)
            last = last->mpNext;
    }
    Pools& pools = GetPools();
    PoolLock lock(pools);
    last->mpNext = pools.mpFreeChunks;
    pools.mpFreeChunks = first;
}

DisplayList* AllocateDisplayList()
{
    Pools& pools = GetPools();
    DisplayList* list = nullptr;
    {
        PoolLock lock(pools);
        if (pools.mFreeRing.mpNext != &pools.mFreeRing)
        {
            list = pools.mFreeRing.mpNext;
            Unlink(list);
        }
    }
    if (!list)
        list = NewRecord<DisplayList>("AxlWin/DisplayList");
    if (list)
    {
        list->mpNext = list->mpPrev = list;
        // ResetState clears mpRenderHook without a Release, so a counted hook has to be released
        // before its list is given back.
        list->ResetState();
        list->mFirstChunk.mpNext = nullptr;
        list->mFirstChunk.mCount = 0;
    }
    return list;
}

void FreeDisplayList(DisplayList* list)
{
    if (!list)
        return;
    Pools& pools = GetPools();
    PoolLock lock(pools);
    // Closes the gap in a ring the list is still part of, before its links are overwritten.
    Unlink(list);
    DisplayList& head = pools.mFreeRing;
    list->mpNext = head.mpNext;
    list->mpPrev = &head;
    head.mpNext->mpPrev = list;
    head.mpNext = list;
}

void FreeDisplayListRing(DisplayList* ring)
{
    if (!ring || ring->mpNext == ring)
        return;
    Pools& pools = GetPools();
    PoolLock lock(pools);
    // Both ends are read before ring is reset, as the splice needs them. A ring of A and B ends up
    // in front of the older free lists, still in that order.
    DisplayList* first = ring->mpNext;
    DisplayList* last = ring->mpPrev;
    ring->mpNext = ring->mpPrev = ring;
    DisplayList& head = pools.mFreeRing;
    last->mpNext = head.mpNext;
    head.mpNext->mpPrev = last;
    first->mpPrev = &head;
    head.mpNext = first;
}

void DestroyPools()
{
    Pools& pools = GetPools();
    RenderableListChunk* chunks = nullptr;
    DisplayList* lists = nullptr;
    {
        // The pools are emptied under the lock and the records deleted after it. The sentinel
        // stays, so the pools can fill again.
        PoolLock lock(pools);
        chunks = pools.mpFreeChunks;
        pools.mpFreeChunks = nullptr;
        DisplayList& head = pools.mFreeRing;
        if (head.mpNext != &head)
        {
            lists = head.mpNext;
            head.mpPrev->mpNext = nullptr; // a null-ended chain from lists
            head.mpNext = head.mpPrev = &head;
        }
    }
    while (chunks)
    {
        RenderableListChunk* next = chunks->mpNext;
        DeleteRecord(chunks);
        chunks = next;
    }
    while (lists)
    {
        DisplayList* next = lists->mpNext;
        DeleteRecord(lists);
        lists = next;
    }
}

bool AppendRenderable(DisplayList& list, Zo::COM::IRefCount* renderable, IRenderState* state)
{
    RenderableListChunk* chunk = &list.mFirstChunk;
    while (chunk->mpNext)
        chunk = chunk->mpNext;
    if (chunk->mCount >= RenderableListChunk::kCapacity)
    {
        RenderableListChunk* added = AllocateChunk();
        // Fails before the chunk is linked and before AddRef, so the list is unchanged and no
        // reference is owed.
        if (!added)
            return false;
        chunk->mpNext = added;
        chunk = added;
    }
    if (renderable)
        renderable->AddRef();
    chunk->mEntries[chunk->mCount++] = {renderable, state};
    return true;
}

void ReleaseDisplayListRing(DisplayList* ring)
{
    if (!ring)
        return;
    for (DisplayList* list = ring->mpNext; list != ring; list = list->mpNext)
    {
        for (RenderableListChunk* chunk = &list->mFirstChunk; chunk; chunk = chunk->mpNext)
        {
            for (int32_t i = 0; i < chunk->mCount; ++i)
            {
                // Runs without the pool lock, so a renderable destroyed here may use the pools
                // itself.
                if (chunk->mEntries[i].mpRenderable)
                    chunk->mEntries[i].mpRenderable->Release();
                chunk->mEntries[i] = {};
            }
            chunk->mCount = 0;
        }
        // The first chunk is part of the list itself; only those after it go to the pool.
        FreeChunks(list->mFirstChunk.mpNext, nullptr);
        list->mFirstChunk.mpNext = nullptr;
    }
    FreeDisplayListRing(ring);
}

// list must not be in another ring, since its links are overwritten. Linking C to a ring of A and
// B gives A, B, C.
void LinkDisplayList(DisplayList* ring, DisplayList* list)
{
    list->mpNext = ring;
    list->mpPrev = ring->mpPrev;
    ring->mpPrev->mpNext = list;
    ring->mpPrev = list;
}

PoolCounts GetPoolCounts()
{
    Pools& pools = GetPools();
    PoolLock lock(pools);
    PoolCounts counts;
    for (RenderableListChunk* chunk = pools.mpFreeChunks; chunk; chunk = chunk->mpNext)
        ++counts.mChunks;
    for (DisplayList* list = pools.mFreeRing.mpNext; list != &pools.mFreeRing; list = list->mpNext)
        ++counts.mDisplayLists;
    return counts;
}

} // namespace Zo::AxlWin

/*
 * Runs deferred calls held in two circular lists, one for the current run and one for the next.
 * Add takes zeroed memory from the fixed pool, or from the overflow allocator once that is used
 * up, and appends the entry to the pending list. Run moves that whole list over and calls its
 * entries in order, tracking the one being called and the one after it so that a callback can
 * remove entries while the walk goes on. The free functions at the end forward to one global pool,
 * which the caller of SetCallbackPool keeps ownership of.
 */
#include "audio/patches/CallbackPool.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstring>

namespace ZoPd {

namespace {

constexpr const char* kPoolTag = "ZoPd/CallbackPool";

CallbackPool* gPool = nullptr;

} // namespace

CallbackPool::CallbackPool()
{
    // Each list head is a sentinel that points at itself when empty, so Append and Unlink need no
    // case for an empty list or for its ends.
    mRun.next = mRun.previous = &mRun;
    mPending.next = mPending.previous = &mPending;
}

bool CallbackPool::Init(uint32_t capacity, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow)
{
    Release();
    mpAllocator = allocator;
    mpOverflow = overflow ? overflow : allocator;
    if (!allocator)
        return false;
    if (capacity)
    {
        const size_t item = Zo::StdC::FixedPool::ItemSize(sizeof(CallbackEntry), alignof(CallbackEntry));
        const size_t bytes = item * capacity;
        mpBlock = allocator->Alloc(bytes, kPoolTag, 0);
        if (!mpBlock)
            return false;
        // FreeEntry compares addresses with this end to tell pool entries from overflow entries.
        mpBlockEnd = static_cast<char*>(mpBlock) + bytes;
        mPool.Init(mpBlock, bytes, sizeof(CallbackEntry), alignof(CallbackEntry));
    }
    return true;
}

void CallbackPool::Release()
{
    // All entries go back before the block is freed, because FreeEntry needs the block's bounds
    // and pool entries live inside it.
    DiscardPending();
    while (!IsEmpty(mRun))
    {
        CallbackEntry* e = mRun.next;
        Unlink(e);
        FreeEntry(e);
    }
    if (mpBlock)
        mpAllocator->Free(mpBlock, size_t(mpBlockEnd - static_cast<char*>(mpBlock)));
    mpBlock = nullptr;
    mpBlockEnd = nullptr;
    mPool = Zo::StdC::FixedPool();
}

CallbackEntry* CallbackPool::NewEntry()
{
    void* memory = mPool.Allocate();
    if (!memory && mpOverflow)
        memory = mpOverflow->Alloc(sizeof(CallbackEntry), kPoolTag, 0);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(CallbackEntry));
    if (++mCount > mPeak)
        mPeak = mCount;
    return static_cast<CallbackEntry*>(memory);
}

void CallbackPool::FreeEntry(CallbackEntry* e)
{
    --mCount;
    if (mpBlock && reinterpret_cast<char*>(e) >= static_cast<char*>(mpBlock) &&
        reinterpret_cast<char*>(e) < mpBlockEnd)
        mPool.Free(e);
    else
        mpOverflow->Free(e, sizeof(CallbackEntry));
}

void CallbackPool::Unlink(CallbackEntry* e)
{
    e->previous->next = e->next;
    e->next->previous = e->previous;
    e->next = e->previous = nullptr;
}

void CallbackPool::Append(CallbackEntry& list, CallbackEntry* e)
{
    e->previous = list.previous;
    e->next = &list;
    list.previous->next = e;
    list.previous = e;
}

CallbackEntry* CallbackPool::Add(void* owner, CallbackFunction function)
{
    if (!function)
        return nullptr;
    CallbackEntry* e = NewEntry();
    if (!e)
        return nullptr;
    e->function = function;
    e->owner = owner;
    e->payload.type = kAtomNull;
    Append(mPending, e);
    return e;
}

void CallbackPool::Remove(CallbackEntry* entry)
{
    if (!entry)
        return;
    if (entry == mpCursor)
        mpCursor = entry->next;
    // The function still uses its entry, so only the links go now and Run frees the memory. The
    // flag also makes a second removal harmless: Unlink has cleared the links and must not follow
    // them again.
    if (entry == mpRunning)
    {
        // Freed when its function returns.
        if (!mRunningRemoved)
            Unlink(entry);
        mRunningRemoved = true;
        return;
    }
    Unlink(entry);
    FreeEntry(entry);
}

void CallbackPool::RemoveOfIn(CallbackEntry& list, const void* owner)
{
    for (CallbackEntry* e = list.next; e != &list;)
    {
        // Read first, because Remove may free e.
        CallbackEntry* next = e->next;
        if (e->owner == owner)
            Remove(e);
        e = next;
    }
}

void CallbackPool::RemoveOf(const void* owner)
{
    RemoveOfIn(mRun, owner);
    RemoveOfIn(mPending, owner);
}

void CallbackPool::Run()
{
    // The pending entries become the run list (a run never nests: the run list is empty here).
    if (mpRunning || IsEmpty(mPending))
        return;
    // The whole list is spliced over by its two ends; the first and last entries must then point
    // at the new head instead of the old one.
    mRun.next = mPending.next;
    mRun.previous = mPending.previous;
    mRun.next->previous = &mRun;
    mRun.previous->next = &mRun;
    mPending.next = mPending.previous = &mPending;

    mpCursor = mRun.next;
    while (mpCursor != &mRun)
    {
        CallbackEntry* e = mpCursor;
        // Advanced before the call, because e may be gone afterwards. If the callback removes the
        // following entry, Remove moves the cursor past it.
        mpCursor = e->next;
        mpRunning = e;
        mRunningRemoved = false;
        int32_t result = kCallbackAgain;
        while (result != kCallbackDone && result != kCallbackKeep && !mRunningRemoved)
            result = e->function(e);
        mpRunning = nullptr;
        if (mRunningRemoved)
        {
            FreeEntry(e);
            continue;
        }
        Unlink(e);
        // A kept entry joins the end of the pending list, behind anything its own callback added.
        if (result == kCallbackKeep)
            Append(mPending, e);
        else
            FreeEntry(e);
    }
    mpCursor = nullptr;
}

bool CallbackPool::DiscardPending()
{
    const bool wasEmpty = IsEmpty(mPending);
    while (!IsEmpty(mPending))
    {
        CallbackEntry* e = mPending.next;
        if (e == mpCursor)
            mpCursor = e->next;
        Unlink(e);
        FreeEntry(e);
    }
    return wasEmpty;
}

void SetCallbackPool(CallbackPool* pool) { gPool = pool; }
CallbackPool* GetCallbackPool() { return gPool; }

CallbackEntry* AddCallback(void* owner, CallbackFunction function)
{
    return gPool ? gPool->Add(owner, function) : nullptr;
}

void RemoveCallback(CallbackEntry* entry)
{
    if (gPool)
        gPool->Remove(entry);
}

void RemoveCallbacksOf(const void* owner)
{
    if (gPool)
        gPool->RemoveOf(owner);
}

void RunCallbacks()
{
    if (gPool)
        gPool->Run();
}

bool DiscardPendingCallbacks() { return gPool ? gPool->DiscardPending() : true; }

} // namespace ZoPd

#pragma once
// The callback pool: deferred calls that the System runs once per update, so that work such as
// loadbang, event delivery and pausing never happens inside the caller's own call chain.
//
// New entries go to the end of the pending list. A run first makes the pending entries the run
// list, then calls each in order with its own entry: a result of 0 frees the entry, 1 moves it
// back to the pending list (it runs again at the next run), anything else calls it again at
// once. Entries added during a run wait for the next run. Entries come from a pool of the
// capacity given at set-up ("ZoPd/CallbackPool"), then one by one from the overflow allocator.
//
// An entry may be removed at any time, from inside a callback too (its own entry included:
// its result is then ignored).

#include "audio/patches/PdTypes.h"

#include "Core/AxlKernel/memory/FixedPool.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

struct CallbackEntry;
using CallbackFunction = int32_t (*)(CallbackEntry* entry);

inline constexpr int32_t kCallbackDone = 0;
inline constexpr int32_t kCallbackKeep = 1;
inline constexpr int32_t kCallbackAgain = 2;

struct CallbackEntry
{
    CallbackEntry* next;
    CallbackEntry* previous;
    CallbackFunction function;
    void* owner;
    t_atom payload; // set by the caller for the callback
};

class CallbackPool
{
public:
    CallbackPool();
    ~CallbackPool() { Release(); }
    CallbackPool(const CallbackPool&) = delete;
    CallbackPool& operator=(const CallbackPool&) = delete;

    // Allocates the entry pool (releasing an earlier one); overflow entries come from overflow
    // (null: allocator). False when the pool block cannot be allocated.
    bool Init(uint32_t capacity, Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflow);
    // Frees every entry and the pool.
    void Release();

    // A new pending entry with an unused payload; null without a function or memory.
    CallbackEntry* Add(void* owner, CallbackFunction function);
    // Unlinks and frees the entry (an entry of this pool; null is ignored).
    void Remove(CallbackEntry* entry);
    // Removes every entry of owner, those of the run list first.
    void RemoveOf(const void* owner);
    // One run (see the file comment).
    void Run();
    // Frees every pending entry; true when there was none.
    bool DiscardPending();

    uint32_t GetCount() const { return mCount; }
    uint32_t GetPeak() const { return mPeak; }

private:
    CallbackEntry* NewEntry();
    void FreeEntry(CallbackEntry* e);
    static void Unlink(CallbackEntry* e);
    static void Append(CallbackEntry& list, CallbackEntry* e);
    static bool IsEmpty(const CallbackEntry& list) { return list.next == &list; }
    void RemoveOfIn(CallbackEntry& list, const void* owner);

    Zo::ICoreAllocator* mpAllocator = nullptr;
    Zo::ICoreAllocator* mpOverflow = nullptr;
    void* mpBlock = nullptr;
    char* mpBlockEnd = nullptr;
    Zo::StdC::FixedPool mPool;
    CallbackEntry mRun{};
    CallbackEntry mPending{};
    CallbackEntry* mpRunning = nullptr; // the entry whose function is being called
    bool mRunningRemoved = false;
    CallbackEntry* mpCursor = nullptr; // the next entry of the run list
    uint32_t mCount = 0;
    uint32_t mPeak = 0;
};

// The pool in force (the System's); none by default.
void SetCallbackPool(CallbackPool* pool);
CallbackPool* GetCallbackPool();
// The pool in force's operations; without a pool AddCallback gives null and the rest do nothing.
CallbackEntry* AddCallback(void* owner, CallbackFunction function);
void RemoveCallback(CallbackEntry* entry);
void RemoveCallbacksOf(const void* owner);
void RunCallbacks();
bool DiscardPendingCallbacks();

} // namespace ZoPd

#pragma once
// Display lists and the chunks holding their renderables, recycled through two process-wide
// free pools under one lock: a stack of free chunks (linked through mpNext) and a ring of
// free display lists behind a sentinel. New records are allocated outside the lock with the
// program's tagged allocator; none is reference counted.

#include <cstdint>

#include "ui/controls/framework/WinRect.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::COM {
class IRefCount;
}

namespace Zo::AxlWin {

class IRenderState;
class IRenderHook;

struct RenderableListChunk
{
    static constexpr int32_t kCapacity = 5;

    struct Entry
    {
        Zo::COM::IRefCount* mpRenderable = nullptr; // a counted reference
        IRenderState* mpRenderState = nullptr;      // not counted
    };

    RenderableListChunk* mpNext = nullptr;
    int32_t mCount = 0;
    Entry mEntries[kCapacity];
};

// What the window manager keeps per display list beside its renderables: one of two state
// halves is current (read by Draw) while Update writes the other.
struct DisplayListHalf
{
    WinTransform mWorld;
    WinRect mClip;
    uint32_t mShade = 0xFFFFFFFFu;
    uint32_t mHookData = 0;
};

struct DisplayList
{
    DisplayList* mpNext = this; // ring links
    DisplayList* mpPrev = this;
    void* mpOwner = nullptr;         // the window the list was made for (not counted)
    DisplayList* mpPrevious = nullptr; // the window's list this one replaces
    uint8_t mFresh = 0;    // 1: repainted into this list; 0: takes the previous list's renderables
    uint8_t mConsumed = 0; // set once Draw has taken the list over
    uint8_t mHalf = 0;     // the current state half
    uint16_t mDepth = 0;   // the window's depth in the tree
    uint16_t mBranchDepth = 0;
    IRenderHook* mpRenderHook = nullptr; // counted
    RenderableListChunk mFirstChunk;     // further chunks come from the chunk pool
    DisplayListHalf mHalves[2];

    DisplayListHalf& Current() { return mHalves[mHalf]; }
    DisplayListHalf& Idle() { return mHalves[mHalf ^ 1]; }
    bool HasRenderables() const { return mFirstChunk.mCount > 0; }
    // Clears the manager's data (the renderables stay).
    void ResetState()
    {
        mpOwner = nullptr;
        mpPrevious = nullptr;
        mFresh = mConsumed = mHalf = 0;
        mDepth = mBranchDepth = 0;
        mpRenderHook = nullptr;
        mHalves[0] = mHalves[1] = DisplayListHalf{};
    }
};

// A chunk with count 0 and no next, from the pool or new; null when memory is short.
RenderableListChunk* AllocateChunk();
// Pushes the chain first..last (last null: followed from first to its end) onto the pool;
// a null first does nothing.
void FreeChunks(RenderableListChunk* first, RenderableListChunk* last);
// A display list linked to itself with an empty first chunk, from the ring or new.
DisplayList* AllocateDisplayList();
// Puts one list (unlinked, or the only node of its ring) at the head of the free ring.
void FreeDisplayList(DisplayList* list);
// Moves every list linked into ring (not ring itself) to the free ring in one step; ring is
// left linked to itself.
void FreeDisplayListRing(DisplayList* ring);
// Deletes every pooled record; later allocations make new ones.
void DestroyPools();

// Appends the renderable (taking a reference) with its state at the end of the list's
// chunks, starting a pooled chunk when the last holds five; false when no chunk can be had.
bool AppendRenderable(DisplayList& list, Zo::COM::IRefCount* renderable, IRenderState* state);
// Releases every renderable of every list linked into ring, gives their pooled chunks back
// and moves the lists to the free ring.
void ReleaseDisplayListRing(DisplayList* ring);

// Links list in front of ring (at the ring's tail).
void LinkDisplayList(DisplayList* ring, DisplayList* list);

// Records in the pools now (for diagnostics).
struct PoolCounts
{
    uint32_t mChunks = 0;
    uint32_t mDisplayLists = 0;
};
PoolCounts GetPoolCounts();

} // namespace Zo::AxlWin

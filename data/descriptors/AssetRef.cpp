/*
 * Keeps every listed asset reference on one of two intrusive lists, pending or bound, under a
 * single mutex. A reference joins through JoinPending: with a binder installed it is bound at once
 * and put on the bound list, otherwise it waits on the pending list. TakePendingAssetRefs empties
 * the pending list for its caller, and UnbindAssetRefs moves the bound references back to it.
 */
#include "data/descriptors/AssetRef.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <atomic>
#include <mutex>

namespace OV {

namespace {

constexpr uint8_t kNoList = 0;
constexpr uint8_t kPendingList = 1;
constexpr uint8_t kBoundList = 2;

std::atomic<AssetRefBinderFn> gBinder{nullptr};

} // namespace

// The pending list and the list of references bound through the binder, both in joining order.
struct AssetRefLists
{
    struct List
    {
        cAssetRef* mHead = nullptr;
        // Points at the link the next Append writes: mHead while the list is empty, otherwise the
        // last reference's mNext. It can point into the List itself, so a List must not be copied
        // or moved.
        cAssetRef** mTail = &mHead;
    };

    std::mutex mLock;
    List mPending;
    List mBound;

    List& Of(uint8_t which) { return which == kBoundList ? mBound : mPending; }

    void Append(uint8_t which, cAssetRef& reference)
    {
        List& list = Of(which);
        reference.mNext = nullptr;
        reference.mList = which;
        *list.mTail = &reference;
        list.mTail = &reference.mNext;
    }

    void Remove(cAssetRef& reference)
    {
        if (reference.mList == kNoList)
            return;
        List& list = Of(reference.mList);
        // Walks the links instead of the references, so unlinking the head needs no case of its
        // own.
        cAssetRef** at = &list.mHead;
        while (*at && *at != &reference)
            at = &(*at)->mNext;
        if (*at)
        {
            *at = reference.mNext;
            // When the last reference goes, the tail must step back to the link that named it, or
            // the next Append would write into the removed reference.
            if (list.mTail == &reference.mNext)
                list.mTail = at;
        }
        reference.mNext = nullptr;
        reference.mList = kNoList;
    }

    // Empties a list, leaving its references in no list; they come back in order.
    std::vector<cAssetRef*> TakeAll(uint8_t which)
    {
        List& list = Of(which);
        std::vector<cAssetRef*> out;
        for (cAssetRef* r = list.mHead; r;)
        {
            cAssetRef* next = r->mNext;
            r->mNext = nullptr;
            r->mList = kNoList;
            out.push_back(r);
            r = next;
        }
        list.mHead = nullptr;
        list.mTail = &list.mHead;
        return out;
    }
};

namespace {

// Constant initialisation makes the lists usable by reference constructors that run during static
// initialisation in any translation unit.
constinit AssetRefLists gLists;

} // namespace

cAssetRef::cAssetRef(const char* fullName) : mName(fullName)
{
    JoinPending();
}

cAssetRef::~cAssetRef()
{
    std::lock_guard<std::mutex> lock(gLists.mLock);
    gLists.Remove(*this);
}

void SetAssetRefBinder(AssetRefBinderFn binder)
{
    gBinder.store(binder);
}

void cAssetRef::JoinPending()
{
    if (AssetRefBinderFn binder = gBinder.load()) {
        // Runs before the lock is taken: std::mutex is not recursive, so a binder called under it
        // could not use the list functions here.
        binder(*this);
        std::lock_guard<std::mutex> lock(gLists.mLock);
        // A reference that is already bound keeps its place in the bound order.
        if (mList != kBoundList) {
            gLists.Remove(*this);
            gLists.Append(kBoundList, *this);
        }
        return;
    }
    std::lock_guard<std::mutex> lock(gLists.mLock);
    if (mList == kPendingList)
        return;
    gLists.Remove(*this);
    mEntry = nullptr;
    gLists.Append(kPendingList, *this);
}

uint32_t cAssetRef::Id() const
{
    return Zo::StdC::FNV1HashString8NoCase(mName);
}

std::vector<const cAssetRef*> PendingAssetRefs()
{
    std::lock_guard<std::mutex> lock(gLists.mLock);
    std::vector<const cAssetRef*> out;
    for (const cAssetRef* r = gLists.mPending.mHead; r; r = r->mNext)
        out.push_back(r);
    return out;
}

std::vector<cAssetRef*> TakePendingAssetRefs()
{
    std::lock_guard<std::mutex> lock(gLists.mLock);
    // The references taken are in no list, so UnbindAssetRefs reaches them only after JoinPending
    // has put them on the bound list.
    return gLists.TakeAll(kPendingList);
}

void UnbindAssetRefs()
{
    std::lock_guard<std::mutex> lock(gLists.mLock);
    // TakeAll detaches the whole bound list first, so Append can relink each reference without
    // disturbing the loop. They land behind the references already waiting.
    for (cAssetRef* reference : gLists.TakeAll(kBoundList))
    {
        reference->mEntry = nullptr;
        gLists.Append(kPendingList, *reference);
    }
}

} // namespace OV

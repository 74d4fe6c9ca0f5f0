#include "data/descriptors/AssetRef.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <atomic>
#include <mutex>

namespace OV {

namespace {

struct PendingList
{
    std::mutex mLock;
    cAssetRef* mHead = nullptr;
    cAssetRef** mTail = &mHead;
};

constinit PendingList gPending;
std::atomic<AssetRefBinderFn> gBinder{nullptr};

} // namespace

cAssetRef::cAssetRef(const char* fullName) : mName(fullName)
{
    JoinPending();
}

void SetAssetRefBinder(AssetRefBinderFn binder)
{
    gBinder.store(binder);
}

void cAssetRef::JoinPending()
{
    if (AssetRefBinderFn binder = gBinder.load()) {
        binder(*this);
        return;
    }
    std::lock_guard<std::mutex> lock(gPending.mLock);
    *gPending.mTail = this;
    gPending.mTail = &mNextPending;
}

uint32_t cAssetRef::Id() const
{
    return Zo::StdC::FNV1HashString8NoCase(mName);
}

std::vector<const cAssetRef*> PendingAssetRefs()
{
    std::lock_guard<std::mutex> lock(gPending.mLock);
    std::vector<const cAssetRef*> out;
    for (const cAssetRef* r = gPending.mHead; r; r = r->mNextPending)
        out.push_back(r);
    return out;
}

std::vector<cAssetRef*> TakePendingAssetRefs()
{
    std::lock_guard<std::mutex> lock(gPending.mLock);
    std::vector<cAssetRef*> out;
    for (cAssetRef* r = gPending.mHead; r;) {
        cAssetRef* next = r->mNextPending;
        r->mNextPending = nullptr;
        out.push_back(r);
        r = next;
    }
    gPending.mHead = nullptr;
    gPending.mTail = &gPending.mHead;
    return out;
}

} // namespace OV

/*
 * Turns an effect into the set of models and textures it needs, starts their loads and counts what
 * is still outstanding. AddEffect walks nested effects and passes other items to AddItems, which
 * records each key once in a sorted list and holds the request, texture or object it gets back.
 * Update then moves finished models from their request to mLoaded and recounts mPending, which
 * IsComplete reads. Create must come before AddEffect, which otherwise does nothing, while the
 * queries treat a missing state as complete and empty.
 */
#include "app/kernel/assets/AssetPreloadSet.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/render/ITextureManager.h"

#include "app/kernel/IResourceManager.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The group fills the high 32 bits, so comparing keys sorts by group first: group 2 with instance
// 5 gives 0x0000000200000005.
uint64_t Order(uint32_t instance, uint32_t group)
{
    return (uint64_t(group) << 32) | instance;
}

struct PreloadEntry
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    cAsyncRequest* mRequest = nullptr; // models: until the load finishes
    ITexture* mTexture = nullptr;      // textures: one use reference
};

// Finds (instance, group) or inserts it at its sorted place; true when inserted.
template <typename T>
bool FindOrInsert(std::vector<T>& list, uint32_t instance, uint32_t group, size_t& at)
{
    const uint64_t key = Order(instance, group);
    const auto it = std::lower_bound(list.begin(), list.end(), key,
                                     [](const T& entry, uint64_t wanted) {
                                         return Order(entry.mInstance, entry.mGroup) < wanted;
                                     });
    // An index rather than an iterator, because the insertion below may reallocate the list; it
    // holds until the next insertion.
    at = size_t(it - list.begin());
    if (it != list.end() && Order(it->mInstance, it->mGroup) == key)
        return false;
    T entry;
    entry.mInstance = instance;
    entry.mGroup = group;
    list.insert(it, entry);
    return true;
}

struct Pair
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
};

} // namespace

struct AssetPreloadSet::State
{
    // The result of the last count, not a live value; AddEffect sets it high and Update corrects
    // it.
    int32_t mPending = 0;
    std::vector<Pair> mVisitedEffects;
    // Entries stay after their request is gone, so that a model met again is not loaded twice.
    std::vector<PreloadEntry> mModels;
    std::vector<PreloadEntry> mTextures;
    std::vector<Pair> mVisitedLists;
    std::vector<IResourceObject*> mLoaded;

    // Drops what the set still holds before the lists are emptied, since the pointers are lost
    // with them. A null request or texture means that entry has nothing left to release here.
    void ReleaseAll()
    {
        for (PreloadEntry& entry : mModels)
            if (entry.mRequest)
                entry.mRequest->Release();
        for (PreloadEntry& entry : mTextures)
            if (entry.mTexture)
                entry.mTexture->ReleaseUse();
        for (IResourceObject* object : mLoaded)
            object->Release();
        mPending = 0;
        mVisitedEffects.clear();
        mModels.clear();
        mTextures.clear();
        mVisitedLists.clear();
        mLoaded.clear();
    }
};

bool AssetPreloadSet::Create()
{
    if (!mState)
        mState = new (std::nothrow) State(); // "OV_App"
    return mState != nullptr;
}

void AssetPreloadSet::Destroy()
{
    if (!mState)
        return;
    mState->ReleaseAll();
    delete mState;
    mState = nullptr;
}

void AssetPreloadSet::Clear()
{
    if (mState)
        mState->ReleaseAll();
}

void AssetPreloadSet::AddEffect(uint32_t instance, uint32_t group)
{
    if (!mState)
        return;
    EffectsManager* effects = GetEffectsManager();
    // Nested effects are followed depth first through a list of our own rather than the
    // call stack, so that however deep effect data nests them nothing overflows.
    struct Frame
    {
        std::vector<PreloadItem> mItems;
        size_t mNext = 0;
    };
    std::vector<Frame> frames;
    // Marks the effect as visited before listing it, so an effect that reaches itself again is
    // skipped and the walk ends.
    const auto enter = [&](uint32_t effectInstance, uint32_t effectGroup) {
        size_t at = 0;
        if (!FindOrInsert(mState->mVisitedEffects, effectInstance, effectGroup, at) || !effects)
            return;
        const int32_t count = effects->ListDependencies(effectInstance, effectGroup, nullptr, 0);
        if (count <= 0)
            return;
        Frame frame;
        frame.mItems.resize(size_t(count));
        // The listing may have changed between the two calls: only what was written counts.
        const int32_t written = effects->ListDependencies(effectInstance, effectGroup, frame.mItems.data(), count);
        // With count 5, written 3 keeps 3 items, written 7 keeps 5 and a negative result keeps
        // none.
        frame.mItems.resize(size_t(std::max(0, std::min(count, written))));
        frames.push_back(std::move(frame));
    };
    enter(instance, group);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.mNext == frame.mItems.size()) {
            frames.pop_back();
            continue;
        }
        // The item is copied and mNext advanced before enter runs, because enter may grow frames
        // and leave the frame reference dangling.
        const PreloadItem item = frame.mItems[frame.mNext++];
        if (item.mKind == PreloadItem::kEffect)
            enter(item.mInstance, item.mGroup);
        else
            AddItems(1, &item);
    }
    // Counts every entry as pending, finished or not, so 2 models and 3 textures give 5 until
    // Update recounts. This makes the next IsComplete call Update instead of relying on an older
    // zero.
    mState->mPending = int32_t(mState->mModels.size() + mState->mTextures.size());
}

void AssetPreloadSet::AddItems(int32_t count, const PreloadItem* items)
{
    for (int32_t i = 0; i < count; ++i) {
        const PreloadItem& item = items[i];
        size_t at = 0;
        switch (item.mKind) {
        case PreloadItem::kTexture:
            if (FindOrInsert(mState->mTextures, item.mInstance, item.mGroup, at))
                if (auto* textures = static_cast<ITextureManager*>(GetTextureManager()))
                    mState->mTextures[at].mTexture = textures->GetTexture({item.mInstance, 0, item.mGroup}, 0);
            break;
        case PreloadItem::kModel:
            if (FindOrInsert(mState->mModels, item.mInstance, item.mGroup, at)) {
                IResourceManager* resources = IResourceManager::Get();
                if (!resources)
                    break;
                cAsyncRequest* request = nullptr;
                IResourceObject* object = nullptr;
                if (!resources->GetResourceAsync({item.mInstance, kModelType, item.mGroup}, &request, &object))
                    resources->GetResourceAsync({item.mInstance, kModelTypeFallback, item.mGroup}, &request, &object);
                // A request is kept and Update later takes the object from it, so an object
                // returned beside it is released. An object alone goes straight to mLoaded. With
                // neither, the entry stays without a request and Update does not count it.
                if (request) {
                    mState->mModels[at].mRequest = request; // the call's reference becomes the set's
                    if (object)
                        object->Release();
                } else if (object) {
                    mState->mLoaded.push_back(object);
                }
            }
            break;
        case PreloadItem::kEffect:
            AddEffect(item.mInstance, item.mGroup);
            break;
        case PreloadItem::kModelList: {
            if (!FindOrInsert(mState->mVisitedLists, item.mInstance, item.mGroup, at))
                break;
            IPropertyManager* properties = GetPropertyManager();
            cPropertyList* list = nullptr;
            if (!properties || !properties->GetPropertyList(item.mInstance, item.mGroup, list) || !list)
                break;
            // The ids run from kModelKeyProperty to 0x00F9EFBE; a missing one is skipped and does
            // not end the loop.
            for (uint32_t k = 0; k < 4; ++k) {
                Zo::ResourceKey key;
                if (!cPropertyList::GetKey(list, kModelKeyProperty + k, key))
                    continue;
                PreloadItem model;
                model.mInstance = key.mInstance;
                model.mGroup = key.mGroup;
                model.mKind = PreloadItem::kModel;
                AddItems(1, &model);
            }
            list->Release();
            break;
        }
        default:
            break;
        }
    }
}

bool AssetPreloadSet::IsComplete()
{
    if (!mState)
        return true;
    // At zero nothing is recounted, so repeated calls after completion cost no walk over the
    // lists.
    if (mState->mPending != 0)
        Update();
    return mState->mPending == 0;
}

bool AssetPreloadSet::IsCompleteNoUpdate() const
{
    return !mState || mState->mPending == 0;
}

void AssetPreloadSet::Update()
{
    if (!mState)
        return;
    mState->mPending = 0;
    for (PreloadEntry& entry : mState->mModels) {
        if (!entry.mRequest)
            continue;
        if (!entry.mRequest->IsDone()) {
            ++mState->mPending;
            continue;
        }
        // A finished request without a result is dropped too, so a failed model does not keep the
        // set pending.
        IResourceObject* object = nullptr;
        if (entry.mRequest->GetResult(&object) && object)
            mState->mLoaded.push_back(object);
        entry.mRequest->Release();
        entry.mRequest = nullptr;
    }
    // A texture has no request to finish; it counts until its loaded flag is set, and its
    // reference is kept either way.
    for (const PreloadEntry& entry : mState->mTextures)
        if (entry.mTexture && !(entry.mTexture->GetFlags() & ITexture::kFlagLoaded))
            ++mState->mPending;
}

int32_t AssetPreloadSet::GetPending() const
{
    return mState ? mState->mPending : 0;
}

size_t AssetPreloadSet::GetModelCount() const
{
    return mState ? mState->mModels.size() : 0;
}

size_t AssetPreloadSet::GetTextureCount() const
{
    return mState ? mState->mTextures.size() : 0;
}

size_t AssetPreloadSet::GetLoadedCount() const
{
    return mState ? mState->mLoaded.size() : 0;
}

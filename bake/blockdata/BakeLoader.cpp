/*
 * Loads a model and what its parts need as a small state machine that the owner drives by calling
 * Step until it returns true. Start queues the model's own record; once that is in, Gather reads
 * its parts and queues their records and textures. When no request or key is left, the job is
 * submitted with the unfinished textures as dependencies, and its end finishes the load. Resources
 * and textures stay referenced until Reset, which Start and the destructor also call.
 */
#include "bake/blockdata/BakeLoader.h"

#include "bake/BakeRequest.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelGeometryInfo.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IResourceManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IResourceFactory.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

#include <algorithm>

namespace BlockData {

namespace {

cTextureManager* ProgramTextures()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

} // namespace

void cBakeLoader::Start(const Zo::ResourceKey& key, bool partsOnly)
{
    Reset();
    // Without a job manager the loader still runs, but then it ends as soon as the records are in
    // and does not wait for textures.
    if (IJobManager* jobs = GetJobManager(); jobs && jobs->CreateJob(&mJob) && mJob)
        mJob->mName = "bake loader";
    mKey = key;
    if (Bake::KindLetter(mKey.mGroup) == 'b')
        mKey.mGroup = Bake::WithLevel(mKey.mGroup, 0);
    mPendingKeys.push_back(mKey);
    mbPartsOnly = partsOnly;
    mbGatherPending = true;
    mbActive = true;
}

// Can be called in any state, even twice, since each released pointer is cleared or its list
// emptied. The key and the parts-only flag keep their values.
void cBakeLoader::Reset()
{
    for (cAsyncRequest*& slot : mSlots)
        if (slot)
        {
            slot->Release();
            slot = nullptr;
        }
    for (IResourceObject* object : mResources)
        object->Release();
    for (cTexture*& texture : mTextures)
        TexturePtrAssign(texture, nullptr);
    mResources.clear();
    mTextures.clear();
    mTextureAsks.clear();
    mPendingKeys.clear();
    mRequested.clear();
    if (mJob)
    {
        mJob->Cancel(true);
        mJob->Release();
        mJob = nullptr;
    }
    mbActive = mbGatherPending = mbSubmitted = false;
}

int32_t cBakeLoader::GetRequestsInFlight() const
{
    return static_cast<int32_t>(std::count_if(std::begin(mSlots), std::end(mSlots), [](auto* s) { return s; }));
}

// Takes over the caller's reference without adding one; Reset releases it.
void cBakeLoader::Hold(IResourceObject* object)
{
    if (object)
        mResources.push_back(object);
}

void cBakeLoader::Push(const Zo::ResourceKey& key)
{
    // Both lists are searched because a started key has already left the pending one. Parts that
    // share a model thus load it once.
    if (std::find(mRequested.begin(), mRequested.end(), key) != mRequested.end() ||
        std::find(mPendingKeys.begin(), mPendingKeys.end(), key) != mPendingKeys.end())
        return;
    IResourceManager* resources = IResourceManager::Get();
    IResourceObject* object = nullptr;
    // A resource already in memory is held at once and takes no slot, yet is recorded as
    // requested.
    if (resources && resources->FindCachedResource(key, &object) && object)
    {
        mRequested.push_back(key);
        Hold(object);
        return;
    }
    mPendingKeys.push_back(key);
}

void cBakeLoader::QueueResourceKey(const Zo::ResourceKey& key)
{
    for (const Zo::ResourceKey& load : RenderModelLoadKeys(key))
        Push(load);
}

void cBakeLoader::HoldTexture(const Zo::ResourceKey& key, uint32_t flags)
{
    // Parts sharing a paint or a material name the same texture: it is asked for once.
    const sTextureAsk ask{key, flags};
    if (std::find(mTextureAsks.begin(), mTextureAsks.end(), ask) != mTextureAsks.end())
        return;
    // Recorded before the lookup, so a texture that cannot be had is not asked for again. The
    // flags are part of the comparison: the same key with other flags is a new ask.
    mTextureAsks.push_back(ask);
    cTextureManager* textures = ProgramTextures();
    cTexture* texture = textures ? textures->GetTexture(key, flags) : nullptr;
    if (!texture)
        return;
    cTexture* held = nullptr;
    TexturePtrAssign(held, texture);
    mTextures.push_back(held);
}

void cBakeLoader::Gather(const sGeometryModel& model)
{
    mPendingKeys.reserve(mPendingKeys.size() + 4 * model.mParts.size());
    mResources.reserve(mResources.size() + 4 * model.mParts.size());
    std::vector<const cPropertyList*> lists;
    lists.reserve(model.mParts.size());
    for (const sGeometryPart& part : model.mParts)
        lists.push_back(mManager.GetModelPropertyList(part.mKey.mInstance, part.mKey.mGroup));
    // Parts-only skips just the models; the paint and material textures below are gathered either
    // way.
    if (!mbPartsOnly)
        for (const cPropertyList* list : lists)
        {
            if (!list)
                continue;
            Zo::ResourceKey key;
            for (size_t i = 0; i < 4; ++i)
            {
                if (!cPropertyList::GetKey(list, kRenderModelKeys[i], key))
                    continue;
                QueueResourceKey(key);
                // Only the main key gets this second form: variant 'a' with the low byte of the
                // group cleared.
                if (i == 0)
                    QueueResourceKey({key.mInstance, key.mType, Bake::WithVariant(key.mGroup, 'a') & ~0xFFu});
            }
            if (cPropertyList::GetKey(list, kCollisionModelKey, key))
                QueueResourceKey(key);
        }

    for (const sGeometryPart& part : model.mParts)
        for (uint32_t paint : part.mPaints)
        {
            const cPropertyList* list = mManager.GetModelPropertyList(paint, kPaintListGroup);
            Zo::ResourceKey textures[2];
            // A paint needs both texture keys with nonzero instances; if one is missing, neither
            // texture is asked for.
            if (!list || !cPropertyList::GetKey(list, kPaintTextureKeys[0], textures[0]) ||
                !cPropertyList::GetKey(list, kPaintTextureKeys[1], textures[1]) || !textures[0].mInstance ||
                !textures[1].mInstance)
                continue;
            for (const Zo::ResourceKey& texture : textures)
                HoldTexture({texture.mInstance, 0, 0}, 0);
        }
    for (const cPropertyList* list : lists)
        for (const Zo::ResourceKey& texture : MaterialLayerKeys(list))
            HoldTexture(texture, kLayerTextureFlags);
}

// The slot must hold a request. A request that ended without a result also empties its slot and
// returns true, so a failed load cannot stall the loader.
bool cBakeLoader::Collect(cAsyncRequest*& slot)
{
    if (!slot->IsDone())
        return false;
    IResourceObject* object = nullptr;
    if (slot->GetResult(&object))
        Hold(object);
    slot->Release();
    slot = nullptr;
    return true;
}

void cBakeLoader::StartRequest(cAsyncRequest*& slot)
{
    const Zo::ResourceKey key = mPendingKeys.back();
    mPendingKeys.pop_back();
    // Recorded before the request is made, so a key that fails is not queued again by Push.
    mRequested.push_back(key);
    IResourceManager* resources = IResourceManager::Get();
    IResourceObject* object = nullptr;
    cAsyncRequest* request = nullptr;
    if (!resources || !resources->GetResourceAsync(key, &request, &object))
        return;
    // With a request, the resource is taken from its result later, so an object handed out now is
    // released. Without one, the object is held directly and the slot stays free.
    if (request)
    {
        slot = request;
        if (object)
            object->Release();
    }
    else
        Hold(object);
}

void cBakeLoader::SubmitJob()
{
    // From here on Step only watches the job.
    mbSubmitted = true;
    // Not under the job manager's lock: the texture manager takes its table lock before the job
    // manager's, and the job cannot run before it is submitted, so nothing can overtake the
    // dependencies. A load that ends meanwhile is seen by AddLoadDependency under its lock.
    if (cTextureManager* textures = ProgramTextures())
        for (cTexture* texture : mTextures)
            if ((texture->GetState() & cTexture::kStateLoaded) == 0)
                textures->AddLoadDependency(texture, mJob);
    mJob->Submit();
}

bool cBakeLoader::Step()
{
    if (!mbActive)
        return true;
    if (mbSubmitted)
    {
        const int32_t state = mJob->GetState();
        // A cancelled job ends the load just like a finished one.
        if (state != kJobDone && state != kJobCancelled)
            return false;
        mbActive = false;
        return true;
    }
    int32_t handled = 0;
    for (cAsyncRequest*& slot : mSlots)
    {
        // Collecting and starting each count as one action, so a slot can finish one load and
        // begin the next in the same pass: 6 slots with 2 actions give the limit of 12.
        if (slot && handled < kLoadsPerStep && Collect(slot))
            ++handled;
        if (!slot && !mPendingKeys.empty() && handled < kLoadsPerStep)
        {
            StartRequest(slot);
            ++handled;
        }
    }
    // This gate is met in two phases: first for the model's own record, which must be in before
    // its parts are read, then for all that was gathered.
    if (GetRequestsInFlight() > 0 || !mPendingKeys.empty())
        return false;
    if (mbGatherPending)
    {
        mbGatherPending = false;
        sGeometryModel model;
        if (!cBlockDataManager::ReadGeometryModel(mKey, model))
        {
            // Nothing to gather for: the loader has nothing more to do.
            Reset();
            return true;
        }
        Gather(model);
        // Returns false even if nothing was queued; the next step then goes on to the job.
        return false;
    }
    if (mJob)
    {
        SubmitJob();
        // Recurses only once, as the job now counts as submitted; a job that has already ended
        // completes the load in this same step.
        return Step();
    }
    mbActive = false;
    return true;
}

} // namespace BlockData

// Background loading of model meshes and their textures through eight load slots, and
// preload sets.
//
// A slot's step job runs on a job thread and touches only the slot's request copy and its
// loaded meshes (through the thread-safe key loader), and the texture manager: each loaded
// mesh's textures become prerequisites of the slot's completion job, so a slot completes
// once its meshes and their textures are in. The main thread reads the slot only after the
// completion job has ended (PumpLoads) or after waiting for the step job and loading the
// textures at once (WaitForSlot).

#include "graphics/world/models/ModelWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>

namespace {

// Moves models from a request queue through load slots into their records. A queued request is
// copied into a free slot, whose step job loads the meshes and whose completion job waits for the
// step and its textures; the main thread then swaps the meshes into the record and runs the
// callback. A caller that cannot wait for the pump forces its model through a slot instead. While
// a slot is busy it holds an extra reference on its model, and both queue and slots hold
// references on the descriptions. Preload sets are lists of detached models that move from pending
// to ready once loaded.
constexpr uint32_t kLodKey = 0x00F9EFBB;
constexpr uint32_t kSecondaryKey = 0x00F9EFC0;
constexpr uint32_t kAlternativeKey = 0x00F9EFC1;
constexpr uint32_t kResidencyTest = 0x069089A6;
constexpr uint32_t kPreloadKeys = 0x049B48EE;

bool NotLoaded(const cTexture* texture)
{
    return (texture->GetState() & cTexture::kStateLoaded) == 0;
}

// Collecting textures takes a use on each, so a list gathered here must end in this call.
void DropUses(std::vector<cTexture*>& textures)
{
    for (cTexture* texture : textures)
        texture->DropUse();
    textures.clear();
}

// Whether a compiled model's materials name a texture that is not loaded yet.
bool HasTexturesToLoad(IResourceObject* object)
{
    // An object that is not a graphics resource, or gives no model interface, has no textures to
    // wait for and counts as loaded.
    auto* resource = dynamic_cast<cGraphicsResource*>(object);
    auto* model = resource ? static_cast<cGameModel*>(resource->QueryInterface(kGameModelResourceType)) : nullptr;
    if (!model)
        return false;
    std::vector<cTexture*> pending;
    cModelInstance::CollectMaterialTextures(model->mMaterialInfo, model->mMaterials, pending, &NotLoaded);
    const bool any = !pending.empty();
    DropUses(pending);
    return any;
}

} // namespace


// Only busy slots match, so a result means a load for this model is under way, not merely queued.
cModelWorld::LoadSlot* cModelWorld::SlotOf(ModelHandle handle)
{
    for (auto& slot : mSlots)
        if (slot && slot->busy && slot->handle == handle)
            return slot.get();
    return nullptr;
}

// True means that loading now would not have to fetch anything: each mesh is either cached or in
// no database at all. It also needs the application property to be present and true, and the first
// mesh key to exist.
bool cModelWorld::AreMeshesResident(cPropertyList* description) const
{
    bool allowed = false;
    ResourceManager* resources = GetResourceManager();
    if (!description || !resources || !cPropertyList::GetBool(&AppPropertyList(), kResidencyTest, allowed) || !allowed)
        return false;
    // In memory: found in a cache (a compiled model only with all its textures loaded).
    // Missing: in no database either.
    const auto state = [resources](const Zo::ResourceKey& key) {
        IResourceObject* object = nullptr;
        if (resources->FindCachedResource(key, &object) && object) {
            const bool textures = HasTexturesToLoad(object);
            object->Release();
            return textures ? 0 : 1;
        }
        // Three results: 1 for cached and complete, 0 for something still to load, -1 for nothing
        // to be found. Only 0 makes the answer false, since a missing resource costs no loading.
        return resources->FindRecordKey(key, nullptr, nullptr) ? 0 : -1;
    };
    for (uint32_t i = 0; i < 4; ++i) {
        Zo::ResourceKey key;
        // The keys are consecutive and the first gap ends the list, so with keys 0, 1 and 3
        // present only 0 and 1 are checked. StepJob stops at the same point.
        if (!cPropertyList::GetKey(description, kLodKey + i, key)) {
            if (i == 0)
                return false;
            break;
        }
        const int compiled = state({key.mInstance, 0x00E6BCE5, key.mGroup});
        if (compiled == 0)
            return false;
        // The second resource type matters only when the compiled one is missing altogether; a
        // cached compiled model settles the level.
        if (compiled < 0 && state({key.mInstance, 0x2F4E681B, key.mGroup}) == 0)
            return false;
    }
    Zo::ResourceKey key;
    if (cPropertyList::GetKey(description, kSecondaryKey, key) &&
        (state({key.mInstance, 0x00E6BCE5, key.mGroup}) == 0 || state({key.mInstance, 0x2F4E681B, key.mGroup}) == 0))
        return false;
    return true;
}

void cModelWorld::ClearRequest(ModelLoadRequest& request)
{
    if (request.description)
        request.description->Release();
    request = ModelLoadRequest();
}

// Keeps at most one request per model: a newer one takes over the older one's place in the queue,
// and the older one's callback is dropped.
void cModelWorld::QueueLoad(const ModelLoadRequest& request)
{
    // The reference is taken before the old request is cleared, because both may name the same
    // description and the clear could otherwise release its last reference.
    if (request.description)
        request.description->AddRef();
    for (ModelLoadRequest& queued : mQueue) {
        if (queued.handle == request.handle) {
            ClearRequest(queued);
            queued = request;
            return;
        }
    }
    mQueue.push_back(request);
}

// The entry is emptied rather than erased, so it stays in the queue until StartLoad refuses it. A
// load already in a slot carries on.
void cModelWorld::CancelLoad(ModelHandle handle)
{
    for (ModelLoadRequest& queued : mQueue)
        if (queued.handle == handle)
            ClearRequest(queued);
}

// Makes the slot's completion job wait for every texture of a loaded mesh.
void cModelWorld::RequestTextures(LoadSlot& slot, const cModelInstance* mesh)
{
    // Without a completion job there is nothing to hold back, as when the steps run directly on
    // the calling thread.
    if (!mesh || !slot.textures || !slot.doneJob)
        return;
    std::vector<cTexture*> textures;
    mesh->CollectTextures(textures, &NotLoaded);
    // Called from the step job, while the completion job still waits on that step. The new
    // dependencies therefore arrive before the completion job can end.
    for (cTexture* texture : textures)
        slot.textures->AddLoadDependency(texture, slot.doneJob);
    DropUses(textures);
}

// The step function: each run requests one mesh through the key loader, one after another.
bool cModelWorld::StepJob(cJob*, void* context)
{
    auto* slot = static_cast<LoadSlot*>(context);
    const ModelInstanceLoadFunction load = GetModelInstanceLoaders().load;
    const cPropertyList* description = slot->request.description;
    const uint32_t flags = slot->request.creationFlags;
    if (!load || !description)
        return true;
    for (uint32_t step = 0; step < 4; ++step) {
        Zo::ResourceKey key;
        if (!cPropertyList::GetKey(description, kLodKey + step, key))
            break;
        // A key without a group (0xFFFFFFFF) falls back to the request's group for the first mesh
        // and to the description's group for the later ones. With request group 7 and description
        // group 9, steps 0 and 1 load from 7 and 9.
        const uint32_t group =
            key.mGroup != 0xFFFFFFFFu ? key.mGroup : (step == 0 ? slot->request.group : slot->descriptionGroup);
        load(key.mInstance, group, slot->loaded[step], flags);
        RequestTextures(*slot, slot->loaded[step]);
    }
    Zo::ResourceKey key;
    if ((flags & kCreateAlternativeMesh) != 0 && cPropertyList::GetKey(description, kAlternativeKey, key))
    {
        load(key.mInstance, key.mGroup == 0xFFFFFFFFu ? slot->descriptionGroup : key.mGroup, slot->loaded[4], flags);
        RequestTextures(*slot, slot->loaded[4]);
    }
    // The secondary mesh differs from the others: its missing group becomes 0 and it is loaded
    // without the creation flags.
    if (cPropertyList::GetKey(description, kSecondaryKey, key)) {
        load(key.mInstance, key.mGroup == 0xFFFFFFFFu ? 0 : key.mGroup, slot->loaded[5], 0);
        RequestTextures(*slot, slot->loaded[5]);
    }
    return true;
}

// Expects a slot that is not busy. It refuses an emptied or stale request and leaves the slot
// free; otherwise the slot takes its own description reference, so the caller still clears its
// copy.
bool cModelWorld::StartLoad(LoadSlot& slot, const ModelLoadRequest& request)
{
    ModelRecord* record = Resolve(request.handle);
    if (request.handle == kNoModel || !record)
        return false;
    slot.request = request;
    if (slot.request.description)
        slot.request.description->AddRef();
    slot.descriptionGroup = request.description ? request.description->GetResourceKey().mGroup : 0;
    slot.handle = request.handle;
    slot.textures = mManager ? mManager->GetTextureManager() : nullptr;
    // Holds the model while the slot works on it; CompleteLoad or ShutdownLoads gives this
    // reference back.
    ++record->extraRefs;
    slot.busy = true;
    IJobManager* jobs = GetJobManager();
    if (!jobs) {
        // No job threads: the steps run here and the slot completes on the next pump.
        StepJob(nullptr, &slot);
        return true;
    }
    jobs->Lock();
    // If either job cannot be created, the meshes are loaded here at once. The slot then has no
    // completion job, which PumpLoads treats as done.
    if (!jobs->CreateJob(&slot.stepJob) || !jobs->CreateJob(&slot.doneJob)) {
        jobs->Unlock();
        StepJob(nullptr, &slot);
        if (slot.stepJob)
            slot.stepJob->Release();
        slot.stepJob = nullptr;
        return true;
    }
    slot.stepJob->mFunction = &StepJob;
    slot.stepJob->mUserData = &slot;
    slot.stepJob->mName = "model load";
    slot.stepJob->mClassMask = kJobClassGeneral;
    slot.doneJob->mName = "model load done";
    slot.doneJob->mClassMask = kJobClassGeneral;
    // The dependency is set before either job is submitted; otherwise the completion job could end
    // before the meshes are loaded.
    slot.doneJob->AddDependency(slot.stepJob);
    jobs->Unlock();
    slot.stepJob->Submit();
    slot.doneJob->Submit();
    return true;
}

// Main thread only, once the step job no longer writes to the slot. It also frees a slot whose
// model is gone: the meshes are then simply released.
void cModelWorld::CompleteLoad(LoadSlot& slot)
{
    const ModelHandle handle = slot.handle;
    ModelRecord* record = Resolve(handle);
    if (record) {
        if ((record->creationFlags & kCreateDetached) != 0)
            mPreloadChanged = true;
        ReleaseMeshes(record);
        // The swaps hand over the slot's references without counting, after the old meshes have
        // been released. The numbering crosses over: loaded 5 becomes mesh 4 and loaded 4 becomes
        // mesh 5. What the record does not take stays in the slot and is released below.
        for (int32_t i = 0; i < 4; ++i)
            std::swap(record->meshes[i], slot.loaded[i]);
        std::swap(record->meshes[4], slot.loaded[5]);
        if ((record->creationFlags & kCreateAlternativeMesh) != 0)
            std::swap(record->meshes[5], slot.loaded[4]);
        BindAnimationStates(record);
        BoundsFromMeshes(record);
        ApplyMorphWeights(record);
        // A newer request for the same model means these meshes are already outdated, so the model
        // is not marked loaded and the callback stays silent until that request completes.
        const bool newer = std::any_of(mQueue.begin(), mQueue.end(),
                                       [handle](const ModelLoadRequest& r) { return r.handle == handle; });
        if (!newer) {
            record->state |= kModelLoaded;
            if (slot.request.callback)
                slot.request.callback(handle, slot.request.context);
            // Queued models of the same description are built at once.
            const bool alternative = (slot.request.creationFlags & kCreateAlternativeMesh) != 0;
            // Goes by index and copies each entry before erasing it, because the callbacks may
            // change the queue. The index advances only past entries that stay; after an erase the
            // next one has moved into its place.
            for (size_t i = 0; i < mQueue.size();) {
                ModelLoadRequest& queued = mQueue[i];
                // Entries that stay are emptied ones, other descriptions, models with a slot of
                // their own, and those wanting an alternative mesh when this load did not include
                // it.
                if (queued.handle == kNoModel || queued.description != slot.request.description || SlotOf(queued.handle) ||
                    (!alternative && (queued.creationFlags & kCreateAlternativeMesh) != 0)) {
                    ++i;
                    continue;
                }
                ModelLoadRequest taken = queued;
                mQueue.erase(mQueue.begin() + std::ptrdiff_t(i));
                if (ModelRecord* other = Resolve(taken.handle)) {
                    // Keeps the model alive through its own callback; the handle is resolved again
                    // afterwards before the hold is dropped.
                    ++other->extraRefs;
                    LoadModelMeshes(taken.description, other, taken.creationFlags);
                    if (taken.callback)
                        taken.callback(taken.handle, taken.context);
                    if (ModelRecord* held = Resolve(taken.handle))
                        --held->extraRefs;
                }
                ClearRequest(taken);
            }
        }
        ++record->transform.mChangeCount;
    }
    for (cModelInstance*& mesh : slot.loaded) {
        if (mesh)
            mesh->Release();
        mesh = nullptr;
    }
    if (slot.stepJob)
        slot.stepJob->Release();
    if (slot.doneJob)
        slot.doneJob->Release();
    slot.stepJob = slot.doneJob = nullptr;
    ClearRequest(slot.request);
    slot.busy = false;
    slot.handle = kNoModel;
    // The slot's hold ends; the creator still owns the model (a model destroyed meanwhile
    // left a stale handle that resolves to nothing).
    if (ModelRecord* held = Resolve(handle))
        if (held->extraRefs > 0)
            --held->extraRefs;
}

// Blocks until the step job has ended, then completes the slot on this thread, which may run
// loaded callbacks. Callers must therefore resolve their handles again.
void cModelWorld::WaitForSlot(LoadSlot& slot)
{
    // The job manager's wait ends for a finished, failed or cancelled job alike, so a slot
    // whose job never runs to its end is still freed. The completion job is not waited for:
    // its textures finish on this thread, so they are loaded here at once instead.
    cJob* step = slot.stepJob;
    if (step) {
        // CompleteLoad releases the slot's reference on the job, so the wait and the comparison
        // after it need one of their own.
        step->AddRef();
        step->Wait();
    }
    if (slot.busy && slot.stepJob == step && slot.textures) {
        std::vector<cTexture*> textures;
        for (int32_t i = 0; i < 5 && slot.busy; ++i) {
            if (!slot.loaded[i])
                continue;
            slot.loaded[i]->CollectTextures(textures, &NotLoaded);
            for (cTexture* texture : textures)
                slot.textures->LoadTexture(texture);
            DropUses(textures);
        }
    }
    if (slot.busy)
        CompleteLoad(slot);
    if (step)
        step->Release();
}

// One pass completes finished slots and refills them straight away. A slot freed here can take a
// new request in the same pass.
void cModelWorld::PumpLoads()
{
    for (auto& slot : mSlots) {
        if (!slot)
            slot = std::make_unique<LoadSlot>();
        if (slot->busy) {
            // A slot without a completion job ran its steps directly and counts as done. A
            // cancelled job also leads to completion, so the slot does not stay occupied.
            const int32_t state = slot->doneJob ? slot->doneJob->GetState() : kJobDone;
            if (state == kJobDone || state == kJobCancelled)
                CompleteLoad(*slot);
        }
        // Repeats because StartLoad leaves the slot free for cancelled or stale requests; those
        // are used up here until one starts or the queue is empty.
        while (!slot->busy && !mQueue.empty()) {
            ModelLoadRequest request = mQueue.front();
            mQueue.pop_front();
            StartLoad(*slot, request);
            ClearRequest(request);
        }
    }
}

// Forces one model in ahead of the queue. It does nothing for a model that is loaded, or that is
// neither queued nor in a slot.
void cModelWorld::FinishModelLoad(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return;
    for (auto& slot : mSlots)
        if (!slot)
            slot = std::make_unique<LoadSlot>();
    LoadSlot* chosen = nullptr;
    // The handle is resolved again on each turn, before the record is read, because waiting for
    // another slot runs callbacks that may destroy this model. That wait may also load it, when
    // both share a description.
    while (Resolve(handle) && (record->state & kModelLoaded) == 0 && !chosen) {
        LoadSlot* own = SlotOf(handle);
        LoadSlot* free = nullptr;
        for (auto& slot : mSlots)
            if (!slot->busy)
                free = slot.get();
        // Prefers the slot already loading this model, then a free one. With all slots busy on
        // other models, it waits for one picked in rotation, so repeated calls do not always wait
        // on the same slot; after the last index the count returns to 0.
        LoadSlot* slot = own ? own : free;
        if (!slot) {
            slot = mSlots[size_t(mNextSlot)].get();
            mNextSlot = (mNextSlot + 1) % kLoadSlots;
        }
        if (slot->busy && slot->handle != handle) {
            WaitForSlot(*slot);
            continue;
        }
        chosen = slot;
    }
    if (!Resolve(handle) || (record->state & kModelLoaded) != 0 || !chosen)
        return;
    if (chosen->busy) {
        WaitForSlot(*chosen);
        return;
    }
    // The request leaves the queue before it starts, so CompleteLoad does not mistake it for a
    // newer one and hold back the loaded mark.
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        if (it->handle != handle)
            continue;
        ModelLoadRequest request = *it;
        mQueue.erase(it);
        StartLoad(*chosen, request);
        ClearRequest(request);
        WaitForSlot(*chosen);
        return;
    }
}

// For a loaded model the callback runs at once, inside this call. Otherwise it replaces the one on
// the running or queued request; false means there is no load to attach it to.
bool cModelWorld::SetModelLoadedCallback(ModelHandle handle, ModelLoadedCallback callback, void* context)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return false;
    if ((record->state & kModelLoaded) != 0) {
        if (callback)
            callback(handle, context);
        return true;
    }
    if (LoadSlot* slot = SlotOf(handle)) {
        slot->request.callback = callback;
        slot->request.context = context;
        return true;
    }
    for (ModelLoadRequest& queued : mQueue) {
        if (queued.handle == handle) {
            queued.callback = callback;
            queued.context = context;
            return true;
        }
    }
    return false;
}

// Drops all loads without completing them: no mesh reaches a record and no callback runs. Each
// busy slot still returns its extra reference on the model.
void cModelWorld::ShutdownLoads()
{
    for (auto& slot : mSlots) {
        if (!slot || !slot->busy)
            continue;
        if (slot->stepJob)
            slot->stepJob->Cancel(true);
        if (slot->doneJob)
            slot->doneJob->Cancel(true);
        const ModelHandle handle = slot->handle;
        for (cModelInstance*& mesh : slot->loaded) {
            if (mesh)
                mesh->Release();
            mesh = nullptr;
        }
        if (slot->stepJob)
            slot->stepJob->Release();
        if (slot->doneJob)
            slot->doneJob->Release();
        slot->stepJob = slot->doneJob = nullptr;
        ClearRequest(slot->request);
        slot->busy = false;
        slot->handle = kNoModel;
        if (ModelRecord* record = Resolve(handle))
            if (record->extraRefs > 0)
                --record->extraRefs;
    }
    for (ModelLoadRequest& request : mQueue)
        ClearRequest(request);
    mQueue.clear();
}

void cModelWorld::LoadPreloadSet(cPropertyList* description, int32_t set)
{
    if (set < 0 || set >= kPreloadSets)
        return;
    // The former set goes first, so a description without the key array leaves this set empty.
    ReleasePreloadSet(set);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!cPropertyList::GetArrayKey(description, kPreloadKeys, count, keys))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        // The set's vector holds the creation reference.
        const ModelHandle handle = CreateModel(keys[i].mInstance, keys[i].mGroup, kCreateDetached | kCreateNoExtras);
        ModelRecord* record = Resolve(handle);
        if (!record)
            continue;
        // A model may already be loaded when CreateModel returns; it then goes straight to the
        // ready list.
        if ((record->state & kModelLoaded) != 0)
            mPreloadReady[size_t(set)].push_back(handle);
        else
            mPreloadPending[size_t(set)].push_back(handle);
    }
}

// The set index must be in range, as it is not checked here. The lists are emptied before the
// handles are released, so the set no longer names a model that is being let go.
void cModelWorld::ReleasePreloadSet(int32_t set)
{
    std::vector<ModelHandle> pending;
    std::vector<ModelHandle> ready;
    pending.swap(mPreloadPending[size_t(set)]);
    ready.swap(mPreloadReady[size_t(set)]);
    for (ModelHandle handle : pending)
        ReleaseHandle(handle);
    for (ModelHandle handle : ready)
        ReleaseHandle(handle);
}

// Also true for a set that is empty or was never loaded. Models leave the pending list only in
// UpdatePreloadSets or on release, so a model that has just finished still counts as pending until
// then.
bool cModelWorld::IsPreloadSetLoaded(int32_t set) const
{
    return set >= 0 && set < kPreloadSets && mPreloadPending[size_t(set)].empty();
}

// Sorts the pending handles again: loaded ones become ready, unfinished ones stay, and handles
// that no longer resolve are dropped, so a destroyed model cannot keep its set pending.
// CompleteLoad raises the flag cleared at the end when a detached model finishes.
void cModelWorld::UpdatePreloadSets()
{
    for (int32_t set = 0; set < kPreloadSets; ++set) {
        std::vector<ModelHandle>& pending = mPreloadPending[size_t(set)];
        std::vector<ModelHandle> still;
        for (ModelHandle handle : pending) {
            ModelRecord* record = Resolve(handle);
            if (record && (record->state & kModelLoaded) != 0)
                mPreloadReady[size_t(set)].push_back(handle);
            else if (record)
                still.push_back(handle);
        }
        pending.swap(still);
    }
    mPreloadChanged = false;
}

/*
 * Turns an asset id into a running creature load and gives back what the load holds when it ends.
 * Creating a loader takes a record from the current simulator's pool, zeroes it and starts the
 * load: the id becomes a creature key, from which the keys of the three requests are built. The
 * caller then polls the record and releases it by handle. Creation, release and pool destruction
 * share the set of pools made here, which tells loader records from those of a foreign pool under
 * the same type id. The model source is asked once per load, so it has to be set beforehand.
 */
#include "graphics/renderers/effects/creatureloader/CreatureAsyncLoader.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRegistration.h"
#include "src/online/OrvelOnline.h"

#include <cstring>
#include <unordered_set>

namespace {

CreatureModelSource gModelSource = nullptr;

} // namespace

void SetCreatureModelSource(CreatureModelSource source)
{
    gModelSource = source;
}

namespace CreatureAsyncLoader {

namespace {

// The pools these hooks made: only their records are loader records.
std::unordered_set<const void*>& OwnPools()
{
    // Built on first use, so a hook may run during static initialisation without finding the set
    // unconstructed.
    static std::unordered_set<const void*> pools;
    return pools;
}

// Nulls the caller's pointer as well, so clearing the same slot twice releases once.
template <class T>
void ReleaseSlot(T*& slot)
{
    if (slot)
        slot->Release();
    slot = nullptr;
}

// Releases the request and holder of a slot pair, then asks for the key again.
void Request(const Zo::ResourceKey& key, cAsyncRequest*& request, IResourceObject*& holder)
{
    // The old pair goes first, so both slots are null if there is no resource manager or the call
    // fails.
    ReleaseSlot(request);
    ReleaseSlot(holder);
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return;
    cAsyncRequest* newRequest = nullptr;
    IResourceObject* newHolder = nullptr;
    // A failed call may still have written one of the pointers; those references are dropped here
    // and the slots stay null.
    if (!resources->GetResourceAsync(key, &newRequest, &newHolder))
    {
        ReleaseSlot(newRequest);
        ReleaseSlot(newHolder);
        return;
    }
    request = newRequest;
    holder = newHolder;
}

// Without an online object the flag reads clear, the same as when the object reports offline.
bool OnlineFlag()
{
    const nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    return online && !online->IsOffline();
}

} // namespace

bool RegisterCreatureLoaderComponent()
{
    cComponentRegistration* registration = ComponentRegistry::FindByTypeId(kTypeId);
    if (!registration)
    {
        AppLog("creature loader: no component registration 0x%08X, skipped", kTypeId);
        return false;
    }
    registration->mCreatePool = &CreatePool;
    registration->mDestroyPool = &DestroyPool;
    AppLog("creature loader: component cCreatureAsyncLoader 0x%08X registered, %u loaders a client simulator",
           kTypeId, kCapacity);
    return true;
}

void CreatePool(cComponentDataStorage& storage)
{
    auto* pool = new cComponentPool(kTypeId, sizeof(CreatureLoadRecord), kCapacity, kPoolTag);
    // CreateCreatureLoader and ReleaseCreatureLoader refuse a pool that is missing from this set.
    OwnPools().insert(pool);
    storage.AddPool(kTypeId, pool);
    AppLog("creature loader: pool of %u loaders in the %s simulator's storage", kCapacity,
           storage.IsServerMode() ? "server" : "client");
}

// The erase doubles as the ownership test: it yields 0 for a pool these hooks did not make, and
// then the records are not walked as loader records. It also keeps a later pool at the same
// address from being taken for this one.
void DestroyPool(cComponentDataStorage& storage)
{
    cComponentPool* pool = cComponentPool::In(storage, kTypeId);
    if (!pool)
        return;
    // Live loaders give back what they hold before their records go.
    if (OwnPools().erase(pool) != 0)
        pool->Pool().ForEachUsed([](void* record) { ClearCreatureLoader(*static_cast<CreatureLoadRecord*>(record)); });
    delete pool;
    storage.RemovePool(kTypeId);
}

CreatureLoadRecord* CreateCreatureLoader(uint64_t assetId)
{
    cComponentPool* pool = OV::CurrentComponentPool(kTypeId);
    if (!pool || OwnPools().count(pool) == 0)
        return nullptr;
    auto* record = static_cast<CreatureLoadRecord*>(pool->Alloc());
    if (!record)
        return nullptr;
    // The pool's handle has to survive the clearing, which starts just past it. The clearing must
    // precede StartCreatureLoad, because Request releases whatever non-null pointers it finds in
    // the slots.
    const uint32_t handle = record->mHandle;
    std::memset(reinterpret_cast<uint8_t*>(record) + sizeof(uint32_t), 0, sizeof *record - sizeof(uint32_t));
    record->mHandle = handle;
    StartCreatureLoad(*record, assetId);
    return record;
}

void ClearCreatureLoader(CreatureLoadRecord& record)
{
    Zo::IntrusivePtrAssignCounted(record.mModel, static_cast<cCreatureModelObject*>(nullptr));
    ReleaseSlot(record.mTexture2Holder);
    ReleaseSlot(record.mTexture2Request);
    ReleaseSlot(record.mSpare[1]);
    ReleaseSlot(record.mSpare[0]);
    ReleaseSlot(record.mTextureHolder);
    ReleaseSlot(record.mTextureRequest);
    ReleaseSlot(record.mModelHolder);
    ReleaseSlot(record.mModelRequest);
}

void ReleaseCreatureLoader(uint32_t handle)
{
    cComponentPool* pool = OV::CurrentComponentPool(kTypeId);
    auto* record = pool && OwnPools().count(pool) ? static_cast<CreatureLoadRecord*>(pool->Find(handle)) : nullptr;
    if (!record)
        return;
    // Must come before Free: the next loader in this slot zeroes the pointers without releasing
    // them.
    ClearCreatureLoader(*record);
    record->mHandle = handle;
    pool->Free(record);
}

// A null request counts as finished, which covers a part that was answered at once and one that
// could not be requested.
bool IsCreatureLoaded(const CreatureLoadRecord& record)
{
    for (cAsyncRequest* request : {record.mModelRequest, record.mTextureRequest, record.mTexture2Request})
        if (request && !request->IsDone())
            return false;
    return !record.mModel || (record.mModel->mFlags & cCreatureModelObject::kFlagReady) != 0;
}

bool CreatureKeyFromAssetId(uint64_t assetId, Zo::ResourceKey& key)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // The lookup writes to a local, so a failed one cannot leave a half-filled key with the
    // caller. The default key returned below does not go through ApplySharedVariant.
    Zo::ResourceKey found;
    if (client && client->LookupSharedAssetKey(assetId, found))
    {
        key = found;
        ApplySharedVariant(key);
        return true;
    }
    key = Zo::ResourceKey{kDefaultInstance, kDefaultType, kDefaultGroup};
    return false;
}

void ApplySharedVariant(Zo::ResourceKey& key)
{
    if (AppPropertyList().GetBool(kAppPropSharedVariant) && !OnlineFlag())
        SetGroupKindBits(key, 2);
}

void StartCreatureLoad(CreatureLoadRecord& record, uint64_t assetId)
{
    Zo::ResourceKey creature;
    CreatureKeyFromAssetId(assetId, creature); // the default creature stands in for unknown assets
    // The model keeps the creature's own group, variant bits included, while both textures use
    // fixed groups; the creature key's type takes no part in the requests.
    Request({creature.mInstance, kModelType, creature.mGroup}, record.mModelRequest, record.mModelHolder);
    Request({creature.mInstance, kTextureType, kTextureGroup}, record.mTextureRequest, record.mTextureHolder);
    Request({creature.mInstance, kTextureType, kTexture2Group}, record.mTexture2Request, record.mTexture2Holder);
    cCreatureModelObject* model = gModelSource ? gModelSource(creature.mInstance, creature.mGroup) : nullptr;
    Zo::IntrusivePtrAssignCounted(record.mModel, model);
}

} // namespace CreatureAsyncLoader

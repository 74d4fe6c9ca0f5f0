/*
 * Attaches a pooled gravity force record to an object when it is created and gives it back when
 * the object is destroyed. The object's mGravityForce pointer links the two hooks: non-null means
 * a record is held. Both look the pool up afresh through the current cTrundleSystems.
 */
#include "simulator/core/GravityForceComponent.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

#include <cstring>

namespace {

bool WantsGravityForce(OV::cAsset* nounAsset)
{
    // No asset at all counts as yes, but an asset whose noun cannot be locked counts as no.
    if (!nounAsset)
        return true;
    OV::cAssetLock lock;
    const auto* noun = static_cast<const OV::Noun*>(nounAsset->LockForRead(lock));
    const bool wants = noun && noun->mGravityData.Get() != nullptr;
    lock.Release();
    return wants;
}

cComponentPool* GravityPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, kGravityForceTypeId)
                                                 : nullptr;
}

} // namespace

void GravityForceObjectCreated(cGameObject& object, const void*)
{
    if (object.mGravityForce || !WantsGravityForce(object.mNoun))
        return;
    cComponentPool* pool = GravityPool();
    auto* record = pool ? static_cast<cGravityForceRecord*>(pool->Alloc()) : nullptr;
    if (!record)
        return;
    // The handle lives inside the record, so it is saved across the memset that would wipe it.
    const uint32_t handle = record->mHandle;
    std::memset(record, 0, sizeof *record);
    record->mHandle = handle;
    record->mOwner = object.mHandle;
    object.mGravityForce = record;
}

void GravityForceObjectDestroyed(cGameObject& object)
{
    if (!object.mGravityForce)
        return;
    if (cComponentPool* pool = GravityPool())
        pool->Free(object.mGravityForce);
    // Cleared even when no pool is found, so a second call does nothing.
    object.mGravityForce = nullptr;
}

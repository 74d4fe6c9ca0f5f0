/*
 * Freezes an object's attribute values in a pooled record, so that later changes to the object do
 * not affect what was captured. Records live in the current simulator's component pool and are
 * found by handle, while an object holds a direct pointer to its own. Handing a snapshot to an
 * object always copies it, so the giver's record and the object's are released separately.
 */
#include "gameplay/rules/AttributeSnapshot.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <cstring>

// The values are copied as one block sized by the snapshot's array, so both arrays must have the
// same number of entries.
static_assert(kSnapshotValueCount == cAttributeData::kAttributeCount);

namespace Gameplay {
namespace {

// Looked up anew on each use because the current simulator can change; null when there is none or
// it has no component storage.
cComponentPool* Pool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kAttributeSnapshotTypeId)
               : nullptr;
}

cAttributeSnapshot* Allocate()
{
    cComponentPool* pool = Pool();
    return pool ? static_cast<cAttributeSnapshot*>(pool->Alloc()) : nullptr;
}

} // namespace

cAttributeSnapshot* TakeAttributeSnapshot(const cGameObject& source, uint32_t abilityId)
{
    // Checked before allocating, so an object without attributes takes no record from the pool.
    if (!source.mAttributeData)
        return nullptr;
    cAttributeSnapshot* snapshot = Allocate();
    if (!snapshot)
        return nullptr;
    snapshot->mSource = source.mHandle;
    snapshot->mCredited = source.mHandle;
    // A nonzero aggro delegate gets the credit in place of the source; mSource still names the
    // object itself.
    if (source.mAgentBlackboard && source.mAgentBlackboard->mAggroDelegate != 0)
        snapshot->mCredited = source.mAgentBlackboard->mAggroDelegate;
    snapshot->mPlayerIndex = kSnapshotNoPlayer;
    snapshot->mAbilityId = abilityId;
    snapshot->mSourceAsset = source.mNoun ? OV::AssetCatalog::SlotOf(source.mNoun) : 0;
    snapshot->mPrimaryAttribute = source.mAttributeData->mPrimaryAttribute;
    if (source.IsPlayerControlled()) {
        // A player-controlled source gives its own index. Otherwise only the direct owner is
        // asked, not the owner's owner, and without a player there the index stays
        // kSnapshotNoPlayer.
        snapshot->mPlayerIndex = source.mPlayerIdx;
    } else if (const cGameObject* owner = cGameSimulator::FindCurrentObject(source.mOwnerID); owner && owner->IsPlayerControlled()) {
        snapshot->mPlayerIndex = owner->mPlayerIdx;
    }
    // The values come from the attribute delegate when it exists and has attributes. The primary
    // attribute above is still the source's own.
    const cAttributeData* values = source.mAttributeData;
    if (const cGameObject* delegate = cGameSimulator::FindCurrentObject(source.mAttributeData->mAttributeDelegate);
        delegate && delegate->mAttributeData)
        values = delegate->mAttributeData;
    std::memcpy(snapshot->mValues, values->mCachedAttributeValues, sizeof(snapshot->mValues));
    return snapshot;
}

// The copy keeps the handle its own allocation gave it, so removing one record leaves the other in
// place.
cAttributeSnapshot* CopyAttributeSnapshot(const cAttributeSnapshot& snapshot)
{
    cAttributeSnapshot* copy = Allocate();
    if (!copy)
        return nullptr;
    copy->mSource = snapshot.mSource;
    copy->mCredited = snapshot.mCredited;
    copy->mPlayerIndex = snapshot.mPlayerIndex;
    copy->mPrimaryAttribute = snapshot.mPrimaryAttribute;
    copy->mAbilityId = snapshot.mAbilityId;
    std::memcpy(copy->mValues, snapshot.mValues, sizeof(copy->mValues));
    return copy;
}

cAttributeSnapshot* FindAttributeSnapshot(uint32_t handle)
{
    cComponentPool* pool = Pool();
    return pool && handle ? static_cast<cAttributeSnapshot*>(pool->Find(handle)) : nullptr;
}

void RemoveAttributeSnapshot(uint32_t handle)
{
    // A successful find proves that the pool exists, so Pool() needs no second check; a zero or
    // unknown handle does nothing.
    if (cAttributeSnapshot* snapshot = FindAttributeSnapshot(handle))
        Pool()->Free(snapshot);
}

// The ability is looked up at the time of the call, and its attribute wins unless it is -1. With
// no ability id, or an id that finds nothing, the captured primary attribute is used.
int32_t GetSnapshotScalingAttribute(const cAttributeSnapshot& snapshot)
{
    if (snapshot.mAbilityId != 0)
        if (const OV::ability* ability = OV::TarnGlobalData::FindAbility(snapshot.mAbilityId);
            ability && ability->mScalingAttribute != -1)
            return ability->mScalingAttribute;
    return snapshot.mPrimaryAttribute;
}

void SetObjectAttributeSnapshot(cGameObject& object, uint32_t snapshot)
{
    const cAttributeSnapshot* given = FindAttributeSnapshot(snapshot);
    if (!given)
        return;
    // Copying before the release lets the given handle be the object's own snapshot, and keeps the
    // old one if the pool is full. The pool therefore needs room for both for a moment.
    cAttributeSnapshot* copy = CopyAttributeSnapshot(*given);
    if (!copy)
        return;
    ReleaseObjectAttributeSnapshot(object);
    object.mAttributeSnapshot = copy;
}

uint32_t GetObjectAttributeSnapshot(const cGameObject& object)
{
    return object.mAttributeSnapshot ? object.mAttributeSnapshot->mHandle : 0;
}

void ReleaseObjectAttributeSnapshot(cGameObject& object)
{
    if (object.mAttributeSnapshot)
        RemoveAttributeSnapshot(object.mAttributeSnapshot->mHandle);
    // Clearing the pointer keeps the object from reaching a freed record and makes a second
    // release do nothing.
    object.mAttributeSnapshot = nullptr;
}

} // namespace Gameplay

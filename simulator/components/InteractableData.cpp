/*
 * Gives an object its use record when it is created, returns the record to the pool when it is
 * destroyed, and answers which interaction the object offers and whether it has uses left. The
 * record hangs on object.mInteractableData, which both hooks test first, so a repeated call does
 * nothing. The two queries ask the door and switch code before they look at the record.
 */
#include "simulator/components/InteractableData.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace OV {

cComponentPool* InteractableComponent::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

bool InteractableComponent::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (object.mInteractableData)
        return false;
    tAssetReader<Noun> noun(object.mNoun);
    const auto* source = static_cast<const cTarnMarker*>(marker);
    const InteractableDef* markerDef = source ? source->mComponentData.mInteractable.Get() : nullptr;
    const InteractableDef* nounDef = noun.Get() ? noun.Get()->mComponentData.mInteractable.Get() : nullptr;
    // The whole definition comes from one source: a marker's definition replaces the noun's, even
    // in fields the marker leaves at 0.
    const InteractableDef* def = markerDef ? markerDef : nounDef;
    if (!def)
        return false;
    cComponentPool* pool = GetPool();
    auto* record = pool ? static_cast<cInteractableData*>(pool->Alloc()) : nullptr;
    if (!record)
        return false;
    record->mOwner = object.mHandle;
    record->mNumTimesUsed = 0;
    record->mUserData = 0;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Having no current simulator counts as not being a client, so the definition is copied then
    // too.
    if (!simulator || !simulator->IsClientMode()) {
        record->mNumUsesAllowed = def->mNumUsesAllowed;
        // The one field that falls back singly: a marker value of 0 with a noun value of 5 gives
        // 5, while a marker value of 3 stays 3.
        record->mChallengeValue = def->mChallengeValue != 0 || !nounDef ? def->mChallengeValue : nounDef->mChallengeValue;
        record->mInteractableAbility = def->mInteractableAbilityKey.mInstance;
        record->mEventIds[0] = def->mStartInteractEventKey.mInstance;
        record->mEventIds[1] = def->mEndInteractEventKey.mInstance;
        record->mEventIds[2] = def->mOptionalInteractEventKey.mInstance;
    }
    object.mInteractableData = record;
    return true;
}

void InteractableComponent::OnObjectDestroyed(cGameObject& object)
{
    if (!object.mInteractableData)
        return;
    if (cComponentPool* pool = GetPool())
        pool->Free(object.mInteractableData);
    // Cleared even when the pool is already gone, so the object keeps no stale pointer.
    object.mInteractableData = nullptr;
}

uint32_t GetInteractionId(const cGameObject& object)
{
    if (const uint32_t door = GetDoorInteractionId(object))
        return door;
    const auto* data = static_cast<const cInteractableData*>(object.mInteractableData);
    return data ? data->mInteractableAbility : 0;
}

bool CanInteract(const cGameObject& object)
{
    const uint32_t kind = GetInteractableKind(object.mNoun);
    if (kind == kInteractableDoor || kind == kInteractableSwitch)
        return true;
    const auto* data = static_cast<const cInteractableData*>(object.mInteractableData);
    // The test is strict: with 2 uses allowed, counts 0 and 1 pass and 2 fails. An allowance of 0
    // means the object cannot be used at all.
    return data && data->mNumTimesUsed < data->mNumUsesAllowed;
}

} // namespace OV

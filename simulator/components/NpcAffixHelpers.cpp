/*
 * Starts affix modifiers on NPCs and answers whether the elite one is running, going through the
 * current server's ability rules. Without those rules nothing starts and the answer is false.
 */
#include "simulator/components/NpcAffixHelpers.h"

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "gameplay/IAbilityEvents.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

void ApplyNPCAffix(const OV::cAssetRef* affixRef, cGameObject* object)
{
    if (!affixRef || !object)
        return;
    OV::cAssetLock lock;
    const auto* affix = static_cast<const OV::NPCAffix*>(OV::AssetCatalog::LockForRead(*affixRef, lock));
    Gameplay::IAbilityEvents* rules = cGameSimulator::GetCurrentServerAbilityEvents();
    // The affix is read only while the lock is held, so the release comes after the start. The
    // object fills both object arguments.
    if (affix && rules)
        rules->StartAbilityInstance(affix->mModifierKey.mInstance, *object, *object, affixRef);
    lock.Release();
}

void ApplyEliteCreateAffix(cGameObject* object)
{
    ApplyNPCAffix(&OV::gEliteCreateAffixRef, object);
}

void ApplyCaptainCreateAffix(cGameObject* object)
{
    ApplyNPCAffix(&OV::gCaptainCreateAffixRef, object);
}

// Looks for the elite affix itself, which is a different reference from the one
// ApplyEliteCreateAffix starts.
bool HasEliteAffix(cGameObject* object)
{
    Gameplay::IAbilityEvents* rules = cGameSimulator::GetCurrentServerAbilityEvents();
    return object && object->mAbilityDataContainer && rules &&
           rules->HasInstanceFromSource(*object, &OV::gEliteAffixRef);
}

// The caller's lock must outlive every use of the returned pointer.
const OV::EliteNPCGlobals* LockEliteNPCGlobals(OV::cAssetLock& lock)
{
    return static_cast<const OV::EliteNPCGlobals*>(OV::AssetCatalog::LockForRead(OV::gEliteNPCGlobalsRef, lock));
}

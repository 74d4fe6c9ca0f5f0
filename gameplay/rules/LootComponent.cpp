/*
 * Attaching takes a loot record from the current simulation's component pool, fills it and stores
 * it in the object's slot; removing gives it back. Both look the pool up anew, so they must run
 * while the simulation that lent the record is current.
 */
#include "gameplay/rules/LootComponent.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LootComponent.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

#include <cstring>

namespace Gameplay {

namespace {

cComponentPool* LootPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, OV::kLootDataComponentId)
               : nullptr;
}

} // namespace

bool AttachLootData(cGameObject& object)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    // An occupied slot is refused, as overwriting it would lose the pointer needed to free the
    // earlier record.
    if (!noun.Get() || object.mLootData ||
        (noun.Get()->mNounType != OV::kNounType_Crystal && noun.Get()->mNounType != OV::kNounType_Loot))
        return false;
    cComponentPool* pool = LootPool();
    auto* record = pool ? static_cast<OV::cLootData*>(pool->Alloc()) : nullptr;
    if (!record)
        return false;
    const uint32_t owner = object.mHandle;
    std::memcpy(record->mReserved0 + 4, &owner, sizeof owner); // the owner follows the handle
    record->mCrystalLevel = 10;
    WriteLootItem(*record, LootItem{});
    record->mDNAAmount = 0.0f;
    object.mLootData = record;
    return true;
}

void RemoveLootData(cGameObject& object)
{
    if (!object.mLootData)
        return;
    if (cComponentPool* pool = LootPool())
        pool->Free(object.mLootData);
    // Cleared even when no pool is found, so the object can be given a record again.
    object.mLootData = nullptr;
}

} // namespace Gameplay

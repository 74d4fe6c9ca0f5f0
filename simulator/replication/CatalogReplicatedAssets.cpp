/*
 * Translates asset ids to catalog slots and back for replication, where 0 means no asset in both
 * directions and is answered without asking the catalog.
 */
#include "simulator/replication/CatalogReplicatedAssets.h"

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

namespace OV {

uint32_t cCatalogReplicatedAssets::EntrySlotOfId(uint32_t id)
{
    return id != 0 ? AssetCatalog::SlotOf(AssetCatalog::FindAsset(id)) : 0;
}

uint32_t cCatalogReplicatedAssets::IdOfEntrySlot(uint32_t slot)
{
    const cAsset* asset = slot != 0 ? AssetCatalog::AssetAt(slot) : nullptr;
    return asset ? asset->mId : 0;
}

} // namespace OV

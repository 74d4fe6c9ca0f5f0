/*
 * Answers the inventory screen's loot questions by forwarding them to the shared loot functions,
 * adding the Flash host, translator and inventory this class holds. Part masks are the exception:
 * they are read here from the part asset.
 */
#include "ui/flash/manager/texts/InventoryLootTexts.h"

#include "data/descriptors/tables/LootParts.h"
#include "gameplay/rules/LootGeneration.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/LootTooltips.h"
#include "ui/flash/screens/ItemCatalogs.h"

bool cInventoryLootTexts::GetPartMasks(uint32_t partAssetId, uint32_t& slotMask, uint32_t& scienceMask)
{
    // An id without a readable part returns false and leaves both masks as they were.
    OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::FindAsset(partAssetId));
    if (!part.Get())
        return false;
    slotMask = part.Get()->mPartBit;
    scienceMask = part.Get()->mScienceMask;
    return true;
}

// The first flag is ignored, so the name is composed the same way for either value.
bool cInventoryLootTexts::GetLootName(const cLootRecord& loot, bool, bool plain, std::u16string& name)
{
    return ComposeKnownLootName(name, loot, plain);
}

bool cInventoryLootTexts::GetPartValue(const cLootRecord& loot, bool, bool, uint64_t& lootId, int32_t& value)
{
    // The outputs are written only once the item info is built, so a failure leaves the caller's
    // values alone.
    Gameplay::cLootItemInfo info;
    if (!BuildLootItemInfo(loot, info))
        return false;
    lootId = info.mId;
    value = info.mPrice;
    return true;
}

uint32_t cInventoryLootTexts::GetRarityColour(int32_t rarity, bool flair)
{
    return OV::GetLootRarityColor(uint32_t(rarity), flair);
}

bool cInventoryLootTexts::BuildLootTooltip(int32_t index, const FlashValue& tooltip, int32_t list)
{
    // mInventory stays null until SetInventory is called and is passed on as it is.
    return InventoryBuildLootTooltip(mFlash, mTranslator, mInventory, ItemCatalogs(), index, tooltip, list);
}

bool cInventoryLootTexts::GetLootImage(int32_t index, int32_t list, FlashValue& out)
{
    return InventoryGetLootImage(mInventory, ItemCatalogs(), index, list, out);
}

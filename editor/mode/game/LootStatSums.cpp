#include "editor/mode/game/LootStatSums.h"

#include "editor/mode/game/LootInventory.h"

#include "gameplay/rules/LootGeneration.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetCatalog.h"

#include <algorithm>

bool BuildTemplateLootInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    if (!record.mpAsset)
        return false;
    Gameplay::LootItem item{};
    item.rigblockAsset = OV::AssetSlot(OV::AssetCatalog::SlotOf(record.mpAsset));
    item.suffixAssetId = record.mWords[0];
    item.prefixAssetId1 = record.mWords[1];
    item.prefixAssetId2 = record.mWords[2];
    item.itemLevel = int32_t(record.mWord4);
    item.rarity = record.mPlainRarity ? 0 : int32_t(record.mQuality);
    return Gameplay::BuildLootItemInfo(info, item);
}

void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&sums)[Gameplay::kLootInfoAttributeCount], LootInfoBuilder builder)
{
    std::fill(std::begin(sums), std::end(sums), 0.0f);
    if (!builder)
        builder = &BuildTemplateLootInfo;
    std::vector<uint64_t> counted;
    for (uint64_t key : partLootKeys)
    {
        if (key == 0 || std::find(counted.begin(), counted.end(), key) != counted.end())
            continue;
        counted.push_back(key);
        if (!inventory)
            continue;
        const cLootTemplate* record = inventory->FindItemTemplate(key);
        const cLootItem* item = inventory->FindItem(key);
        if (!record || !item || item->mFlair)
            continue;
        Gameplay::cLootItemInfo info;
        if (!builder(*record, info))
            continue;
        for (uint32_t i = 0; i < Gameplay::kLootInfoAttributeCount; ++i)
            sums[i] += Gameplay::GetLootInfoAttribute(i, info.mStats, true);
    }
}

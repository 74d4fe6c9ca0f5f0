/*
 * Turns the loot keys of a creature's parts into attribute sums and a weapon damage range. Each
 * counted key is resolved through the inventory to a template, the builder turns that into item
 * info, and its attributes are added index by index while the rule may replace the multiplier. The
 * snapshot overload runs this pass on its own bonus array first, because the damage is derived
 * from the finished sums.
 */
#include "editor/mode/game/LootStatSums.h"

#include "editor/mode/game/LootInventory.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "gameplay/rules/LootCurves.h"
#include "gameplay/rules/LootGeneration.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetCatalog.h"

#include <algorithm>

namespace {

// Indices into the sums: the flat low and high damage bonuses, then the fractions that scale each
// bound.
constexpr uint32_t kMinWeaponDamage = 104;
constexpr uint32_t kMaxWeaponDamage = 105;
constexpr uint32_t kMinWeaponDamagePercent = 106;
constexpr uint32_t kMaxWeaponDamagePercent = 107;

} // namespace

Gameplay::LootItem MakeTemplateLootItem(const cLootTemplate& record)
{
    Gameplay::LootItem item{};
    if (record.mpAsset)
        item.rigblockAsset = OV::AssetSlot(OV::AssetCatalog::SlotOf(record.mpAsset));
    item.suffixAssetId = record.mWords[0];
    item.prefixAssetId1 = record.mWords[1];
    item.prefixAssetId2 = record.mWords[2];
    item.itemLevel = int32_t(record.mWord4);
    item.rarity = record.mPlainRarity ? 0 : int32_t(record.mQuality);
    return item;
}

bool BuildTemplateLootInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    if (!record.mpAsset)
        return false;
    return Gameplay::BuildLootItemInfo(info, MakeTemplateLootItem(record));
}

bool TemplateWeaponMultiplier(const cLootTemplate& record, float& multiplier)
{
    // The asset test comes first, so a template without a part asset leaves the multiplier
    // untouched.
    return record.mpAsset && Gameplay::GetLootWeaponDamage(MakeTemplateLootItem(record), multiplier);
}

void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&sums)[Gameplay::kLootInfoAttributeCount], LootInfoBuilder builder, float* multiplier,
                       LootMultiplierRule rule)
{
    // Reset before any lookup, so an empty key list or a null inventory still yields zero sums and
    // a multiplier of 1.
    std::fill(std::begin(sums), std::end(sums), 0.0f);
    if (multiplier)
        *multiplier = 1.0f;
    if (!builder)
        builder = &BuildTemplateLootInfo;
    if (!rule)
        rule = &TemplateWeaponMultiplier;
    std::vector<uint64_t> counted;
    for (uint64_t key : partLootKeys)
    {
        // Key 0 is a part without loot. Keys 7, 0, 7, 9 count items 7 and 9 once each.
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
        // Reached only for items whose info could be built. The result is not needed, since a rule
        // that gives no multiplier leaves the earlier one standing.
        if (multiplier)
            rule(*record, *multiplier);
    }
}

void ComputeLootWeaponDamage(const float (&sums)[Gameplay::kLootInfoAttributeCount], float multiplier,
                             float baseLow, float baseHigh, float& low, float& high)
{
    // With a flat sum of 5, base 10, multiplier 2 and a fraction of 0.2 this is (5 + 20) x 1.2 =
    // 30. If high then came to 24, it would be raised to 30.
    low = (sums[kMinWeaponDamage] + baseLow * multiplier) * (1.0f + sums[kMinWeaponDamagePercent]);
    high = (sums[kMaxWeaponDamage] + baseHigh * multiplier) * (1.0f + sums[kMaxWeaponDamagePercent]);
    if (low > high)
        high = low;
}

void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       cAttributeData& snapshot, const OV::PlayerClass* creatureClass, LootInfoBuilder builder,
                       LootMultiplierRule rule)
{
    // The bonus array itself serves as the sums array, so its size must match the loot attribute
    // count.
    static_assert(sizeof snapshot.mBonusValues == sizeof(float) * Gameplay::kLootInfoAttributeCount);
    float multiplier = 1.0f;
    SumLootAttributes(inventory, partLootKeys, snapshot.mBonusValues, builder, &multiplier, rule);
    // Without a class record the cached damage keeps its previous values, although the bonuses are
    // already replaced.
    if (creatureClass)
        ComputeLootWeaponDamage(snapshot.mBonusValues, multiplier, creatureClass->mWeaponMinDamage,
                                creatureClass->mWeaponMaxDamage, snapshot.mCachedWeaponMinDamage,
                                snapshot.mCachedWeaponMaxDamage);
}

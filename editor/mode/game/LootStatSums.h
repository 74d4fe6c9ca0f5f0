#pragma once
// The sums of the attribute bonuses of a creature's loot parts, from the loot keys of its part
// records in order: each loot item once (a part and its twin share a key), flair items and
// items whose records are missing left out. A weapon part also sets the multiplier of the
// creature's own weapon damage, from which the creature's weapon damage with its loot follows.

#include "gameplay/rules/LootInfoAttributes.h"

#include <cstdint>
#include <vector>

class LootInventory;
class cAttributeData;
struct cLootTemplate;
namespace Gameplay {
struct cLootItemInfo;
struct LootItem;
}
namespace OV {
struct PlayerClass;
}

// Builds the description of a loot template; false when it cannot be built.
using LootInfoBuilder = bool (*)(const cLootTemplate& record, Gameplay::cLootItemInfo& info);
// Sets the multiplier an item of the template gives the creature's weapon damage; false, the
// multiplier left as it is, for a template that gives none.
using LootMultiplierRule = bool (*)(const cLootTemplate& record, float& multiplier);

// The loot rules' item of a template: its part asset, the base asset and two modifier assets
// of template words 1 to 3, level word 4, rarity its quality (0 when the template is marked
// plain).
Gameplay::LootItem MakeTemplateLootItem(const cLootTemplate& record);
// The description of that item; false when it cannot be built.
bool BuildTemplateLootInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info);
// A weapon part's weapon damage at its level (the loot rules' scaler times the level curve);
// other parts give none.
bool TemplateWeaponMultiplier(const cLootTemplate& record, float& multiplier);

// Sets the sums to the bonuses of the keys' items (percentage attributes as fractions); when
// asked, the multiplier starts at 1 and each counted item may set it (the last one that does
// holds).
void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&sums)[Gameplay::kLootInfoAttributeCount], LootInfoBuilder builder = nullptr,
                       float* multiplier = nullptr, LootMultiplierRule rule = nullptr);

// The creature's weapon damage with its loot: low = (sum[104] + base low x multiplier) x (1 +
// sum[106]), high = (sum[105] + base high x multiplier) x (1 + sum[107]), high raised to low
// when low is greater.
void ComputeLootWeaponDamage(const float (&sums)[Gameplay::kLootInfoAttributeCount], float multiplier,
                             float baseLow, float baseHigh, float& low, float& high);

// The same sums into the snapshot's bonus values; with the creature's class record, its weapon
// damage bounds (the class's own weapon damage as the base) into the snapshot's weapon damage.
void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       cAttributeData& snapshot, const OV::PlayerClass* creatureClass,
                       LootInfoBuilder builder = nullptr, LootMultiplierRule rule = nullptr);

#pragma once
// The sums of the attribute bonuses of a creature's loot parts, from the loot keys of its part
// records in order: each loot item once (a part and its twin share a key), flair items and
// items whose records are missing left out.

#include "gameplay/rules/LootInfoAttributes.h"

#include <cstdint>
#include <vector>

class LootInventory;
struct cLootTemplate;
namespace Gameplay {
struct cLootItemInfo;
}

// Builds the description of a loot template; false when it cannot be built.
using LootInfoBuilder = bool (*)(const cLootTemplate& record, Gameplay::cLootItemInfo& info);
// The loot rules' description of the item the template makes: its part asset, the base asset
// and two modifier assets of template words 1 to 3, level word 4, rarity its quality (0 when
// the template is marked plain).
bool BuildTemplateLootInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info);

// Sets the sums to the bonuses of the keys' items (percentage attributes as fractions).
void SumLootAttributes(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&sums)[Gameplay::kLootInfoAttributeCount], LootInfoBuilder builder = nullptr);

#pragma once
// The gear score of a creature and the points figure derived from it, from the loot keys of
// the creature's part records in order (0 for a part that is no loot part).

#include <cstdint>
#include <vector>

class LootInventory;

inline constexpr int kGearLevelPlaces = 6;

// The item levels (template word 4) of the first six distinct loot parts that have a level
// above 0; a key seen before (a part's twin), a flair item, a missing item or template, or a
// template marked plain gives nothing. Places without a level hold 0.
void CollectGearLevels(const LootInventory& inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&levels)[kGearLevelPlaces]);
// gear = the sum over the six places of 50 x the level curve at the rounded level; points =
// the level whose curve value reaches gear / 300. False, both left as they are, without an
// inventory.
bool ComputeGearAndPoints(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys, float& gear,
                          float& points);

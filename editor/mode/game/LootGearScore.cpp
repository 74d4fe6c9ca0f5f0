/*
 * Picks up to six item levels from a creature's loot keys and turns them into gear and points.
 * ComputeGearAndPoints collects the levels, then leaves the arithmetic to the level curves.
 */
#include "editor/mode/game/LootGearScore.h"

#include "editor/mode/game/LootInventory.h"

#include "gameplay/rules/LootCurves.h"

#include <algorithm>

void CollectGearLevels(const LootInventory& inventory, const std::vector<uint64_t>& partLootKeys,
                       float (&levels)[kGearLevelPlaces])
{
    std::fill(std::begin(levels), std::end(levels), 0.0f);
    std::vector<uint64_t> seen;
    int taken = 0;
    for (uint64_t key : partLootKeys)
    {
        // Stops before a seventh level would be written past the array.
        if (taken == kGearLevelPlaces)
            break;
        if (key == 0 || std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        const cLootItem* item = inventory.FindItem(key);
        if (!item || item->mFlair)
            continue;
        seen.push_back(key);
        const cLootTemplate* record = inventory.FindItemTemplate(key);
        if (!record || record->mPlainRarity)
            continue;
        const int32_t level = int32_t(record->mWord4);
        // Places are used up by levels, not by keys: keys 5, 5, 0, 8 with levels 12 and 20 give
        // 12, 20, 0, 0, 0, 0.
        if (level > 0)
            levels[taken++] = float(level);
    }
}

bool ComputeGearAndPoints(const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys, float& gear,
                          float& points)
{
    if (!inventory)
        return false;
    float levels[kGearLevelPlaces];
    CollectGearLevels(*inventory, partLootKeys, levels);
    // Points come before gear in this call, the reverse of this function's own order; both are
    // floats, so the compiler would not notice a swap.
    Gameplay::LevelForSixPartLevels(levels, points, gear);
    return true;
}

#pragma once
// The loot curves and lookups over the loot preferences ("_generated/lootpreferences1
// .lootpreferences"): point value by item level and its inverse, item level by level and
// rarity, the weapon damage of an item, and the player-count, experience and level-scale lists
// of the gameplay tuning values.
//
// Levels: a level L splits into major L / N + 1 and minor L mod N, N the minor levels per major
// level (tuning value 43); a remainder of 0 gives minor N and one major less (4 is 1/4, 5 is
// 2/1).
//
// Each locked form reads the preferences under a read lock for the call and gives the stated
// default without them; the forms that take a record are the same rules over a given record
// (null meaning no asset).

#include <cstdint>

namespace OV {
struct LootPreferences;
}

namespace Gameplay {

struct LootItem;

struct cLootLevel
{
    int32_t mMajor;
    int32_t mMinor;
};
cLootLevel SplitLootLevel(int32_t level);

// The product of the curve pairs' bases, each to the power of its whole number of levels, until
// itemLevel levels are used; 1 without the record or pairs.
float PointValueForLevel(const OV::LootPreferences* preferences, int32_t itemLevel);
float PointValueForLevel(int32_t itemLevel);
// The level whose point value reaches value (rounded up); 0 without the record.
float LevelForPointValue(const OV::LootPreferences* preferences, float value);
void LevelForPointValue(float value, float& outLevel);
// The level of six part levels (sum of 50 x their point values, over 300) and that sum.
void LevelForSixPartLevels(const float levels[6], float& outLevel, float& outPointSum);
// The level of three point values (0 counts as 300), their sum over 900.
float LevelForThreeValues(const float values[3]);
// major x majorLevelMultiplier + minor x minorLevelMultiplier + bonuses + rarity step x
// rarityLevelMultiplier; 1 without the record.
int32_t ComputeItemLevel(const OV::LootPreferences* preferences, int32_t level, int32_t rarity, bool bonus,
                         int32_t partyCount);
int32_t ComputeItemLevel(int32_t level, int32_t rarity, bool bonus, int32_t partyCount);
// When the party's levels differ in the current simulation, raises the item level to that of a
// roll at max(playerLevel - 4, 1).
void RaiseItemLevelForParty(LootItem& item, int32_t playerLevel);
// A weapon part's damage: weaponDamage_Scaler x its point value; false (out untouched) for
// another part or none.
bool GetLootWeaponDamage(const LootItem& item, float& out);

// Tuning lookups.
// Entry override - 1 of the player-count health bonus list (the override tuning value, when
// above 0 and in the list), else entry players - 1 of the current simulation; 0 otherwise.
float GetPlayerCountHealthBonus();
// The same over the damage-scale list; 1 otherwise.
float GetPlayerCountDamageScale();
// The 1-based position of the first experience threshold >= experience; 1 when none.
int32_t LevelForExperience(int32_t experience);
// 0 below level 2, else threshold level - 2 plus 1; 0 past the list.
int32_t ExperienceForLevel(int32_t level);
// Threshold level - 1: the last experience of the level; 0 below level 1 or past the list.
int32_t LastExperienceForLevel(int32_t level);
// Entry index of the level-scale list; 1 outside it.
float GetLevelScale(int32_t index);

} // namespace Gameplay

#pragma once
// The load hooks of the loot parts and the loot preferences, and readers of what they derive:
// the part kinds, the drop-rarity chance rows and the exponent base pairs.

#include <cstddef>
#include <cstdint>

namespace OV {

class IAssetIdLookup;
struct LootPreferences;

// Installs the asset id lookup the part hook uses (null: none); returns the previous one.
IAssetIdLookup* SetLootAssetIdLookup(IAssetIdLookup* lookup);

// One part kind of the preferences, in the order offense, defense, utility, weapon, foot,
// grasper (20 bytes, as stored).
struct cLootPartKind
{
    float mChance; // the working chance (cumulative after the loot rules' update)
    float mWeight; // the field value, never changed
    uint32_t mPartTypeName; // arena text of the part-type name
    int32_t mMinDropLevel;
    uint32_t mPartTypeBit;
};
static_assert(sizeof(cLootPartKind) == 20);

inline constexpr uint32_t kLootPartKindCount = 6;
inline constexpr uint32_t kLootRarityRows = 4;
inline constexpr uint32_t kLootRarityChances = 19;

// The six part kinds, or null before the post-load hook has run.
const cLootPartKind* LootPartKinds(const LootPreferences& preferences);

// The exponent base pairs (two floats each) and their number; null (0) when there are none.
const float* LootExponentBases(const LootPreferences& preferences, uint32_t* pairs);

// Reads comma-separated numbers from text (at most capacity characters) into values, at most
// count of them; a number the text does not give leaves its value as it was. Returns the
// number of positions the text gives.
size_t ReadLootNumbers(const char* text, size_t capacity, float* values, size_t count);

} // namespace OV

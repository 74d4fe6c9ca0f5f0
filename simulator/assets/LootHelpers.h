#pragma once
// Helpers the loot and attribute code shares: rarity colours, the display form and short codes
// of attribute values, sums over attribute value blocks, rarity distributions, and the value
// parser of marker records.

#include <cstdint>

namespace OV {

class cAsset;
struct EnumPair;
struct LootPreferences;

inline constexpr uint32_t kAttributeSlotCount = 112;
// A value block: 3 header words, then 4 sets of 136 floats (the first 112 are attributes 0..111).
inline constexpr uint32_t kAttributeBlockHeaderWords = 3;
inline constexpr uint32_t kAttributeSetFloats = 136;
inline constexpr uint32_t kAttributeSetCount = 4;
inline constexpr uint32_t kLootValueTableFloats = 14 * 8;

// 0xRRGGBB of a rarity 0..6; white for others and when forced.
uint32_t GetLootRarityColor(uint32_t rarity, bool forceWhite);
bool IsPercentAttribute(uint32_t attribute);
// The value of the attribute in a value set (3 header words, then the floats); a hundredth
// of it for a percent attribute shown as percent.
float GetAttributeDisplayValue(uint32_t attribute, const float* valueSet, bool asPercent);
// The short code ("HLTH"); null when the attribute has none.
const char* GetAttributeAbbreviation(uint32_t attribute);
// The attributes whose sum over the block's first three sets is above 0.
uint32_t CountPositiveAttributeTotals(const float* block);
// Adds every set of the block into the totals (3 header words, then 112 floats), except the
// base stats, which the totals keep.
void AddAttributeSets(float* totals, const float* block, bool enabled);
// {suffix, prefix 1, prefix 2, standard} of a rarity; out unchanged for an unknown rarity.
void GetRarityDistribution(const LootPreferences& preferences, uint32_t rarity, float (&out)[4]);
void CopyLootValueTable(float* destination, const float* source);
// The weapon damage scaler of the loot preferences; 1 without them.
float GetWeaponDamageScaler();

// value x 0.5 rounded to nearest, ties to even.
int32_t HalfRounded(int32_t value);

// A marker field's value from text, as the asset data parser reads it, except that an asset
// field is left unchanged. charCount is the capacity of a char field, terminator included.
void ParseMarkerValueText(void* destination, const char* text, uint32_t typeId, const EnumPair* enums,
                          uint32_t enumCount, uint32_t charCount);

} // namespace OV

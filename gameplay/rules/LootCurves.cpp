/*
 * Converts between levels and point values along a curve of pairs, and builds item levels and
 * weapon damage on it. The forms that take no record open the loot preferences with a reader held
 * for the call and pass the pointer to the form that does the arithmetic, which accepts null.
 * Tuning lists are fetched on each call and indexes are checked against their size, so a short or
 * empty list gives a default.
 */
#include "gameplay/rules/LootCurves.h"

#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Gameplay {

namespace {

constexpr uint32_t kLootPreferencesRef = 2; // in the loot module's references
constexpr uint32_t kWeaponBit = 1u << 6;

// Tuning values by order number.
constexpr uint32_t kHealthBonusList = 32;
constexpr uint32_t kDamageScaleList = 33;
constexpr uint32_t kPlayerCountOverride = 37;
constexpr uint32_t kLevelScaleList = 190;

// levels rounded to the nearest whole number, held within the range of a level.
int32_t RoundedLevels(float levels)
{
    // NaN is the one value unequal to itself; it has to go before the clamp, which would let it
    // through to an undefined integer conversion.
    if (!(levels == levels))
        return 0;
    return int32_t(std::clamp<double>(std::round(double(levels)), -2147483648.0, 2147483647.0));
}

// Entry override - 1, else entry players - 1, of a tuning list; fallback otherwise.
float PlayerCountEntry(uint32_t list, float fallback)
{
    // An override beyond the list is passed over, not clamped: with four entries, 3 gives
    // values[2], while 5 falls through to the player count.
    const std::vector<float>& values = GetTuningFloatArray(list);
    const int32_t override = GetTuningInt(kPlayerCountOverride);
    if (override > 0 && values.size() >= size_t(override))
        return values[size_t(override) - 1];
    const uint32_t players = cGameSimulator::CountCurrentPlayers(true);
    if (players > 0 && values.size() >= players)
        return values[players - 1];
    return fallback;
}

} // namespace

cLootLevel SplitLootLevel(int32_t level)
{
    const int32_t n = std::max(GetTuningInt(Tuning::kMinorLevelsPerMajor), 1);
    // Widened because the + 1 would overflow at INT32_MAX when n is 1. With n = 4, level 7 gives 7
    // / 4 + 1 = 2 and minor 3; level 8 first gives 3 and remainder 0, which the branch below turns
    // into 2 and 4.
    int64_t major = int64_t(level) / n + 1;
    int32_t minor = level % n;
    if (minor == 0) {
        minor = n;
        --major;
    }
    return {int32_t(std::min<int64_t>(major, INT32_MAX)), minor};
}

float PointValueForLevel(const OV::LootPreferences* preferences, int32_t itemLevel)
{
    uint32_t pairs = 0;
    const float* bases = preferences ? OV::LootExponentBases(*preferences, &pairs) : nullptr;
    // In 32-bit floats throughout, step by step, as the curve is defined.
    float p = 1.0f;
    int32_t used = 0;
    for (uint32_t i = 0; bases && i < pairs && used < itemLevel; ++i) {
        const float base = bases[2 * i];
        // The last pair reached is cut to the levels still owed. With pairs (1.1, 10) and (1.05,
        // 20), item level 15 gives 1.1^10 x 1.05^5; an item level of 0 or less never enters the
        // loop and gives 1.
        const int32_t n = std::min(RoundedLevels(bases[2 * i + 1]), itemLevel - used);
        p *= std::pow(base, float(n));
        used += n;
    }
    return p;
}

float LevelForPointValue(const OV::LootPreferences* preferences, float value)
{
    // No points (or no number at all) is no level: the logarithms below would give -inf or NaN.
    if (!std::isfinite(value) || value <= 0.0f)
        return 0.0f;
    uint32_t pairs = 0;
    const float* bases = preferences ? OV::LootExponentBases(*preferences, &pairs) : nullptr;
    float level = 0.0f;
    for (uint32_t i = 0; bases && i < pairs; ++i) {
        const float base = bases[2 * i];
        const float levels = bases[2 * i + 1];
        const float e = std::pow(base, levels - level);
        if (value > e) {
            value /= e;
            level = levels;
            continue;
        }
        // The value ends within this pair, so its logarithm to the pair's base is the number of
        // levels needed: in a first pair of base 2 and 10 levels, a value of 5 gives log2 5 =
        // 2.32, hence level 3.
        const float lnBase = std::log(base);
        if (lnBase == 0.0f)
            return level; // a base of 1 never grows the value
        return level + std::ceil(std::log(value) / lnBase);
    }
    return level;
}

int32_t ComputeItemLevel(const OV::LootPreferences* preferences, int32_t level, int32_t rarity, bool bonus,
                         int32_t partyCount)
{
    if (!preferences)
        return 1;
    const int32_t n = std::max(GetTuningInt(Tuning::kMinorLevelsPerMajor), 1);
    const cLootLevel split = SplitLootLevel(level);
    // Each member beyond the first adds a level, up to 3: parties of 3 and 5 add 2 and 3. The last
    // minor level of a major adds none.
    const int64_t extra = partyCount >= 2 && split.mMinor != n ? std::min(int64_t(partyCount) - 1, int64_t(3)) : 0;
    const int64_t lastBonus = rarity >= 4 && split.mMinor == n ? preferences->mLastMinorLevelBonus : 0;
    const int64_t flagBonus = bonus ? preferences->mLastMinorLevelBonus : 0;
    // The step starts over at rarity 4: rarities 1, 2, 3 give 0, 1, 2, and 4, 5 give 0, 1.
    const int64_t rarityStep = rarity <= 3 ? int64_t(rarity) - 1 : int64_t(rarity) - 4;
    // Summed wide and held within a level, whatever the multipliers of the data.
    const int64_t level64 = int64_t(split.mMajor) * preferences->mMajorLevelMultiplier +
                            int64_t(split.mMinor) * preferences->mMinorLevelMultiplier + flagBonus + lastBonus + extra +
                            rarityStep * preferences->mRarityLevelMultiplier;
    return int32_t(std::clamp<int64_t>(level64, INT32_MIN, INT32_MAX));
}

float PointValueForLevel(int32_t itemLevel)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    return PointValueForLevel(preferences.Get(), itemLevel);
}

void LevelForPointValue(float value, float& outLevel)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    outLevel = LevelForPointValue(preferences.Get(), value);
}

void LevelForSixPartLevels(const float levels[6], float& outLevel, float& outPointSum)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    // Six parts worth 1 point each sum to 300, so dividing by 300 gives the mean point value.
    // Without preferences each part counts as 1, which leaves a sum of 300 and level 0.
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i)
        sum += 50.0f * PointValueForLevel(preferences.Get(), RoundedLevels(levels[i]));
    outPointSum = sum;
    outLevel = LevelForPointValue(preferences.Get(), sum * (1.0f / 300.0f));
}

float LevelForThreeValues(const float values[3])
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    float sum = 0.0f;
    // Values 300, 0 and 600 sum to 1200 and give 1200 / 900 = 1.33, the mean in units of 300.
    for (int i = 0; i < 3; ++i)
        sum += values[i] == 0.0f ? 300.0f : values[i];
    return LevelForPointValue(preferences.Get(), sum * (1.0f / 900.0f));
}

int32_t ComputeItemLevel(int32_t level, int32_t rarity, bool bonus, int32_t partyCount)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    return ComputeItemLevel(preferences.Get(), level, rarity, bonus, partyCount);
}

void RaiseItemLevelForParty(LootItem& item, int32_t playerLevel)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || !simulator->IsGameSidekicking())
        return;
    // Player level 10 rolls at 6 and level 3 at 1. The max below means an item's level is never
    // lowered.
    const int32_t level = ComputeItemLevel(std::max(playerLevel - 4, 1), item.rarity, false, 1);
    item.itemLevel = std::max(item.itemLevel, level);
}

bool GetLootWeaponDamage(const LootItem& item, float& out)
{
    OV::tAssetReader<OV::LootRigblock> part(item.rigblockAsset ? OV::AssetCatalog::AssetAt(item.rigblockAsset.Offset())
                                                               : nullptr);
    if (!part.Get() || !(part.Get()->mPartBit & kWeaponBit))
        return false;
    out = OV::GetWeaponDamageScaler() * PointValueForLevel(item.itemLevel);
    return true;
}

float GetPlayerCountHealthBonus()
{
    return PlayerCountEntry(kHealthBonusList, 0.0f);
}

float GetPlayerCountDamageScale()
{
    return PlayerCountEntry(kDamageScaleList, 1.0f);
}

int32_t LevelForExperience(int32_t experience)
{
    const std::vector<int32_t>& thresholds = GetTuningIntArray(Tuning::kExperienceThresholds);
    // The first match wins, so the thresholds must ascend. With 100 and 250, experience 100 is
    // still level 1 and 101 is level 2.
    for (size_t i = 0; i < thresholds.size(); ++i)
        if (thresholds[i] >= experience)
            return int32_t(i) + 1;
    return 1;
}

int32_t ExperienceForLevel(int32_t level)
{
    const std::vector<int32_t>& thresholds = GetTuningIntArray(Tuning::kExperienceThresholds);
    // Testing level < 2 first keeps a negative difference from wrapping to a huge size_t. With a
    // first threshold of 100, level 2 starts at 101.
    if (level < 2 || size_t(level - 2) >= thresholds.size())
        return 0;
    return thresholds[size_t(level - 2)] + 1;
}

int32_t LastExperienceForLevel(int32_t level)
{
    const std::vector<int32_t>& thresholds = GetTuningIntArray(Tuning::kExperienceThresholds);
    return level >= 1 && size_t(level - 1) < thresholds.size() ? thresholds[size_t(level - 1)] : 0;
}

float GetLevelScale(int32_t index)
{
    const std::vector<float>& scales = GetTuningFloatArray(kLevelScaleList);
    // The negative test must come before the cast, for the same wrap.
    return index < 0 || size_t(index) >= scales.size() ? 1.0f : scales[size_t(index)];
}

LootItem ReadLootItem(const OV::cLootData& loot)
{
    // These tie the byte copies here and in WriteLootItem to the record's layout: moving a checked
    // field, or growing LootItem past the record's end, fails the build instead of corrupting
    // loot.
    static_assert(offsetof(OV::cLootData, mLootItem_id) == kLootItemOffset);
    static_assert(offsetof(OV::cLootData, mReserved48) == kLootItemOffset + offsetof(LootItem, reserved));
    static_assert(kLootItemOffset + sizeof(LootItem) <= sizeof(OV::cLootData));
    LootItem item;
    std::memcpy(&item, reinterpret_cast<const uint8_t*>(&loot) + kLootItemOffset, sizeof item);
    return item;
}

void WriteLootItem(OV::cLootData& loot, const LootItem& item)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&loot) + kLootItemOffset, &item, sizeof item);
}

} // namespace Gameplay

/*
 * Rolls loot items and works out what they are worth. RollLootItem picks a part slot, a rarity and
 * an item level, then a part, a suffix and up to two prefixes that fit them. BuildLootItemInfo
 * starts from an already stored item and looks the same records up again. Both end in
 * ComposeLootItemInfo, which makes no rolls of its own and turns the records into stats, a price
 * and name lists. Slot and rarity rolls come from the simulator's random source, asset picks from
 * the shared loot generator. The slot table inside the loaded preferences is rebuilt when the
 * level changes.
 */
#include "gameplay/rules/LootGeneration.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/LootAffixHooks.h"
#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/tables/LootAffixes.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/rules/LootCurves.h"
#include "gameplay/rules/LootItem.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Gameplay {

namespace {

constexpr uint32_t kLootPreferencesRef = 2;
// Tested against a part's mPartBit to decide which base stat it brings.
constexpr uint32_t kGrasperBit = 1u << 4;
constexpr uint32_t kFootBit = 1u << 5;
constexpr uint32_t kWeaponBit = 1u << 6;
constexpr uint32_t kSlots = 112;

// The level the slot table was last built for. It does not record which table that was, so a newly
// loaded table needs ResetPartSlotChances before the same level is asked for again.
int32_t gPreviousSlotLevel = 0;

Zo::StdC::RandomLCG gLootGenerator;

// The 112 stats of an affix record, which lie in slot order from its first stat field.
template <class tAffix>
void CopyStats(const tAffix* affix, float* out)
{
    // A missing affix leaves the target as it was; ComposeLootItemInfo counts on that, since its
    // block starts out as zeros.
    if (affix)
        std::memcpy(out, reinterpret_cast<const uint8_t*>(affix) + offsetof(tAffix, mStrength), sizeof(float) * kSlots);
}
// The copy runs over the fields as one array of floats, so it must end before mModifierGranted. If
// a record loses stat fields, the build stops here instead of copying other data as stats.
static_assert(offsetof(OV::LootSuffix, mStrength) + sizeof(float) * kSlots <= offsetof(OV::LootSuffix, mModifierGranted));
static_assert(offsetof(OV::LootPrefix, mStrength) + sizeof(float) * kSlots <= offsetof(OV::LootPrefix, mModifierGranted));

// The point-bought stats and their cost fields.
struct cPointCost
{
    uint32_t mSlot;
    int32_t OV::LootPreferences::*mCost;
};
// ComposeLootItemInfo overwrites these slots with bought values; slots not listed keep the plain
// sum. The order of the rows does not matter, but each slot must be below kSlots.
constexpr cPointCost kPointCosts[] = {
    {0, &OV::LootPreferences::mPointCost_Strength},
    {1, &OV::LootPreferences::mPointCost_Dexterity},
    {2, &OV::LootPreferences::mPointCost_Mind},
    {4, &OV::LootPreferences::mPointCost_Health},
    {5, &OV::LootPreferences::mPointCost_Mana},
    {10, &OV::LootPreferences::mPointCost_Critical},
    {7, &OV::LootPreferences::mPointCost_Dodge},
    {9, &OV::LootPreferences::mPointCost_Deflection},
    {102, &OV::LootPreferences::mPointCost_PhysicalDamageDecreaseFlat},
    {103, &OV::LootPreferences::mPointCost_EnergyDamageDecreaseFlat},
    {104, &OV::LootPreferences::mPointCost_MinWeaponDamage},
    {105, &OV::LootPreferences::mPointCost_MaxWeaponDamage},
    {108, &OV::LootPreferences::mPointCost_DirectAttackDamage},
};

// A missing list gives an empty text. An entry without a name keeps its place between the commas,
// as in "A,,C".
std::string JoinNames(const OV::tArenaPointer<OV::LootData>& list, uint32_t count)
{
    std::string text;
    const uint32_t n = list.Get() ? count : 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0)
            text += ",";
        if (const char* name = OV::LootNameAt(list, n, i))
            text += name;
    }
    return text;
}

void ListOfType(const char* query, std::vector<OV::cAsset*>& out)
{
    std::vector<OV::AssetCatalog::AssetQueryResult> found;
    OV::AssetCatalog::ListAssetsOfType(query, found);
    out.clear();
    out.reserve(found.size());
    for (const auto& result : found)
        out.push_back(result.mAsset);
}

// The list must not be empty, because its size is the limit of the draw and the result indexes it
// directly. The index is handed back so that a caller can tell two picks apart.
OV::cAsset* Pick(const std::vector<OV::cAsset*>& list, uint32_t* index)
{
    *index = GetLootGenerator().RandomLimit(uint32_t(list.size()));
    return list[*index];
}

} // namespace

// Returns the generator itself, so seeding it or drawing from it elsewhere changes which assets
// Pick chooses next.
Zo::StdC::RandomLCG& GetLootGenerator()
{
    return gLootGenerator;
}

void ResetPartSlotChances()
{
    gPreviousSlotLevel = 0;
}

// Turns weights into running totals that PickPartSlot can search. Weights 30, 10 and 60 become
// shares 0.3, 0.1 and 0.6, are sorted to 0.1, 0.3, 0.6 and end as 0.1, 0.4, 1.0. Sorting moves
// whole rows, so a row's index does not identify a slot; mPartTypeBit does. The weights themselves
// stay as they were, which lets the next level start afresh.
void UpdatePartSlotChances(OV::cLootPartKind* table, uint32_t count, int32_t level)
{
    if (!table || level == gPreviousSlotLevel)
        return;
    gPreviousSlotLevel = level;
    float total = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        table[i].mChance = level < table[i].mMinDropLevel ? 0.0f : table[i].mWeight;
        total += table[i].mChance;
    }
    // No slot is open at this level. The chances stay 0, and the division below is avoided.
    if (total <= 0.0f)
        return;
    for (uint32_t i = 0; i < count; ++i)
        table[i].mChance /= total;
    // Stable, so slots with equal chances keep their order relative to each other.
    std::stable_sort(table, table + count,
                     [](const OV::cLootPartKind& a, const OV::cLootPartKind& b) { return a.mChance < b.mChance; });
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        sum += table[i].mChance;
        table[i].mChance = sum;
    }
}

uint32_t PickPartSlot(const OV::cLootPartKind* table, uint32_t count, float x)
{
    for (uint32_t i = 0; table && i < count; ++i)
        if (table[i].mChance >= x)
            return table[i].mPartTypeBit;
    return 0;
}

// The thresholds count down from 100. With c = 40, d = 15 and e = 5, rolls up to 60 are basic, 61
// to 85 uncommon, 86 to 95 rare and 96 to 100 epic. A unique item ignores c and has no basic
// grade, so rolls up to 85 are unique uncommon.
int32_t RarityForRoll(int32_t roll, bool unique, int32_t c, int32_t d, int32_t e)
{
    if (!unique) {
        if (roll <= 100 - c)
            return kRarityBasic;
        return roll <= 100 - d ? kRarityUncommon : roll <= 100 - e ? kRarityRare : kRarityEpic;
    }
    return roll <= 100 - d ? kRarityUniqueUncommon : roll <= 100 - e ? kRarityUniqueRare : kRarityUniqueEpic;
}

void ListLootParts(uint32_t partMask, int32_t itemLevel, bool unique, std::vector<OV::cAsset*>& out)
{
    std::vector<OV::cAsset*> all;
    ListOfType(".LootRigblock", all);
    out.clear();
    for (OV::cAsset* asset : all) {
        OV::tAssetReader<OV::LootRigblock> part(asset);
        const OV::LootRigblock* p = part.Get();
        // One shared bit is enough for the mask, and both level limits are inclusive.
        if (p && p->mIsUnique == unique && (p->mPartBit & partMask) != 0 && p->mMinLevel <= itemLevel &&
            itemLevel <= p->mMaxLevel)
            out.push_back(asset);
    }
}

void ListLootSuffixes(uint32_t partMask, int32_t itemLevel, int32_t rarity, std::vector<OV::cAsset*>& out)
{
    std::vector<OV::cAsset*> all;
    ListOfType(".LootSuffix", all);
    out.clear();
    for (OV::cAsset* asset : all) {
        OV::tAssetReader<OV::LootSuffix> suffix(asset);
        const OV::LootSuffix* s = suffix.Get();
        // Depends on the numbering of the rarities: 0 accepts only suffixes marked basic, and
        // those above 3 require a unique suffix, while the rest refuse one.
        if (s && s->mIsUnique == (rarity > 3) && (rarity != 0 || s->mIsBasic) && (s->mPartMask & partMask) != 0 &&
            s->mMinLevel <= itemLevel && itemLevel <= s->mMaxLevel)
            out.push_back(asset);
    }
}

// Prefixes are matched by part mask alone; neither item level nor rarity narrows the list.
void ListLootPrefixes(uint32_t partMask, std::vector<OV::cAsset*>& out)
{
    std::vector<OV::cAsset*> all;
    ListOfType(".LootPrefix", all);
    out.clear();
    for (OV::cAsset* asset : all) {
        OV::tAssetReader<OV::LootPrefix> prefix(asset);
        if (prefix.Get() && (prefix.Get()->mPartMask & partMask) != 0)
            out.push_back(asset);
    }
}

// The order of steps matters: the item level depends on the rarity, and the part and suffix lists
// depend on the item level. Moving a draw would also change which items a given random sequence
// yields. On failure info and item are left untouched, though outRoll may already be set.
bool RollLootItem(int32_t level, bool unique, int32_t c, int32_t d, int32_t e, cLootItemInfo& info, LootItem& item,
                  int32_t& outRoll, bool bonus, int32_t partyCount)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    const OV::LootPreferences* prefs = preferences.Get();
    if (!prefs)
        return false;
    // The slot table is the preferences' working state, kept with the loaded record.
    auto* table = const_cast<OV::cLootPartKind*>(OV::LootPartKinds(*prefs));
    UpdatePartSlotChances(table, OV::kLootPartKindCount, level);
    const uint32_t partMask = PickPartSlot(table, table ? OV::kLootPartKindCount : 0, cGameSimulator::RandomFloat());
    // Rounding up gives whole rolls from 1 to 100, so 0.374 becomes 38; only a draw of exactly 0
    // gives 0.
    const int32_t roll = int32_t(std::ceil(cGameSimulator::RandomFloat() * 100.0f));
    outRoll = roll;
    const int32_t rarity = RarityForRoll(roll, unique, c, d, e);
    const int32_t itemLevel = ComputeItemLevel(prefs, level, rarity, bonus, partyCount);

    std::vector<OV::cAsset*> parts, suffixes, prefixes;
    ListLootParts(partMask, itemLevel, unique, parts);
    // Pick cannot take an empty list, so each list is tested before it is drawn from.
    if (parts.empty())
        return false;
    uint32_t index;
    OV::cAsset* partAsset = Pick(parts, &index);
    OV::tAssetReader<OV::LootRigblock> part(partAsset);
    if (!part.Get())
        return false;
    ListLootSuffixes(partMask, itemLevel, rarity, suffixes);
    if (suffixes.empty())
        return false;
    OV::cAsset* suffixAsset = Pick(suffixes, &index);
    OV::cAsset* prefix1Asset = nullptr;
    OV::cAsset* prefix2Asset = nullptr;
    const bool onePrefix = rarity == kRarityRare || rarity == kRarityUniqueRare;
    const bool twoPrefixes = rarity == kRarityEpic || rarity == kRarityUniqueEpic;
    if (onePrefix || twoPrefixes) {
        ListLootPrefixes(partMask, prefixes);
        if (prefixes.empty())
            return false;
        uint32_t first;
        prefix1Asset = Pick(prefixes, &first);
        if (twoPrefixes) {
            // With a single matching prefix, both places hold it and its stats count twice.
            prefix2Asset = prefix1Asset;
            if (prefixes.size() >= 2) {
                uint32_t second = first;
                // Draws again until the index differs from the first. At least two entries are
                // needed for this to end, which the size test ensures.
                while (second == first)
                    prefix2Asset = Pick(prefixes, &second);
            }
        }
    }

    item.itemLevel = itemLevel;
    item.rarity = rarity;
    // The part is stored by catalogue slot but the affixes by asset id, with 0 for none;
    // BuildLootItemInfo has to read them back the same way. item.id is not set here and keeps the
    // caller's value.
    item.rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(partAsset));
    item.suffixAssetId = suffixAsset ? suffixAsset->mId : 0;
    item.prefixAssetId1 = prefix1Asset ? prefix1Asset->mId : 0;
    item.prefixAssetId2 = prefix2Asset ? prefix2Asset->mId : 0;
    OV::tAssetReader<OV::LootSuffix> suffix(suffixAsset);
    OV::tAssetReader<OV::LootPrefix> prefix1(prefix1Asset);
    OV::tAssetReader<OV::LootPrefix> prefix2(prefix2Asset);
    ComposeLootItemInfo(info, item, *prefs, *part.Get(), suffix.Get(), prefix1.Get(), prefix2.Get());
    return true;
}

// The price is multiplier x power^level, cut to a whole number and rounded to a multiple of the
// rounding value. With a rounding value of 25, a raw 161 has a rest of 11, below the cut half of
// 12, and becomes 150, while 163 becomes 175. A raw 3 would round to 0 but is raised to 25, the
// lowest price.
int32_t LootItemPrice(const OV::LootPreferences& preferences, int32_t itemLevel)
{
    const double raw = double(preferences.mItemCost_Multiplier) *
                       std::pow(double(preferences.mItemCost_LevelPower), double(itemLevel));
    // Out-of-range prices are held at the limits of a price.
    const double limit = double(std::numeric_limits<int32_t>::max());
    // The first test catches not-a-number, which is unequal to itself. The limits come before the
    // cast because converting an out-of-range double to int32_t is undefined.
    int32_t p = !(raw == raw) ? 0 : raw >= limit ? std::numeric_limits<int32_t>::max() : raw <= -limit ? -INT32_MAX
                                                                                                        : int32_t(raw);
    const int32_t r = preferences.mItemCost_RoundingVal;
    if (r <= 0)
        return std::max(p, 0); // no rounding value: the plain price
    const int32_t rest = p % r;
    // Done in 64 bits, as rounding up near the top of the range would overflow 32.
    const int64_t rounded = int64_t(p) - rest + (rest >= int32_t(float(r) * 0.5f) ? r : 0);
    return int32_t(std::clamp<int64_t>(std::max<int64_t>(rounded, r), INT32_MIN, INT32_MAX));
}

// Gathers four sources in a fixed order: suffix, first prefix, second prefix, part. The weights
// use the same order, so the two must change together.
void ComposeLootItemInfo(cLootItemInfo& info, const LootItem& item, const OV::LootPreferences& preferences,
                         const OV::LootRigblock& part, const OV::LootSuffix* suffix, const OV::LootPrefix* prefix1,
                         const OV::LootPrefix* prefix2)
{
    info.mId = item.id;
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    OV::GetRarityDistribution(preferences, uint32_t(item.rarity), weights);

    // The four sources as a value block: header words, then one set of stats per source.
    std::vector<float> block(OV::kAttributeBlockHeaderWords + OV::kAttributeSetCount * OV::kAttributeSetFloats, 0.0f);
    auto source = [&](uint32_t i) { return block.data() + OV::kAttributeBlockHeaderWords + i * OV::kAttributeSetFloats; };
    CopyStats(suffix, source(0));
    CopyStats(prefix1, source(1));
    CopyStats(prefix2, source(2));
    const uint32_t partBits = part.mPartBit;
    // At most one base stat is set, and the hand wins over the foot. Hand and foot values grow
    // with the item level and go into plainly summed slots; slot 4 is point-bought, so its value
    // is a percentage there. A weapon gets none.
    if (partBits & kGrasperBit)
        source(3)[26] = float(item.itemLevel) * preferences.mBaseStatScale_Hand;
    else if (partBits & kFootBit)
        source(3)[48] = float(item.itemLevel) * preferences.mBaseStatScale_Feet;
    else if (!(partBits & kWeaponBit))
        source(3)[4] = preferences.mBaseStatScale_Other;

    // Counted only after all four sources are filled, so the part's base stat is included.
    const uint32_t n = OV::CountPositiveAttributeTotals(block.data());
    // Example: n = 4, a bonus factor of 0.1, base points of 50 and a level value of 2 give (0.4 +
    // 1) x 50 x 2 = 140 points.
    const float points = (float(n) * preferences.mPointValue_ExtraStatsBonusFactor + 1.0f) *
                         preferences.mPointValue_BasePoints * PointValueForLevel(&preferences, item.itemLevel);

    // Every slot but the point-bought ones: the plain sum of the sources.
    float totals[OV::kAttributeBlockHeaderWords + kSlots] = {};
    OV::AddAttributeSets(totals, block.data(), true);
    std::memcpy(info.mStats, totals + OV::kAttributeBlockHeaderWords, sizeof info.mStats);
    for (const cPointCost& bought : kPointCosts) {
        // w% of a% of the points: multiplied out before one division, so that a whole share
        // stays whole when it is cut (0.6 x 0.5 x 200 in steps reads 59.99...).
        double value = 0.0;
        const int32_t cost = preferences.*bought.mCost;
        for (uint32_t i = 0; i < 4; ++i) {
            const float a = source(i)[bought.mSlot];
            if (a <= 0.0f)
                continue;
            // A weight of 60, an entry of 50 and 200 points give a share of 60; at a cost of 4
            // that buys 15. A cost of 0 or less leaves the share undivided.
            double share = double(weights[i]) * double(a) * double(points) / 10000.0;
            if (cost > 0)
                share /= double(cost);
            value += share;
        }
        // Replaces the plain sum copied above, so this loop has to come after that copy. The
        // fraction is cut once, after all sources are added, so small shares can still make up a
        // whole point.
        info.mStats[bought.mSlot] = float(std::trunc(value));
    }

    info.mPartType = part.mRigblockPartType.Get() ? part.mRigblockPartType.Get() : "";
    info.mPrice = LootItemPrice(preferences, item.itemLevel);
    info.mClassTypes = JoinNames(part.mClassTypes, part.mClassTypesCount);
    info.mScienceTypes = JoinNames(part.mScienceTypes, part.mScienceTypesCount);
    info.mPlayerCharacters = JoinNames(part.mPlayerCharacters, part.mPlayerCharactersCount);
}

// Fails only when the preferences or the part cannot be read, and then leaves info untouched. An
// affix that is not found just adds no stats.
bool BuildLootItemInfo(cLootItemInfo& info, const LootItem& item)
{
    OV::tAssetReader<OV::LootPreferences> preferences(OV::gLootRefs[kLootPreferencesRef]);
    if (!preferences.Get() || !item.rigblockAsset)
        return false;
    OV::tAssetReader<OV::LootRigblock> part(OV::AssetCatalog::AssetAt(item.rigblockAsset.Offset()));
    if (!part.Get())
        return false;
    // An id of another type of asset gives no source, as an unknown one does.
    static const uint32_t kSuffixType = Zo::StdC::FNV1HashString8NoCase("LootSuffix");
    static const uint32_t kPrefixType = Zo::StdC::FNV1HashString8NoCase("LootPrefix");
    auto find = [](uint32_t id, uint32_t type) {
        OV::cAsset* asset = id != 0 ? OV::AssetCatalog::FindAsset(id) : nullptr;
        // The type test matters because CopyStats reads a record by the layout of the type it is
        // given.
        return asset && asset->mType == type ? asset : nullptr;
    };
    OV::tAssetReader<OV::LootSuffix> suffix(find(item.suffixAssetId, kSuffixType));
    OV::tAssetReader<OV::LootPrefix> prefix1(find(item.prefixAssetId1, kPrefixType));
    OV::tAssetReader<OV::LootPrefix> prefix2(find(item.prefixAssetId2, kPrefixType));
    ComposeLootItemInfo(info, item, *preferences.Get(), *part.Get(), suffix.Get(), prefix1.Get(), prefix2.Get());
    return true;
}

// Adds to the end of the text and keeps what is already there. A stat of 12 with the abbreviation
// X adds "X,12,0;"; slots at 0 or without an abbreviation are left out. Values are rounded to
// whole numbers only in the text, not in info.
void AppendStatListText(const cLootItemInfo& info, std::string& text)
{
    for (uint32_t k = 0; k < kSlots; ++k) {
        const char* code = OV::GetAttributeAbbreviation(k);
        if (info.mStats[k] == 0.0f || !code)
            continue;
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s,%.0f,%.0f;", code, double(info.mStats[k]), 0.0);
        text += entry;
    }
}

} // namespace Gameplay

#pragma once
// Loot item generation and item descriptions. A new item is rolled in steps: a part slot by
// the weighted slot chances of the level, a rarity by a roll of 1 to 100 against the caller's
// percentages, the item level, then a part, a suffix and (for rare and epic items) one or two
// prefixes among the loot assets that fit. An item's description (cLootItemInfo) is computed
// from its assets on demand: the suffix, prefixes and part base stat share the item's stat
// points by the rarity's distribution, the price follows the level, and the part's class,
// science and player-character lists are joined as texts.
//
// Draws: the slot and the rarity roll come from the current simulation's generator, the
// uniform picks among candidates from the program-wide loot generator. Simulation thread only.

#include "Core/AxlKernel/time/RandomLCG.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV {
class cAsset;
struct LootPreferences;
struct LootPrefix;
struct LootRigblock;
struct LootSuffix;
struct cLootPartKind;
} // namespace OV

namespace Gameplay {

struct LootItem;

struct cLootItemInfo
{
    uint64_t mId = 0;
    int32_t mPrice = 0;
    float mStats[112] = {}; // by attribute slot
    std::u16string mText;   // left to the user interface
    std::string mPartType;
    std::string mClassTypes;       // joined with ","
    std::string mScienceTypes;
    std::string mPlayerCharacters;
};

// The generator of the uniform picks.
Zo::StdC::RandomLCG& GetLootGenerator();

// Turns the slot weights into cumulative chances for level (nothing when level is that of the
// previous call): a slot below its minimum drop level gets 0, the shares are sorted ascending
// (ties keep their order) and summed up so that the last is 1. All 0 when no slot has weight.
void UpdatePartSlotChances(OV::cLootPartKind* table, uint32_t count, int32_t level);
// Forgets the level of the previous update (tests, and a new set of preferences).
void ResetPartSlotChances();
// The part-type bit of the first slot whose cumulative chance is at least x; 0 when none.
uint32_t PickPartSlot(const OV::cLootPartKind* table, uint32_t count, float x);
// 0 basic, 1 uncommon, 2 rare, 3 epic; unique items 4, 5, 6 (c is not used for them).
int32_t RarityForRoll(int32_t roll, bool unique, int32_t c, int32_t d, int32_t e);

// The fitting assets, in catalog order.
void ListLootParts(uint32_t partMask, int32_t itemLevel, bool unique, std::vector<OV::cAsset*>& out);
void ListLootSuffixes(uint32_t partMask, int32_t itemLevel, int32_t rarity, std::vector<OV::cAsset*>& out);
void ListLootPrefixes(uint32_t partMask, std::vector<OV::cAsset*>& out);

// Rolls an item of level; writes info and item only when one results (outRoll always). False
// without preferences, a fitting part, a suffix, or a prefix for a rarity that needs one.
bool RollLootItem(int32_t level, bool unique, int32_t c, int32_t d, int32_t e, cLootItemInfo& info, LootItem& item,
                  int32_t& outRoll, bool bonus, int32_t partyCount);

// The description of an item from its locked records (the affixes may be null).
void ComposeLootItemInfo(cLootItemInfo& info, const LootItem& item, const OV::LootPreferences& preferences,
                         const OV::LootRigblock& part, const OV::LootSuffix* suffix, const OV::LootPrefix* prefix1,
                         const OV::LootPrefix* prefix2);
// Locks the preferences and the item's assets and composes; false (info untouched) without the
// preferences or the part.
bool BuildLootItemInfo(cLootItemInfo& info, const LootItem& item);

// multiplier x levelPower^itemLevel, rounded to the nearest multiple of the rounding value and at
// least that value; with a rounding value of 0 or less, the plain price, at least 0.
int32_t LootItemPrice(const OV::LootPreferences& preferences, int32_t itemLevel);

// Appends "CODE,value,0;" for every non-zero stat that has a stat code, in slot order.
void AppendStatListText(const cLootItemInfo& info, std::string& text);

} // namespace Gameplay

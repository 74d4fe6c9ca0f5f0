#pragma once
// The loot toast: the record the toaster shows for a picked-up item (heading, item name,
// second line, icon reference, two categories and the rarity colour), built from the loot and
// queued in the UI state block. Texts keep the capacities of their fields and are cut to fit.

#include <cstddef>
#include <cstdint>
#include <string>

class IHudMatch;
struct cHudLootItem;
struct cUIState;

struct cLootToast
{
    static constexpr uint32_t kTextTable = 0xB6F72728;
    static constexpr uint32_t kHeadingString = 0x0A263394;
    static constexpr uint32_t kSecondLineString = 0x0A263395;

    char16_t mHeading[32] = {};
    char16_t mItemName[32] = {};
    char16_t mSecondLine[64] = {};
    char mIcon[64] = {};
    int32_t mFirstCategory = 0;
    int32_t mSecondCategory = 0;
    uint32_t mRarityColour = 0;

    // The record of the loot with the two localized texts.
    static cLootToast Make(const cHudLootItem& item, const std::u16string& heading, const std::u16string& secondLine);
    // The categories of the two masks: the first is -1 when its low five bits are all set;
    // otherwise each is the index of the lowest set bit, 32 for an empty mask.
    static int32_t FirstCategory(uint32_t mask);
    static int32_t SecondCategory(uint32_t mask);
    // The colour (RGB) of a rarity index; white above the table and for plain-coloured loot.
    static uint32_t RarityColour(int32_t rarity, bool plain);
};
static_assert(sizeof(cLootToast) == 332);

// Queues the toast of a picked-up loot object; false (nothing queued) when its loot cannot be
// described.
bool QueueLootToast(cUIState& state, IHudMatch& match, uint32_t handle);
// The toast of a queued record.
cLootToast ReadLootToast(const struct cUIToast& record);

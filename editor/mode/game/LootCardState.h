#pragma once
// What a loot card shows of its loot item: the name colour of the template's quality (drawn at
// alpha 0x7F), the rarity frame style and the new, fitted and excluded markers, set up once and
// brought up to date each frame from the player's inventory.

#include <cstdint>

class LootInventory;

// The rarity frame style of a template asset's rarity value (1, 2, 4, 8, 16; any other the
// default).
uint32_t LootCardFrameStyle(int32_t rarityValue);
inline constexpr uint32_t kLootCardDefaultFrameStyle = 0x41E2FEF2;

struct cLootCardEntry
{
    uint64_t mTemplateId = 0;
    uint64_t mItemId = 0;
    bool mCountFlag = false;
};

class cLootCardState
{
public:
    // Reads the colour and markers (white and every marker off without the records); the
    // frame style comes from the rarity value of the template's asset, read by the caller.
    void Setup(const LootInventory* inventory, const cLootCardEntry& entry, int32_t rarityValue);
    // The new marker shows while free copies are left; the fitted and excluded markers follow
    // the item.
    void Update(const LootInventory* inventory, const cLootCardEntry& entry);

    uint32_t mNameColour = 0x7FFFFFFF; // ARGB
    uint32_t mFrameStyle = kLootCardDefaultFrameStyle;
    bool mNew = false;
    bool mNewMarker = false;
    bool mFittedMarker = false;
    bool mExcludedMarker = false;
    uint32_t mFreeCount = 0;
};

#pragma once
// The records of the loot inventory: one per item the player owns and one per item template
// (the kind of part an item is, with its asset and quality). They live in memory only.

#include <cstdint>

namespace OV {
class cAsset;
}

// Item flags.
inline constexpr uint32_t kLootItemExcluded = 1u << 0; // left out of palettes and stat previews
inline constexpr uint32_t kLootItemNew = 1u << 2;

struct cLootTemplate
{
    uint64_t mTemplateId = 0;
    OV::cAsset* mpAsset = nullptr;
    // The asset ids of the base asset and two modifier assets (0 = none).
    uint32_t mWords[3] = {};
    uint32_t mWord4 = 0;
    uint32_t mQuality = 0;
    // Set: the item counts as rarity 0 and gives no gear level (the inventory leaves it 0).
    uint8_t mPlainRarity = 0;
};

// The highest rarity that has its own colour on the screens.
inline constexpr uint32_t kLootTopRarity = 6;

// The rarity the screens show for an item of the template: 0 for a plain one, else its quality
// up to the top rarity.
inline uint32_t ShownLootRarity(const cLootTemplate& record)
{
    return record.mPlainRarity ? 0 : record.mQuality < kLootTopRarity ? record.mQuality : kLootTopRarity;
}

struct cLootItem
{
    uint64_t mItemId = 0;
    uint64_t mTemplateId = 0;
    uint64_t mCreatureId = 0; // 0 = not fitted
    uint64_t mOwnerId = 0;
    uint32_t mWord1 = 0;
    uint32_t mChanged = 0; // 1 once a fit message fitted the item
    uint8_t mFlair = 0;    // 1 for flair items
    uint32_t mFlags = 0;
    uint32_t mWord2 = 0;
    OV::cAsset* mpAsset = nullptr;
    uint32_t mWord3 = 0;
    uint32_t mWord4 = 0;
};

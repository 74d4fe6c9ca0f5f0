#pragma once
// LootItem: an item of loot as it is kept and replicated: the part asset, the suffix and up to
// two prefixes by asset id, the item level and the rarity. Everything shown about an item is
// computed again from those assets. The loot component record carries one at byte 16 (its
// replicated fields), so the layout is fixed; ReadLootItem and WriteLootItem copy it out of and
// into a component record.

#include "data/descriptors/RecordTypes.h"

#include <cstdint>

namespace OV {
struct cLootData;
}

namespace Gameplay {

// Rarity codes.
enum : int32_t
{
    kRarityBasic = 0,
    kRarityUncommon = 1,
    kRarityRare = 2,
    kRarityEpic = 3,
    kRarityUniqueUncommon = 4,
    kRarityUniqueRare = 5,
    kRarityUniqueEpic = 6,
};

struct LootItem
{
    uint64_t id;                  // 0 for a freshly rolled item
    OV::AssetSlot rigblockAsset;  // the LootRigblock part
    uint32_t suffixAssetId;       // LootSuffix asset id, 0 for none
    uint32_t prefixAssetId1;      // LootPrefix asset ids, 0 for none
    uint32_t prefixAssetId2;
    int32_t itemLevel;
    int32_t rarity;
    uint32_t reserved[2];         // not set by the loot rules; copied with the item
};
static_assert(sizeof(LootItem) == 40);
static_assert(offsetof(LootItem, rigblockAsset) == 8);
static_assert(offsetof(LootItem, itemLevel) == 24);
static_assert(offsetof(LootItem, reserved) == 32);

// Where the item lies in the loot component record.
inline constexpr size_t kLootItemOffset = 16;

LootItem ReadLootItem(const OV::cLootData& loot);
void WriteLootItem(OV::cLootData& loot, const LootItem& item);

} // namespace Gameplay

#pragma once
// What the inventory screen reads of the loot data around it: the current inventory manager,
// the masks of a part asset, the search name and value of a loot record, the rarity colour, and
// the tooltip and image answers of the movie. The game UI manager publishes the real one in
// gFlashScreenServices; with none published the screen draws no inventory.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>

class IInventoryManager;
struct cLootRecord;

class IInventoryLootData
{
public:
    // The game client's current inventory manager; null when there is none.
    virtual const IInventoryManager* GetInventory() = 0;
    // The part asset's equip-slot mask and science mask; false when the asset is unknown.
    virtual bool GetPartMasks(uint32_t partAssetId, uint32_t& slotMask, uint32_t& scienceMask) = 0;
    // The full display name of the loot (its item info built brief or not, the name plain or
    // not); false when the item info or the name cannot be made.
    virtual bool GetLootName(const cLootRecord& loot, bool brief, bool plain, std::u16string& name) = 0;
    // The loot id and web-service part value of the item info built for the loot; false when
    // it cannot be built.
    virtual bool GetPartValue(const cLootRecord& loot, bool brief, bool flair, uint64_t& lootId,
                              int32_t& value) = 0;
    // The 24-bit colour of a rarity.
    virtual uint32_t GetRarityColour(int32_t rarity, bool flair) = 0;
    // The movie's tooltip object of an item of a list (0 parts, 1 upgrades, 2 weapons) filled;
    // and the item's image value. False when the item is unknown.
    virtual bool BuildLootTooltip(int32_t index, const FlashValue& tooltip, int32_t list) = 0;
    virtual bool GetLootImage(int32_t index, int32_t list, FlashValue& out) = 0;

protected:
    ~IInventoryLootData() = default;
};

#pragma once
// Placing a loot item dropped on the creature into the highlighted slot of its slot panel. A
// slot that holds other items (and does not stack), or items of another look, is emptied first
// and the model's parts that carried them are switched off with their child parts.

#include "editor/mode/game/LootPartData.h"

#include <cstdint>
#include <vector>

class LootInventory;
class LootSlotPanel;

// The edited model's parts as the placement reaches them.
class ILootPlacementModel
{
public:
    virtual size_t GetPartCount() = 0;
    // The loot id the part carries (0: none).
    virtual uint64_t GetPartLootId(size_t part) = 0;
    virtual bool IsPartEnabled(size_t part) = 0;
    virtual void GetChildParts(size_t part, std::vector<size_t>& children) = 0;
    // Switches the part off, with its switch-off effect.
    virtual void SwitchOffPart(size_t part) = 0;

protected:
    ~ILootPlacementModel() = default;
};

// True when the item went into the panel's highlighted slot; false when there is no highlighted
// slot of the item's category, the item, its template or its part data is missing, or a child
// part switched off carried the item itself (the slot is then left empty).
bool PlaceInHighlightedSlot(LootSlotPanel& panel, const LootInventory& inventory, uint64_t itemId,
                            ILootPlacementModel& model, LootPartReader reader = &ReadLootPartData);

#pragma once
// cGameCreatureInfo: the creature information of an edit in the game, the common record plus the
// creature the player owns: its 64-bit id, its asset, the five loot slots with their capacities
// and the player's loot inventory that owns its items (counted).

#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/game/ILootInventory.h"

#include <cstdint>

namespace OV {
class cAsset;
}

class cGameCreatureInfo final : public cEditorCreatureInfo
{
public:
    static constexpr int32_t kSlotCount = 5;

    cGameCreatureInfo() = default;

    // Replaces the inventory owner (counted; null clears it).
    void SetInventoryOwner(ILootInventory* inventory)
    {
        if (inventory)
            inventory->AddRef();
        if (mpInventoryOwner)
            mpInventoryOwner->Release();
        mpInventoryOwner = inventory;
    }
    ILootInventory* GetInventoryOwner() const { return mpInventoryOwner; }

    uint64_t mCreatureId = 0;
    OV::cAsset* mpCreatureAsset = nullptr; // not counted: the asset catalog keeps it
    uint32_t mSlotIds[kSlotCount] = {};
    uint32_t mSlotCapacities[kSlotCount] = {1, 1, 1, 1, 1};

private:
    ~cGameCreatureInfo() override
    {
        if (mpInventoryOwner)
            mpInventoryOwner->Release();
    }
    ILootInventory* mpInventoryOwner = nullptr;
};

// The game's creation save record: the common record, the amount spent of the loot budget and
// the edited creature's asset.
class cGameCreationRecord final : public cEditorCreationRecord
{
public:
    int32_t mSpent = 0;                  // the callback word: budget counter 9
    OV::cAsset* mpCreatureAsset = nullptr; // not counted
};

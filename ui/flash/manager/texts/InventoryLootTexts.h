#pragma once
// The inventory screen's loot data as the game UI manager gives it: part masks from the part
// assets, names and values from the loot item descriptions, rarity colours, and the tooltip and
// image answers of the three lists. The inventory manager is the editor's current one, set
// when it exists; without it the screen draws no inventory.

#include "ui/flash/screens/InventoryLootData.h"

class cFlashUI;
class cAbilityTokenTranslator;

class cInventoryLootTexts final : public IInventoryLootData
{
public:
    cInventoryLootTexts(cFlashUI& flash, cAbilityTokenTranslator* translator) : mFlash(flash), mTranslator(translator) {}

    void SetInventory(const IInventoryManager* inventory) { mInventory = inventory; }

    const IInventoryManager* GetInventory() override { return mInventory; }
    bool GetPartMasks(uint32_t partAssetId, uint32_t& slotMask, uint32_t& scienceMask) override;
    bool GetLootName(const cLootRecord& loot, bool brief, bool plain, std::u16string& name) override;
    bool GetPartValue(const cLootRecord& loot, bool brief, bool flair, uint64_t& lootId, int32_t& value) override;
    uint32_t GetRarityColour(int32_t rarity, bool flair) override;
    bool BuildLootTooltip(int32_t index, const FlashValue& tooltip, int32_t list) override;
    bool GetLootImage(int32_t index, int32_t list, FlashValue& out) override;

private:
    cFlashUI& mFlash;
    cAbilityTokenTranslator* mTranslator;
    const IInventoryManager* mInventory = nullptr;
};

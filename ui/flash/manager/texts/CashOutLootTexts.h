#pragma once
// The loot texts of the cash-out screen's rolls: a roll names its item as the loot rules
// hand one over (the part asset, then four words: the suffix, the two prefixes and the item
// level, at the places a loot item holds them, and the rarity), and gets its picture's image
// key from the part asset's data, its display name and its full tooltip (no cost) from the
// loot texts the inventory uses.

#include "ui/flash/ILootTexts.h"

struct cLootRecord;
class cFlashUI;
class cAbilityTokenTranslator;

class cCashOutLootTexts final : public ILootTexts
{
public:
    cCashOutLootTexts(cFlashUI& flash, cAbilityTokenTranslator* translator) : mFlash(flash), mTranslator(translator) {}

    bool BuildLootTooltip(const cLootItemDescription& item, FlashValue& out) override;
    // The text of the part's image key (ResourceKeyToString); false when the catalog does not
    // know the asset or it is no loot part naming an image.
    bool GetLootImageKey(const cLootItemDescription& item, std::string& key) override;
    bool BuildLootItemName(const cLootItemDescription& item, std::u16string& name) override;

    // The loot record a roll's description stands for.
    static cLootRecord RecordOf(const cLootItemDescription& item, const OV::cAsset* part);

private:
    cFlashUI& mFlash;
    cAbilityTokenTranslator* mTranslator;
};

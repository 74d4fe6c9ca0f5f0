#pragma once
// The loot texts of the Flash screens: the tooltip object of a loot item, its image key and
// its display name, built by the UI texts of the game UI manager.

#include <cstdint>
#include <string>

class FlashValue;
namespace OV {
class cAsset;
}

// A loot item as a screen describes it: its asset, four parameters and rarity.
struct cLootItemDescription
{
    OV::cAsset* mAsset = nullptr;
    uint32_t mAssetId = 0;
    uint32_t mParameters[4] = {};
    int32_t mRarity = 0;
};

class ILootTexts
{
public:
    // The tooltip object of the item into out; false when it could not be built.
    virtual bool BuildLootTooltip(const cLootItemDescription& item, FlashValue& out) = 0;
    // The text of the image resource key the item's asset names; false when the asset
    // catalog does not know the asset.
    virtual bool GetLootImageKey(const cLootItemDescription& item, std::string& key) = 0;
    // The display name of the item; false when it has none.
    virtual bool BuildLootItemName(const cLootItemDescription& item, std::u16string& name) = 0;

protected:
    ~ILootTexts() = default;
};

#pragma once
// The palette item data of one loot item: the palette item of its part, and the loot item it
// stands for (item id 0 for a flair item, which any flair copy of its template matches).

#include "editor/ui/PaletteItemRecord.h"

#include <cstdint>

class cLootPaletteItemData final : public cPaletteItemRecord
{
public:
    Zo::ResourceKey mPartKey;
    Zo::ResourceKey mPictureKey;
    uint64_t mItemId = 0;
    uint64_t mTemplateId = 0;
    bool mFlair = false;
    // The card layout of the entry (instance 0: none) and whether the palette counts its copies.
    Zo::ResourceKey mLayoutKey;
    bool mCountFlag = false;

private:
    ~cLootPaletteItemData() override = default;
};

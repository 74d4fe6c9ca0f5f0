/*
 * Keeps a page's cells as reference-counted item data, built from loot items through the page's
 * reader. The page owns one reference per cell, which adding, replacing and removing have to keep
 * balanced.
 */
#include "editor/mode/game/LootPalettePage.h"

#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootRecords.h"

cLootPaletteItemData* LootPalettePage::GetItem(uint32_t index) const
{
    return index < GetCells().size() ? static_cast<cLootPaletteItemData*>(GetCells()[index]) : nullptr;
}

bool LootPalettePage::AddLootItem(const cLootItem& item)
{
    cLootPartData part;
    if (!item.mpAsset || !mReader || !mReader(item.mpAsset, part))
        return false;
    auto* data = new cLootPaletteItemData();
    data->AddRef();
    data->mPartKey = part.mPartKey;
    data->mPictureKey = part.mPictureKey;
    // Id 0 marks a flair entry, which makes FindItem compare templates instead.
    data->mItemId = item.mFlair ? 0 : item.mItemId;
    data->mTemplateId = item.mTemplateId;
    data->mFlair = item.mFlair != 0;
    MutableCells().push_back(data);
    return true;
}

bool LootPalettePage::FindItem(const cLootItem& item, uint32_t& index) const
{
    for (uint32_t i = 0; i < GetItemCount(); ++i)
    {
        const cLootPaletteItemData* data = GetItem(i);
        // An entry with id 5 matches only item 5; one with id 0 and template 12 matches any item
        // of template 12.
        const bool matches = data->mItemId != 0 ? data->mItemId == item.mItemId : data->mTemplateId == item.mTemplateId;
        if (matches)
        {
            index = i;
            return true;
        }
    }
    return false;
}

bool LootPalettePage::SetItemAt(cLootPaletteItemData* data, uint32_t index)
{
    if (index >= GetItemCount() || !data)
        return false;
    // Taken before the old release, so putting back the same data is harmless.
    data->AddRef();
    cPaletteItemRecord*& slot = MutableCells()[index];
    slot->Release();
    slot = data;
    return true;
}

bool LootPalettePage::RemoveItemAt(uint32_t index)
{
    if (index >= GetItemCount())
        return false;
    cPaletteItemRecord* data = MutableCells()[index];
    // Erased first, so the list does not hold a pointer whose reference is gone.
    MutableCells().erase(MutableCells().begin() + index);
    data->Release();
    return true;
}

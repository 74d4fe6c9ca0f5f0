/*
 * Works out what a loot card shows, without touching any window. Setup resets the colour, frame
 * and markers and reads them from the inventory; Update later recounts the free copies and
 * refreshes the markers. Update relies on the mNew that Setup stored, so Setup has to come first.
 */
#include "editor/mode/game/LootCardState.h"

#include "editor/mode/game/LootInventory.h"

#include "simulator/assets/LootHelpers.h"

uint32_t LootCardFrameStyle(int32_t rarityValue)
{
    // The values are single bits and are matched exactly: 3 or 0 gets the default style.
    switch (rarityValue)
    {
    case 1:
        return 0x986CBFEF;
    case 2:
        return 0x4979CA0B;
    case 4:
        return 0x3FF49AAE;
    case 8:
        return 0xCFC31D2C;
    case 16:
        return 0x77CAD60F;
    default:
        return kLootCardDefaultFrameStyle;
    }
}

void cLootCardState::Setup(const LootInventory* inventory, const cLootCardEntry& entry, int32_t rarityValue)
{
    uint32_t rgb = 0xFFFFFF;
    mNew = mFittedMarker = mExcludedMarker = false;
    mFrameStyle = kLootCardDefaultFrameStyle;
    if (inventory)
    {
        // Template and item are looked up separately, so an entry without an item still gets its
        // quality's colour, but keeps the default frame and no markers.
        if (const cLootTemplate* record = inventory->FindTemplate(entry.mTemplateId))
            rgb = OV::GetLootRarityColor(record->mQuality, entry.mCountFlag);
        if (entry.mItemId != 0)
            if (const cLootItem* item = inventory->FindItem(entry.mItemId))
            {
                mNew = (item->mFlags & kLootItemNew) != 0;
                mFittedMarker = item->mCreatureId != 0;
                mExcludedMarker = (item->mFlags & kLootItemExcluded) != 0;
                mFrameStyle = LootCardFrameStyle(rarityValue);
            }
    }
    // White, 0xFFFFFF, becomes 0x7FFFFFFF.
    mNameColour = 0x7F000000u | rgb;
    mNewMarker = mNew;
}

void cLootCardState::Update(const LootInventory* inventory, const cLootCardEntry& entry)
{
    if (!inventory)
        return;
    const cLootItem* item = entry.mItemId != 0 ? inventory->FindItem(entry.mItemId) : nullptr;
    // Copies count only with the same flair as the item; without an item, flair 0 is counted.
    mFreeCount = inventory->CountFreeItems(entry.mTemplateId, item ? item->mFlair : 0);
    // mNew is left alone: if the sole copy of a new item is fitted, the count is 0 and the marker
    // goes off, and it returns once the copy is free.
    mNewMarker = mFreeCount != 0 && mNew;
    if (item)
    {
        mFittedMarker = item->mCreatureId != 0;
        mExcludedMarker = (item->mFlags & kLootItemExcluded) != 0;
    }
}

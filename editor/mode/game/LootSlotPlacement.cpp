/*
 * Puts one dropped item into the panel's highlighted slot. The item, its template and its part
 * data are resolved first, and the slot's category must match before anything is changed. The
 * model is touched only when the slot has to be emptied, and the item is recorded last.
 */
#include "editor/mode/game/LootSlotPlacement.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "simulator/assets/Asset.h"

#include <algorithm>

bool PlaceInHighlightedSlot(LootSlotPanel& panel, const LootInventory& inventory, uint64_t itemId,
                            ILootPlacementModel& model, LootPartReader reader)
{
    const cLootItem* item = inventory.FindItem(itemId);
    const cLootTemplate* record = inventory.FindItemTemplate(itemId);
    cLootPartData part;
    if (!item || !record || !record->mpAsset || !reader || !reader(record->mpAsset, part))
        return false;
    // A flair item is matched by the hash of "Flair", whatever category its part data names.
    const uint32_t categoryId = Zo::StdC::FNV1HashString8NoCase(item->mFlair ? "Flair" : part.mCategoryName.c_str());
    cLootSlot* slot = panel.FindHighlighted();
    if (!slot || slot->mCategoryId != categoryId)
        return false;

    // An empty slot also comes here when its icon key differs from the picture; it holds no loot
    // ids, so no part is switched off.
    if ((!slot->mItems.empty() && !slot->mStacking) || !(slot->mIconKey == part.mPictureKey))
    {
        bool carriedByChild = false;
        const size_t count = model.GetPartCount();
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t lootId = model.GetPartLootId(i);
            if (!lootId || !model.IsPartEnabled(i) ||
                std::find(slot->mItems.begin(), slot->mItems.end(), lootId) == slot->mItems.end())
                continue;
            std::vector<size_t> children;
            model.GetChildParts(i, children);
            model.SwitchOffPart(i);
            for (size_t child : children)
            {
                model.SwitchOffPart(child);
                // Only remembered here, so the remaining carriers are still switched off and the
                // slot is cleared before the refusal.
                carriedByChild = carriedByChild || model.GetPartLootId(child) == itemId;
            }
        }
        LootSlotPanel::ClearSlot(*slot);
        if (carriedByChild)
            return false;
    }
    slot->mItems.push_back(itemId);
    ++slot->mCount;
    slot->mTemplateAssetId = record->mpAsset->mId;
    slot->mIconKey = part.mPictureKey;
    slot->mKind = part.mPartKey;
    return true;
}

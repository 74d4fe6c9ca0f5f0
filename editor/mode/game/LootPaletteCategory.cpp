#include "editor/mode/game/LootPaletteCategory.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootRecords.h"

#include "simulator/assets/Asset.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// An item's place in the loot order, read from the inventory once and packed into four words
// compared in turn, higher first: whether it is new, then the mode's keys (by template: whether
// the template is known, its fourth word, quality, three words and asset id; by item: the
// item's fourth and third words), then the item data's address for ties. Signed keys have their
// sign bit flipped, so that they order as unsigned words do.
struct sLootOrderKey
{
    uint64_t mWords[4] = {};
    const void* mpTie = nullptr;
};

uint64_t Signed(uint32_t value)
{
    return value ^ 0x80000000u;
}

sLootOrderKey MakeOrderKey(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* data)
{
    sLootOrderKey key;
    key.mpTie = data;
    const cLootItem* item = data->mItemId != 0 ? inventory.FindItem(data->mItemId) : nullptr;
    const bool isNew = item && (item->mFlags & kLootItemNew);
    key.mWords[0] = uint64_t(isNew) << 33;
    if (mode == 0)
    {
        if (const cLootTemplate* record = inventory.FindTemplate(data->mTemplateId))
        {
            key.mWords[0] |= (uint64_t(1) << 32) | Signed(record->mWord4);
            key.mWords[1] = (Signed(record->mQuality) << 32) | record->mWords[0];
            key.mWords[2] = (uint64_t(record->mWords[1]) << 32) | record->mWords[2];
            key.mWords[3] = Signed(record->mpAsset ? record->mpAsset->mId : 0);
        }
    }
    else if (mode == 1)
        key.mWords[1] = item ? (uint64_t(item->mWord4) << 32) | item->mWord3 : 0;
    return key;
}

bool KeyBefore(const sLootOrderKey& a, const sLootOrderKey& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.mWords[i] != b.mWords[i])
            return a.mWords[i] > b.mWords[i];
    return std::greater<const void*>()(a.mpTie, b.mpTie);
}

} // namespace

bool LootItemBefore(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* a,
                    const cLootPaletteItemData* b)
{
    return KeyBefore(MakeOrderKey(inventory, mode, a), MakeOrderKey(inventory, mode, b));
}

LootPalettePage* LootPaletteCategory::GetLootPage(uint32_t index) const
{
    return index < GetPages().size() ? static_cast<LootPalettePage*>(GetPages()[index]) : nullptr;
}

bool LootPaletteCategory::AddItem(const cLootItem& item)
{
    LootPalettePage* page = GetPages().empty() ? nullptr : static_cast<LootPalettePage*>(GetPages().back());
    if (!page || page->GetItemCount() >= mItemsPerPage)
    {
        auto* made = new LootPalettePage(mReader);
        made->AddRef();
        const bool hasLayout = mPageLayoutKey.mInstance != 0 || mPageLayoutKey.mType != 0 || mPageLayoutKey.mGroup != 0;
        if (hasLayout && !made->Load(mPageLayoutKey, 0))
        {
            made->Release();
            return false;
        }
        AddPage(made);
        made->Release();
        page = made;
    }
    // The item goes on the page as it is; a part whose data cannot be read is left out.
    page->AddLootItem(item);
    mChanged = true;
    return true;
}

bool LootPaletteCategory::ContainsItem(const cLootItem& item) const
{
    uint32_t index = 0;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        if (GetLootPage(i)->FindItem(item, index))
            return true;
    return false;
}

bool LootPaletteCategory::RemoveItem(const cLootItem& item)
{
    for (uint32_t i = 0; i < GetPages().size(); ++i)
    {
        uint32_t index = 0;
        if (GetLootPage(i)->FindItem(item, index))
        {
            GetLootPage(i)->RemoveItemAt(index);
            mChanged = true;
            return true;
        }
    }
    return false;
}

void LootPaletteCategory::Sort(const LootInventory& inventory, int32_t mode)
{
    if (mFixedOrder)
        return;
    // Each item's keys are read once; the order is total (ties go by the data's address), so
    // the sorted sequence is the loot order itself.
    std::vector<std::pair<sLootOrderKey, cLootPaletteItemData*>> items;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        for (uint32_t j = 0; j < GetLootPage(i)->GetItemCount(); ++j)
        {
            cLootPaletteItemData* data = GetLootPage(i)->GetItem(j);
            data->AddRef();
            items.emplace_back(MakeOrderKey(inventory, mode, data), data);
        }
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return KeyBefore(a.first, b.first); });
    size_t next = 0;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        for (uint32_t j = 0; j < GetLootPage(i)->GetItemCount(); ++j)
            GetLootPage(i)->SetItemAt(items[next++].second, j);
    for (const auto& item : items)
        item.second->Release();
    mChanged = true;
}

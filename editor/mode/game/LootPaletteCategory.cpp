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

// An item's place in the loot order, read from the inventory once: whether it is new, the
// mode's keys (by template: the template's fourth word, quality, three words and asset id; by
// item: the item's fourth and third words) and the item data's address for ties.
struct sLootOrderKey
{
    const void* mpTie = nullptr;
    bool mNew = false;
    bool mHasKey = false;
    int32_t mWord4 = 0;
    int32_t mQuality = 0;
    uint32_t mWords[3] = {};
    int32_t mAssetId = 0;
    uint64_t mItemOrder = 0;
};

sLootOrderKey MakeOrderKey(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* data)
{
    sLootOrderKey key;
    key.mpTie = data;
    const cLootItem* item = data->mItemId != 0 ? inventory.FindItem(data->mItemId) : nullptr;
    key.mNew = item && (item->mFlags & kLootItemNew);
    if (mode == 0)
    {
        if (const cLootTemplate* record = inventory.FindTemplate(data->mTemplateId))
        {
            key.mHasKey = true;
            key.mWord4 = int32_t(record->mWord4);
            key.mQuality = int32_t(record->mQuality);
            for (int i = 0; i < 3; ++i)
                key.mWords[i] = record->mWords[i];
            key.mAssetId = record->mpAsset ? int32_t(record->mpAsset->mId) : 0;
        }
    }
    else if (mode == 1)
        key.mItemOrder = item ? (uint64_t(item->mWord4) << 32) | item->mWord3 : 0;
    return key;
}

// -1 when a's key comes first, 1 when b's does, 0 on a tie; higher values first.
template <typename T>
int Higher(T a, T b)
{
    return a > b ? -1 : a < b ? 1 : 0;
}

// By template: items whose template is known come first, then the keys in turn.
int CompareByTemplate(const sLootOrderKey& a, const sLootOrderKey& b)
{
    if (!a.mHasKey || !b.mHasKey)
        return a.mHasKey ? -1 : b.mHasKey ? 1 : 0;
    if (int c = Higher(a.mWord4, b.mWord4))
        return c;
    if (int c = Higher(a.mQuality, b.mQuality))
        return c;
    for (int i = 0; i < 3; ++i)
        if (int c = Higher(a.mWords[i], b.mWords[i]))
            return c;
    return Higher(a.mAssetId, b.mAssetId);
}

bool KeyBefore(int32_t mode, const sLootOrderKey& a, const sLootOrderKey& b)
{
    if (a.mNew != b.mNew)
        return a.mNew;
    int c = 0;
    if (mode == 0)
        c = CompareByTemplate(a, b);
    else if (mode == 1)
        c = Higher(a.mItemOrder, b.mItemOrder);
    if (c != 0)
        return c < 0;
    return std::greater<const void*>()(a.mpTie, b.mpTie);
}

} // namespace

bool LootItemBefore(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* a,
                    const cLootPaletteItemData* b)
{
    return KeyBefore(mode, MakeOrderKey(inventory, mode, a), MakeOrderKey(inventory, mode, b));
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
              [mode](const auto& a, const auto& b) { return KeyBefore(mode, a.first, b.first); });
    size_t next = 0;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        for (uint32_t j = 0; j < GetLootPage(i)->GetItemCount(); ++j)
            GetLootPage(i)->SetItemAt(items[next++].second, j);
    for (const auto& item : items)
        item.second->Release();
    mChanged = true;
}

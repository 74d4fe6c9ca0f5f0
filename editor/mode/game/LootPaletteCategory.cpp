#include "editor/mode/game/LootPaletteCategory.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootRecords.h"

#include "simulator/assets/Asset.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

bool IsNew(const LootInventory& inventory, const cLootPaletteItemData* data)
{
    if (data->mItemId == 0)
        return false;
    const cLootItem* item = inventory.FindItem(data->mItemId);
    return item && (item->mFlags & kLootItemNew);
}

// -1 when a's key comes first, 1 when b's does, 0 on a tie; higher values first.
template <typename T>
int Higher(T a, T b)
{
    return a > b ? -1 : a < b ? 1 : 0;
}

int CompareByTemplate(const LootInventory& inventory, const cLootPaletteItemData* a, const cLootPaletteItemData* b)
{
    const cLootTemplate* ta = inventory.FindTemplate(a->mTemplateId);
    const cLootTemplate* tb = inventory.FindTemplate(b->mTemplateId);
    if (!ta || !tb)
        return ta ? -1 : tb ? 1 : 0;
    if (int c = Higher(int32_t(ta->mWord4), int32_t(tb->mWord4)))
        return c;
    if (int c = Higher(int32_t(ta->mQuality), int32_t(tb->mQuality)))
        return c;
    for (int i = 0; i < 3; ++i)
        if (int c = Higher(ta->mWords[i], tb->mWords[i]))
            return c;
    const int32_t ida = ta->mpAsset ? int32_t(ta->mpAsset->mId) : 0;
    const int32_t idb = tb->mpAsset ? int32_t(tb->mpAsset->mId) : 0;
    return Higher(ida, idb);
}

uint64_t ItemOrderValue(const LootInventory& inventory, const cLootPaletteItemData* data)
{
    const cLootItem* item = data->mItemId != 0 ? inventory.FindItem(data->mItemId) : nullptr;
    return item ? (uint64_t(item->mWord4) << 32) | item->mWord3 : 0;
}

} // namespace

bool LootItemBefore(const LootInventory& inventory, int32_t mode, const cLootPaletteItemData* a,
                    const cLootPaletteItemData* b)
{
    const bool newA = IsNew(inventory, a);
    if (newA != IsNew(inventory, b))
        return newA;
    int c = 0;
    if (mode == 0)
        c = CompareByTemplate(inventory, a, b);
    else if (mode == 1)
        c = Higher(ItemOrderValue(inventory, a), ItemOrderValue(inventory, b));
    if (c != 0)
        return c < 0;
    return std::greater<const void*>()(a, b);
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
    std::vector<cLootPaletteItemData*> items;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        for (uint32_t j = 0; j < GetLootPage(i)->GetItemCount(); ++j)
        {
            cLootPaletteItemData* data = GetLootPage(i)->GetItem(j);
            data->AddRef();
            items.push_back(data);
        }
    std::sort(items.begin(), items.end(), [&](const cLootPaletteItemData* a, const cLootPaletteItemData* b) {
        return LootItemBefore(inventory, mode, a, b);
    });
    size_t next = 0;
    for (uint32_t i = 0; i < GetPages().size(); ++i)
        for (uint32_t j = 0; j < GetLootPage(i)->GetItemCount(); ++j)
            GetLootPage(i)->SetItemAt(items[next++], j);
    for (cLootPaletteItemData* data : items)
        data->Release();
    mChanged = true;
}

#include "editor/mode/game/LootPaletteModel.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPalettePage.h"

LootPaletteModel::LootPaletteModel(LootPartReader reader) : mReader(reader ? reader : &ReadLootPartData) {}

LootPaletteModel::~LootPaletteModel()
{
    SetInventory(nullptr);
}

void LootPaletteModel::SetInventory(LootInventory* inventory)
{
    if (inventory)
        inventory->AddRef();
    if (mpInventory)
        mpInventory->Release();
    mpInventory = inventory;
}

LootPaletteCategory* LootPaletteModel::NewCategory()
{
    auto* category = new LootPaletteCategory(mReader);
    category->AddRef();
    return category;
}

LootPalettePage* LootPaletteModel::NewPage()
{
    auto* page = new LootPalettePage(mReader);
    page->AddRef();
    return page;
}

LootPaletteCategory* LootPaletteModel::GetLootCategory(uint32_t index) const
{
    return index < GetCategoryObjects().size() ? static_cast<LootPaletteCategory*>(GetCategoryObjects()[index])
                                               : nullptr;
}

LootPaletteCategory* LootPaletteModel::FindCategoryForItem(const cLootItem& item) const
{
    if (!item.mpAsset)
        return nullptr;
    uint32_t id = kFlairPaletteCategory;
    if (!item.mFlair)
    {
        cLootPartData part;
        if (!mReader(item.mpAsset, part))
            return nullptr;
        id = part.mCategoryId;
    }
    return static_cast<LootPaletteCategory*>(FindCategory(id));
}

bool LootPaletteModel::AddItem(const cLootItem& item, bool sort)
{
    LootPaletteCategory* category = FindCategoryForItem(item);
    if (!category || !category->AddItem(item))
        return false;
    if (sort && mpInventory)
        category->Sort(*mpInventory, 0);
    return true;
}

bool LootPaletteModel::ContainsItem(const cLootItem& item) const
{
    const LootPaletteCategory* category = FindCategoryForItem(item);
    return category && category->ContainsItem(item);
}

void LootPaletteModel::SortCategory(int32_t index, int32_t mode)
{
    if (!mpInventory)
        return;
    if (index == -1)
    {
        for (uint32_t i = 0; i < GetCategoryObjects().size(); ++i)
            GetLootCategory(i)->Sort(*mpInventory, mode);
    }
    else if (LootPaletteCategory* category = index >= 0 ? GetLootCategory(uint32_t(index)) : nullptr)
        category->Sort(*mpInventory, mode);
}

void LootPaletteModel::SelectCategoryWithNewItem()
{
    if (!mpInventory)
        return;
    int32_t firstWithItems = -1;
    for (uint32_t i = 0; i < GetCategoryObjects().size(); ++i)
    {
        const LootPalettePage* first = GetLootCategory(i)->GetLootPage(0);
        if (!first || first->GetItemCount() == 0)
            continue;
        if (firstWithItems < 0)
            firstWithItems = int32_t(i);
        for (uint32_t j = 0; j < first->GetItemCount(); ++j)
        {
            const cLootPaletteItemData* data = first->GetItem(j);
            const cLootItem* item = data->mItemId != 0 ? mpInventory->FindItem(data->mItemId) : nullptr;
            if (item && (item->mFlags & kLootItemNew))
            {
                mCurrentCategory = int32_t(i);
                return;
            }
        }
    }
    if (firstWithItems >= 0)
        mCurrentCategory = firstWithItems;
}

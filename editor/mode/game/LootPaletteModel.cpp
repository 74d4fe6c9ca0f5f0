/*
 * Builds the loot palette's categories and pages from property lists, then files loot items into
 * them. Load reads the definition, then the optional second list, then each category list of a
 * group derived from the definition's instance; LoadCategories turns the keys in those lists into
 * categories and gives some of them a first page. Afterwards AddItem and ContainsItem both go
 * through FindCategoryForItem, so an item is looked up in the same category it was added to.
 * Sorting and the choice of a category with new items need the inventory, and do nothing without
 * it.
 */
#include "editor/mode/game/LootPaletteModel.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPalettePage.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <vector>

// The fallback means mReader is not null afterwards, which FindCategoryForItem relies on when it
// calls it unchecked.
LootPaletteModel::LootPaletteModel(LootPartReader reader) : mReader(reader ? reader : &ReadLootPartData) {}

namespace {

constexpr uint32_t kPropertyCurrentCategory = 0x0332B28B;
constexpr uint32_t kPropertyPageLayoutGroup = 0x02233661;
constexpr uint32_t kPropertyLayoutInstance = 0xC46EC042;
constexpr uint32_t kPropertyCategoryList = 0x09E965FC;
constexpr uint32_t kPropertyItemsPerPage = 0x09ED100E;
constexpr uint32_t kPropertyPageLayout = 0x09E966FB;
constexpr uint32_t kCategoryListGroup = 0x406B6B00;

// The list of the key (one reference), or null.
cPropertyList* ListOf(const Zo::ResourceKey& key)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(key.mInstance, key.mGroup, list))
        return nullptr;
    return list;
}

// One non-zero part is enough for a key to count as set.
bool IsSet(const Zo::ResourceKey& key)
{
    return key.mInstance != 0 || key.mType != 0 || key.mGroup != 0;
}

} // namespace

LootPaletteModel::~LootPaletteModel()
{
    // Passing null releases the inventory reference through the same path that replaces it.
    SetInventory(nullptr);
    if (mpSecondList)
        mpSecondList->Release();
}

bool LootPaletteModel::Load(const Zo::ResourceKey& definition, LootInventory* inventory,
                            const Zo::ResourceKey* secondKey, int32_t value)
{
    mValue = value;
    // The value and the inventory are stored before the definition is read, so they stay changed
    // even when Load returns false.
    SetInventory(inventory);
    // The palette's own settings (its panel layout, colour pickers, tabs), then the model's.
    if (!ReadProperties(definition))
        return false;
    mKey = definition;
    const cPropertyList* list = GetSettingsList();
    cPropertyList::GetInt32(list, kPropertyCurrentCategory, mCurrentCategory);
    cPropertyList::GetKeyGroup(list, kPropertyPageLayoutGroup, mPageLayoutGroup);
    cPropertyList::GetKeyInstance(list, kPropertyLayoutInstance, mLayoutInstance);
    if (secondKey)
        if (cPropertyList* second = ListOf(*secondKey))
        {
            // SetSecondList takes a reference of its own, so the one that came from ListOf is
            // given back right after.
            SetSecondList(second);
            second->Release();
        }
    // Only the low byte of the instance picks the group: 0x12345678 gives 0x406B6B78. Definitions
    // that share that byte share their category lists.
    const uint32_t group = kCategoryListGroup | (definition.mInstance & 0xFF);
    std::vector<uint32_t> instances;
    if (IPropertyManager* properties = GetPropertyManager())
        properties->GetPropertyListIDs(group, instances);
    // The result is not checked, so a list that cannot be fetched is passed over and Load still
    // returns true.
    for (uint32_t instance : instances)
        LoadCategories({instance, cPaletteItemRecord::kPropertyListType, group});
    return true;
}

LootPaletteCategory* LootPaletteModel::MakeCategory(const Zo::ResourceKey& key)
{
    LootPaletteCategory* category = NewCategory();
    category->SetKey(key);
    // A key without a property list still yields a category; it just keeps its own defaults for
    // the page size and page layout. The caller receives the reference taken in NewCategory.
    if (cPropertyList* list = ListOf(key))
    {
        cPropertyList::GetUInt32(list, kPropertyItemsPerPage, category->mItemsPerPage);
        cPropertyList::GetKey(list, kPropertyPageLayout, category->mPageLayoutKey);
        list->Release();
    }
    return category;
}

bool LootPaletteModel::LoadCategories(const Zo::ResourceKey& listKey)
{
    cPropertyList* list = ListOf(listKey);
    if (!list)
        return false;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    cPropertyList::GetArrayKey(list, kPropertyCategoryList, count, keys);
    for (uint32_t i = 0; keys && i < count; ++i)
    {
        cPaletteCategory* category =
            FileCategory(keys[i], [this](const Zo::ResourceKey& key) -> cPaletteCategory* { return MakeCategory(key); });
        // The downcast holds because the callback handed to FileCategory makes its categories with
        // MakeCategory, which returns loot categories. Anything else filed in this palette would
        // break it, here and in GetLootCategory.
        auto* loot = static_cast<LootPaletteCategory*>(category);
        if (IsSet(loot->mPageLayoutKey))
        {
            LootPalettePage* page = NewPage();
            if (page->Load(loot->mPageLayoutKey, mPageLayoutGroup))
                loot->AddPage(page);
            // Gives back the reference from NewPage whether or not the page was added, so a page
            // whose Load failed is not kept by this function.
            page->Release();
        }
    }
    list->Release();
    return true;
}

void LootPaletteModel::SetInventory(LootInventory* inventory)
{
    // Taking the new reference first keeps the inventory alive when the same one is set again.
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
    // A flair item goes to the fixed flair category without its part data being read; for other
    // items a failed read means no category.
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
    // Sorting is an extra: without an inventory the item is still added and the result is still
    // true, but the order is left alone.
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
    // Just -1 means all categories. Other negative values and indexes past the end select nothing,
    // so with three categories both -2 and 3 leave the order unchanged.
    if (index == -1)
    {
        for (uint32_t i = 0; i < GetCategoryObjects().size(); ++i)
            GetLootCategory(i)->Sort(*mpInventory, mode);
    }
    else if (LootPaletteCategory* category = index >= 0 ? GetLootCategory(uint32_t(index)) : nullptr)
        category->Sort(*mpInventory, mode);
}

// Looks at the first page of each category in order and stops at the first new item. If category 0
// is empty, 1 holds old items and 2 a new one, the result is 2; if nothing is new, it is 1.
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
            // Entries with item id 0, as flair entries have, are not looked up and so cannot count
            // as new; nor can an item the inventory does not find.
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

void LootPaletteModel::SetSecondList(cPropertyList* list)
{
    // The same order as in SetInventory, for the same reason: the list may be the one already
    // held.
    if (list)
        list->AddRef();
    if (mpSecondList)
        mpSecondList->Release();
    mpSecondList = list;
}

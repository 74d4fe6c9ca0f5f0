/*
 * Builds a palette from property lists. Load reads the palette's own settings, then the page lists
 * of the group derived from its definition, and last its sub-palettes, for which it calls itself.
 * The settings must come before the pages, because LoadPages hands mPageLayoutGroup to every page
 * it loads. Each loaded page is filed twice, under a category and in the palette's own page list;
 * the two counting methods walk the category tree and do not visit the sub-palettes.
 */
#include "editor/mode/EditorPaletteModel.h"

#include "app/kernel/PropertyListLookup.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/PaletteCategory.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"

#include <vector>

namespace {

constexpr uint32_t kPropertyCurrentCategory = 0x0332B28Bu;
constexpr uint32_t kPropertyPageLayoutGroup = 0x02233661u;
constexpr uint32_t kPropertyLayoutInstance = 0xC46EC042u;
constexpr uint32_t kPropertyPageDefinitions = 0xF21E733Cu;

// The list of the key (one reference), or null.
cPropertyList* ListOf(const Zo::ResourceKey& key)
{
    return FindPropertyList(key.mInstance, key.mGroup);
}

// Passed to FileCategory as its maker. The category comes back with its key, no pages and one
// reference that passes to the caller.
cPaletteCategory* MakeCategory(const Zo::ResourceKey& key)
{
    auto* category = new cPaletteCategory;
    category->AddRef();
    category->SetKey(key);
    return category;
}

// Adds to the totals it is given, so callers start them at zero. A null cell is an empty place in
// the grid: a page with 12 cells of which 5 are filled adds 1 page and 5 items.
void Count(const cPaletteCategory* category, int32_t& pages, int32_t& items)
{
    for (const cPalettePage* page : category->GetPages())
    {
        ++pages;
        for (const cPaletteItemRecord* item : page->GetCells())
            items += item ? 1 : 0;
    }
    for (const cPaletteCategory* child : category->GetChildren())
        Count(child, pages, items);
}

} // namespace

bool cEditorPaletteModel::Load(const Zo::ResourceKey& definition, int32_t value, int32_t depth)
{
    mValue = value;
    // The palette's own settings (its panel layout, whether it offers colour pickers, its tabs),
    // then the model's from the same list.
    if (!ReadProperties(definition))
        return false;
    mKey = definition;
    const cPropertyList* list = GetSettingsList();
    cPropertyList::GetInt32(list, kPropertyCurrentCategory, mCurrentCategory);
    cPropertyList::GetKeyGroup(list, kPropertyPageLayoutGroup, mPageLayoutGroup);
    cPropertyList::GetKeyInstance(list, kPropertyLayoutInstance, mLayoutInstance);
    // The constant's low byte is zero, so the definition's low byte fits in: an instance ending in
    // 07 reads its page lists from group 0x406B6B07.
    const uint32_t group = kPageListGroup | (definition.mInstance & 0xFFu);
    std::vector<uint32_t> instances;
    if (IPropertyManager* properties = GetPropertyManager())
        properties->GetPropertyListIDs(group, instances);
    for (uint32_t instance : instances)
        LoadPages({instance, cPaletteItemRecord::kPropertyListType, group});
    uint32_t count = 0;
    const uint32_t* numbers = nullptr;
    cPropertyList::GetArrayUInt32(list, kPropertySubPalettes, count, numbers);
    for (uint32_t i = 0; numbers && i < count; ++i)
    {
        // Only the low byte changes: number 3 in a definition with instance 0x1207 gives 0x1203,
        // whose pages then come from group 0x406B6B03.
        Zo::ResourceKey key = definition;
        key.mInstance = (definition.mInstance & ~0xFFu) | (numbers[i] & 0xFFu);
        // A number above 0xFF would lose its upper bits and name some other palette. With a depth
        // limit of 4 the first palette is depth 0 and sub-palettes load at depths 1 to 3, which is
        // what ends a circle of palettes naming each other.
        if (numbers[i] > 0xFFu || key.mInstance == definition.mInstance || depth + 1 >= kSubPaletteDepth)
        {
            AppLog("editor: palette %08x: sub-palette %u not loaded (%s)", definition.mInstance, numbers[i],
                   numbers[i] > 0xFFu ? "no palette number" : "it would load its own palettes again");
            continue;
        }
        auto* sub = new cEditorPaletteModel;
        sub->AddRef();
        if (sub->Load(key, value, depth + 1))
        {
            AddSubPalette(sub);
            AppLog("editor: palette %08x: sub-palette %08x, %d pages", definition.mInstance, key.mInstance,
                   sub->GetPageCount());
        }
        else
            AppLog("editor: palette %08x: sub-palette %08x has no definition", definition.mInstance, key.mInstance);
        // Gives up the local reference on both paths, so a palette that loaded lives on through
        // the list it was added to.
        sub->Release();
    }
    return true;
}

bool cEditorPaletteModel::LoadPages(const Zo::ResourceKey& pageListKey)
{
    cPropertyList* list = ListOf(pageListKey);
    if (!list)
        return false;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    cPropertyList::GetArrayKey(list, kPropertyPageDefinitions, count, keys);
    for (uint32_t i = 0; keys && i < count; ++i)
    {
        auto* page = new cPalettePage;
        page->AddRef();
        if (!page->Load(keys[i], mPageLayoutGroup))
        {
            page->Release();
            continue;
        }
        // The category key takes the page list's group, so the same category number in another
        // palette's group is a different category.
        const Zo::ResourceKey categoryKey{uint32_t(page->mCategory), cPaletteItemRecord::kPropertyListType,
                                          pageListKey.mGroup};
        // The page's integer names its category; the category's own list (beside the page
        // list) may name a parent.
        cPaletteCategory* category = FileCategory(categoryKey, &MakeCategory);
        category->AddPage(page);
        // The palette's own page list, in page order, is what a palette panel shows.
        AddPage(page);
        page->Release();
    }
    list->Release();
    return true;
}

int32_t cEditorPaletteModel::CountLoadedPages() const
{
    int32_t pages = 0, items = 0;
    for (const cPaletteCategory* category : GetCategoryObjects())
        Count(category, pages, items);
    return pages;
}

int32_t cEditorPaletteModel::CountLoadedItems() const
{
    int32_t pages = 0, items = 0;
    for (const cPaletteCategory* category : GetCategoryObjects())
        Count(category, pages, items);
    return items;
}

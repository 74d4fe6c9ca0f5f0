/*
 * Maintains two separate structures: the pages and sub-palettes, with a list of category ids
 * derived from the pages, and a tree of category objects that FileCategory builds. Entries are put
 * in order as they are inserted and are not sorted again, so an order value has to be set before
 * its object is added. ReadProperties likewise belongs before AddPage, which copies the palette's
 * page value into the page. The containers hold one reference to each object, and the lookups hand
 * out pointers without adding one.
 */
#include "editor/ui/Palette.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/PaletteCategory.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PaletteServices.h"

#include <algorithm>

namespace {

constexpr uint32_t kPropertyPanelLayout = 0x9A6AAAE5u;
constexpr uint32_t kPropertyOrder = 0x35EEB8B5u;
constexpr uint32_t kPropertyColourPickers = 0x0AFA51EAu;
constexpr uint32_t kPropertyExtraFlag1 = 0x0337BF31u;
constexpr uint32_t kPropertyPageValue = 0xD20D4636u;
constexpr uint32_t kPropertyPageValueFallback = 0x03E0A564u;
constexpr uint32_t kPropertyTabTooltip = 0x09D306ABu;
constexpr uint32_t kPropertyName = 0x2E1942A8u;
constexpr uint32_t kPropertyAlwaysShowPageTabs = 0x088025F5u;
constexpr uint32_t kPropertyExtraId1 = 0x0AFE7067u;
constexpr uint32_t kPropertyExtraId2 = 0xB35D7835u;
constexpr uint32_t kPropertyTabImage = 0xE6A31466u;
constexpr uint32_t kPropertyTabImageList = 0x044F6C09u;
constexpr uint32_t kPropertyColourPickerLayout = 0x088A9A89u;
constexpr uint32_t kPropertyTabControl = 0x09C0585Au;

} // namespace

// Clear leaves the category objects alone, so their references are given back here, along with the
// settings list.
cPalette::~cPalette()
{
    Clear();
    for (cPaletteCategory* category : mCategoryObjects)
        category->Release();
    if (mpList)
        mpList->Release();
}

cPaletteCategory* cPalette::FindCategory(uint32_t id) const
{
    for (cPaletteCategory* category : mCategoryObjects)
        if (cPaletteCategory* found = category->Find(id))
            return found;
    return nullptr;
}

// Equal orders keep their order of arrival: with 1, 3, 3 in the list, a new 3 goes to the end and
// a new 2 goes to index 1. A null category is ignored.
void cPalette::InsertCategory(cPaletteCategory* category)
{
    if (!category)
        return;
    category->AddRef();
    const auto at = std::find_if(mCategoryObjects.begin(), mCategoryObjects.end(),
                                 [&](const cPaletteCategory* c) { return c->mOrder > category->mOrder; });
    mCategoryObjects.insert(at, category);
}

// Works in three steps: read the parent key from the category's definition, find or make the
// parent, then find or make the category itself. Without a property manager or a definition the
// category is treated as having no parent. Only one level is followed: a parent made here goes to
// the top level, and its own definition is not read. The make function must not return null,
// because its result is released directly.
cPaletteCategory* cPalette::FileCategory(const Zo::ResourceKey& key,
                                         const std::function<cPaletteCategory*(const Zo::ResourceKey&)>& make)
{
    // The same number as kPropertyExtraId2, but read here from a category's definition and as a
    // whole key.
    constexpr uint32_t kPropertyParentCategory = 0xB35D7835u;
    Zo::ResourceKey parentKey;
    bool hasParent = false;
    if (IPropertyManager* properties = GetPropertyManager())
    {
        cPropertyList* definition = nullptr;
        if (properties->GetPropertyList(key.mInstance, key.mGroup, definition) && definition)
        {
            hasParent = cPropertyList::GetKey(definition, kPropertyParentCategory, parentKey);
            definition->Release();
        }
    }
    cPaletteCategory* parent = nullptr;
    if (hasParent)
    {
        parent = FindCategory(parentKey.mInstance);
        if (!parent)
        {
            cPaletteCategory* made = make(parentKey);
            InsertCategory(made);
            // Gives back the reference from make; the one InsertCategory took keeps the parent
            // alive, so the pointer stays usable.
            made->Release();
            parent = made;
        }
    }
    // Searched only once the parent is in place: a definition that names itself as parent then
    // finds the entry just made, and the comparison below keeps it from becoming its own child.
    cPaletteCategory* category = FindCategory(key.mInstance);
    if (!category)
    {
        cPaletteCategory* made = make(key);
        if (!parent)
            InsertCategory(made);
        else
            parent->AddChild(made);
        made->Release();
        category = made;
    }
    else if (parent && parent != category && !parent->HasChild(category))
        parent->AddChild(category);
    return category;
}

void cPalette::ReleaseItems()
{
    for (cPaletteCategory* category : mCategoryObjects)
        category->ReleaseItems();
}

void cPalette::ClearChanged()
{
    for (cPaletteCategory* category : mCategoryObjects)
        category->ClearChanged();
}

int32_t cPalette::Release()
{
    // The count starts at 0, so a new palette needs an AddRef before its first Release. The result
    // is held in a local because the member is gone after the delete.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cPalette::ReadProperties(const Zo::ResourceKey& key)
{
    const uint32_t group = key.mGroup == 0 ? kDefaultGroup : key.mGroup;
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(key.mInstance, group, list) || !list)
        return false;
    // Nothing has been changed up to here, so a failed read keeps the earlier settings. The stored
    // key carries the resolved group, not 0.
    mKey = {key.mInstance, key.mType, group};
    cPropertyList::GetKeyInstance(list, kPropertyPanelLayout, mPanelLayoutId);
    cPropertyList::GetUInt32(list, kPropertyOrder, mOrder);
    cPropertyList::GetBool(list, kPropertyColourPickers, mHasColourPickers);
    cPropertyList::GetBool(list, kPropertyExtraFlag1, mExtraFlag1);
    cPropertyList::GetKeyInstance(list, kPropertyPageValue, mPageValue);
    cPropertyList::GetUInt32(list, kPropertyPageValueFallback, mPageValueFallback);
    cPropertyList::GetBool(list, kPropertyTabTooltip, mTabTooltip);
    cPropertyList::GetText(list, kPropertyName, mName);
    cPropertyList::GetBool(list, kPropertyAlwaysShowPageTabs, mAlwaysShowPageTabs);
    cPropertyList::GetKeyInstance(list, kPropertyExtraId1, mExtraId1);
    cPropertyList::GetKeyInstance(list, kPropertyExtraId2, mExtraId2);
    cPropertyList::GetKey(list, kPropertyTabImage, mTabImageKey);
    uint32_t imageCount = 0;
    const Zo::ResourceKey* images = nullptr;
    if (cPropertyList::GetArrayKey(list, kPropertyTabImageList, imageCount, images) && imageCount > 0)
    {
        mpTabImageList = images;
        mTabImageCount = imageCount;
    }
    cPropertyList::GetKeyInstance(list, kPropertyColourPickerLayout, mColourPickerLayoutId);
    cPropertyList::GetUInt32(list, kPropertyTabControl, mTabControlId);
    // The reference obtained from GetPropertyList passes to mpList instead of being released as in
    // FileCategory; the previous list's reference is given up first.
    if (mpList)
        mpList->Release();
    mpList = list; // keeps the tab image list alive
    return true;
}

// An index outside the list, such as -1 for no page, gives null.
cPalettePage* cPalette::GetPage(int32_t index) const
{
    return index >= 0 && size_t(index) < mPages.size() ? mPages[size_t(index)] : nullptr;
}

int32_t cPalette::CountPagesOfCategory(uint32_t category) const
{
    int32_t count = 0;
    for (const cPalettePage* page : mPages)
        if (uint32_t(page->mCategory) == category)
            ++count;
    return count;
}

cPalette* cPalette::GetSubPalette(int32_t index) const
{
    return index >= 0 && size_t(index) < mSubPalettes.size() ? mSubPalettes[size_t(index)] : nullptr;
}

// Looks at direct sub-palettes only, unlike FindSubPalette, which descends.
bool cPalette::HasSubPalette(const cPalette* palette) const
{
    for (const cPalette* sub : mSubPalettes)
        if (sub == palette)
            return true;
    return false;
}

// This palette's own key is not tested, only those below it.
cPalette* cPalette::FindSubPalette(uint32_t instance) const
{
    for (cPalette* sub : mSubPalettes)
    {
        if (sub->mKey.mInstance == instance)
            return sub;
        if (cPalette* found = sub->FindSubPalette(instance))
            return found;
    }
    return nullptr;
}

void cPalette::AddSubPalette(cPalette* sub)
{
    if (!sub)
        return;
    sub->mIsSubPalette = true;
    sub->AddRef();
    // With orders 10, 20, 20 present, a new 20 is placed last and a new 15 at index 1.
    auto at = mSubPalettes.begin();
    while (at != mSubPalettes.end() && (*at)->mOrder <= sub->mOrder)
        ++at;
    mSubPalettes.insert(at, sub);
}

uint32_t cPalette::AddPage(cPalettePage* page)
{
    if (!page)
        return kNoPageValue;
    page->AddRef();
    auto at = mPages.begin();
    while (at != mPages.end() && (*at)->mPageOrder <= page->mPageOrder)
        ++at;
    mPages.insert(at, page);

    const uint32_t category = uint32_t(page->mCategory);
    bool listed = false;
    for (uint32_t id : mCategories)
        listed = listed || id == category;
    // A category id is listed once, and only if the catalogue knows it; otherwise the page is
    // still added but its category stays out of mCategories.
    IEditorCategoryCatalogue* catalogue = GetEditorCategoryCatalogue();
    if (!listed && catalogue)
        if (const EditorCategoryRecord* record = catalogue->FindCategory(category))
        {
            auto place = mCategories.begin();
            for (; place != mCategories.end(); ++place)
            {
                // Listed ids that the catalogue no longer finds are stepped over, as they have no
                // order to compare.
                const EditorCategoryRecord* other = catalogue->FindCategory(*place);
                if (other && other->mOrder > record->mOrder)
                    break;
            }
            mCategories.insert(place, category);
        }

    // The palette's own value wins over the fallback: 5 with fallback 7 gives 5, and an unset
    // value gives 7. With both unset the result is kNoPageValue, the same answer as for a null
    // page.
    page->mPageValue = mPageValue != kNoPageValue ? mPageValue : mPageValueFallback;
    return page->mPageValue;
}

void cPalette::Clear()
{
    // A loop of its own, so that the palette still holds every page while the item steps run.
    for (cPalettePage* page : mPages)
        page->ItemStep();
    for (cPalettePage* page : mPages)
        page->Release();
    mPages.clear();
    mCategories.clear();
    for (cPalette* sub : mSubPalettes)
        sub->Release();
    mSubPalettes.clear();
}

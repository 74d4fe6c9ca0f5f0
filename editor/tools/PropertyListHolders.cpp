/*
 * Loads property lists through the property manager and gives their references back on
 * destruction. The set gathers the lists of one group when asked and keeps them together. The text
 * list holds a single list and a pointer into its data, so Load must succeed before an entry can
 * be read. Each text lookup goes through one member buffer, which the next lookup may overwrite.
 */
#include "editor/tools/PropertyListHolders.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"

int32_t cPropertyListSet::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    mRefCount = 0;
    delete this;
    return 0;
}

void* cPropertyListSet::Cast(uint32_t typeId)
{
    // The pointer leaves as void*, so the cast fixes which address the caller gets: that of the
    // interface part, which need not be the address of the whole set.
    if (typeId == kIRefCountCastId)
        return static_cast<ICastRefCount*>(this);
    if (typeId == kClassId)
        return this;
    return nullptr;
}

cPropertyListSet::~cPropertyListSet()
{
    for (cPropertyList* list : mLists)
        if (list)
            list->Release();
}

void cPropertyListSet::LoadGroup()
{
    ResourceManager* resources = GetResourceManager();
    IPropertyManager* properties = GetPropertyManager();
    if (!resources || !properties)
        return;
    std::vector<Zo::ResourceKey> keys;
    resources->GetUniqueKeys(&keys, nullptr, nullptr);
    for (const Zo::ResourceKey& key : keys)
    {
        if (key.mType != kPropertyListType || key.mGroup != kPreloadGroup)
            continue;
        cPropertyList* list = nullptr;
        if (properties->GetPropertyList(key.mInstance, key.mGroup, list) && list)
            mLists.push_back(list); // the reference the manager gave
    }
}

cLocalizedTextList::~cLocalizedTextList()
{
    mText.clear();
    ReleaseList();
}

void cLocalizedTextList::ReleaseList()
{
    // The entries point into the list's data, so they are dropped before the reference that keeps
    // it alive.
    mpEntries = nullptr;
    if (mpList)
    {
        cPropertyList* list = mpList;
        mpList = nullptr;
        list->Release();
    }
}

bool cLocalizedTextList::Load()
{
    ReleaseList();
    if (IPropertyManager* manager = GetPropertyManager())
    {
        cPropertyList* list = nullptr;
        if (manager->GetPropertyList(kListInstance, kListGroup, list))
            mpList = list;
    }
    uint32_t count = 0;
    const Zo::ResourceKey* entries = nullptr;
    if (!cPropertyList::GetArrayKey(mpList, kEntriesProperty, count, entries))
        return false;
    mCount = count;
    mpEntries = entries;
    return true;
}

uint32_t cLocalizedTextList::GetTableId(uint16_t index) const
{
    if (!mpEntries || index >= mCount)
        return 0;
    return mpEntries[index].mGroup;
}

const char16_t* cLocalizedTextList::GetText(uint16_t index)
{
    if (!mpEntries || index >= mCount)
        return mText.c_str();
    const Zo::ResourceKey& entry = mpEntries[index];
    // An entry of table kTableBlankWhenNoString with string 5 is not blank and goes on to the
    // lookup.
    if (entry.mGroup == 0 || entry.mGroup == kTableBlank ||
        (entry.mGroup == kTableBlankWhenNoString && entry.mInstance == 0))
    {
        mText = u" ";
        return mText.c_str();
    }
    cLocalizedAssetString text;
    text.Set(entry.mGroup, entry.mInstance, nullptr);
    const char16_t* shown = text.GetText();
    // The shown text may not outlive the local string object, so it is copied into the member
    // before returning.
    mText = shown ? shown : u"";
    return mText.c_str();
}

#include "bake/EditorPageList.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "editor/model/EditorCatalogList.h"
#include "editor/model/PropertyKeyInstances.h"

#include <algorithm>

void AddEditorPages(const std::vector<Zo::ResourceKey>& keys, cEditorCatalogList& list)
{
    IPropertyManager* properties = GetPropertyManager();
    if (!properties)
        return;
    for (const Zo::ResourceKey& key : keys)
    {
        cPropertyList* page = nullptr;
        if (!properties->GetPropertyList(key.mInstance, key.mGroup, page) || !page)
            continue;
        cEditorCatalogEntry entry;
        entry.mValue = key.mInstance;
        entry.mKey = key;
        cPropertyList::GetText(page, EditorPages::kTitle, entry.mTitle);
        cPropertyList::GetInt32(page, EditorPages::kOrder, entry.mOrder);
        cPropertyList::GetKeyInstance(page, EditorPages::kLayout, entry.mLayout);
        AppendKeyInstances(page, EditorPages::kFirstIds, entry.mFirstIds);
        AppendKeyInstances(page, EditorPages::kSecondIds, entry.mSecondIds);
        page->Release();
        // Before the first entry of a greater order: equal orders keep the order found.
        const auto place = std::upper_bound(
            list.mEntries.begin(), list.mEntries.end(), entry.mOrder,
            [](int32_t order, const cEditorCatalogEntry& other) { return order < other.mOrder; });
        list.mEntries.insert(place, std::move(entry));
    }
}

bool LoadEditorPages(cEditorCatalogList& list)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return true;
    std::vector<Zo::ResourceKey> keys;
    KeyPatternFilter filter(Zo::kKeyPartNone, EditorPages::kGroup, kPropertyListTypeId, 0xFFFFFFFFu);
    resources->GetAllKeys(&keys, &filter, false);
    AddEditorPages(keys, list);
    return true;
}

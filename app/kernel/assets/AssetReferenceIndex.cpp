/*
 * Builds a map from an asset's instance id to the property lists that name it. Indexing a group
 * reads the key array of each of its lists and files the list under the instance of each key,
 * ignoring the key's other parts. Clearing gives back the references taken on the way.
 */
#include "app/kernel/assets/AssetReferenceIndex.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <map>

namespace {
std::map<uint32_t, std::vector<cPropertyList*>> gIndex;
} // namespace

void IndexGroupReferences(uint32_t group)
{
    IPropertyManager* properties = GetPropertyManager();
    std::vector<uint32_t> instances;
    if (properties == nullptr || !properties->GetPropertyListIDs(group, instances))
        return;
    for (uint32_t instance : instances) {
        cPropertyList* list = nullptr;
        if (!properties->GetPropertyList(instance, group, list) || list == nullptr)
            continue;
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (cPropertyList::GetArrayKey(list, kAssetReferencesProperty, count, keys) && keys != nullptr) {
            for (uint32_t i = 0; i < count; ++i) {
                // One reference for each key, so a list that names two assets is held twice and
                // released twice when the index is cleared.
                list->AddRef();
                gIndex[keys[i].mInstance].push_back(list);
            }
        }
        list->Release();
    }
}

void BuildAssetReferenceIndex()
{
    // A rebuild, not an addition: a list is never held twice for one naming.
    ClearAssetReferenceIndex();
    for (uint32_t group : kAssetReferenceGroups)
        IndexGroupReferences(group);
}

void ClearAssetReferenceIndex()
{
    for (auto& [instance, lists] : gIndex)
        for (cPropertyList* list : lists)
            list->Release();
    gIndex.clear();
}

const std::vector<cPropertyList*>& GetAssetReferences(uint32_t instance)
{
    // A shared empty vector lets a miss return a reference without adding an entry to the map.
    static const std::vector<cPropertyList*> kNone;
    const auto it = gIndex.find(instance);
    return it != gIndex.end() ? it->second : kNone;
}

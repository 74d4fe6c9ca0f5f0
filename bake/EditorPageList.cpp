/*
 * Turns the property lists of one group into catalog entries sorted by order number, beside small
 * helpers that classify kinds and ids and split a list into runs. LoadEditorPages collects the
 * keys and passes them to AddEditorPages, which reads each property list into an entry and inserts
 * it. Nothing clears the catalog first, so a second load adds the same pages again.
 */
#include "bake/EditorPageList.h"

#include "app/kernel/AppServiceTables.h"
#include "bake/BakeRequest.h"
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
        // Gives back the reference GetPropertyList handed out; every read of the page must come
        // before this.
        page->Release();
        // Before the first entry of a greater order: equal orders keep the order found.
        const auto place = std::upper_bound(
            list.mEntries.begin(), list.mEntries.end(), entry.mOrder,
            [](int32_t order, const cEditorCatalogEntry& other) { return order < other.mOrder; });
        // With orders 1, 3, 3 present, a new 3 goes last and a new 2 goes before the first 3.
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

bool IsCreatureLikeKind(uint32_t kind)
{
    return kind == Bake::kKindCreature || kind == Bake::kKindCell || kind == Bake::kKindFlora;
}

bool IsVehicleLikeKind(uint32_t kind)
{
    return kind == Bake::kKindBuilding || kind == Bake::kKindVehicle || kind == Bake::kKindUfo;
}

uint32_t SelectByTypeId(uint32_t value, uint32_t typeId)
{
    return typeId == 0xEE3F516Eu || typeId == 0x031EC923u ? value : 0;
}

// In {4, 5, -1, -1, 7}, run 0 is 4, 5, run 1 is empty yet returns true with count 0, and run 2 is
// 7. The start points into the caller's array and is valid only as long as that is; on false
// neither output is written.
bool FindRun(std::span<const int32_t> runs, int32_t n, int32_t* outCount, const int32_t** outStart)
{
    if (n < 0 || !outCount || !outStart)
        return false;
    size_t at = 0;
    // Skip n separators.
    for (int32_t skipped = 0; skipped < n; ++skipped)
    {
        while (at < runs.size() && runs[at] != -1)
            ++at;
        if (at == runs.size())
            return false;
        ++at;
    }
    // A separator at the very end opens no further run: {4, -1} with n = 1 stops at index 2 and
    // returns false.
    if (at >= runs.size())
        return false;
    size_t end = at;
    while (end < runs.size() && runs[end] != -1)
        ++end;
    *outStart = runs.data() + at;
    *outCount = int32_t(end - at);
    return true;
}

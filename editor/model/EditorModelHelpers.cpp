/*
 * Looks up whether a model type can be used and offers small text and record helpers. The
 * functions keep no state and do not call one another.
 */
#include "editor/model/EditorModelHelpers.h"

#include "editor/model/PartStatMix.h"
#include "editor/parts/ModelValidation.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"

bool IsModelTypeUsable(const cEditorModelData& data, uint32_t typeInstance, bool checkCost)
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(typeInstance, kModelConfigurationGroup, list) || !list)
        return false;
    Zo::ResourceKey key;
    // The key is scratch for both lookups; the test needs the entries to be present and ignores
    // their values.
    bool usable = cPropertyList::GetKey(list, ValidationProperty::kPartsPaletteKey, key) &&
                  cPropertyList::GetKey(list, ValidationProperty::kPaintPaletteKey, key);
    if (usable && checkCost)
    {
        int32_t limit = 0;
        cPropertyList::GetInt32(list, ValidationProperty::kCostLimit, limit);
        usable = IsModelCostWithin(data, limit);
    }
    // The lookup handed over a counted list, so it is released whether or not the type proved
    // usable.
    list->Release();
    return usable;
}

uint32_t MapVehicleRole(uint32_t modelType)
{
    // The roles are the main stats of the vehicle types.
    return MainStatOf(modelType);
}

bool MatchPrefix(const char*& cursor, const char* prefix)
{
    if (!cursor || !prefix)
        return false;
    while (*prefix)
    {
        // Text that ends early also stops here, because its closing zero differs from the prefix
        // character. Text "abX" against prefix "abc" leaves the cursor on X.
        if (*cursor != *prefix)
            return false;
        ++cursor;
        ++prefix;
    }
    return true;
}

bool ClearStringRecords(std::vector<cEditorStringRecord*>& records)
{
    for (cEditorStringRecord* record : records)
        delete record;
    records.clear();
    return true;
}

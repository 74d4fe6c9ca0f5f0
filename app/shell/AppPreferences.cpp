/*
 * Chooses the preference list for a run and hands the caller one reference to it. StartPreferences
 * first tries the stored record through ReadStoredPreferences and checks its version; failing
 * that, it copies the property manager's defaults and stamps them with the current version. Both
 * paths save through SavePreferences, the stored one only after a cache clearing. A failed save is
 * logged but does not take the list away from the caller.
 */
#include "app/shell/AppPreferences.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/PropertyGroupStore.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/kernel/AppLog.h"
#include "app/shell/DefaultData.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

namespace {

// The stored list, or null when there is none or it cannot be read.
cPropertyList* ReadStoredPreferences(cPropertyManager& manager)
{
    IDatabase* database = GetAppDatabase(kPreferencesGroup);
    if (!database)
        return nullptr;
    IDatabaseRecord* record = nullptr;
    const Zo::ResourceKey key{kPreferencesInstance, kPropertyListTypeId, kPreferencesGroup};
    if (!database->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) ||
        !record)
        return nullptr;
    // This reference goes to the caller on success and is dropped when the read fails.
    auto* list = new cPropertyList();
    list->AddRef();
    auto* holder = new cPropertyListResource(list);
    const bool read = manager.ReadResource(record, holder, nullptr, kPropertyListTypeId);
    holder->Release();
    record->Close();
    record->Release();
    if (!read) {
        list->Release();
        return nullptr;
    }
    list->SetResourceKey(key);
    return list;
}

bool SavePreferences(cPropertyList& list)
{
    IPropertyGroupStore* store = FindPropertyGroupStore(kPreferencesGroup);
    return store && store->WriteList(list, kPreferencesName);
}

} // namespace

cPropertyList* StartPreferences(cPropertyManager& manager, bool safe)
{
    cPropertyList* preferences = nullptr;
    if (safe) {
        AppLog("preferences: safe start, the stored preferences are not read");
    } else if ((preferences = ReadStoredPreferences(manager)) != nullptr) {
        // Version 4, version 6 and a list without the property are all rejected alike: nothing
        // here converts a list from another version.
        uint32_t version = 0;
        if (!cPropertyList::GetUInt32(preferences, kPreferencesVersionProperty, version) ||
            version != kPreferencesVersion) {
            AppLog("preferences: the stored preferences are of version %u, not %u; the defaults replace them", version,
                   kPreferencesVersion);
            preferences->Release();
            preferences = nullptr;
        }
    }

    if (preferences) {
        bool clear = false;
        if (cPropertyList::GetBool(preferences, kPrefsClearGraphicsCacheProperty, clear) && clear) {
            ClearAppDatabase(kAppDatabaseGraphicsCache);
            // Removing the property before the save makes the clearing happen once; if it stayed
            // in the saved list, the next start would empty the cache again.
            preferences->RemoveProperty(kPrefsClearGraphicsCacheProperty);
            AppLog("preferences: the graphics cache was cleared as asked");
            if (!SavePreferences(*preferences))
                AppLog("preferences: could not be saved");
        }
        AppLog("preferences: read");
        return preferences;
    }

    cPropertyList* defaults = nullptr;
    if (!manager.GetPropertyList(kDefaultPreferencesInstance, 0, defaults) || !defaults) {
        AppLog("preferences: the default preferences 0x%08X are missing", kDefaultPreferencesInstance);
        return nullptr;
    }
    // A separate list under the stored key, so that the version set below does not land in the
    // manager's default list.
    preferences = new cPropertyList();
    preferences->AddRef();
    preferences->SetResourceKey({kPreferencesInstance, kPropertyListTypeId, kPreferencesGroup});
    preferences->CopyFrom(*defaults);
    defaults->Release();
    // Set after the copy so that it wins over a version the defaults may carry; without it the
    // next start would reject the saved list.
    preferences->SetProperty(kPreferencesVersionProperty, ZoVariant(kPreferencesVersion));
    AppLog(SavePreferences(*preferences) ? "preferences: made from the defaults and saved"
                                         : "preferences: made from the defaults; they could not be saved");
    return preferences;
}

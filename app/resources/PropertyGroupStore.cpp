/*
 * Picks the object that saves a property group's lists. A store registered for the group wins;
 * otherwise one over the group's App database is made on first use and kept for later calls.
 */
#include "app/resources/PropertyGroupStore.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <map>
#include <memory>

namespace {

// The lists of a group written into the App database of the group's id.
class cDatabaseGroupStore final : public IPropertyGroupStore
{
public:
    explicit cDatabaseGroupStore(uint32_t groupId) : mGroupId(groupId) {}

    bool WriteList(cPropertyList& list, const char16_t* name) override
    {
        // Looked up on each call, because the store stays in gDatabaseStores even if the database
        // is gone by then.
        IDatabase* database = GetAppDatabase(mGroupId);
        if (!database || !name)
            return false;
        // The list keeps this key even when the save below fails.
        list.SetResourceKey({PropertyListInstanceOfName(name), kPropertyListTypeId, mGroupId});
        auto* resource = new cPropertyListResource(&list);
        const bool written = SaveResourceToDatabase(resource, database, false);
        resource->Release();
        return written;
    }

    bool RemoveList(const char16_t* name) override
    {
        IDatabase* database = GetAppDatabase(mGroupId);
        return database && name &&
               database->DeleteRecord({PropertyListInstanceOfName(name), kPropertyListTypeId, mGroupId});
    }

private:
    uint32_t mGroupId;
};

std::map<uint32_t, IPropertyGroupStore*> gRegistered;
// Owned here, unlike the borrowed pointers in gRegistered. Neither map has a lock, so calls must
// not overlap.
std::map<uint32_t, std::unique_ptr<cDatabaseGroupStore>> gDatabaseStores;

} // namespace

uint32_t PropertyListInstanceOfName(const char16_t* name)
{
    return Zo::StdC::FNV1HashString16(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void RegisterPropertyGroupStore(uint32_t groupId, IPropertyGroupStore* store)
{
    if (store)
        gRegistered[groupId] = store;
    else
        gRegistered.erase(groupId);
}

IPropertyGroupStore* FindPropertyGroupStore(uint32_t groupId)
{
    auto found = gRegistered.find(groupId);
    if (found != gRegistered.end())
        return found->second;
    // Checked before the kept stores, so a store whose database is no longer there is not handed
    // out.
    if (!GetAppDatabase(groupId))
        return nullptr;
    std::unique_ptr<cDatabaseGroupStore>& store = gDatabaseStores[groupId];
    if (!store)
        store = std::make_unique<cDatabaseGroupStore>(groupId);
    return store.get();
}

#pragma once
// cPropertyManager: the single owner of named property lists. It is the resource factory of
// type 0x00B1B104 (every such record becomes a cPropertyList), keeps a cache of lists by
// (instance, group) in which a null entry remembers a list that does not exist, resolves each
// list's parent from its kParentListProperty key, and holds the declared names and types of
// properties and the property groups.
//
// Used from the main thread only; none of the tables is locked.

#include "app/kernel/IPropertyManager.h"
#include "app/resources/IResourceFactory.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ResourceManager;
class cPropertyTextReader;

namespace LineScript {
class Parser;
}

class cPropertyManager : public IPropertyManager, public IResourceFactory
{
public:
    // The list whose values seed the App properties and declare the property types.
    static constexpr uint32_t kDefaultAppPropertiesInstance = 0x08EA246B;
    // The message of a changed record, and the one list users listen to.
    static constexpr uint32_t kRecordChangedMessage = 0x00F62ADE;
    static constexpr uint32_t kPropertyListChangedMessage = 0x00F62DEF;

    // With a null manager, Initialize takes the process-wide resource manager.
    explicit cPropertyManager(ResourceManager* resourceManager = nullptr);
    ~cPropertyManager() override;
    cPropertyManager(const cPropertyManager&) = delete;
    cPropertyManager& operator=(const cPropertyManager&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() override { return mRefCount.load(); }

    void SetWatchFiles(bool watch) { mbWatchFiles = watch; }
    // Registers the factory and takes the default property types; idempotent.
    bool Initialize() override;
    // Unregisters, empties the cache (releasing every list) and the name tables.
    bool Dispose();
    bool Shutdown() override { return Dispose(); }
    bool IsInitialized() const { return mbInitialized; }

    // Names and types of properties.
    uint32_t GetPropertyType(uint32_t id) override;
    bool GetPropertyID(const char* name, uint32_t& id);
    uint32_t GetPropertyID(const char* name) override;
    // The name as declared, or null.
    const char* GetPropertyName(uint32_t id) const;
    // Declares a property: its name (looked up in any case), id and type (bit 31: an array).
    void DeclareProperty(const char* name, uint32_t id, uint32_t type);
    void SetPropertyType(uint32_t id, uint32_t type) { mPropertyTypes[id] = type; }

    // Property groups.
    void DeclareGroup(const char* name, uint32_t groupId);
    void AddGroupMember(uint32_t groupId, uint32_t propertyId);
    void GetPropertyGroupIDs(std::vector<uint32_t>& out) const;
    const char* GetPropertyGroupName(uint32_t groupId) const;
    bool GetPropertyGroupID(const char* name, uint32_t& groupId);
    // A copy of the members in declaration order; emptied when the group is unknown.
    void GetPropertyGroup(uint32_t groupId, std::vector<uint32_t>& out) const;
    void ClearNameTables();

    // Lists.
    bool HasPropertyList(uint32_t instance, uint32_t group);
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override;
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override;
    void SetPropertyList(cPropertyList* list, uint32_t instance, uint32_t group);
    void RemovePropertyList(cPropertyList* list);
    void RemovePropertyLists(uint32_t count, const Zo::ResourceKey* keys);
    void RemovePropertyListsOfGroupZero(uint32_t count, const uint32_t* instances);
    // True when a key's cached list has at least three references.
    bool ArePropertyListsInUse(uint32_t count, const Zo::ResourceKey* keys) const;
    // Takes the parent named by kParentListProperty (group 0: the list's own group).
    void ResolveParent(cPropertyList* list);
    // Reads every property list of the packed databases into the cache; runs once.
    void PreloadPropertyLists();
    // Whether the stored record now differs from the cached list (ids or values).
    bool HasPropertyListChanged(uint32_t instance, uint32_t group);
    // Writes the list back into its loose file (comments and unknown lines kept). False for a
    // list in a packed database, an open record or a missing file.
    bool SavePropertyList(uint32_t instance, uint32_t group);
    // A record changed: a cached list gets its parent again, a cached miss is forgotten.
    // True for kRecordChangedMessage whatever the type.
    bool HandleRecordChanged(uint32_t messageId, uint32_t type, uint32_t group, uint32_t instance);

    // IResourceFactory.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

private:
    static uint64_t CacheKey(uint32_t instance, uint32_t group) { return (uint64_t(instance) << 32) | group; }
    // Lower-cases name into mNameScratch.
    const std::string& Lower(const char* name);
    // Stores value (null: a miss) under the key, releasing the old entry.
    void StoreEntry(uint32_t instance, uint32_t group, cPropertyList* list);
    // Drops the cache entry of the key and its reference.
    void EraseEntry(uint32_t instance, uint32_t group);
    void ReleaseCache();
    // Enters the list under its key in the program's resource cache, when there is one.
    void RegisterWithCache(cPropertyList* list);
    void TakeDefaultTypes();

    std::atomic<int32_t> mRefCount{1};
    bool mbInitializing = false;
    bool mbInitialized = false;
    bool mbWatchFiles = false;
    bool mbPreloaded = false;
    ResourceManager* mpGivenResourceManager;
    ResourceManager* mpResourceManager = nullptr;
    std::unordered_map<uint32_t, uint32_t> mPropertyTypes;
    std::unordered_map<uint64_t, cPropertyList*> mListCache;
    std::unordered_map<std::string, uint32_t> mPropertyIdsByName;
    std::unordered_map<uint32_t, std::string> mPropertyNames;
    std::unordered_map<std::string, uint32_t> mGroupIdsByName;
    std::unordered_map<uint32_t, std::string> mGroupNames;
    std::unordered_map<uint32_t, std::vector<uint32_t>> mGroupMembers;
    std::string mNameScratch;
    // Reads the property text of loose files.
    LineScript::Parser* mpParser = nullptr;
    cPropertyTextReader* mpTextReader = nullptr;
};

#pragma once
// cPropertyManager: the single owner of named property lists. It is the resource factory of
// type 0x00B1B104 (every such record becomes a cPropertyList), keeps a cache of lists by
// (instance, group) in which a null entry remembers a list that does not exist, resolves each
// list's parent from its kParentListProperty key, and holds the declared names and types of
// properties and the property groups. Initialize runs "Properties.txt" (the script record
// "properties" of type "txt", or the watched file in the configuration folder) through the
// manager's LineScript parser, which knows the commands of PropertyScriptCommands.h.
//
// It handles the message of a changed record (kRecordChangedMessage, an OV::MessageBasicRC
// holding type, group and instance in slots 0 to 2): a cached list takes its parent again, a
// cached miss is forgotten; the message is then sent on at once as
// kPropertyListChangedMessage and posted as kPropertyListChangedPostedMessage.
//
// Used from the main thread only; none of the tables is locked.

#include "app/kernel/IPropertyManager.h"
#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class IPropertyConsoleHook;
class IResourceManager;
class ZoVariant;

namespace Zo::IO {
class IStream;
}
namespace LineScript {
class FileSet;
class Parser;
}

class cPropertyManager : public IPropertyManager, public IResourceFactory, public Zo::Messaging::IHandler
{
public:
    // The list whose values seed the App properties and declare the property types.
    static constexpr uint32_t kDefaultAppPropertiesInstance = 0x08EA246B;
    // The message of a changed record, and the one list users listen to.
    static constexpr uint32_t kRecordChangedMessage = 0x00F62ADE;
    static constexpr uint32_t kPropertyListChangedMessage = 0x00F62DEF;
    static constexpr uint32_t kPropertyListChangedPostedMessage = 0x016AF8D8;
    // "Properties.txt" as a script record: "properties" of type "txt", group 0.
    static constexpr uint32_t kPropertiesScriptInstance = 0x658B0AB2;
    static constexpr uint32_t kScriptRecordType = 0x024A0E52;

    // With a null manager, Initialize takes the process-wide resource manager.
    explicit cPropertyManager(IResourceManager* resourceManager = nullptr);
    ~cPropertyManager() override;
    cPropertyManager(const cPropertyManager&) = delete;
    cPropertyManager& operator=(const cPropertyManager&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() override { return mRefCount.load(); }

    // Before Initialize: whether "Properties.txt" is run as a watched file (re-run by Update
    // after it changed) instead of as a script record.
    void SetWatchFiles(bool watch) { mbWatchFiles = watch; }
    // Before Initialize: the folder of the watched "Properties.txt" (the App's configuration
    // folder; empty: the current folder).
    void SetConfigFolder(const std::string& folder) { mConfigFolder = folder; }
    // The console, when there is one: script output goes to it and the property console
    // commands are registered through it (again by a second Initialize).
    void SetConsoleHook(IPropertyConsoleHook* hook) { mpConsoleHook = hook; }
    // Registers the factory and the message handler, takes the default App properties, runs
    // "Properties.txt"; idempotent (a second call only renews the console's part).
    bool Initialize() override;
    // Unregisters everything, shuts the parser down, empties the cache (releasing every list)
    // and the name tables.
    bool Dispose();
    bool Shutdown() override { return Dispose(); }
    bool IsInitialized() const { return mbInitialized; }
    // Runs the watched "Properties.txt" again once it changed (names and groups are declared
    // anew; the types of the default App properties stay).
    void Update();
    LineScript::Parser* GetParser() const { return mpParser; }

    // Names and types of properties.
    uint32_t GetPropertyType(uint32_t id) override;
    bool GetPropertyID(const char* name, uint32_t& id);
    uint32_t GetPropertyID(const char* name) override;
    // The name as declared, or null.
    const char* GetPropertyName(uint32_t id) const override;
    // Every declared (id, name), for listings.
    const std::unordered_map<uint32_t, std::string>& GetPropertyNameTable() const { return mPropertyNames; }
    // The name a property file gave the id ("property" and "prop" lines), or null; kept
    // until the manager goes. Reading a loose property file records its names.
    const char* GetFileName(uint32_t id) const;
    void RecordFileName(uint32_t id, const std::string& name) { mFileNames[id] = name; }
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

    // State and declarations of the "Properties.txt" commands.
    bool IsLenientSyntax() const { return mbLenientSyntax; }
    void SetLenientSyntax(bool lenient) { mbLenientSyntax = lenient; }
    bool IsInAppProperties() const { return mbInAppProperties; }
    void SetInAppProperties(bool inside) { mbInAppProperties = inside; }
    // The group whose block is open (0: none); properties declared meanwhile join it.
    uint32_t GetCurrentGroup() const { return mCurrentGroup; }
    void SetCurrentGroup(uint32_t groupId) { mCurrentGroup = groupId; }
    void RegisterPropertyName(const char* name, uint32_t id);
    // The declared type: the value's (bit 31 for an array), else the type given.
    void RegisterPropertyType(uint32_t id, uint32_t type, const ZoVariant& value);
    void RegisterGroupName(const char* name, uint32_t groupId);
    // An inline list of "Properties.txt" takes the place of whatever was known of its key: it
    // replaces the object cached for the key and the manager's own entry.
    void InstallInlineList(cPropertyList* list);

    // Lists.
    bool HasPropertyList(uint32_t instance, uint32_t group);
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override;
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override;
    void SetPropertyList(cPropertyList* list, uint32_t instance, uint32_t group);
    bool AddPropertyList(cPropertyList* list, uint32_t instance, uint32_t group) override;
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

    // IHandler: kRecordChangedMessage (see above); false for any other id.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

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
    // Also takes the object cached for the key out of the resource object cache.
    void RemoveKey(const Zo::ResourceKey& key);
    void ReleaseCache();
    // Enters the list under its key in the program's resource cache, when there is one.
    void RegisterWithCache(cPropertyList* list);
    // Seeds the App list from the default list (copyValues) and records its types.
    void TakeDefaultTypes(bool copyValues);
    void CreateParser();
    void RunPropertiesScript();
    // The console's output, else a trace stream of our own.
    void PointOutputAtConsole();

    std::atomic<int32_t> mRefCount{1};
    bool mbInitializing = false;
    bool mbInitialized = false;
    bool mbWatchFiles = false;
    bool mbPreloaded = false;
    IResourceManager* mpGivenResourceManager;
    IResourceManager* mpResourceManager = nullptr;
    std::unordered_map<uint32_t, uint32_t> mPropertyTypes;
    std::unordered_map<uint64_t, cPropertyList*> mListCache;
    std::unordered_map<std::string, uint32_t> mPropertyIdsByName;
    std::unordered_map<uint32_t, std::string> mPropertyNames;
    std::unordered_map<std::string, uint32_t> mGroupIdsByName;
    std::unordered_map<uint32_t, std::string> mGroupNames;
    std::unordered_map<uint32_t, std::vector<uint32_t>> mGroupMembers;
    std::unordered_map<uint32_t, std::string> mFileNames;
    std::string mNameScratch;
    LineScript::Parser* mpParser = nullptr;
    LineScript::FileSet* mpScriptSet = nullptr;
    Zo::IO::IStream* mpTraceOutput = nullptr;
    IPropertyConsoleHook* mpConsoleHook = nullptr;
    Zo::Messaging::MessageServer* mpMessageServer = nullptr; // the one the handler is registered with
    std::string mConfigFolder;
    bool mbLenientSyntax = false;
    bool mbInAppProperties = false;
    uint32_t mCurrentGroup = 0;
};

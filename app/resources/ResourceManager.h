#pragma once
// ResourceManager: the registry through which the program turns a ResourceKey into a resource
// object. It holds the databases (ordered by priority: the highest that holds a key answers),
// the factories per type (ordered by priority), the caches (ordered by priority), type aliases,
// the type-name and key-name tables.
//
// Lookups may run on any thread (job threads load resources) while databases, factories and
// caches are added and removed: the tables are guarded by one read-write lock, taken shared by
// lookups and exclusively by changes, and never held while a factory builds an object.

#include "app/kernel/IResourceManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceKeyOrder.h"

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/ReadWriteMutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class cAsyncRequest;

// Called for every changed key that a listener's filter accepts.
using RecordChangeCallback = void (*)(IDatabase* database, const Zo::ResourceKey& key, void* context);

class ResourceManager : public IResourceManager, public IDatabaseObserver, public Zo::IResourceTypeNames
{
public:
    ResourceManager();
    ~ResourceManager() override;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    int32_t AddRef();
    int32_t Release();

    // The process-wide manager (also published in the App service table).
    static ResourceManager* Get();
    // Installs the manager and its type-name table; returns the previous manager.
    static ResourceManager* Set(ResourceManager* manager);

    virtual bool Initialize();
    virtual bool Shutdown();

    // Getting resources. parameters go to the factory; database, factory and cacheKey may be null.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void* parameters = nullptr,
                             IDatabase* database = nullptr, IResourceFactory* factory = nullptr,
                             const Zo::ResourceKey* cacheKey = nullptr) override;
    // As GetResource, but neither consults nor fills the caches.
    virtual bool LoadResource(const Zo::ResourceKey& key, IResourceObject** object, void* parameters = nullptr,
                              IDatabase* database = nullptr, IResourceFactory* factory = nullptr,
                              const Zo::ResourceKey* cacheKey = nullptr);
    bool FindCachedResource(const Zo::ResourceKey& key, IResourceObject** object) override;
    // Without an out request: whether the resource could be made. Otherwise a cached object
    // (out object), a request in flight, or a newly started tracked request (out request).
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object,
                                  void* hint = nullptr, void* parameters = nullptr, IDatabase* database = nullptr,
                                  IResourceFactory* factory = nullptr, const Zo::ResourceKey* cacheKey = nullptr) override;
    // Refills the object in place from its record.
    bool ReloadResource(const Zo::ResourceKey& key, IResourceObject* object, void* parameters = nullptr,
                                IDatabase* database = nullptr, IResourceFactory* factory = nullptr) override;
    // Writes the object into its record (created always) and closes it. When the write or
    // the close fails the record holds what it held before: an earlier record's content is
    // written back, and a record the save made is deleted (so is an earlier one whose content
    // could not be read). A record the factory closed itself is not closed again.
    virtual bool SaveResource(IResourceObject* object, void* parameters = nullptr, IDatabase* database = nullptr,
                              IResourceFactory* factory = nullptr, const Zo::ResourceKey* key = nullptr);

    // Listeners are called by priority (highest first); one is identified by all four values.
    virtual bool AddRemoveListener(bool add, RecordChangeCallback callback, void* context, IDatabaseKeyFilter* filter,
                                   int32_t priority);
    // Reports the keys to the listeners, except keys a higher-priority database overrides.
    virtual void NotifyRecordsChanged(IDatabase* database, const std::vector<Zo::ResourceKey>* keys);

    // Type aliases: a requested type stored under one of several other types.
    virtual bool SetTypeAliases(uint32_t requestedType, const uint32_t* types, uint32_t count);
    virtual uint32_t GetTypeAliases(std::vector<uint32_t>& out, uint32_t type);
    virtual uint32_t GetAliasedType(uint32_t type);
    // The database holding the key (trying the alias types in order); actualKey gets the key found.
    virtual IDatabase* FindRecordKey(const Zo::ResourceKey& key, Zo::ResourceKey* actualKey, IDatabase* database);

    uint32_t GetCachedKeys(std::vector<Zo::ResourceKey>* keys, IResourceFilter* filter) override;
    // Distinct keys in priority order; a shared key is reported with the highest database.
    uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                   std::vector<IDatabase*>* databases) override;
    virtual uint32_t GetAllKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter, bool fromCaches);

    bool RegisterFactory(bool add, IResourceFactory* factory, int32_t priority) override;
    virtual IResourceFactory* FindFactory(uint32_t storedType, uint32_t requestedType);
    virtual uint32_t GetFactories(std::vector<IResourceFactory*>& out, uint32_t type);

    bool RegisterDatabase(bool add, IDatabase* database, int32_t priority) override;
    virtual bool IsDatabaseRegistered(IDatabase* database);
    IDatabase* FindDatabase(const Zo::ResourceKey& key) override;
    uint32_t GetDatabases(std::vector<IDatabase*>& out, const Zo::ResourceKey* key) override;

    bool RegisterCache(bool add, IResourceCache* cache, int32_t priority) override;
    virtual IResourceCache* FindCache(const Zo::ResourceKey& key);
    bool CacheResource(IResourceObject* object, bool flag) override;
    virtual void FlushCaches(IResourceCache* cache, IResourceFilter* filter);
    virtual uint32_t GetCaches(std::vector<IResourceCache*>& out);

    // Key text through the installed converters; a parsed text becomes the key's name.
    virtual bool ParseKey(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup);
    void GetKeyName(const Zo::ResourceKey& key, std::u16string& out) override;
    virtual bool SetKeyName(const Zo::ResourceKey& key, const char16_t* name);
    virtual bool HasKeyName(const Zo::ResourceKey& key);
    virtual bool RemoveKeyName(const Zo::ResourceKey& key);

    uint32_t FindTypeIdByName(const char16_t* name) const override;
    const char16_t* GetTypeName(uint32_t typeId) const override;
    virtual bool SetTypeName(uint32_t typeId, const char16_t* name);
    virtual bool RemoveTypeName(uint32_t typeId);

    // The kernel's requests that run through the resource databases.
    bool ExecuteScriptRecord(LineScript::Parser* parser, const Zo::ResourceKey& key,
                             std::vector<Zo::ResourceKey>* included) override;
    bool GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database) override;
    bool LoadLocalePackages(std::vector<IDatabase*>& packages, const char16_t* code) override;

    // IDatabaseObserver: a database attaches itself by registering.
    bool Attach(bool attach, IDatabase* database) override;

private:
    struct DatabaseEntry
    {
        IDatabase* mDatabase;
        int32_t mPriority;
    };
    struct FactoryEntry
    {
        IResourceFactory* mFactory;
        int32_t mPriority;
    };
    struct CacheEntry
    {
        IResourceCache* mCache;
        int32_t mPriority;
    };

    // With the tables lock held shared.
    IDatabase* FindDatabaseLocked(const Zo::ResourceKey& key);
    IDatabase* FindRecordKeyLocked(const Zo::ResourceKey& key, Zo::ResourceKey* actualKey, IDatabase* database);
    IResourceFactory* FindFactoryLocked(uint32_t storedType, uint32_t requestedType);
    bool Load(const Zo::ResourceKey& key, IResourceObject** object, void* parameters, IDatabase* database,
              IResourceFactory* factory, const Zo::ResourceKey* cacheKey);
    // The caches, then a request in flight (handed out, or waited for when there is no out
    // request; with locked, the load lock is let go meanwhile).
    bool FindLoadedResource(const Zo::ResourceKey& key, IResourceObject** object, cAsyncRequest** request,
                            bool locked);
    // Opens the record the way GetResource does; the factory comes back with a reference.
    bool OpenForLoad(const Zo::ResourceKey& key, IDatabase* database, IResourceFactory* factory,
                     const Zo::ResourceKey* cacheKey, IDatabaseRecord** record, IResourceFactory** chosen);

    struct Listener
    {
        RecordChangeCallback mCallback;
        void* mContext;
        IDatabaseKeyFilter* mFilter;
        int32_t mPriority;
    };
    struct ListenerOrder
    {
        bool operator()(const Listener& a, const Listener& b) const;
    };
    std::set<Listener, ListenerOrder> mListeners;

    std::atomic<int32_t> mRefCount{1};
    bool mbInitialized = false;
    mutable Zo::Thread::ReadWriteMutex mTablesLock; // databases, factories, aliases, caches
    std::vector<DatabaseEntry> mDatabases;
    std::unordered_map<uint32_t, std::vector<FactoryEntry>> mFactoriesByType;
    std::unordered_map<uint32_t, std::vector<uint32_t>> mAliasesByType;
    std::unordered_map<uint32_t, uint32_t> mAliasOwner;
    std::vector<CacheEntry> mCaches;
    mutable Zo::Thread::Mutex mNamesLock;
    std::unordered_map<uint32_t, std::u16string> mTypeNames;
    std::unordered_map<Zo::ResourceKey, std::u16string, ResourceKeyHash> mKeyNames;
    Zo::Thread::Mutex mLoadLock;
};

ResourceManager* GetResourceManagerSingleton();

// FNV-1 over the 16-bit characters, each lower-cased through the one fixed table.
uint32_t HashNameLower(const char16_t* text, size_t length);

// Writes a record's bytes (access 2, created always); whether the write succeeded.
bool WriteRecordData(IDatabase* database, const Zo::ResourceKey& key, const void* data, uint32_t size);

// The record's file name relative to its folder, for a directory database only.
bool GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database);

// The built-in key converters, installed until the App installs its own.
bool DefaultParseKeyText(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup,
                         void* manager, void* typeSource);
bool DefaultPrintKeyText(const Zo::ResourceKey& key, std::u16string& out, void* manager, void* database,
                         const char16_t* suffix);

/*
 * Keeps databases, factories and caches in tables ordered by priority and turns resource keys into
 * objects. GetResource looks in the caches and the running requests, then Load finds the record
 * and a factory that builds the object, which is then cached and shared. mTablesLock guards the
 * tables, aliases and listeners, mNamesLock the names, and mLoadLock makes checking for a loaded
 * object and adding one a single step. mLoadLock is taken before mTablesLock, and methods ending
 * in Locked expect the caller to hold mTablesLock.
 */
#include "app/resources/ResourceManager.h"

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/RecordBytes.h"
#include "app/resources/ScriptRecord.h"
#include "app/resources/package/RecordInfo.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/CString.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>

using Zo::ResourceKey;
using Zo::Thread::AutoMutex;
using Zo::Thread::AutoReadWriteMutex;
using Zo::Thread::ReadWriteMutex;

namespace {

// Takes no reference of its own. The release and acquire orders let a thread that reads the
// pointer see the manager fully built.
std::atomic<ResourceManager*> gResourceManager{nullptr};

// Holds one reference for a scope.
template <class T>
struct Held
{
    // Takes over a reference the caller already has; it does not add one.
    explicit Held(T* object = nullptr) : mObject(object) {}
    ~Held()
    {
        if (mObject)
            mObject->Release();
    }
    // A copy would release the same reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* mObject;
};

} // namespace

uint32_t HashNameLower(const char16_t* text, size_t length)
{
    return Zo::HashKeyName(std::u16string_view(text, length));
}

ResourceManager* GetResourceManagerSingleton()
{
    return gResourceManager.load(std::memory_order_acquire);
}

ResourceManager* ResourceManager::Get()
{
    return GetResourceManagerSingleton();
}

// Swaps the global manager and tells the other holders of the pointer, so they all move together.
// The previous manager is returned without being released.
ResourceManager* ResourceManager::Set(ResourceManager* manager)
{
    ResourceManager* previous = gResourceManager.exchange(manager, std::memory_order_acq_rel);
    Install(manager);
    SetResourceManager(manager);
    Zo::SetResourceTypeNames(manager);
    // Key text functions installed earlier are kept; the built-in ones only fill the gap.
    if (manager && !GetKeyTextParser())
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    return previous;
}

namespace {

// The implicit conversion lets the compiler adjust the address to the IResourceManager part of the
// object, which a raw pointer cast would not do.
IResourceManager* ViewOf(ResourceManager* manager)
{
    return manager;
}

} // namespace

ResourceManager::ResourceManager()
{
    // The kernel sees the App's manager (slot 2) through its own interface.
    SetResourceManagerViewFunction(&ViewOf);
}

ResourceManager::~ResourceManager()
{
    // After Shutdown these tables are already empty and the loops do nothing. Without it, the
    // references are still dropped here, but nothing is shut down.
    for (const DatabaseEntry& entry : mDatabases)
        entry.mDatabase->Release();
    for (auto& [type, entries] : mFactoriesByType)
        for (const FactoryEntry& entry : entries)
            entry.mFactory->Release();
    for (const CacheEntry& entry : mCaches)
        entry.mCache->Release();
    // The global links are cleared only while they still point here, so destroying an old manager
    // does not unhook its successor.
    if (Zo::GetResourceTypeNames() == this)
        Zo::SetResourceTypeNames(nullptr);
    if (gResourceManager.load() == this)
        Set(nullptr);
}

int32_t ResourceManager::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t ResourceManager::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned. The
    // acquire-release order makes the deleting thread see what other threads wrote before their
    // last release.
    const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

bool ResourceManager::Initialize()
{
    // Shutdown does nothing unless this was set, so a manager that was never initialized leaves
    // its tables to the destructor.
    mbInitialized = true;
    return true;
}

bool ResourceManager::Shutdown()
{
    if (!mbInitialized)
        return true;
    mbInitialized = false;
    std::vector<CacheEntry> caches;
    std::vector<IResourceFactory*> factories;
    std::vector<DatabaseEntry> databases;
    {
        // The tables are emptied under the lock, and the objects are shut down after it is freed,
        // so that a Shutdown which calls back into the manager does not meet its own lock.
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
        caches.swap(mCaches);
        for (auto& [type, entries] : mFactoriesByType)
            for (const FactoryEntry& entry : entries)
                factories.push_back(entry.mFactory);
        mFactoriesByType.clear();
        databases.swap(mDatabases);
    }
    for (const CacheEntry& entry : caches)
    {
        // A count of 1 means only the table held the cache. One that others still hold is merely
        // released.
        if (entry.mCache->GetRefCount() == 1)
            entry.mCache->Shutdown();
        entry.mCache->Release();
    }
    // A factory has one entry and one reference for each of its types but must be shut down only
    // once. One with three types gets a single Shutdown and three releases.
    std::vector<IResourceFactory*> distinct;
    for (IResourceFactory* factory : factories)
        if (std::find(distinct.begin(), distinct.end(), factory) == distinct.end())
            distinct.push_back(factory);
    for (IResourceFactory* factory : distinct)
        if (factory->GetRefCount() != 0)
            factory->Shutdown();
    for (IResourceFactory* factory : factories)
        factory->Release();
    // Each database is shut down before the first of them is released, and unlike a cache it is
    // shut down even when others still hold it.
    for (const DatabaseEntry& entry : databases)
        if (entry.mDatabase->GetRefCount() != 0)
            entry.mDatabase->Shutdown();
    for (const DatabaseEntry& entry : databases)
        entry.mDatabase->Release();
    return true;
}

// ---- databases ----

bool ResourceManager::RegisterDatabase(bool add, IDatabase* database, int32_t priority)
{
    if (!database)
        return false;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
        auto found = std::find_if(mDatabases.begin(), mDatabases.end(),
                                  [&](const DatabaseEntry& entry) { return entry.mDatabase == database; });
        if (add)
        {
            // A second registration is refused and leaves the first priority in place.
            if (found != mDatabases.end())
                return false;
            // Inserting before the first lower priority keeps the table sorted from high to low
            // and equal priorities in order of registration. Adding another 1 to 2, 1, 0 gives 2,
            // 1, 1, 0 with the new one third.
            auto position = std::find_if(mDatabases.begin(), mDatabases.end(),
                                         [&](const DatabaseEntry& entry) { return entry.mPriority < priority; });
            database->AddRef();
            mDatabases.insert(position, {database, priority});
        }
        else
        {
            if (found == mDatabases.end())
                return false;
            // Only the entry goes; the reference it stood for is dropped at the end of the method.
            mDatabases.erase(found);
        }
    }
    // Called after the lock is freed, because a database that reports changes from here reaches
    // NotifyRecordsChanged, which takes mTablesLock itself.
    if (add)
        return database->SetObserver(true, this, true);
    const bool result = database->SetObserver(false, this, true);
    // With only the table's reference left, nobody else can use the database, so it is shut down
    // before the last release.
    if (database->GetRefCount() == 1)
        database->Shutdown();
    database->Release();
    return result;
}

bool ResourceManager::ExecuteScriptRecord(LineScript::Parser* parser, const ResourceKey& key,
                                          std::vector<ResourceKey>* included)
{
    return ::ExecuteScriptRecord(parser, key, included);
}

bool ResourceManager::GetRecordFilePath(const ResourceKey& key, std::u16string& path, IDatabase* database)
{
    return ::GetRecordFilePath(key, path, database);
}

bool ResourceManager::LoadLocalePackages(std::vector<IDatabase*>& packages, const char16_t* code)
{
    return ::LoadLocalePackages(this, packages, code);
}

bool ResourceManager::Attach(bool attach, IDatabase* database)
{
    return RegisterDatabase(attach, database, 0);
}

bool ResourceManager::IsDatabaseRegistered(IDatabase* database)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    return std::any_of(mDatabases.begin(), mDatabases.end(),
                       [&](const DatabaseEntry& entry) { return entry.mDatabase == database; });
}

// Returns the first holder in priority order. Opening with a null record only asks whether the key
// is there. The pointer comes without an added reference.
IDatabase* ResourceManager::FindDatabaseLocked(const ResourceKey& key)
{
    for (const DatabaseEntry& entry : mDatabases)
        if (entry.mDatabase->OpenRecord(key, nullptr, 1, 6, true, nullptr))
            return entry.mDatabase;
    return nullptr;
}

IDatabase* ResourceManager::FindDatabase(const ResourceKey& key)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    return FindDatabaseLocked(key);
}

// Appends to out in priority order without clearing it. The pointers are borrowed, unlike those
// from GetCaches.
uint32_t ResourceManager::GetDatabases(std::vector<IDatabase*>& out, const ResourceKey* key)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    uint32_t count = 0;
    for (const DatabaseEntry& entry : mDatabases)
        if (!key || entry.mDatabase->OpenRecord(*key, nullptr, 1, 6, true, nullptr))
        {
            out.push_back(entry.mDatabase);
            ++count;
        }
    return count;
}

// ---- aliases ----

bool ResourceManager::SetTypeAliases(uint32_t requestedType, const uint32_t* types, uint32_t count)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
    mAliasesByType.erase(requestedType);
    if (count == 0 || !types)
        return true;
    // The list is used exactly as given: the requested type is not added, so it must be among
    // types if its own records should be found as well.
    std::vector<uint32_t>& aliases = mAliasesByType[requestedType];
    aliases.assign(types, types + count);
    // The way back for GetAliasedType. If A is given the types B and C, both B and C lead to A; a
    // type named in two lists leads to the one set last.
    for (uint32_t type : aliases)
        mAliasOwner[type] = requestedType;
    return true;
}

uint32_t ResourceManager::GetTypeAliases(std::vector<uint32_t>& out, uint32_t type)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    auto found = mAliasesByType.find(type);
    // A type without aliases stands for itself, so the caller receives at least one type to try.
    if (found == mAliasesByType.end())
    {
        out.push_back(type);
        return 1;
    }
    out.insert(out.end(), found->second.begin(), found->second.end());
    return static_cast<uint32_t>(found->second.size());
}

uint32_t ResourceManager::GetAliasedType(uint32_t type)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    auto found = mAliasOwner.find(type);
    return found == mAliasOwner.end() ? type : found->second;
}

IDatabase* ResourceManager::FindRecordKeyLocked(const ResourceKey& key, ResourceKey* actualKey, IDatabase* database)
{
    // A type without aliases is looked up as itself.
    auto aliases = mAliasesByType.find(key.mType);
    const uint32_t* types = &key.mType;
    size_t count = 1;
    if (aliases != mAliasesByType.end())
    {
        types = aliases->second.data();
        count = aliases->second.size();
    }
    // The order of the aliases comes before the priority of the databases: the first alias found
    // in a low database beats the second alias in a high one. With a database given, only that one
    // is asked.
    for (size_t i = 0; i < count; ++i)
    {
        ResourceKey alias = key;
        alias.mType = types[i];
        IDatabase* found = database ? (database->OpenRecord(alias, nullptr, 1, 6, true, nullptr) ? database : nullptr)
                                    : FindDatabaseLocked(alias);
        if (found)
        {
            // Written only on success; a failed search leaves the caller's key alone.
            if (actualKey)
                *actualKey = alias;
            return found;
        }
    }
    return nullptr;
}

IDatabase* ResourceManager::FindRecordKey(const ResourceKey& key, ResourceKey* actualKey, IDatabase* database)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    return FindRecordKeyLocked(key, actualKey, database);
}

// ---- keys ----

uint32_t ResourceManager::GetUniqueKeys(std::vector<ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                        std::vector<IDatabase*>* databases)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    std::unordered_map<ResourceKey, bool, ResourceKeyHash> seen;
    uint32_t count = 0;
    std::vector<ResourceKey> listed;
    for (const DatabaseEntry& entry : mDatabases)
    {
        listed.clear();
        entry.mDatabase->GetKeys(&listed, filter);
        for (const ResourceKey& key : listed)
        {
            // The first database to list a key wins, which is the same one FindDatabase would
            // choose. The keys and databases lists grow together, so equal positions belong
            // together when both are given.
            if (!seen.emplace(key, true).second)
                continue;
            ++count;
            if (keys)
                keys->push_back(key);
            if (databases)
                databases->push_back(entry.mDatabase);
        }
    }
    return count;
}

uint32_t ResourceManager::GetAllKeys(std::vector<ResourceKey>* keys, IDatabaseKeyFilter* filter, bool fromCaches)
{
    // A database key filter does not apply to the caches, so cached keys come unfiltered.
    if (fromCaches)
        return GetCachedKeys(keys, nullptr);
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    uint32_t count = 0;
    // Duplicates stay: a key held by two databases counts twice here and once in GetUniqueKeys.
    for (const DatabaseEntry& entry : mDatabases)
        count += entry.mDatabase->GetKeys(keys, filter);
    return count;
}

uint32_t ResourceManager::GetCachedKeys(std::vector<ResourceKey>* keys, IResourceFilter* filter)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    uint32_t count = 0;
    std::vector<IResourceObject*> objects;
    for (const CacheEntry& entry : mCaches)
    {
        objects.clear();
        entry.mCache->ListResources(&objects, filter);
        for (IResourceObject* object : objects)
        {
            if (keys)
                keys->push_back(object->GetResourceKey());
            // ListResources hands out a reference with each object; it is dropped once the key has
            // been copied.
            object->Release();
            ++count;
        }
    }
    return count;
}

// ---- factories ----

bool ResourceManager::RegisterFactory(bool add, IResourceFactory* factory, int32_t priority)
{
    if (!factory)
        return false;
    if (add)
    {
        factory->Initialize();
        // The first call only asks for the count, the second fills the array. Both run before the
        // lock is taken, so the factory's own code does not run under it.
        const uint32_t count = factory->GetTypeIds(nullptr, 0);
        std::vector<uint32_t> types(count);
        if (count)
            factory->GetTypeIds(types.data(), count);
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
        for (uint32_t type : types)
        {
            std::vector<FactoryEntry>& entries = mFactoriesByType[type];
            auto position = std::find_if(entries.begin(), entries.end(), [&](const FactoryEntry& entry) {
                return entry.mFactory == factory || entry.mPriority < priority;
            });
            // One reference for each type entry, matched by one release for each entry removed
            // later.
            factory->AddRef();
            entries.insert(position, {factory, priority});
        }
        return true;
    }
    std::vector<IResourceFactory*> removed;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
        // Goes through the whole table instead of asking the factory for its types, so no entry is
        // left behind if its answer has changed since.
        for (auto& [type, entries] : mFactoriesByType)
            for (auto it = entries.begin(); it != entries.end();)
            {
                if (it->mFactory == factory)
                {
                    removed.push_back(factory);
                    it = entries.erase(it);
                }
                else
                    ++it;
            }
    }
    for (IResourceFactory* entry : removed)
    {
        // The count reaches 1 only at the last entry. For two types and no other holder it is 2,
        // then 1, so Shutdown runs once, just before the final release.
        if (entry->GetRefCount() == 1)
            entry->Shutdown();
        entry->Release();
    }
    // Removing a factory that was not registered also ends here with true, unlike databases and
    // caches.
    return true;
}

// Finds who can turn a stored type into the requested one. The pointer is borrowed, so a caller
// that goes on after freeing the lock must add a reference first.
IResourceFactory* ResourceManager::FindFactoryLocked(uint32_t storedType, uint32_t requestedType)
{
    auto found = mFactoriesByType.find(storedType);
    if (found == mFactoriesByType.end() || found->second.empty())
        return nullptr;
    // With no conversion needed, or no particular type asked for, the factory of highest standing
    // is taken without calling CanConvert.
    if (requestedType == storedType || requestedType == Zo::kKeyPartNone)
        return found->second.front().mFactory;
    for (const FactoryEntry& entry : found->second)
        if (entry.mFactory->CanConvert(storedType, requestedType))
            return entry.mFactory;
    return nullptr;
}

IResourceFactory* ResourceManager::FindFactory(uint32_t storedType, uint32_t requestedType)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    return FindFactoryLocked(storedType, requestedType);
}

uint32_t ResourceManager::GetFactories(std::vector<IResourceFactory*>& out, uint32_t type)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    uint32_t count = 0;
    for (const auto& [id, entries] : mFactoriesByType)
    {
        // kKeyPartNone selects all types, and a factory then appears once for each type it is
        // registered for.
        if (type != Zo::kKeyPartNone && id != type)
            continue;
        for (const FactoryEntry& entry : entries)
        {
            out.push_back(entry.mFactory);
            ++count;
        }
    }
    return count;
}

// ---- caches ----

bool ResourceManager::RegisterCache(bool add, IResourceCache* cache, int32_t priority)
{
    if (!cache)
        return false;
    IResourceCache* removed = nullptr;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
        auto found = std::find_if(mCaches.begin(), mCaches.end(),
                                  [&](const CacheEntry& entry) { return entry.mCache == cache; });
        if (add)
        {
            if (found != mCaches.end())
                return false;
            auto position = std::find_if(mCaches.begin(), mCaches.end(),
                                         [&](const CacheEntry& entry) { return entry.mPriority < priority; });
            cache->AddRef();
            mCaches.insert(position, {cache, priority});
            return true;
        }
        if (found == mCaches.end())
            return false;
        // Saved before the erase, which makes the iterator invalid. Shutdown and the release then
        // happen outside the lock.
        removed = found->mCache;
        mCaches.erase(found);
    }
    if (removed->GetRefCount() == 1)
        removed->Shutdown();
    removed->Release();
    return true;
}

IResourceCache* ResourceManager::FindCache(const ResourceKey& key)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    // A null object pointer only asks whether the cache has the key. The cache returned is
    // borrowed.
    for (const CacheEntry& entry : mCaches)
        if (entry.mCache->FindResource(key, nullptr))
            return entry.mCache;
    return nullptr;
}

bool ResourceManager::FindCachedResource(const ResourceKey& key, IResourceObject** object)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    for (const CacheEntry& entry : mCaches)
        if (entry.mCache->FindResource(key, object))
            return true;
    return false;
}

bool ResourceManager::CacheResource(IResourceObject* object, bool flag)
{
    if (!object)
        return false;
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    // The first cache in priority order that accepts the object keeps it. A read lock is enough
    // because the table of caches does not change.
    for (const CacheEntry& entry : mCaches)
        if (entry.mCache->AddResource(object, flag))
            return true;
    return false;
}

void ResourceManager::FlushCaches(IResourceCache* cache, IResourceFilter* filter)
{
    if (cache)
    {
        cache->Flush(filter);
        return;
    }
    // Works on a copy that holds references, so flushing runs without the table lock and a cache
    // removed meanwhile stays alive until its turn is over.
    std::vector<IResourceCache*> caches;
    GetCaches(caches);
    for (IResourceCache* entry : caches)
    {
        entry->Flush(filter);
        entry->Release();
    }
}

uint32_t ResourceManager::GetCaches(std::vector<IResourceCache*>& out)
{
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    for (const CacheEntry& entry : mCaches)
    {
        entry.mCache->AddRef();
        out.push_back(entry.mCache);
    }
    return static_cast<uint32_t>(mCaches.size());
}

// ---- getting resources ----

bool ResourceManager::FindLoadedResource(const ResourceKey& key, IResourceObject** object, cAsyncRequest** request,
                                         bool locked)
{
    // The caches come first, then the requests still running. A hit in a cache does not touch
    // request, so the caller has to preset it to tell the two cases apart.
    if (FindCachedResource(key, object))
        return true;
    cAsyncRequestManager* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    cAsyncRequest* inFlight = nullptr;
    if (!requests || !requests->FindRequest(key, &inFlight))
        return false;
    // The running request is handed over with its reference and without waiting; object is not
    // filled in this case.
    if (request)
    {
        *request = inFlight;
        return true;
    }
    bool result = true;
    if (object)
    {
        // GetResult may wait for the load to finish, and holding mLoadLock meanwhile could block
        // the thread that has to finish it. locked must be true exactly when the caller holds that
        // lock.
        if (locked)
            mLoadLock.Unlock();
        result = inFlight->GetResult(object);
        if (locked)
            mLoadLock.Lock();
    }
    inFlight->Release();
    return result;
}

// Chooses the database, record and factory under one read lock, so the tables cannot change
// between the steps. On success the caller must close and release the record and release the
// factory; on failure both outputs are null.
bool ResourceManager::OpenForLoad(const ResourceKey& key, IDatabase* database, IResourceFactory* factory,
                                  const ResourceKey* cacheKey, IDatabaseRecord** record, IResourceFactory** chosen)
{
    *record = nullptr;
    *chosen = nullptr;
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
    ResourceKey actual = key;
    if (!database)
    {
        // With a cache key, key names the record exactly and aliases are not tried. Otherwise
        // actual receives the alias under which the record was found.
        database = cacheKey ? FindDatabaseLocked(key) : FindRecordKeyLocked(key, &actual, nullptr);
        if (!database)
            return false;
    }
    auto aliases = mAliasesByType.find(key.mType);
    IResourceFactory* found = nullptr;
    if (cacheKey || aliases == mAliasesByType.end())
    {
        // The conversion runs from the type in the database to the type the caller will see: that
        // of the cache key when there is one.
        found = factory ? factory : FindFactoryLocked(actual.mType, cacheKey ? cacheKey->mType : actual.mType);
        if (found && !database->OpenRecord(actual, record, 1, 3, true, nullptr))
            *record = nullptr;
    }
    else
    {
        // Tries each alias in order until one has both a factory and a record. With aliases B and
        // C and no factory from B to the requested type, B is passed over even if its record
        // exists, and C is opened.
        for (uint32_t type : aliases->second)
        {
            found = factory ? factory : FindFactoryLocked(type, key.mType);
            if (!found)
                continue;
            ResourceKey alias = actual;
            alias.mType = type;
            if (database->OpenRecord(alias, record, 1, 3, true, nullptr))
                break;
            *record = nullptr;
        }
    }
    // A record is opened only after a factory was found, so found cannot be null past this point.
    if (!*record)
        return false;
    found->AddRef(); // the factory stays while it works, even if it is removed meanwhile
    *chosen = found;
    return true;
}

// Returns the shared object for a key, from a cache when possible. The caller receives one
// reference. With object null it only tells whether the resource is loaded or could be loaded.
bool ResourceManager::GetResource(const ResourceKey& key, IResourceObject** object, void* parameters,
                                  IDatabase* database, IResourceFactory* factory, const ResourceKey* cacheKey)
{
    if (FindLoadedResource(cacheKey ? *cacheKey : key, object, nullptr, false))
        return true;
    if (!object)
        return Load(key, nullptr, parameters, database, factory, cacheKey);
    IResourceObject* made = nullptr;
    // Building happens without mLoadLock, so slow loads do not hold each other up. The price is
    // that two threads may build the same resource, which is settled below.
    const bool result = Load(key, &made, parameters, database, factory, cacheKey);
    if (!result || !made)
    {
        *object = nullptr;
        return false;
    }
    // Looking again and caching must be one step, or two threads could each find nothing and cache
    // an object of their own.
    AutoMutex lock(mLoadLock);
    IResourceObject* loaded = nullptr;
    if (FindLoadedResource(made->GetResourceKey(), &loaded, nullptr, true) && loaded)
    {
        // Another thread loaded the same key meanwhile: everybody shares its object.
        made->Release();
        made = loaded;
    }
    else
        CacheResource(made, true);
    *object = made;
    return true;
}

// Builds a new object on each call and neither looks in the caches nor adds to them.
bool ResourceManager::LoadResource(const ResourceKey& key, IResourceObject** object, void* parameters,
                                   IDatabase* database, IResourceFactory* factory, const ResourceKey* cacheKey)
{
    return Load(key, object, parameters, database, factory, cacheKey);
}

bool ResourceManager::Load(const ResourceKey& key, IResourceObject** object, void* parameters, IDatabase* database,
                           IResourceFactory* factory, const ResourceKey* cacheKey)
{
    // Without an object to fill this is a dry run: it checks that a record and a suitable factory
    // exist and creates nothing.
    if (!object)
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
        ResourceKey actual = key;
        if (!database)
        {
            database = cacheKey ? FindDatabaseLocked(key) : FindRecordKeyLocked(key, &actual, nullptr);
            if (!database)
                return false;
        }
        if (!cacheKey)
            return FindRecordKeyLocked(key, &actual, database) && (factory || FindFactoryLocked(actual.mType, key.mType));
        if (!factory && !FindFactoryLocked(actual.mType, cacheKey->mType))
            return false;
        return database->OpenRecord(key, nullptr, 1, 3, true, nullptr);
    }
    *object = nullptr;
    IDatabaseRecord* record = nullptr;
    IResourceFactory* chosen = nullptr;
    if (!OpenForLoad(key, database, factory, cacheKey, &record, &chosen))
        return false;
    // Takes over the reference from OpenForLoad, so each return below gives it back.
    Held<IResourceFactory> holdFactory(chosen);
    IResourceObject* made = nullptr;
    const uint32_t requestedType = cacheKey ? cacheKey->mType : key.mType;
    const bool ok = chosen->CreateResource(record, &made, parameters, requestedType);
    // The record is closed before the result is judged, so a failed creation does not leave it
    // open.
    record->Close();
    record->Release();
    if (!ok || !made)
    {
        // A factory may report failure and still have set an object; that one must not leak.
        if (made)
            made->Release();
        return false;
    }
    // The object takes the key that was asked for, not the alias it was read from. A request for
    // type A answered by a record of type B is then found in the cache under A next time.
    made->SetResourceKey(cacheKey ? *cacheKey : key);
    *object = made;
    return true;
}

bool ResourceManager::GetResourceAsync(const ResourceKey& key, cAsyncRequest** request, IResourceObject** object,
                                       void* hint, void* parameters, IDatabase* database, IResourceFactory* factory,
                                       const ResourceKey* cacheKey)
{
    const ResourceKey& wanted = cacheKey ? *cacheKey : key;
    cAsyncRequest* pending = nullptr;
    // pending stays null when a cache had the object and is set when a request is still running.
    if (FindLoadedResource(wanted, object, &pending, false))
    {
        // The reference to a running request either goes to the caller or is dropped here.
        if (request)
            *request = pending;
        else if (pending)
            pending->Release();
        return true;
    }
    // With no place to return a request, nothing is started; the answer only says whether the
    // resource could be loaded.
    if (!request)
        return Load(key, nullptr, parameters, database, factory, cacheKey);
    *request = nullptr;
    AutoMutex lock(mLoadLock);
    // The second look runs under mLoadLock, which stays held until the request is started, so two
    // threads cannot both start one for the same key. Since request is given, this call does not
    // wait.
    if (FindLoadedResource(wanted, object, request, true))
        return true;
    cAsyncRequestManager* requests = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
    IDatabaseRecord* record = nullptr;
    IResourceFactory* chosen = nullptr;
    if (!requests || !OpenForLoad(key, database, factory, cacheKey, &record, &chosen))
        return false;
    const bool started = requests->StartRequest(chosen, request, hint, record, parameters, &wanted, true);
    // These local references go whether or not the request started, so what it still needs it has
    // to hold itself.
    record->Close();
    record->Release();
    chosen->Release();
    return started;
}

// Reads the record again into an object that already exists, so its holders see the new content.
// The caches are not touched.
bool ResourceManager::ReloadResource(const ResourceKey& key, IResourceObject* object, void* parameters,
                                     IDatabase* database, IResourceFactory* factory)
{
    if (!object)
        return false;
    IDatabaseRecord* record = nullptr;
    IResourceFactory* chosen = nullptr;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
        ResourceKey actual = key;
        if (!FindRecordKeyLocked(key, &actual, database))
            return false;
        IDatabase* holder = database ? database : FindDatabaseLocked(actual);
        // The factory must convert to the object's own type, which can differ from the type the
        // record is stored under.
        chosen = factory ? factory : FindFactoryLocked(actual.mType, object->GetResourceKey().mType);
        if (!holder || !chosen || !holder->OpenRecord(actual, &record, 1, 3, true, nullptr))
            return false;
        // Added while the lock still protects the table's reference; ReadResource then runs
        // without the lock.
        chosen->AddRef();
    }
    const bool result = chosen->ReadResource(record, object, parameters, object->GetResourceKey().mType);
    record->Close();
    record->Release();
    chosen->Release();
    return result;
}

// Writes the object's record and, when that fails, tries to bring back what was there before.
// Aliases play no part: the record is written under the exact key.
bool ResourceManager::SaveResource(IResourceObject* object, void* parameters, IDatabase* database,
                                   IResourceFactory* factory, const ResourceKey* keyGiven)
{
    if (!object)
        return false;
    const ResourceKey key = keyGiven ? *keyGiven : object->GetResourceKey();
    IResourceFactory* chosen = nullptr;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
        // Without a database the one that already holds the key is used, so saving a new key needs
        // a database to be named.
        if (!database)
            database = FindDatabaseLocked(key);
        chosen = factory ? factory : FindFactoryLocked(key.mType, Zo::kKeyPartNone);
        if (!database || !chosen)
            return false;
        chosen->AddRef();
    }
    Held<IResourceFactory> holdFactory(chosen);
    // Opening for writing empties the record, so its earlier content is kept here until the
    // new content is in place.
    std::vector<uint8_t> earlier;
    // False when there was no such record or it could not be read in full; there is then nothing
    // to go back to.
    const bool kept = Resource::ReadRecordBytes(database, key, earlier);
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 3, 2, true, nullptr))
        return false;
    bool saved = chosen->WriteResource(object, record, parameters, key.mType);
    // The last close commits the record and can fail. A factory may already have closed it
    // (its own answer then covers that close); a record that no longer takes a reopen is no
    // longer open, and is not closed twice.
    if (record->Reopen())
    {
        // Undoes the successful Reopen. The Close after it is the last one, whose result decides
        // whether the record was committed; it runs even if writing failed.
        record->Close();
        saved = record->Close() && saved;
    }
    record->Release();
    // A failed save puts the earlier bytes back. If there were none, or they cannot be written
    // either, the record is deleted so that no half-written content is left to be read.
    if (!saved && !(kept && Resource::WriteRecordBytes(database, key, earlier.data(), uint32_t(earlier.size()))))
        database->DeleteRecord(key);
    return saved;
}

// ---- listeners ----

bool ResourceManager::ListenerOrder::operator()(const Listener& a, const Listener& b) const
{
    // Higher priorities sort first, so they are called first.
    if (a.mPriority != b.mPriority)
        return a.mPriority > b.mPriority;
    // The addresses only break ties: without them the set would treat two different listeners of
    // equal priority as one and drop the second. They are compared as integers because ordering
    // unrelated pointers with < has no specified result.
    return std::make_tuple(reinterpret_cast<uintptr_t>(a.mCallback), reinterpret_cast<uintptr_t>(a.mContext),
                           reinterpret_cast<uintptr_t>(a.mFilter)) <
           std::make_tuple(reinterpret_cast<uintptr_t>(b.mCallback), reinterpret_cast<uintptr_t>(b.mContext),
                           reinterpret_cast<uintptr_t>(b.mFilter));
}

bool ResourceManager::AddRemoveListener(bool add, RecordChangeCallback callback, void* context,
                                        IDatabaseKeyFilter* filter, int32_t priority)
{
    if (!callback)
        return false;
    AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kWrite);
    // All four values identify a listener, so removal needs the same filter and priority as the
    // registration. Adding an identical one again returns false.
    const Listener listener{callback, context, filter, priority};
    if (add)
        return mListeners.insert(listener).second;
    return mListeners.erase(listener) != 0;
}

void ResourceManager::NotifyRecordsChanged(IDatabase* database, const std::vector<ResourceKey>* keys)
{
    if (!keys)
        return;
    std::vector<Listener> listeners;
    std::vector<ResourceKey> reported;
    {
        AutoReadWriteMutex lock(mTablesLock, ReadWriteMutex::kRead);
        // Changes in a database that is not in the table are not passed on.
        if (mListeners.empty() || std::none_of(mDatabases.begin(), mDatabases.end(), [&](const DatabaseEntry& e) {
                return e.mDatabase == database;
            }))
            return;
        listeners.assign(mListeners.begin(), mListeners.end());
        for (const ResourceKey& key : *keys)
        {
            // A change counts only if lookups can see it. When a database of priority 2 also holds
            // the key, a change in one of priority 0 is not reported. A key that nobody holds any
            // more is, which covers deletions.
            IDatabase* holder = FindDatabaseLocked(key);
            if (!holder || holder == database)
                reported.push_back(key);
        }
    }
    // Runs on the copies after the lock is freed, so a callback may register listeners or
    // databases. A listener removed meanwhile can still be called from this copy.
    for (const Listener& listener : listeners)
        for (const ResourceKey& key : reported)
        {
            // An empty record description is passed, so a listener's filter can judge by the key
            // alone.
            RecordInfo info;
            if (!listener.mFilter || listener.mFilter->Accept(key, info))
                listener.mCallback(database, key, listener.mContext);
        }
}

bool GetRecordFilePath(const ResourceKey& key, std::u16string& path, IDatabase* database)
{
    // The type id alone does not prove the class: another database may report the same id.
    auto* folder = database && database->GetType() == DatabaseDirectoryFiles::kType
                       ? dynamic_cast<DatabaseDirectoryFiles*>(database)
                       : nullptr;
    if (!folder)
        return false;
    std::u16string name;
    // Names of 260 characters or more are refused; 259 still pass. On failure path keeps its old
    // value.
    if (!folder->GetRecordName(key, name) || name.size() >= 260)
        return false;
    path = name;
    return true;
}

bool WriteRecordData(IDatabase* database, const ResourceKey& key, const void* data, uint32_t size)
{
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 2, 2, true, nullptr))
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    const bool written = stream && stream->Write(data, size);
    // Runs after a failed write as well, so the record does not stay open.
    record->Close();
    record->Release();
    return written;
}

// ---- names ----

bool ResourceManager::SetTypeName(uint32_t typeId, const char16_t* name)
{
    if (!name)
        return false;
    AutoMutex lock(mNamesLock);
    // emplace leaves an existing name alone. Giving "prop" twice for one type returns true both
    // times; another name after that returns false and "prop" stays.
    auto [it, inserted] = mTypeNames.emplace(typeId, name);
    return inserted || it->second == name;
}

const char16_t* ResourceManager::GetTypeName(uint32_t typeId) const
{
    AutoMutex lock(mNamesLock);
    // The returned text lies in the table and is used after the lock is freed, so it must not be
    // kept beyond a RemoveTypeName for the same type.
    auto found = mTypeNames.find(typeId);
    return found == mTypeNames.end() ? nullptr : found->second.c_str();
}

bool ResourceManager::RemoveTypeName(uint32_t typeId)
{
    AutoMutex lock(mNamesLock);
    return mTypeNames.erase(typeId) != 0;
}

uint32_t ResourceManager::FindTypeIdByName(const char16_t* name) const
{
    if (!name)
        return Zo::kKeyPartNone;
    AutoMutex lock(mNamesLock);
    // A linear search without regard to case. No match gives kKeyPartNone, the same answer as a
    // null name.
    for (const auto& [id, text] : mTypeNames)
        if (Zo::StdC::Stricmp16(text.c_str(), name) == 0)
            return id;
    return Zo::kKeyPartNone;
}

bool ResourceManager::SetKeyName(const ResourceKey& key, const char16_t* name)
{
    if (!name)
        return false;
    AutoMutex lock(mNamesLock);
    // Replaces an earlier name, unlike SetTypeName, which keeps the first.
    mKeyNames[key] = name;
    return true;
}

bool ResourceManager::HasKeyName(const ResourceKey& key)
{
    AutoMutex lock(mNamesLock);
    return mKeyNames.count(key) != 0;
}

bool ResourceManager::RemoveKeyName(const ResourceKey& key)
{
    AutoMutex lock(mNamesLock);
    return mKeyNames.erase(key) != 0;
}

void ResourceManager::GetKeyName(const ResourceKey& key, std::u16string& out)
{
    {
        // The lock covers only the lookup. The built-in printer calls GetTypeName, which takes
        // mNamesLock again, so the lock must be free before the printer runs.
        AutoMutex lock(mNamesLock);
        auto found = mKeyNames.find(key);
        if (found != mKeyNames.end())
        {
            out = found->second;
            return;
        }
    }
    // With no printer installed the result stays empty.
    out.clear();
    if (KeyTextPrinter printer = GetKeyTextPrinter())
        printer(key, out, this, nullptr, nullptr);
}

bool ResourceManager::ParseKey(ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup)
{
    KeyTextParser parser = GetKeyTextParser();
    if (!parser || !text || !parser(key, text, defaultType, defaultGroup, this, nullptr))
        return false;
    // Remembers the text as it was written, so GetKeyName later returns this spelling instead of a
    // printed form.
    SetKeyName(key, text);
    return true;
}

// ---- built-in key text ----

bool DefaultParseKeyText(ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup,
                         void* manager, void* typeSource)
{
    // Type names resolve through the installed table: the resource manager's own.
    (void)manager, (void)typeSource;
    if (!text || !*text)
        return false;
    // A default type of 0 means none was given and is passed on as kKeyPartNone.
    if (!ResourceKeyFromString(key, text, defaultType ? defaultType : Zo::kKeyPartNone, defaultGroup))
        return false;
    if (defaultType)
        key.mType = defaultType; // a non-zero default type is kept whatever the text says
    return true;
}

bool DefaultPrintKeyText(const ResourceKey& key, std::u16string& out, void* manager, void* database,
                         const char16_t* suffix)
{
    (void)database;
    // Without a manager the global one supplies the type names; without either, the type is
    // printed as a number.
    ResourceManager* names = manager ? static_cast<ResourceManager*>(manager) : ResourceManager::Get();
    const char16_t* typeName = names ? names->GetTypeName(key.mType) : nullptr;
    char buffer[64];
    // Group first, then instance: group 0x40010000 and instance 0x1234 give
    // "0x40010000!0x00001234." and the type follows. That is 22 characters, well within the
    // buffer.
    std::snprintf(buffer, sizeof(buffer), "0x%08x!0x%08x.", key.mGroup, key.mInstance);
    out.clear();
    if (suffix)
    {
        // Despite its name this text goes in front: "a" gives "a_0x40010000!...".
        out = suffix;
        out += u'_';
    }
    // The buffer holds only ASCII, so widening each character on its own is a correct conversion.
    for (const char* p = buffer; *p; ++p)
        out += static_cast<char16_t>(*p);
    if (typeName)
        out += typeName;
    else
    {
        // An unnamed type is written as eight hex digits, for example "0x00b1b104" where "prop"
        // would stand if the name were registered.
        std::snprintf(buffer, sizeof(buffer), "0x%08x", key.mType);
        for (const char* p = buffer; *p; ++p)
            out += static_cast<char16_t>(*p);
    }
    return true;
}

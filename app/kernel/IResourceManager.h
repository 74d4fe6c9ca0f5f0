#pragma once
// IResourceManager: what the kernel asks of the program's resource manager (app/resources'
// ResourceManager implements it): resources by key, the databases that hold them, the caches
// and factories the kernel registers, and the records the kernel runs or names. The kernel
// reaches the installed manager through Get(); ResourceManager::Set installs it.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cAsyncRequest;
class IDatabase;
class IDatabaseKeyFilter;
class IResourceCache;
class IResourceFactory;
class IResourceFilter;
class IResourceObject;
namespace LineScript {
class Parser;
}

class IResourceManager
{
public:
    // The installed manager; null before one is installed and after it is removed.
    static IResourceManager* Get();

    // parameters go to the factory; database, factory and cacheKey may be null.
    virtual bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void* parameters = nullptr,
                             IDatabase* database = nullptr, IResourceFactory* factory = nullptr,
                             const Zo::ResourceKey* cacheKey = nullptr) = 0;
    virtual bool FindCachedResource(const Zo::ResourceKey& key, IResourceObject** object) = 0;
    // Without an out request: whether the resource could be made. Otherwise a cached object
    // (out object), a request in flight, or a newly started tracked request (out request).
    virtual bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object,
                                  void* hint = nullptr, void* parameters = nullptr, IDatabase* database = nullptr,
                                  IResourceFactory* factory = nullptr, const Zo::ResourceKey* cacheKey = nullptr) = 0;
    // Refills the object in place from its record.
    virtual bool ReloadResource(const Zo::ResourceKey& key, IResourceObject* object, void* parameters = nullptr,
                                IDatabase* database = nullptr, IResourceFactory* factory = nullptr) = 0;

    virtual uint32_t GetCachedKeys(std::vector<Zo::ResourceKey>* keys, IResourceFilter* filter) = 0;
    // Distinct keys in priority order; a shared key is reported with the highest database.
    virtual uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                   std::vector<IDatabase*>* databases) = 0;

    virtual bool RegisterFactory(bool add, IResourceFactory* factory, int32_t priority) = 0;
    virtual bool RegisterDatabase(bool add, IDatabase* database, int32_t priority) = 0;
    // The highest-priority database holding the key; null when none does.
    virtual IDatabase* FindDatabase(const Zo::ResourceKey& key) = 0;
    virtual uint32_t GetDatabases(std::vector<IDatabase*>& out, const Zo::ResourceKey* key) = 0;
    virtual bool RegisterCache(bool add, IResourceCache* cache, int32_t priority) = 0;
    virtual bool CacheResource(IResourceObject* object, bool flag) = 0;

    virtual void GetKeyName(const Zo::ResourceKey& key, std::u16string& out) = 0;

    // Runs the script record of key through the parser; included, when given, receives every
    // included key in the order the includes ran. False when the record is missing or fails.
    virtual bool ExecuteScriptRecord(LineScript::Parser* parser, const Zo::ResourceKey& key,
                                     std::vector<Zo::ResourceKey>* included) = 0;
    // The record's file name relative to its folder, for a directory database only.
    virtual bool GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database) = 0;
    // Registers the locale's packages (appended to packages) and, for a language other than
    // English, the "en-us" ones after them. True when the locale's folder name was valid.
    virtual bool LoadLocalePackages(std::vector<IDatabase*>& packages, const char16_t* code) = 0;

protected:
    // Installs the manager Get returns (null removes it).
    static void Install(IResourceManager* manager);
    virtual ~IResourceManager() = default;
};

/*
 * Lets the audio layer read and load through the App's resource manager and background loader. The
 * install function hands the layer four function pointers: two look the service table up anew at
 * each call, so a manager or loader swapped there is seen at the next look-up, and two make and
 * take down a manager of the layer's own. Resource calls pass through an adapter that forwards to
 * one manager. Background loads become requests of the App's loader, each wrapped in an object
 * that gives up its reference on the request when it is destroyed.
 */
#include "audio/game/resources/AppAudioResources.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <map>
#include <memory>
#include <mutex>

namespace Audio
{

namespace
{

// A request of the App's loader as the layer's load request; holds one reference on it.
class AppLoadRequest final : public Zo::tCounted<IAudioLoadRequest>
{
public:
    // Starts with a count of 1, which belongs to whoever asked for the load.
    explicit AppLoadRequest(cAsyncRequest* request) : tCounted(1), mRequest(request) {}

    bool IsDone() override { return mRequest->IsDone(); }
    bool GetResult(IResourceObject** object) override { return mRequest->GetResult(object); }

private:
    ~AppLoadRequest() override { mRequest->Release(); }

    cAsyncRequest* mRequest;
};

// The App's background loader of the moment.
class AppAudioLoader final : public IAudioLoader
{
public:
    bool StartLoad(IResourceFactory* factory, IDatabaseRecord* record, const Zo::ResourceKey& key,
                   IAudioLoadRequest** request) override
    {
        *request = nullptr;
        auto* loader = static_cast<cAsyncRequestManager*>(GetAsyncRequestManager());
        if (loader == nullptr)
            return false;
        cAsyncRequest* started = nullptr;
        if (!loader->StartRequest(factory, &started, nullptr, record, nullptr, &key, false) || started == nullptr)
        {
            // A start can fail and still hand out a request; its reference is given back here, and
            // the caller's pointer stays null.
            if (started != nullptr)
                started->Release();
            return false;
        }
        *request = new AppLoadRequest(started); // takes the request's reference
        return true;
    }
};

AppAudioLoader gLoader;

IAudioResources* CurrentResources()
{
    return AppAudioResourcesOf(GetResourceManager());
}

IAudioLoader* CurrentLoader()
{
    return GetAsyncRequestManager() != nullptr ? &gLoader : nullptr;
}

IAudioResources* CreateOwnResources()
{
    auto* manager = new ResourceManager;
    manager->Initialize();
    // Initialised before it is installed, so nobody finds a half-built manager in the table. The
    // reference from new is kept for ReleaseOwnResources.
    ResourceManager::Set(manager);
    return AppAudioResourcesOf(manager);
}

void ReleaseOwnResources(IAudioResources* resources)
{
    ResourceManager& manager = static_cast<AppAudioResources*>(resources)->Manager();
    // Taken out of the table only if it is still the one installed; a manager set there since then
    // stays.
    if (ResourceManager::Get() == &manager)
        ResourceManager::Set(nullptr);
    manager.Shutdown();
    manager.Release();
}

} // namespace

bool AppAudioResources::GetResource(const Zo::ResourceKey& key, IResourceObject** object)
{
    return mManager.GetResource(key, object);
}

IDatabase* AppAudioResources::FindDatabase(const Zo::ResourceKey& key)
{
    return mManager.FindDatabase(key);
}

uint32_t AppAudioResources::GetDatabases(std::vector<IDatabase*>& out, const Zo::ResourceKey* key)
{
    return mManager.GetDatabases(out, key);
}

uint32_t AppAudioResources::GetAllKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                       bool fromCaches)
{
    return mManager.GetAllKeys(keys, filter, fromCaches);
}

uint32_t AppAudioResources::GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                          std::vector<IDatabase*>* databases)
{
    return mManager.GetUniqueKeys(keys, filter, databases);
}

void AppAudioResources::GetKeyName(const Zo::ResourceKey& key, std::u16string& out)
{
    mManager.GetKeyName(key, out);
}

bool AppAudioResources::GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database)
{
    // The leading :: picks the global function; without it the member would call itself without
    // end.
    return ::GetRecordFilePath(key, path, database);
}

bool AppAudioResources::RegisterFactory(bool add, IResourceFactory* factory, int32_t priority)
{
    return mManager.RegisterFactory(add, factory, priority);
}

bool AppAudioResources::RegisterDatabase(bool add, IDatabase* database, int32_t priority)
{
    return mManager.RegisterDatabase(add, database, priority);
}

IDatabase* AppAudioResources::CreateFolderDatabase(const char16_t* path)
{
    return new DatabaseDirectoryFiles(path); // with the caller's reference
}

AppAudioResources* AppAudioResourcesOf(ResourceManager* manager)
{
    if (manager == nullptr)
        return nullptr;
    static std::mutex lock;
    static std::map<ResourceManager*, std::unique_ptr<AppAudioResources>> adapters;
    std::lock_guard<std::mutex> guard(lock);
    // The subscript adds an empty entry for a manager seen for the first time, and the next lines
    // fill it. The map holds pointers, so an adapter keeps its address as others are added.
    std::unique_ptr<AppAudioResources>& adapter = adapters[manager];
    if (adapter == nullptr)
        adapter = std::make_unique<AppAudioResources>(*manager);
    return adapter.get();
}

void InstallAppAudioResources()
{
    AudioResourcesSource source;
    source.mResources = &CurrentResources;
    source.mLoader = &CurrentLoader;
    source.mCreateOwn = &CreateOwnResources;
    source.mReleaseOwn = &ReleaseOwnResources;
    SetAudioResourcesSource(source);
}

} // namespace Audio

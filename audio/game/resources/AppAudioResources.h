#pragma once
// The App's resource manager and background loader as the audio layer's resources: an adapter
// over each resource manager the App's service table has held, and the source that hands the
// layer the adapter of the manager of the moment. Whoever starts the audio system over the App
// calls InstallAppAudioResources first.

#include "audio/game/layer/IAudioResources.h"

class ResourceManager;

namespace Audio
{

// The audio layer's resources over one App resource manager (borrowed).
class AppAudioResources final : public IAudioResources
{
public:
    explicit AppAudioResources(ResourceManager& manager) : mManager(manager) {}

    ResourceManager& Manager() const { return mManager; }

    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object) override;
    IDatabase* FindDatabase(const Zo::ResourceKey& key) override;
    uint32_t GetDatabases(std::vector<IDatabase*>& out, const Zo::ResourceKey* key) override;
    uint32_t GetAllKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter, bool fromCaches) override;
    uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                           std::vector<IDatabase*>* databases) override;
    void GetKeyName(const Zo::ResourceKey& key, std::u16string& out) override;
    bool GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database) override;
    bool RegisterFactory(bool add, IResourceFactory* factory, int32_t priority) override;
    bool RegisterDatabase(bool add, IDatabase* database, int32_t priority) override;
    IDatabase* CreateFolderDatabase(const char16_t* path) override;

private:
    ResourceManager& mManager;
};

// The adapter of manager: one per manager for the whole run, so that the layer recognises a
// manager it has registered its readers with. Null for a null manager.
AppAudioResources* AppAudioResourcesOf(ResourceManager* manager);

// Points the audio layer at the App: the resource manager and the background loader in the
// App's service table at each look-up, and a resource manager of its own, installed in the
// table, for a sound folder mounted while the table holds none.
void InstallAppAudioResources();

} // namespace Audio

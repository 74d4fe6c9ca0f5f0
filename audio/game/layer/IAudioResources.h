#pragma once
// What the audio layer asks of the program's resources: look-ups of records and loaded
// objects, the registration of its readers and of loose sound folders, and background loads.
// The layer reaches the program's resource manager only through these interfaces; whoever
// starts the audio system installs the source that answers them (see SetAudioResourcesSource).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;
class IDatabaseKeyFilter;
class IDatabaseRecord;
class IResourceFactory;
class IResourceObject;

namespace Audio
{

// A background load of one record, reference-counted (one reference for whoever started it).
class IAudioLoadRequest
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Whether the load has finished (well or not).
    virtual bool IsDone() = 0;
    // Waits for the load and hands out its object (reference added); false when there is none.
    virtual bool GetResult(IResourceObject** object) = 0;

protected:
    virtual ~IAudioLoadRequest() = default;
};

class IAudioResources
{
public:
    virtual ~IAudioResources() = default;

    // The loaded object of key (reference added for the caller).
    virtual bool GetResource(const Zo::ResourceKey& key, IResourceObject** object) = 0;
    // The database that holds key, null when none does.
    virtual IDatabase* FindDatabase(const Zo::ResourceKey& key) = 0;
    // The registered databases (those holding key when one is given), in their order; how many.
    virtual uint32_t GetDatabases(std::vector<IDatabase*>& out, const Zo::ResourceKey* key) = 0;
    virtual uint32_t GetAllKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                bool fromCaches) = 0;
    // Each key once, the first database holding it appended to databases when given.
    virtual uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                                   std::vector<IDatabase*>* databases) = 0;
    // The name the key was given, empty when none.
    virtual void GetKeyName(const Zo::ResourceKey& key, std::u16string& out) = 0;
    // The file name of key's record in a loose folder database; false for other databases.
    virtual bool GetRecordFilePath(const Zo::ResourceKey& key, std::u16string& path, IDatabase* database) = 0;
    virtual bool RegisterFactory(bool add, IResourceFactory* factory, int32_t priority) = 0;
    virtual bool RegisterDatabase(bool add, IDatabase* database, int32_t priority) = 0;
    // A new database over the loose files of a folder (one reference for the caller), neither
    // initialized, opened nor registered; its type is ResourceIndexes::kDirectoryDatabaseType.
    virtual IDatabase* CreateFolderDatabase(const char16_t* path) = 0;
};

// The program's background loader of records.
class IAudioLoader
{
public:
    virtual ~IAudioLoader() = default;
    // Starts loading the open record through factory (the request with one reference for the
    // caller); false and no request when the loader refuses.
    virtual bool StartLoad(IResourceFactory* factory, IDatabaseRecord* record, const Zo::ResourceKey& key,
                           IAudioLoadRequest** request) = 0;
};

// The sources asked each time the layer needs the program's resources or its loader: each
// answers those of the moment, null while there are none. A null source means none ever.
struct AudioResourcesSource
{
    IAudioResources* (*mResources)() = nullptr;
    IAudioLoader* (*mLoader)() = nullptr;
    // Makes resources of the layer's own, initialized and installed as the program's, for a
    // folder mounted while there were none; null when it cannot.
    IAudioResources* (*mCreateOwn)() = nullptr;
    // Uninstalls (while they are still the program's), shuts down and releases resources that
    // mCreateOwn made.
    void (*mReleaseOwn)(IAudioResources* resources) = nullptr;
};
void SetAudioResourcesSource(const AudioResourcesSource& source);
// The resources and the loader of the moment through the installed sources; null without.
IAudioResources* GetAudioResources();
IAudioLoader* GetAudioLoader();
// The installed source's own resources (null without a source) and their release.
IAudioResources* CreateOwnAudioResources();
void ReleaseOwnAudioResources(IAudioResources* resources);

} // namespace Audio

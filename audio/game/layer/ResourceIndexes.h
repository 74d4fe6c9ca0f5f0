// The audio system's indexes over what the resource manager holds: the type of highest
// priority of every audio instance, the database of every sample and sample map, folders of
// loose audio files mounted at run time, the preload configurations, the kinds of samples
// known in advance from index records, and the aggregation rules. Everything runs on the audio
// thread; the resource manager guards itself.
#pragma once

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <vector>

class IDatabase;
class IResourceFactory;

namespace Audio
{

class AudioSystem;
class IAudioResources;
class ResourceConfiguration;
class SampleCache;

// Adds the {sample id, sample kind} pairs of a sample-header index record (little-endian u32
// pairs; a trailing part shorter than a pair is ignored) to the cache's kinds; an id already
// known keeps its kind. Returns the number of whole pairs.
uint32_t AddSampleHeaderPairs(const uint8_t* data, uint32_t size, SampleCache& cache);

class ResourceIndexes
{
public:
    static constexpr uint32_t kDirectoryDatabaseType = 0x34728492;
    static constexpr uint32_t kSampleHeaderIndexInstance = 0xA101B2C4;
    static constexpr uint32_t kSampleHeaderIndexType = 0x05BAD11C;
    static constexpr size_t kResourceIndexPool = 40000;
    static constexpr size_t kPackageIndexPool = 30000;
    static constexpr size_t kMaxFolderPath = 260;

    explicit ResourceIndexes(AudioSystem& system);
    ~ResourceIndexes();
    ResourceIndexes(const ResourceIndexes&) = delete;
    ResourceIndexes& operator=(const ResourceIndexes&) = delete;

    // Sample maps 0, property lists 1, samples 2.
    void SetDefaultPriorities();
    void SetPriority(uint32_t type, int32_t priority) { mPriorities[type] = priority; }
    const std::map<uint32_t, int32_t>& Priorities() const { return mPriorities; }

    void BuildResourceIndex();
    void BuildPackageIndex();
    // Mounts the folder as a directory database (once per folder) and indexes the key's record
    // and every record of its instance there; false without a path, for a path longer than the
    // stored limit, or when the record cannot be opened.
    bool MountAudioFolder(const Zo::ResourceKey& key, const char16_t* path);
    void LoadPreloadConfigurations();
    // Reads every sample-header index record of the databases into the sample kinds.
    void LoadSampleHeaderIndex();
    void LoadAggregation();
    const std::vector<ResourceConfiguration*>& PreloadConfigurations() const { return mPreloads; }

    // Lets go of the preload configurations and of a resource manager the indexes made.
    void Clear();

private:
    // Stores type for the instance unless the stored type has the higher priority.
    void IndexType(uint32_t instance, uint32_t type);

    AudioSystem& mSystem;
    std::map<uint32_t, int32_t> mPriorities;
    std::vector<ResourceConfiguration*> mPreloads; // with a reference each
    IAudioResources* mOwnManager = nullptr;      // made by MountAudioFolder when none existed
    std::vector<IResourceFactory*> mOwnFactories; // registered with it, with a reference each
};

} // namespace Audio

// The audio system's sample cache and its other resource tables.
//
// Samples played from memory are kept, by key, in a cache of limited size. An entry leaves it
// only once it has not been handed out for longer than the maximum age, so the cache may stay
// above its size while everything in it is in use. Eviction is incremental: each audio pass
// examines entries from where the previous pass stopped, for at most one time slice (measured on
// the clock seam). Loads in flight wait in the pending table until a full pass completes them.
//
// Also here: the loaded-resources table (a key that failed once is not asked for again until
// the table is emptied) and the sample kinds by sample id. Everything runs on the audio thread.
#pragma once

#include "app/resources/ResourceKeyOrder.h"

#include <cstdint>
#include <unordered_map>

class IResourceObject;

namespace Audio
{

class IAudioLoadRequest;

class AudioSystem;
struct AudioSettings;
class IPropertyList;
class SampleDataFactory;
class SampleResource;

class SampleCache
{
public:
    static constexpr uint32_t kDefaultSize = 100u * 1024u * 1024u;
    static constexpr double kDefaultMaxAge = 20.0;
    static constexpr uint32_t kDefaultSliceMicroseconds = 100;
    static constexpr size_t kSampleKindPool = 10000;

    explicit SampleCache(AudioSystem& system);
    ~SampleCache();
    SampleCache(const SampleCache&) = delete;
    SampleCache& operator=(const SampleCache&) = delete;

    // The factory the cache's own loads read through (created with the cache).
    SampleDataFactory* Factory() const { return mFactory; }

    // ---- settings
    // Size (clamped to 32 bits), disabled flag, maximum age and slice from the settings.
    void Configure(const AudioSettings& settings);
    // Bytes; a disabled cache has size 0 whatever is set.
    void SetSize(uint32_t bytes);
    void SetDisabled(bool disabled);
    uint32_t Size() const { return mDisabled ? 0 : mSize; }
    bool Enabled() const { return Size() > 0; }
    void SetMaxAge(double seconds) { mMaxAge = seconds; }
    void SetSliceMicroseconds(uint32_t microseconds) { mSlice = microseconds; }

    // ---- samples
    // The sample of the key with a reference for the caller, from the cache or read now.
    bool GetSampleData(const Zo::ResourceKey& key, SampleResource*& out);
    // Without blocking: 1 with the cached object (out request null) or with the request of a
    // load in flight, started now or earlier (with a reference for the caller); 0 when no load
    // could be started.
    uint8_t RequestSampleData(const Zo::ResourceKey& key, SampleResource*& out, IAudioLoadRequest*& request);
    // Caches an object whose load finished and forgets its pending entry.
    void CacheSampleData(SampleResource* object);
    // Moves every finished load into the cache.
    void CompletePendingLoads();
    // One time-sliced eviction step: from the cursor on, entries older than the maximum age go
    // while the cache is above its size, until the slice runs out or every entry was seen once.
    void EvictSampleCache();
    // The kind of a sample (the low four bits of its first byte); -1 when it cannot be read.
    int32_t GetSampleKind(uint32_t sampleId);
    // Records a kind known in advance; an id already known keeps its kind.
    void SetSampleKind(uint32_t sampleId, int32_t kind) { mSampleKinds.emplace(sampleId, kind); }
    bool HasSampleKind(uint32_t sampleId) const { return mSampleKinds.count(sampleId) != 0; }
    // The kinds of sample maps, kept apart from the samples' own: a map is read once per id.
    bool FindMapKind(uint32_t sampleId, int32_t& kind) const
    {
        const auto known = mMapKinds.find(sampleId);
        if (known == mMapKinds.end())
            return false;
        kind = known->second;
        return true;
    }
    void SetMapKind(uint32_t sampleId, int32_t kind) { mMapKinds.emplace(sampleId, kind); }
    void ForgetMapKind(uint32_t sampleId) { mMapKinds.erase(sampleId); }

    // ---- any resource
    bool GetOrLoadResource(const Zo::ResourceKey& key, IResourceObject*& out);
    // The property list {instance, property-list type, group} with a reference: straight from
    // the resource manager, or through the loaded-resources table.
    bool LoadPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out);
    bool GetPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out);

    // Empties every table.
    void Clear();

    uint32_t CachedBytes() const { return mCachedBytes; }
    uint32_t Hits() const { return mHits; }
    uint32_t Misses() const { return mMisses; }
    size_t CachedCount() const { return mCache.size(); }
    bool IsCached(const Zo::ResourceKey& key) const { return mCache.count(key) != 0; }
    bool IsPending(const Zo::ResourceKey& key) const { return mPending.count(key) != 0; }
    size_t PendingCount() const { return mPending.size(); }
    // The property list inside a resource object, or null (no reference is added).
    static IPropertyList* PropertyListOf(IResourceObject* object);

private:
    using CacheMap = std::unordered_map<Zo::ResourceKey, SampleResource*, ResourceKeyHash>;

    // Adds a finished object (taking a reference) unless the key is cached.
    void Insert(SampleResource* object);

    AudioSystem& mSystem;
    SampleDataFactory* mFactory;
    uint32_t mSize = kDefaultSize;
    bool mDisabled = false;
    double mMaxAge = kDefaultMaxAge;
    uint32_t mSlice = kDefaultSliceMicroseconds;
    uint32_t mCachedBytes = 0;
    uint32_t mHits = 0;
    uint32_t mMisses = 0;
    CacheMap mCache; // with a reference each
    CacheMap::iterator mCursor;
    std::unordered_map<Zo::ResourceKey, IAudioLoadRequest*, ResourceKeyHash> mPending; // with a reference
    std::unordered_map<Zo::ResourceKey, IResourceObject*, ResourceKeyHash> mLoaded; // with a reference
    std::unordered_map<uint32_t, int32_t> mSampleKinds;
    std::unordered_map<uint32_t, int32_t> mMapKinds;
};

} // namespace Audio

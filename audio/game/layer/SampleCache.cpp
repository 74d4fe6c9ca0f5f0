/*
 * Hands out samples and other resources with a reference for the caller, while its tables keep
 * references of their own. A sample comes either from GetSampleData, which reads on the spot, or
 * from RequestSampleData, which starts a load that waits in the pending table.
 * CompletePendingLoads, or CacheSampleData for one object, moves finished loads into the cache,
 * and EvictSampleCache shrinks it step by step. The database of a sample comes from the system's
 * package index, which therefore has to be filled first.
 */
#include "audio/game/layer/SampleCache.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleResource.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <algorithm>

namespace Audio
{

SampleCache::SampleCache(AudioSystem& system) : mSystem(system), mFactory(new SampleDataFactory)
{
    // The cursor is either a valid entry or end(); EvictSampleCache relies on that when it
    // compares and dereferences it.
    mCursor = mCache.end();
    mSampleKinds.reserve(kSampleKindPool);
}

SampleCache::~SampleCache()
{
    Clear();
    // Gives back the reference held since construction; others, such as a resource manager's
    // registration, may outlive the cache.
    mFactory->Release();
}

void SampleCache::SetSize(uint32_t bytes) { mSize = bytes; }

void SampleCache::Configure(const AudioSettings& settings)
{
    // Clamped because a plain cast would wrap: 5 GiB would become 1 GiB instead of the largest
    // 32-bit value.
    mSize = uint32_t(std::min<uint64_t>(settings.mCacheSizeBytes, UINT32_MAX));
    mDisabled = settings.mCacheDisabled;
    mMaxAge = settings.mCacheMaxAge;
    mSlice = settings.mCacheEvictionSlice;
}

// Entries stay in the table while disabled: they are neither handed out nor evicted until the
// cache is enabled again or Clear runs.
void SampleCache::SetDisabled(bool disabled) { mDisabled = disabled; }

bool SampleCache::GetSampleData(const Zo::ResourceKey& key, SampleResource*& out)
{
    out = nullptr;
    if (Enabled())
    {
        auto found = mCache.find(key);
        if (found != mCache.end())
        {
            found->second->SetLastUse(mSystem.GetTime());
            found->second->AddRef();
            out = found->second;
            ++mHits;
            return true;
        }
    }
    // Counted before anything can fail, so misses include samples that do not exist and all calls
    // made while the cache is disabled.
    ++mMisses;
    auto* database = static_cast<IDatabase*>(mSystem.FindPackageOfResource(key));
    if (!database)
        return false;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return false;
    SampleResource* object = mFactory->Create(key.mType);
    if (object && !object->Read(record->GetStream()))
    {
        object->Release();
        object = nullptr;
    }
    record->Close();
    record->Release();
    if (!object)
        return false;
    // The key has to be set before Insert, which files the object under it.
    object->SetResourceKey(key);
    object->SetLastUse(mSystem.GetTime());
    // Insert takes a reference of its own, so a cached object leaves here with two: the table's
    // and the caller's.
    if (Enabled())
        Insert(object);
    out = object; // the reference Create gave
    return true;
}

uint8_t SampleCache::RequestSampleData(const Zo::ResourceKey& key, SampleResource*& out, IAudioLoadRequest*& request)
{
    out = nullptr;
    request = nullptr;
    if (Enabled())
    {
        auto found = mCache.find(key);
        if (found != mCache.end())
        {
            found->second->SetLastUse(mSystem.GetTime());
            found->second->AddRef();
            out = found->second;
            ++mHits;
            return 1;
        }
    }
    // Joining a load in flight counts as neither hit nor miss, and it works with the cache
    // disabled too. A finished load is still handed out as a request until its pending entry is
    // removed.
    auto pending = mPending.find(key);
    if (pending != mPending.end())
    {
        pending->second->AddRef();
        request = pending->second;
        return 1;
    }
    ++mMisses;
    IAudioLoader* loader = GetAudioLoader();
    auto* database = static_cast<IDatabase*>(mSystem.FindPackageOfResource(key));
    if (!loader || !database)
        return 0;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return 0;
    IAudioLoadRequest* started = nullptr;
    const bool ok = loader->StartLoad(mFactory, record, key, &started);
    record->Close();
    record->Release();
    if (!ok || !started)
        return 0;
    started->AddRef(); // one for the pending table, one for the caller
    mPending[key] = started;
    request = started;
    return 1;
}

void SampleCache::Insert(SampleResource* object)
{
    // When the key is already cached, the older object stays and the caller merely keeps its own
    // reference to the new one.
    if (!Enabled() || mCache.count(object->GetResourceKey()) != 0)
        return;
    object->AddRef();
    mCachedBytes += object->Size();
    mCache.emplace(object->GetResourceKey(), object);
    // Adding an entry can rehash the table and invalidate iterators, so the cursor is reset and
    // the next eviction starts from the beginning.
    mCursor = mCache.end();
}

void SampleCache::CacheSampleData(SampleResource* object)
{
    if (!object)
        return;
    Insert(object);
    auto pending = mPending.find(object->GetResourceKey());
    // The pending entry goes even when Insert did not take the object. Callers who were given the
    // request still hold their own reference.
    if (pending != mPending.end())
    {
        pending->second->Release();
        mPending.erase(pending);
    }
}

void SampleCache::CompletePendingLoads()
{
    for (auto entry = mPending.begin(); entry != mPending.end();)
    {
        if (!entry->second->IsDone())
        {
            ++entry;
            continue;
        }
        IResourceObject* result = nullptr;
        // A failed load just loses its entry, so the next request for the key starts a new one.
        if (entry->second->GetResult(&result) && result)
        {
            auto* sample = static_cast<SampleResource*>(result);
            sample->SetResourceKey(entry->first);
            sample->SetLastUse(mSystem.GetTime());
            Insert(sample);
            result->Release();
        }
        entry->second->Release();
        entry = mPending.erase(entry);
    }
}

// At the default maximum age, an entry last used 25 seconds ago goes and one used 5 seconds ago
// stays, even if the cache then remains too large.
void SampleCache::EvictSampleCache()
{
    if (mCache.empty() || !Enabled())
        return;
    Zo::StdC::Stopwatch watch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    // A pass looks at each entry at most once, so a cache of young entries is not walked round
    // and round for the whole slice.
    size_t examined = 0;
    const size_t entries = mCache.size();
    while (mCachedBytes > Size() && !mCache.empty() && examined++ < entries)
    {
        if (mCursor == mCache.end())
            mCursor = mCache.begin();
        SampleResource* object = mCursor->second;
        if (mSystem.GetTime() - object->LastUse() > mMaxAge)
        {
            // The size is taken off before the release, which may destroy the object.
            mCachedBytes -= object->Size();
            // erase returns the following entry, which keeps the cursor valid for this pass and
            // the next.
            mCursor = mCache.erase(mCursor);
            object->Release();
        }
        else
        {
            ++mCursor;
        }
        // Checked after the work, so every call that enters the loop handles at least one entry,
        // however short the slice.
        if (watch.GetElapsedTime() > mSlice)
            break;
    }
}

int32_t SampleCache::GetSampleKind(uint32_t sampleId)
{
    auto known = mSampleKinds.find(sampleId);
    if (known != mSampleKinds.end())
        return known->second;
    SampleResource* sample = nullptr;
    // A failure is not recorded, so the next call tries again. A success goes through the cache
    // and may leave the sample there.
    if (!GetSampleData({sampleId, kSampleDataType, kAudioResourceGroup}, sample))
        return -1;
    const int32_t kind = SampleKindOf(sample->Data(), sample->Size());
    sample->Release();
    mSampleKinds.emplace(sampleId, kind);
    return kind;
}

bool SampleCache::GetOrLoadResource(const Zo::ResourceKey& key, IResourceObject*& out)
{
    out = nullptr;
    auto found = mLoaded.find(key);
    if (found != mLoaded.end())
    {
        // A null entry stands for an earlier failure.
        if (!found->second)
            return false;
        found->second->AddRef();
        out = found->second;
        return true;
    }
    IAudioResources* resources = GetAudioResources();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object))
        object = nullptr;
    // Failures are stored as null. On success the caller gets a second reference below.
    mLoaded.emplace(key, object); // the manager's reference stays with the table
    if (!object)
        return false;
    object->AddRef();
    out = object;
    return true;
}

IPropertyList* SampleCache::PropertyListOf(IResourceObject* object)
{
    return object ? dynamic_cast<IPropertyList*>(object) : nullptr;
}

bool SampleCache::LoadPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out)
{
    out = nullptr;
    IAudioResources* resources = GetAudioResources();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource({instance, kPropertyListType, group}, &object) || !object)
        return false;
    IPropertyList* list = PropertyListOf(object);
    // The list is part of the object, so its reference is taken before the object's is dropped;
    // the other way round, the object could be gone already.
    if (list)
        list->AddRef();
    object->Release();
    out = list;
    return list != nullptr;
}

bool SampleCache::GetPropertyList(uint32_t instance, uint32_t group, IPropertyList*& out)
{
    out = nullptr;
    IResourceObject* object = nullptr;
    // Unlike LoadPropertyList, this remembers a failed key until Clear.
    if (!GetOrLoadResource({instance, kPropertyListType, group}, object))
        return false;
    IPropertyList* list = PropertyListOf(object);
    if (list)
        list->AddRef();
    object->Release();
    out = list;
    return list != nullptr;
}

void SampleCache::Clear()
{
    for (auto& [key, object] : mCache)
        object->Release();
    mCache.clear();
    // Clearing the map invalidated the cursor.
    mCursor = mCache.end();
    mCachedBytes = 0;
    // Only the table's references are dropped here; nothing tells the loads to stop.
    for (auto& [key, request] : mPending)
        request->Release();
    mPending.clear();
    for (auto& [key, object] : mLoaded)
        if (object)
            object->Release();
    mLoaded.clear();
    // Kinds taken from index records go too and are known again only after they are reloaded. The
    // hit and miss counts are kept.
    mSampleKinds.clear();
    mMapKinds.clear();
}

} // namespace Audio

/*
 * Tracks assets as buckets in a use-ordered list, with a map from asset key to list position
 * beside it. Both must change together, and the bucket totals must add up to the cache total.
 * Start fills them from the state record and a scan of the database. After that, reports from
 * other threads are only queued; Update applies them, evicts from the front of the list and hands
 * a serialised snapshot to a save job. The job reads that snapshot and not the live buckets, so
 * the snapshot may be rebuilt only while no save job is held.
 */
#include "app/resources/LRUCache.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "Core/AxlKernel/io/ByteOrder.h"

using Zo::ResourceKey;

namespace {

// The group class fills the high half, so one instance in two classes makes two assets. Instance
// 0x12 with group 0x40010005 has class 0x40010000 and key 0x4001000000000012.
uint64_t AssetKey(uint32_t instance, uint32_t groupClass) { return (uint64_t(groupClass) << 32) | instance; }

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}

constexpr ResourceKey kStateKey{LRUCache::kStateId, LRUCache::kStateId, 0};

bool ReadAll(Zo::IO::IStream* stream, std::vector<uint8_t>& data)
{
    uint32_t size = stream->GetSize();
    data.resize(size);
    if (!stream->SetPosition(0))
        return false;
    return size == 0 || stream->Read(data.data(), size) == size;
}

} // namespace

LRUCache::LRUCache(IDatabase* database, uint32_t limitPropertyId)
    : mDatabase(database), mLimitPropertyId(limitPropertyId)
{
    if (mDatabase)
        mDatabase->AddRef();
}

LRUCache::~LRUCache()
{
    if (mRunning)
        Stop();
    if (mDatabase)
        mDatabase->Release();
}

void* LRUCache::QueryInterface(uint32_t id)
{
    if (id == kInterfaceId || id == kInterfaceIdAlias || id == kRefCountInterfaceId)
        return this;
    return nullptr;
}

void LRUCache::Enqueue(uint32_t kind, const ResourceKey& key, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mQueue.push_back(Message{kind, key, size});
}

void LRUCache::RecordWritten(const ResourceKey& key, uint32_t size) { Enqueue(kWritten, key, size); }
void LRUCache::RecordUsed(const ResourceKey& key) { Enqueue(kUsed, key, 0); }
void LRUCache::RecordRemoved(const ResourceKey& key) { Enqueue(kRemoved, key, 0); }

void LRUCache::Clear()
{
    mBucketMap.clear();
    mBuckets.clear();
    mTotal = 0;
}

// Lengths are checked against the bytes left before anything there is read, and each failure goes
// through the lambda, so a caller never gets half a list. Bytes behind the section are ignored, as
// they may belong to an older one.
bool LRUCache::ParseState(const uint8_t* data, size_t size, std::list<Bucket>& buckets, uint64_t& total)
{
    buckets.clear();
    total = 0;
    auto fail = [&] {
        buckets.clear();
        total = 0;
        return false;
    };
    if (size < 8 || Zo::IO::LoadBig32(data) != kMagic)
        return fail();
    uint64_t section = Zo::IO::LoadBig32(data + 4);
    if (section == 0)
        return true;
    if (size < section + 4)
        return fail();
    uint64_t n = Zo::IO::LoadBig32(data + section);
    const uint8_t* p = data + section + 4;
    uint64_t remaining = size - section - 4;
    if (remaining < n)
        return fail();
    remaining = n;
    while (remaining > 0)
    {
        if (remaining < 8)
            return fail();
        Bucket bucket;
        uint64_t assetKey = Zo::IO::LoadBig64(p);
        bucket.mGroupClass = uint32_t(assetKey >> 32);
        bucket.mInstance = uint32_t(assetKey);
        p += 8;
        remaining -= 8;
        if (remaining < 12)
            return fail();
        bucket.mTotal = Zo::IO::LoadBig64(p);
        uint32_t count = Zo::IO::LoadBig32(p + 8);
        p += 12;
        remaining -= 12;
        // Dividing avoids a 32-bit product that could wrap, and the check precedes reserve, so a
        // bad count cannot request memory for entries the section has no bytes for. With 30 bytes
        // left, 30 / 12 = 2, and a count of 3 fails.
        if (remaining / 12 < count)
            return fail();
        uint64_t sum = 0;
        bucket.mEntries.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The stored order is group, type, size, while Entry takes type before group, hence
            // the crossed offsets. The instance is not stored per entry but comes from the bucket.
            Entry entry{bucket.mInstance, Zo::IO::LoadBig32(p + 4), Zo::IO::LoadBig32(p), Zo::IO::LoadBig32(p + 8)};
            sum += entry.mSize;
            bucket.mEntries.push_back(entry);
            p += 12;
        }
        remaining -= uint64_t(count) * 12;
        if (sum != bucket.mTotal)
            return fail();
        total += bucket.mTotal;
        buckets.push_back(std::move(bucket));
    }
    return true;
}

void LRUCache::SerializeBuckets(const std::list<Bucket>& buckets, std::vector<uint8_t>& out)
{
    out.clear();
    for (const Bucket& bucket : buckets)
    {
        PutU64(out, AssetKey(bucket.mInstance, bucket.mGroupClass));
        PutU64(out, bucket.mTotal);
        PutU32(out, uint32_t(bucket.mEntries.size()));
        for (const Entry& entry : bucket.mEntries)
        {
            PutU32(out, entry.mGroup);
            PutU32(out, entry.mType);
            PutU32(out, entry.mSize);
        }
    }
}

// Parses into locals and moves the buckets over only after the data has passed, so a failure
// leaves the cache empty. Two buckets with the same asset key also reject the state, because the
// map can point at only one of them.
bool LRUCache::LoadState()
{
    Clear();
    IDatabaseRecord* record = nullptr;
    if (!mDatabase->OpenRecord(kStateKey, &record, 1, 3, true, nullptr) || !record)
        return false;
    std::vector<uint8_t> data;
    bool read = ReadAll(record->GetStream(), data);
    record->Close();
    record->Release();
    std::list<Bucket> buckets;
    uint64_t total = 0;
    if (!read || !ParseState(data.data(), data.size(), buckets, total))
        return false;
    for (Bucket& bucket : buckets)
    {
        uint64_t assetKey = AssetKey(bucket.mInstance, bucket.mGroupClass);
        if (mBucketMap.count(assetKey))
        {
            Clear();
            return false;
        }
        mBuckets.push_back(std::move(bucket));
        mBucketMap[assetKey] = std::prev(mBuckets.end());
    }
    mTotal = total;
    return true;
}

std::list<LRUCache::Bucket>::iterator LRUCache::FindBucket(const ResourceKey& key)
{
    auto found = mBucketMap.find(AssetKey(key.mInstance, GroupClass(key.mGroup)));
    return found == mBucketMap.end() ? mBuckets.end() : found->second;
}

std::list<LRUCache::Bucket>::iterator LRUCache::FindOrCreateBucket(const ResourceKey& key, bool& created)
{
    auto bucket = FindBucket(key);
    created = bucket == mBuckets.end();
    if (!created)
        return bucket;
    Bucket made;
    made.mInstance = key.mInstance;
    made.mGroupClass = GroupClass(key.mGroup);
    made.mEntries.reserve(16);
    mBuckets.push_back(std::move(made));
    auto placed = std::prev(mBuckets.end());
    mBucketMap[AssetKey(key.mInstance, placed->mGroupClass)] = placed;
    return placed;
}

void LRUCache::MoveToEnd(std::list<Bucket>::iterator bucket)
{
    // splice keeps the iterator valid, so the map needs no update.
    mBuckets.splice(mBuckets.end(), mBuckets, bucket);
}

// Adds the records the loaded state does not know; a known one keeps its stored size and is not
// opened. Each new find moves its bucket to the end, so a scan that starts from nothing orders the
// assets by their last listed key.
void LRUCache::Scan()
{
    std::vector<ResourceKey> keys;
    mDatabase->GetKeys(&keys, nullptr);
    for (const ResourceKey& key : keys)
    {
        if (key.mType == kStateId)
            continue;
        bool created = false;
        auto bucket = FindOrCreateBucket(key, created);
        bool known = false;
        for (const Entry& entry : bucket->mEntries)
            known = known || (entry.mType == key.mType && entry.mGroup == key.mGroup);
        if (known)
            continue;
        IDatabaseRecord* record = nullptr;
        if (!mDatabase->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
        {
            // Only a bucket made for this very key is taken back, so that a record that cannot be
            // opened leaves no empty bucket behind.
            if (created && bucket->mEntries.empty())
            {
                mBucketMap.erase(AssetKey(bucket->mInstance, bucket->mGroupClass));
                mBuckets.erase(bucket);
            }
            continue;
        }
        uint32_t size = record->GetStream() ? record->GetStream()->GetSize() : 0;
        record->Close();
        record->Release();
        bucket->mEntries.push_back(Entry{key.mInstance, key.mType, key.mGroup, size});
        bucket->mTotal += size;
        mTotal += size;
        MoveToEnd(bucket);
        mChanged = true;
    }
}

void LRUCache::Serialize() { SerializeBuckets(mBuckets, mSerialized); }

// A state that cannot be loaded is no failure: the scan then enters the records from nothing, and
// only their use order is lost. The result is false only without a database.
bool LRUCache::Start()
{
    if (!mDatabase)
        return false;
    if (!LoadState())
        Clear();
    Scan();
    Serialize();
    mRunning = true;
    mChanged = false;
    mSaveCountdown = kSaveInterval;
    return true;
}

bool LRUCache::SaveState()
{
    IDatabaseRecord* record = nullptr;
    if (!mDatabase->OpenRecord(kStateKey, &record, 3, 4, true, nullptr) || !record)
    {
        record = nullptr;
        if (!mDatabase->OpenRecord(kStateKey, &record, 3, 2, true, nullptr) || !record)
            return false;
    }
    Zo::IO::IStream* stream = record->GetStream();
    std::vector<uint8_t> existing;
    bool ok = stream && ReadAll(stream, existing);
    uint64_t size = existing.size();
    uint64_t current = 0;
    bool headerValid = ok && size >= 8 && size % 4 == 0 && Zo::IO::LoadBig32(existing.data()) == kMagic;
    if (headerValid)
    {
        current = Zo::IO::LoadBig32(existing.data() + 4);
        // A usable offset is 0, or lies behind the 8-byte header, is a multiple of 4 and leaves
        // room for the section's byte count. Otherwise the header is rewritten with offset 0, and
        // the old content no longer counts.
        headerValid = current == 0 || (current >= 8 && current % 4 == 0 && current + 4 <= size);
    }
    if (ok && !headerValid)
    {
        std::vector<uint8_t> header;
        PutU32(header, kMagic);
        PutU32(header, 0);
        ok = stream->SetPosition(0) && stream->Write(header.data(), 8);
        current = 0;
    }
    uint64_t n = mSerialized.size();
    uint64_t offset = 8;
    // A section written at 8 ends at n + 12, so it fits in front of the current one only if that
    // starts there or later; otherwise it goes right behind it. With n = 32 and a current section
    // of 32 bytes at 8, 8 < 44 gives offset 8 + 4 + 32 = 44. The next save of 32 bytes finds 44 <
    // 44 false and goes back to 8.
    if (ok && current != 0 && current < n + 12)
    {
        uint32_t currentCount = Zo::IO::LoadBig32(existing.data() + current);
        if (currentCount % 4 == 0 && current + 4 + currentCount <= size)
            offset = current + 4 + currentCount;
    }
    if (ok && offset + 4 + n > 0xFFFFFFFFull)
        ok = false;
    if (ok)
    {
        std::vector<uint8_t> section;
        PutU32(section, uint32_t(n));
        section.insert(section.end(), mSerialized.begin(), mSerialized.end());
        ok = stream->SetPosition(int32_t(offset)) && stream->Write(section.data(), uint32_t(section.size())) &&
             stream->Flush();
    }
    // The header is redirected only after the section has been written and flushed. If an earlier
    // step fails, a valid header still names the old section.
    if (ok)
    {
        std::vector<uint8_t> pointer;
        PutU32(pointer, uint32_t(offset));
        ok = stream->SetPosition(4) && stream->Write(pointer.data(), 4) && stream->Flush();
    }
    // Close stands first so that it runs even when an earlier step failed.
    ok = record->Close() && ok;
    record->Release();
    return ok;
}

bool LRUCache::SaveJob(cJob*, void* data)
{
    auto* cache = static_cast<LRUCache*>(data);
    bool saved = cache->SaveState();
    cache->mSaveFailed = !saved;
    if (!saved)
        ZO_TRACE("LRUCache", 100, "Saving the cache state failed; it is retried later\n");
    return saved;
}

// Without cancel, an unfinished job is left alone and mSaveJob stays set, which keeps Update from
// rebuilding the snapshot under it. Reading the failure flag also resets it, so one failed save
// marks the state changed once. A cancelled job counts as unsaved too.
void LRUCache::FinishSaveJob(bool cancel)
{
    if (!mSaveJob)
        return;
    if (cancel)
        mSaveJob->Cancel(true);
    int32_t state = mSaveJob->GetState();
    if (cancel || state == kJobDone || state == kJobCancelled)
    {
        if (mSaveFailed.exchange(false) || state == kJobCancelled)
            mChanged = true;
        mSaveJob->Release();
        mSaveJob = nullptr;
    }
}

void LRUCache::Apply(const Message& message)
{
    const ResourceKey& key = message.mKey;
    if (IsStateKey(key))
        return;
    switch (message.mKind)
    {
    case kUsed:
    {
        // Use of an unknown asset is ignored, so trying to open a record that does not exist
        // creates no bucket.
        auto bucket = FindBucket(key);
        if (bucket != mBuckets.end())
        {
            MoveToEnd(bucket);
            mChanged = true;
        }
        break;
    }
    case kWritten:
    {
        bool created = false;
        auto bucket = FindOrCreateBucket(key, created);
        MoveToEnd(bucket);
        mChanged = true;
        Entry* found = nullptr;
        for (Entry& entry : bucket->mEntries)
            if (entry.mType == key.mType && entry.mGroup == key.mGroup)
                found = &entry;
        uint32_t old = 0;
        if (found)
        {
            old = found->mSize;
            found->mSize = message.mSize;
        }
        else
            bucket->mEntries.push_back(Entry{key.mInstance, key.mType, key.mGroup, message.mSize});
        // The new size replaces the old one: an entry rewritten from 100 to 150 bytes raises both
        // totals by 50, while a new entry has old = 0 and adds its full size.
        bucket->mTotal = bucket->mTotal - old + message.mSize;
        mTotal = mTotal - old + message.mSize;
        break;
    }
    case kRemoved:
    {
        auto bucket = FindBucket(key);
        if (bucket == mBuckets.end())
            break;
        auto& entries = bucket->mEntries;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            if (entry->mType == key.mType && entry->mGroup == key.mGroup)
            {
                bucket->mTotal -= entry->mSize;
                mTotal -= entry->mSize;
                entries.erase(entry);
                break;
            }
        break;
    }
    default:
        break;
    }
}

// A missing list or value gives 0, which Update takes as no limit. The product needs 64 bits: 8192
// MiB is 8589934592 bytes.
uint64_t LRUCache::ReadLimit() const
{
    uint32_t megabytes = 0;
    if (cDirectPropertyList* list = gAppServiceTable.mAppPropertyList)
        if (!cPropertyList::GetUInt32(list, mLimitPropertyId, megabytes))
            megabytes = 0;
    return uint64_t(megabytes) * 1048576u;
}

// One entry in use makes the whole asset busy, because assets are evicted whole. Property lists
// are collected and put to the property manager in a single call at the end; other types are
// looked up in the resource manager one by one.
bool LRUCache::IsBusy(const Bucket& bucket)
{
    ResourceManager* manager = ResourceManager::Get();
    std::vector<ResourceKey> propertyLists;
    for (const Entry& entry : bucket.mEntries)
    {
        ResourceKey key{entry.mInstance, entry.mType, entry.mGroup};
        if (mDatabase->CountOpenRecords(key) > 0)
            return true;
        if (entry.mType == kPropertyListType)
            propertyLists.push_back(key);
        else if (manager && manager->FindCachedResource(key, nullptr))
            return true;
    }
    if (!propertyLists.empty())
        if (auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager()))
            return properties->ArePropertyListsInUse(uint32_t(propertyLists.size()), propertyLists.data());
    return false;
}

void LRUCache::Evict(std::list<Bucket>::iterator bucket)
{
    auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager());
    for (const Entry& entry : bucket->mEntries)
    {
        ResourceKey key{entry.mInstance, entry.mType, entry.mGroup};
        if (entry.mType == kPropertyListType && properties)
            properties->RemovePropertyLists(1, &key);
        mDatabase->DeleteRecord(key);
    }
    mTotal -= bucket->mTotal;
    // The map key is computed from the bucket, so the map entry has to go before the bucket does.
    mBucketMap.erase(AssetKey(bucket->mInstance, bucket->mGroupClass));
    mBuckets.erase(bucket);
    mChanged = true;
}

void LRUCache::Update()
{
    std::deque<Message> messages;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        // Swapping takes the whole queue at once, so other threads wait only for the swap. The
        // messages are applied before eviction, which moves assets just used away from the front.
        messages.swap(mQueue);
    }
    for (const Message& message : messages)
        Apply(message);

    mLimit = ReadLimit();
    if (mLimit != 0)
    {
        while (mTotal > mLimit)
        {
            if (mBuckets.empty())
            {
                mTotal = 0;
                break;
            }
            auto first = mBuckets.begin();
            // A busy asset goes to the end so that it does not block the front again, and eviction
            // pauses until the next call. The total can therefore stay above the limit for a
            // while.
            if (IsBusy(*first))
            {
                MoveToEnd(first);
                break;
            }
            Evict(first);
        }
    }

    IJobManager* jobs = GetJobManager();
    if (jobs)
        jobs->Lock();
    FinishSaveJob(false);
    if (--mSaveCountdown <= 0)
    {
        mSaveCountdown = kSaveInterval;
        if (mChanged && !mSaveJob)
        {
            Serialize();
            cJob* job = nullptr;
            if (jobs && jobs->CreateJob(&job) && job)
            {
                job->mFunction = &LRUCache::SaveJob;
                job->mUserData = this;
                job->mAttachment = this;
                job->mBasePriority = 4;
                job->mName = "LRUCache/Save";
                mSaveJob = job;
                // Cleared before Submit, so a change applied while the job runs marks the state
                // again for a later save. If no job could be created, the mark stays.
                mChanged = false;
                job->Submit();
            }
            else if (!jobs)
            {
                // No job system: save here.
                mChanged = !SaveState();
            }
        }
    }
    if (jobs)
        jobs->Unlock();
}

// A held job must be gone before Serialize, since it reads the same bytes. Its outcome is not
// relied on: the state counts as changed and is written again here, on the calling thread.
void LRUCache::Stop()
{
    mRunning = false;
    if (mSaveJob)
    {
        FinishSaveJob(true);
        mChanged = true;
    }
    if (mChanged)
    {
        Serialize();
        if (!SaveState())
            ZO_TRACE("LRUCache", 100, "Saving the cache state failed at stop; the old state stays\n");
    }
    Clear();
    mSerialized.clear();
    mSerialized.shrink_to_fit();
}

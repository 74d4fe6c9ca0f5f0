#pragma once
// LRUCache: keeps a database that serves as a cache below a size limit. It holds no record
// data: it tracks how many bytes each asset occupies, orders the assets by last use, and when
// the database grows past the limit deletes whole assets, least recently used first, skipping
// assets with an open or loaded record. Its bookkeeping survives restarts in one record of the
// same database, the state record (key 0x2E5A9763 / 0x2E5A9763 / 0).
//
// An asset is every record of one instance id and one group class: 0 for groups below
// 0x40000000, else group & 0xC0FF0000.
//
// State record, big-endian: "LRU1", u32 offset of the current section (0 none); a section is a
// u32 byte count n and n bytes of buckets in use order (least recently used first); a bucket
// is u64 (group class << 32 | instance), u64 byte total, u32 entry count c, and c times
// {u32 group, u32 type, u32 size}. A new section is written where it cannot overlap the
// current one, and only then does the header point at it.
//
// RecordUsed, RecordWritten and RecordRemoved may be called from any thread: they only queue
// a message (the queue is guarded by a mutex). Everything else runs on the thread that calls
// Update, except the save job, which writes bytes Update prepared.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <vector>

class IDatabase;
class cJob;

class LRUCache : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    static constexpr uint32_t kInterfaceId = 0xAE9CB0FAu;
    static constexpr uint32_t kInterfaceIdAlias = 0x0498D49Fu;
    static constexpr uint32_t kStateId = 0x2E5A9763u;
    static constexpr uint32_t kMagic = 0x4C525531u; // "LRU1"
    static constexpr int32_t kSaveInterval = 9000;
    static constexpr uint32_t kPropertyListType = 0x00B1B104u;

    struct Entry
    {
        uint32_t mInstance;
        uint32_t mType;
        uint32_t mGroup;
        uint32_t mSize;
    };
    struct Bucket
    {
        uint32_t mInstance = 0;
        uint32_t mGroupClass = 0;
        uint64_t mTotal = 0;
        std::vector<Entry> mEntries;
    };

    // limitPropertyId: the App property list's value holding the limit in MiB (0 when absent).
    LRUCache(IDatabase* database, uint32_t limitPropertyId);

    // The cache for kInterfaceId, kInterfaceIdAlias and the reference-count id; else null.
    void* QueryInterface(uint32_t id);

    // Loads the state (or rebuilds it by scanning the database) and starts tracking.
    bool Start();
    // Cancels a pending save, saves when changed, forgets every bucket.
    void Stop();
    void RecordWritten(const Zo::ResourceKey& key, uint32_t size);
    void RecordUsed(const Zo::ResourceKey& key);
    void RecordRemoved(const Zo::ResourceKey& key);
    // Applies the queued messages, evicts down to the limit, and every kSaveInterval calls
    // starts a save job when the state changed.
    void Update();

    // Writes the serialised state into the state record; false (previous state kept) on failure.
    bool SaveState();

    static bool IsStateKey(const Zo::ResourceKey& key)
    {
        return key.mInstance == kStateId && key.mType == kStateId && key.mGroup == 0;
    }
    static uint32_t GroupClass(uint32_t group) { return group < 0x40000000u ? 0 : (group & 0xC0FF0000u); }
    // Reads a section-bearing state record; false (buckets emptied) when any check fails.
    static bool ParseState(const uint8_t* data, size_t size, std::list<Bucket>& buckets, uint64_t& total);
    // The bucket data of a list, as stored in a section (without the byte count).
    static void SerializeBuckets(const std::list<Bucket>& buckets, std::vector<uint8_t>& out);

    // Inspection.
    bool IsRunning() const { return mRunning; }
    bool IsChanged() const { return mChanged; }
    uint64_t GetTotal() const { return mTotal; }
    uint64_t GetLimit() const { return mLimit; }
    const std::list<Bucket>& GetBuckets() const { return mBuckets; }
    // Whether the last finished save failed (the state then stays marked changed).
    bool LastSaveFailed() const { return mSaveFailed; }
    IDatabase* GetDatabase() const { return mDatabase; }
    // For tests: the countdown to the next save.
    void SetSaveCountdown(int32_t countdown) { mSaveCountdown = countdown; }

private:
    ~LRUCache() override;

    struct Message
    {
        uint32_t mKind;
        Zo::ResourceKey mKey;
        uint32_t mSize;
    };
    enum : uint32_t
    {
        kUsed = 0,
        kWritten = 1,
        kRemoved = 2,
    };

    void Enqueue(uint32_t kind, const Zo::ResourceKey& key, uint32_t size);
    void Clear();
    bool LoadState();
    void Scan();
    void Serialize();
    std::list<Bucket>::iterator FindBucket(const Zo::ResourceKey& key);
    std::list<Bucket>::iterator FindOrCreateBucket(const Zo::ResourceKey& key, bool& created);
    void MoveToEnd(std::list<Bucket>::iterator bucket);
    void Apply(const Message& message);
    bool IsBusy(const Bucket& bucket);
    void Evict(std::list<Bucket>::iterator bucket);
    uint64_t ReadLimit() const;
    void FinishSaveJob(bool cancel);
    static bool SaveJob(cJob* job, void* cache);

    IDatabase* mDatabase;
    uint32_t mLimitPropertyId;
    bool mRunning = false;
    bool mChanged = false;
    std::map<uint64_t, std::list<Bucket>::iterator> mBucketMap;
    std::list<Bucket> mBuckets;
    uint64_t mTotal = 0;
    uint64_t mLimit = 0;
    int32_t mSaveCountdown = kSaveInterval;
    std::vector<uint8_t> mSerialized;
    cJob* mSaveJob = nullptr;
    std::atomic<bool> mSaveFailed{false};
    std::mutex mQueueMutex;
    std::deque<Message> mQueue;
};

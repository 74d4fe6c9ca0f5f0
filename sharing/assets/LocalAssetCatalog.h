#pragma once
// cLocalAssetCatalog: which of the service's assets live under which local model keys, the
// assets marked for purging, and per-feed time marks. One record of the server content
// database (key 0x01749A6E!0x01749A6E, group 1), little-endian:
//   magic 0x2198DA60, version (4 written; 0 to 3 read), the stored value (from 4), the entry
//   count (from 1; version 0 runs to the end of the data), entries of u64 asset id and the
//   model's type, group and instance, then (from 3) the feed-mark count and marks of u32 feed
//   key and u64 time.
// An empty catalog is written too, so that a cleared one stays cleared. A record that could
// not be read whole is not written over by the catalog's own saves (only Clear does).
//
// Threads: queries and changes on the main thread; Save on a job thread. Every map is guarded
// by the lock, Save included.

#include "sharing/ILocalAssetCatalog.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

inline constexpr Zo::ResourceKey kLocalCatalogRecordKey{0x01749A6Eu, 0x01749A6Eu, 0x00000001u};

struct cResourceKeyHash
{
    size_t operator()(const Zo::ResourceKey& key) const
    {
        return (size_t(key.mInstance) * 0x9E3779B97F4A7C15ull) ^ (size_t(key.mType) << 1) ^ size_t(key.mGroup);
    }
};

class cAssetMetadataFactory;
namespace Zo::IO {
class IStream;
}

// The contents of a catalog record as read.
struct cLocalCatalogRecord
{
    uint32_t mVersion = 0;
    uint32_t mStoredValue = 0;
    std::vector<std::pair<uint64_t, Zo::ResourceKey>> mEntries;
    std::vector<std::pair<uint32_t, uint64_t>> mMarks;
};

// Reads a catalog record of version 0 to 4 (any later version as 4); false on a wrong magic
// or a short entry or mark, with what was read before it in out. The vectors grow only by
// what the data holds.
bool ReadLocalCatalogRecord(Zo::IO::IStream* stream, cLocalCatalogRecord& out);

class cLocalAssetCatalog final : public ILocalAssetCatalog, public Zo::Messaging::IHandler
{
public:
    cLocalAssetCatalog() = default;
    ~cLocalAssetCatalog();
    cLocalAssetCatalog(const cLocalAssetCatalog&) = delete;
    cLocalAssetCatalog& operator=(const cLocalAssetCatalog&) = delete;

    // Once: registers the metadata factory when none is, loads the record, rewrites it as
    // version 4 when it held entries and read whole, registers for the window query. Returns
    // whether the catalog is loaded.
    bool Init();

    bool FindModelKey(uint64_t assetId, Zo::ResourceKey* key);
    bool FindAssetId(const Zo::ResourceKey& key, uint64_t* assetId);
    // False (nothing changed) when the id is present; a key already present maps to the new id.
    bool Add(uint64_t assetId, const Zo::ResourceKey& key);
    bool RemoveKey(const Zo::ResourceKey& key);
    // Also deletes the model record: from its database when asked, else only from the server
    // content database. True when the key was known.
    bool RemoveKeyAndRecord(const Zo::ResourceKey& key, bool anyDatabase);
    bool RemoveId(uint64_t assetId, bool anyDatabase);
    bool IsMarked(uint64_t assetId) const;
    void SetMark(uint64_t assetId, bool marked);
    // Forgets every marked asset the catalog knows, deleting its model and metadata records.
    void PurgeMarked();
    uint64_t GetFeedMark(uint32_t feedKey);
    void SetFeedMark(uint32_t feedKey, uint64_t time);
    uint32_t GetCount();

    // ILocalAssetCatalog
    Zo::Thread::Mutex& GetLock() override { return mLock; }
    bool IsOpen() const override { return mLoaded; }
    void SetOpen(bool open) override { mLoaded = open; }
    uint32_t GetChangeCount() const override { return mChangeCount; }
    void SetChangeCount(uint32_t count) override { mChangeCount = count; }
    uint32_t GetStamp() const override { return mStoredValue; }
    void SetStampValue(uint32_t stamp) override { mStoredValue = stamp; }
    // Writes the record (also an empty one); the change count is 0 only after a success.
    bool Save() override;
    bool Clear() override;
    Zo::Messaging::IHandler* GetWindowQueryHandler() override { return this; }
    cJob* GetSaveJob() const override { return mpSaveJob; }
    void SetSaveJob(cJob* job) override { mpSaveJob = job; }

    // IHandler: the window query queues the background save. Always true.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    bool Load();
    bool AddLocked(uint64_t assetId, const Zo::ResourceKey& key);
    bool WriteRecord();

    Zo::Thread::Mutex mLock;
    bool mLoaded = false;
    bool mInitialized = false;
    // The stored record could not be read whole: only Clear writes over it.
    bool mKeepRecord = false;
    std::unordered_map<uint64_t, Zo::ResourceKey> mIdToKey;
    std::unordered_map<Zo::ResourceKey, uint64_t, cResourceKeyHash> mKeyToId;
    std::unordered_set<uint64_t> mPurgeMarks;
    uint32_t mChangeCount = 0;
    uint32_t mStoredValue = 0;
    std::unordered_map<uint32_t, uint64_t> mFeedMarks;
    cJob* mpSaveJob = nullptr;
    cAssetMetadataFactory* mpFactory = nullptr;
    bool mHandlerRegistered = false;
};

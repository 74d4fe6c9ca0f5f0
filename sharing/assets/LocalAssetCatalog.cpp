/*
 * Keeps a two-way map between asset ids and local model keys and stores it, with a time per feed,
 * as one database record. Init loads the record into the maps through ReadLocalCatalogRecord;
 * additions and removals then work in memory and raise the change count, and Save writes the whole
 * catalog back through WriteRecord. AddLocked and WriteRecord expect the caller to hold the lock.
 * Lookups by id or key answer false while the catalog is not loaded.
 */
#include "sharing/assets/LocalAssetCatalog.h"

#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "editor/model/LocalCatalogHooks.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"

#include <vector>

namespace {

// The third and fourth arguments of OpenRecord: how the record is accessed, and whether it must
// exist or is made anew. Write access and create-always are both 2 but go to different arguments.
constexpr int32_t kRecordRead = 1;
constexpr int32_t kRecordOpenExisting = 3;
constexpr int32_t kRecordWrite = 2;
constexpr int32_t kRecordCreateAlways = 2;

class cLock
{
public:
    explicit cLock(Zo::Thread::Mutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~cLock() { mMutex.Unlock(); }
    cLock(const cLock&) = delete;
    cLock& operator=(const cLock&) = delete;

private:
    Zo::Thread::Mutex& mMutex;
};

// Assembles a number of up to 8 bytes, lowest byte first: 60 DA 98 21 gives 0x2198DA60. A short
// read returns false and leaves value as it was.
bool ReadLE(Zo::IO::IStream* stream, uint64_t& value, int bytes)
{
    uint8_t data[8];
    if (stream->Read(data, uint32_t(bytes)) != uint32_t(bytes))
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(data[i]) << (8 * i);
    return true;
}

bool Read32(Zo::IO::IStream* stream, uint32_t& value)
{
    uint64_t wide = 0;
    if (!ReadLE(stream, wide, 4))
        return false;
    value = uint32_t(wide);
    return true;
}

void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Deletes the model record from the database the resource manager names for it.
void DeleteFromItsDatabase(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    if (resources == nullptr)
        return;
    if (IDatabase* holder = resources->FindDatabase(key))
        holder->DeleteRecord(key);
}

} // namespace

bool ReadLocalCatalogRecord(Zo::IO::IStream* stream, cLocalCatalogRecord& out)
{
    out = cLocalCatalogRecord();
    uint32_t magic = 0, count = 0;
    if (stream == nullptr || !Read32(stream, magic) || magic != kLocalCatalogMagic || !Read32(stream, out.mVersion))
        return false;
    const uint32_t version = out.mVersion;
    if (version >= 4 && !Read32(stream, out.mStoredValue))
        return false;
    if (version >= 1 && !Read32(stream, count))
        return false;
    // With version 0 the loop has no upper bound and ends at the first entry that cannot be read
    // whole; an incomplete last entry is dropped without an error.
    for (uint32_t i = 0; version == 0 || i < count; ++i) {
        uint64_t id = 0;
        uint32_t type = 0, group = 0, instance = 0;
        if (!ReadLE(stream, id, 8) || !Read32(stream, type) || !Read32(stream, group) || !Read32(stream, instance)) {
            // Version 0 has no count: its entries end where the data ends.
            if (version != 0)
                return false;
            break;
        }
        // The record holds type, group, instance, but the key is built in the order instance,
        // type, group.
        out.mEntries.push_back({id, {instance, type, group}});
    }
    if (version >= 3) {
        uint32_t marks = 0;
        if (!Read32(stream, marks))
            return false;
        for (uint32_t i = 0; i < marks; ++i) {
            uint32_t feed = 0;
            uint64_t time = 0;
            if (!Read32(stream, feed) || !ReadLE(stream, time, 8))
                return false;
            out.mMarks.push_back({feed, time});
        }
    }
    return true;
}

cLocalAssetCatalog::~cLocalAssetCatalog()
{
    if (mHandlerRegistered) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->RemoveHandler(this, kMsgWindowQuery, Zo::Messaging::kPriorityAny);
    }
    // mpFactory is set only if Init registered a factory of its own, so one registered elsewhere
    // stays in place.
    if (mpFactory != nullptr) {
        if (ResourceManager* resources = ResourceManager::Get())
            resources->RegisterFactory(false, mpFactory, 0);
        mpFactory->Release();
    }
}

bool cLocalAssetCatalog::Init()
{
    if (mInitialized)
        return mLoaded;
    mInitialized = true;
    ResourceManager* resources = ResourceManager::Get();
    if (resources != nullptr && resources->FindFactory(kAssetMetadataType, kAssetMetadataType) == nullptr) {
        mpFactory = new cAssetMetadataFactory;
        mpFactory->AddRef();
        if (!resources->RegisterFactory(true, mpFactory, 0)) {
            mpFactory->Release();
            mpFactory = nullptr;
        }
    }
    mLoaded = Load();
    // Load counts each entry it adds as a change, so three stored entries give a count of 3 and
    // cause a rewrite. After a failed load the count goes back to 0, since what was read is no
    // change to save.
    if (mLoaded && mChangeCount != 0)
        Save();
    else
        mChangeCount = 0;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        mHandlerRegistered = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWindowQuery);
    return mLoaded;
}

bool cLocalAssetCatalog::Load()
{
    cLock lock(mLock);
    IDatabase* database = GetAppDatabase(kServerContentDatabase);
    if (database == nullptr)
        return false;
    // Called without a record pointer, this only asks whether the record can be opened. Failing
    // here means an empty catalog, whereas failing in the next call means a record that exists and
    // must be kept.
    if (!database->OpenRecord(kLocalCatalogRecordKey, nullptr, kRecordRead, kRecordOpenExisting, true, nullptr))
        return true; // no record yet: an empty catalog
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(kLocalCatalogRecordKey, &record, kRecordRead, kRecordOpenExisting, true, nullptr) ||
        record == nullptr) {
        mKeepRecord = true;
        return false;
    }
    cLocalCatalogRecord stored;
    // Entries read before an error still go into the maps, but the false result keeps mLoaded off,
    // so the lookups do not use them.
    bool ok = ReadLocalCatalogRecord(record->GetStream(), stored);
    mStoredValue = stored.mStoredValue;
    // A repeated id keeps its first key; the entries after it still load.
    for (const auto& [id, key] : stored.mEntries)
        AddLocked(id, key);
    // For a feed that occurs twice the last time wins, unlike the ids above, where the first entry
    // does.
    mFeedMarks.clear();
    for (const auto& [feed, time] : stored.mMarks)
        mFeedMarks[feed] = time;
    record->Close();
    record->Release();
    if (!ok)
        mKeepRecord = true;
    return ok;
}

bool cLocalAssetCatalog::WriteRecord()
{
    if (mKeepRecord)
        return false;
    IDatabase* database = GetAppDatabase(kServerContentDatabase);
    if (database == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    // Five 4-byte words (magic, version, stored value and two counts), 20 bytes an entry and 12 a
    // mark: two entries and one mark take 20 + 40 + 12 = 72 bytes.
    bytes.reserve(20 + mIdToKey.size() * 20 + mFeedMarks.size() * 12);
    PutLE(bytes, kLocalCatalogMagic, 4);
    PutLE(bytes, kLocalCatalogVersion, 4);
    PutLE(bytes, mStoredValue, 4);
    PutLE(bytes, mIdToKey.size(), 4);
    for (const auto& [id, key] : mIdToKey) {
        PutLE(bytes, id, 8);
        PutLE(bytes, key.mType, 4);
        PutLE(bytes, key.mGroup, 4);
        PutLE(bytes, key.mInstance, 4);
    }
    PutLE(bytes, mFeedMarks.size(), 4);
    for (const auto& [feed, time] : mFeedMarks) {
        PutLE(bytes, feed, 4);
        PutLE(bytes, time, 8);
    }
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(kLocalCatalogRecordKey, &record, kRecordWrite, kRecordCreateAlways, true, nullptr) ||
        record == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    const bool written = stream != nullptr && stream->Write(bytes.data(), uint32_t(bytes.size()));
    const bool closed = record->Close();
    record->Release();
    return closed && written;
}

bool cLocalAssetCatalog::Save()
{
    // Held through the whole write, so that the counts in the record match the entries that follow
    // them.
    cLock lock(mLock);
    const bool saved = WriteRecord();
    // A failed save leaves the changes counted for the next one.
    mChangeCount = saved ? 0 : (mChangeCount == 0 ? 1 : mChangeCount);
    return saved;
}

// Empties the id and key maps but keeps the stored value, the feed marks and the purge marks. The
// result is whether the catalog is loaded; a failed write shows in the change count instead.
bool cLocalAssetCatalog::Clear()
{
    {
        cLock lock(mLock);
        mIdToKey.clear();
        mKeyToId.clear();
        ++mChangeCount;
        // Emptying is the player's choice: it may write over a record that did not load.
        mKeepRecord = false;
    }
    // Save takes the lock itself, which is why the block above ends first.
    Save();
    return mLoaded;
}

bool cLocalAssetCatalog::FindModelKey(uint64_t assetId, Zo::ResourceKey* key)
{
    cLock lock(mLock);
    if (!mLoaded)
        return false;
    const auto found = mIdToKey.find(assetId);
    if (found == mIdToKey.end())
        return false;
    if (key != nullptr)
        *key = found->second;
    return true;
}

bool cLocalAssetCatalog::FindAssetId(const Zo::ResourceKey& key, uint64_t* assetId)
{
    cLock lock(mLock);
    if (!mLoaded)
        return false;
    const auto found = mKeyToId.find(key);
    if (found == mKeyToId.end())
        return false;
    if (assetId != nullptr)
        *assetId = found->second;
    return true;
}

// The id decides whether the pair is new. After adding 7 and then 9 for the same key, both ids
// lead to the key, but the key leads to 9.
bool cLocalAssetCatalog::AddLocked(uint64_t assetId, const Zo::ResourceKey& key)
{
    if (!mIdToKey.emplace(assetId, key).second)
        return false;
    mKeyToId[key] = assetId;
    ++mChangeCount;
    return true;
}

bool cLocalAssetCatalog::Add(uint64_t assetId, const Zo::ResourceKey& key)
{
    cLock lock(mLock);
    return AddLocked(assetId, key);
}

bool cLocalAssetCatalog::RemoveKey(const Zo::ResourceKey& key)
{
    cLock lock(mLock);
    const auto byKey = mKeyToId.find(key);
    if (byKey == mKeyToId.end())
        return false;
    const auto byId = mIdToKey.find(byKey->second);
    if (byId == mIdToKey.end())
        return false;
    mIdToKey.erase(byId);
    mKeyToId.erase(byKey);
    ++mChangeCount;
    return true;
}

bool cLocalAssetCatalog::RemoveKeyAndRecord(const Zo::ResourceKey& key, bool anyDatabase)
{
    bool known = false;
    {
        cLock lock(mLock);
        known = mKeyToId.count(key) != 0;
    }
    if (!known)
        return false;
    RemoveKey(key);
    if (anyDatabase)
        DeleteFromItsDatabase(key);
    else
        DeleteServerRecord(key);
    return true;
}

bool cLocalAssetCatalog::RemoveId(uint64_t assetId, bool anyDatabase)
{
    Zo::ResourceKey key;
    {
        cLock lock(mLock);
        const auto found = mIdToKey.find(assetId);
        if (found == mIdToKey.end())
            return false;
        // Copied because erasing the entry destroys it, and the key is still needed for the
        // deletion after the lock is released.
        key = found->second;
        mIdToKey.erase(found);
        // The key may by now belong to a later id: with 7 and 9 on one key, removing 7 must leave
        // the key leading to 9.
        const auto byKey = mKeyToId.find(key);
        if (byKey != mKeyToId.end() && byKey->second == assetId)
            mKeyToId.erase(byKey);
        ++mChangeCount;
    }
    if (anyDatabase)
        DeleteFromItsDatabase(key);
    else
        DeleteServerRecord(key);
    return true;
}

// Purge marks are not part of the stored record and last only as long as this object.
bool cLocalAssetCatalog::IsMarked(uint64_t assetId) const
{
    return mPurgeMarks.count(assetId) != 0;
}

void cLocalAssetCatalog::SetMark(uint64_t assetId, bool marked)
{
    if (marked)
        mPurgeMarks.insert(assetId);
    else
        mPurgeMarks.erase(assetId);
}

void cLocalAssetCatalog::PurgeMarked()
{
    IDatabase* server = GetAppDatabase(kServerContentDatabase);
    // The lock is taken anew for each id and let go before the databases are used. An id the
    // catalog does not hold is passed over, and its mark goes too when the set is cleared.
    for (const uint64_t id : mPurgeMarks) {
        Zo::ResourceKey key;
        {
            cLock lock(mLock);
            const auto found = mIdToKey.find(id);
            if (found == mIdToKey.end())
                continue;
            key = found->second;
            mIdToKey.erase(found);
            mKeyToId.erase(key);
            ++mChangeCount;
        }
        DeleteFromItsDatabase(key);
        if (server != nullptr) {
            // The metadata record has the model's instance and group and differs in type alone.
            server->DeleteRecord(key);
            server->DeleteRecord({key.mInstance, kAssetMetadataType, key.mGroup});
        }
    }
    mPurgeMarks.clear();
}

uint64_t cLocalAssetCatalog::GetFeedMark(uint32_t feedKey)
{
    cLock lock(mLock);
    // Using find rather than [] keeps a mere question from adding a mark that would then be
    // stored.
    const auto found = mFeedMarks.find(feedKey);
    return found == mFeedMarks.end() ? 0 : found->second;
}

void cLocalAssetCatalog::SetFeedMark(uint32_t feedKey, uint64_t time)
{
    cLock lock(mLock);
    mFeedMarks[feedKey] = time;
}

uint32_t cLocalAssetCatalog::GetCount()
{
    cLock lock(mLock);
    return uint32_t(mIdToKey.size());
}

bool cLocalAssetCatalog::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    (void)message;
    if (messageId == kMsgWindowQuery)
        QueueLocalCatalogSave(*this);
    return true;
}

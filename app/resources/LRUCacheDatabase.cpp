/*
 * Wraps a database so that its traffic feeds an LRUCache, while most calls pass straight through.
 * Opening a record reports a use, a successful delete reports a removal, and a record opened for
 * writing is wrapped in an adapter that reports the final size when it is closed. Open and Close
 * also start and stop the cache, which needs the wrapped database open to read and write its
 * state.
 */
#include "app/resources/LRUCacheDatabase.h"

#include "app/resources/LRUCache.h"

#include "Core/AxlKernel/io/IStream.h"

namespace {

// A write record of the wrapped database: the final Close reports the record's size.
class LRUCacheRecordAdapter final : public Zo::tCounted<IDatabaseRecord>
{
public:
    // Takes over the caller's reference to the record and releases it in the destructor. The cache
    // gets a reference of its own, but the wrapper does not, so it must outlive any use of
    // GetDatabase.
    LRUCacheRecordAdapter(IDatabaseRecord* record, IDatabase* wrapper, LRUCache* cache)
        : mRecord(record), mWrapper(wrapper), mCache(cache)
    {
        mCache->AddRef();
    }
    ~LRUCacheRecordAdapter() override
    {
        if (mRecord)
            mRecord->Release();
        mCache->Release();
    }

    int32_t GetRefCount() override { return RefCount(); }
    const Zo::ResourceKey& GetKey() override { return mRecord->GetKey(); }
    void SetKey(const Zo::ResourceKey& key) override { mRecord->SetKey(key); }
    Zo::IO::IStream* GetStream() override { return mRecord->GetStream(); }
    IDatabase* GetDatabase() override { return mWrapper; }
    bool Reopen() override
    {
        if (mOpenCount <= 0)
            return false;
        ++mOpenCount;
        return true;
    }
    // Nested opens are counted here, and the wrapped record is closed once: after one Reopen the
    // count is 2, the first Close only lowers it to 1, and the second does the work. Key and size
    // are read while the record is still open, and a failed close reports nothing.
    bool Close() override
    {
        if (mOpenCount <= 0)
            return false;
        if (--mOpenCount > 0)
            return true;
        Zo::ResourceKey key = mRecord->GetKey();
        Zo::IO::IStream* stream = mRecord->GetStream();
        uint32_t size = stream ? stream->GetSize() : 0;
        bool closed = mRecord->Close();
        if (closed)
            mCache->RecordWritten(key, size);
        return closed;
    }
    void Detach() override { mRecord->Detach(); }

private:
    int32_t mOpenCount = 1;
    IDatabaseRecord* mRecord;
    IDatabase* mWrapper;
    LRUCache* mCache;
};

} // namespace

LRUCacheDatabase::LRUCacheDatabase(IDatabase* database, LRUCache* cache) : mDatabase(database), mCache(cache)
{
    mDatabase->AddRef();
    mCache->AddRef();
}

LRUCacheDatabase::~LRUCacheDatabase()
{
    mCache->Release();
    mDatabase->Release();
}

void* LRUCacheDatabase::QueryInterface(uint32_t id)
{
    if (id == kType)
        return this;
    return mDatabase->QueryInterface(id);
}

bool LRUCacheDatabase::Init() { return mDatabase->Init(); }

bool LRUCacheDatabase::Shutdown()
{
    if (mObserver)
        SetObserver(false, mObserver, false);
    return mDatabase->Shutdown();
}

bool LRUCacheDatabase::Lock(bool lock) { return mDatabase->Lock(lock); }

// The result of Start is not passed on, so the database opens even when tracking does not start.
bool LRUCacheDatabase::Open(int32_t access, int32_t disposition, bool deferred)
{
    if (!mDatabase->Open(access, disposition, deferred))
        return false;
    mCache->Start();
    return true;
}

bool LRUCacheDatabase::Close()
{
    // Stop may still write the state record, so it comes before the wrapped database closes.
    mCache->Stop();
    return mDatabase->Close();
}

int32_t LRUCacheDatabase::GetAccessFlags() { return mDatabase->GetAccessFlags(); }
bool LRUCacheDatabase::Flush() { return mDatabase->Flush(); }
const char16_t* LRUCacheDatabase::GetPath() { return mDatabase->GetPath(); }
bool LRUCacheDatabase::SetPath(const char16_t* path) { return mDatabase->SetPath(path); }

uint32_t LRUCacheDatabase::GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter)
{
    return mDatabase->GetKeys(keys, filter);
}

bool LRUCacheDatabase::OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access,
                                  int32_t disposition, bool allowLoad, RecordInfo* info)
{
    if (!record)
        return mDatabase->OpenRecord(key, nullptr, access, disposition, allowLoad, info);
    mCache->RecordUsed(key);
    IDatabaseRecord* opened = nullptr;
    if (!mDatabase->OpenRecord(key, &opened, access, disposition, allowLoad, info) || !opened)
    {
        if (opened)
        {
            opened->Close();
            opened->Release();
        }
        *record = nullptr;
        return false;
    }
    // Only write access needs the adapter: access 1 returns the wrapped database's own record,
    // access 3 has bit 2 set and gets the adapter.
    if (!(access & 2))
    {
        *record = opened;
        return true;
    }
    auto* adapter = new LRUCacheRecordAdapter(opened, this, mCache);
    adapter->AddRef();
    *record = adapter;
    return true;
}

int32_t LRUCacheDatabase::CountOpenRecords(const Zo::ResourceKey& key) { return mDatabase->CountOpenRecords(key); }

bool LRUCacheDatabase::CloseRecord(IDatabaseRecord* record) { return record && record->Close(); }

// The cache's own state record cannot be deleted through the wrapper. A removal is reported only
// once the delete has succeeded, so a record that remains keeps its bytes counted.
bool LRUCacheDatabase::DeleteRecord(const Zo::ResourceKey& key)
{
    if (LRUCache::IsStateKey(key))
        return false;
    if (!mDatabase->DeleteRecord(key))
        return false;
    mCache->RecordRemoved(key);
    return true;
}

// One observer is held at a time, and a different one is detached before the new one is stored.
// With direct set, only the pointer changes and the observer's Attach is not called. Detaching an
// observer other than the current one fails.
bool LRUCacheDatabase::SetObserver(bool attach, IDatabaseObserver* observer, bool direct)
{
    if (!attach)
    {
        if (!observer || observer != mObserver)
            return false;
        mObserver = nullptr;
        return direct ? true : observer->Attach(false, this);
    }
    if (mObserver && mObserver != observer)
        SetObserver(false, mObserver, direct);
    mObserver = observer;
    if (direct || !observer)
        return true;
    return observer->Attach(true, this);
}

Zo::ICoreAllocator* LRUCacheDatabase::GetAllocator() { return mDatabase->GetAllocator(); }

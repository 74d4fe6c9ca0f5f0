#pragma once
// LRUCacheDatabase: the database interface over a database that an LRUCache keeps in size.
// Every call goes to the wrapped database; opens, writes and deletions are also reported to
// the cache, Open starts the cache and Close stops it, and the cache's state record cannot be
// deleted through the wrapper. Records opened for writing come back wrapped, so that the
// final Close reports the record's new size.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/resources/IDatabase.h"

#include <atomic>

class LRUCache;

class LRUCacheDatabase : public Zo::tCounted<IDatabase>
{
public:
    static constexpr uint32_t kType = 0x0498D9C1u;

    // Holds a reference on both.
    LRUCacheDatabase(IDatabase* database, LRUCache* cache);

    // kType answers the wrapper; anything else goes to the wrapped database.
    void* QueryInterface(uint32_t id) override;
    bool Init() override;
    bool Shutdown() override;
    uint32_t GetType() override { return kType; }
    int32_t GetRefCount() override { return RefCount(); }
    bool Lock(bool lock) override;
    bool Open(int32_t access, int32_t disposition, bool deferred) override;
    bool Close() override;
    int32_t GetAccessFlags() override;
    bool Flush() override;
    const char16_t* GetPath() override;
    bool SetPath(const char16_t* path) override;
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override;
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t disposition,
                    bool allowLoad, RecordInfo* info) override;
    int32_t CountOpenRecords(const Zo::ResourceKey& key) override;
    bool CloseRecord(IDatabaseRecord* record) override;
    bool DeleteRecord(const Zo::ResourceKey& key) override;
    bool SetObserver(bool attach, IDatabaseObserver* observer, bool direct) override;
    Zo::ICoreAllocator* GetAllocator() override;

    IDatabase* GetWrapped() const { return mDatabase; }
    LRUCache* GetCache() const { return mCache; }

private:
    ~LRUCacheDatabase() override;

    IDatabase* mDatabase;
    LRUCache* mCache;
    IDatabaseObserver* mObserver = nullptr;
};

/*
 * Stands in for the interfaces the resource manager works with, so that a test can see which
 * database an object came from and how often something was opened, created or deleted. A database
 * hands out records that point back to it; the factory follows that pointer to the database's tag
 * and stores it in the new resource. Resources and records delete themselves when their count
 * reaches zero, while databases, factories and caches just count and stay owned by the test.
 * Several counters are atomic because tests load from more than one thread.
 */
#pragma once
// Fakes of the resource manager tests: an in-memory database of keys, a resource object, a
// factory that builds objects from records and notes what it built, and a cache that keeps
// every object offered to it.

#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/package/RecordInfo.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>


// Starts with one reference, which belongs to whoever created it. It must live on the heap, since
// the last Release deletes it.
class FakeResource : public IResourceObject
{
public:
    explicit FakeResource(int32_t origin) : mOrigin(origin) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The result is kept in a local: after the decrement another thread may delete the object,
        // so the member must not be read again.
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    int32_t mOrigin; // the database's tag
    // Stays default-constructed until SetResourceKey is called; the factory does not fill it in.
    Zo::ResourceKey mKey;
    std::atomic<int32_t> mRefCount{1};
};

class FakeDatabase;

// Holds a plain pointer to its database and takes no reference, so the database must outlive the
// record.
class FakeRecord : public IDatabaseRecord
{
public:
    FakeRecord(FakeDatabase* database, const Zo::ResourceKey& key) : mDatabase(database), mKey(key) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() override { return mRefCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    // With no stream there is no content to read or keep, which the failed-save test relies on.
    Zo::IO::IStream* GetStream() override { return nullptr; }
    IDatabase* GetDatabase() override;
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}
    FakeDatabase* mDatabase;
    Zo::ResourceKey mKey;
    std::atomic<int32_t> mRefCount{1};
};

class FakeDatabase : public IDatabase
{
public:
    explicit FakeDatabase(int32_t tag) : mTag(tag) {}
    // A key added twice is kept once, because the keys form a set.
    void Add(const Zo::ResourceKey& key) { mKeys.insert(key); }

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { ++mShutdowns; return true; }
    uint32_t GetType() override { return 0x12345678u; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 1; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    // Appends to the list without clearing it, and ignores the filter. The result counts this
    // database's own keys, also when the list is null.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*) override
    {
        if (keys)
            keys->insert(keys->end(), mKeys.begin(), mKeys.end());
        return static_cast<uint32_t>(mKeys.size());
    }
    // A null record pointer turns the call into a test for existence that leaves mOpens alone. On
    // an unknown key the output is not written.
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        if (!mKeys.count(key))
            return false;
        if (record)
        {
            ++mOpens;
            *record = new FakeRecord(this, key);
        }
        return true;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    // Just counts the call and reports success; the key stays listed and can still be opened.
    bool DeleteRecord(const Zo::ResourceKey&) override
    {
        ++mDeletes;
        return true;
    }
    // Remembers whether an observer is attached but drops the pointer, so this database never
    // reports a change by itself.
    bool SetObserver(bool attach, IDatabaseObserver*, bool) override
    {
        mAttached = attach;
        return true;
    }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

    int32_t mTag;
    std::set<Zo::ResourceKey, ResourceKeyLess> mKeys;
    std::atomic<int32_t> mRefCount{1};
    std::atomic<int32_t> mOpens{0};
    int32_t mShutdowns = 0;
    int32_t mDeletes = 0;
    bool mAttached = false;
};

// Defined here because converting to IDatabase needs the complete FakeDatabase type.
inline IDatabase* FakeRecord::GetDatabase()
{
    return mDatabase;
}

class FakeFactory : public IResourceFactory
{
public:
    explicit FakeFactory(std::vector<uint32_t> types) : mTypes(std::move(types)) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    // The record must come from a FakeDatabase, as the cast is unchecked, and the output pointer
    // must not be null. The new object's first reference passes to the caller.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t requestedType) override
    {
        ++mCreated;
        mLastRequestedType = requestedType;
        *object = new FakeResource(static_cast<FakeDatabase*>(record->GetDatabase())->mTag);
        return true;
    }
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    // Returns the full number of types even if fewer fit: with three types and a capacity of 2 it
    // writes two and returns 3. A null array asks for the count alone.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types)
            for (uint32_t i = 0; i < capacity && i < mTypes.size(); ++i)
                types[i] = mTypes[i];
        return static_cast<uint32_t>(mTypes.size());
    }
    // One switch answers for every pair of types.
    bool CanConvert(uint32_t, uint32_t) override { return mConverts; }
    std::vector<uint32_t> mTypes;
    bool mConverts = false;
    // Starts at 1 for the test itself; anything above that is held by others, which lets tests
    // check that unregistering returns every reference.
    std::atomic<int32_t> mRefCount{1};
    std::atomic<int32_t> mCreated{0};
    std::atomic<uint32_t> mLastRequestedType{0}; // two threads may create at once
};

// Owns one reference to each object in its map, taken in AddResource.
class KeepingCache : public IResourceCache
{
public:
    ~KeepingCache() override
    {
        for (auto& [key, object] : mObjects)
            object->Release();
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 1; }
    // The reference is added under the lock, so the caller has its own before another thread can
    // touch the map. A null output just asks whether the key is present.
    bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mObjects.find(key);
        if (found == mObjects.end())
            return false;
        if (object)
        {
            found->second->AddRef();
            *object = found->second;
        }
        return true;
    }
    // The first object under a key wins. A refused object keeps its count unchanged and remains
    // the caller's to release.
    bool AddResource(IResourceObject* object, bool) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mObjects.count(object->GetResourceKey()))
            return false;
        object->AddRef();
        // Filed under the key it has now; changing the object's key later would not move the
        // entry.
        mObjects[object->GetResourceKey()] = object;
        return true;
    }
    uint32_t ListResources(std::vector<IResourceObject*>* list, IResourceFilter*) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [key, object] : mObjects)
            if (list)
            {
                // Each listed object carries a reference that the caller has to release.
                object->AddRef();
                list->push_back(object);
            }
        return static_cast<uint32_t>(mObjects.size());
    }
    // Drops nothing, so an entry stays until a test clears the map or the cache is destroyed.
    void Flush(IResourceFilter*) override {}
    std::mutex mMutex;
    std::map<Zo::ResourceKey, IResourceObject*, ResourceKeyLess> mObjects;
    std::atomic<int32_t> mRefCount{1};
};

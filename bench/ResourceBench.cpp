// Resource look-up by key across 10 registered databases: finding the database of a key held
// only by the lowest one, and getting a resource that a cache already holds.

#include "app/resources/ResourceManager.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/package/RecordInfo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <set>
#include <tuple>

namespace {


class SetDatabase : public IDatabase
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 1; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 1; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    uint32_t GetKeys(std::vector<Zo::ResourceKey>*, IDatabaseKeyFilter*) override { return 0; }
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord**, int32_t, int32_t, bool, RecordInfo*) override
    {
        return mKeys.count(key) != 0;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey&) override { return false; }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return true; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }
    std::set<Zo::ResourceKey, ResourceKeyLess> mKeys;
    std::atomic<int32_t> mRefCount{1};
};

class Object : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::ResourceKey mKey;
    std::atomic<int32_t> mRefCount{1};
};

class OneObjectCache : public IResourceCache
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t GetRefCount() override { return mRefCount; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 1; }
    bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) override
    {
        if (!(key == mObject.mKey))
            return false;
        if (object)
        {
            mObject.AddRef();
            *object = &mObject;
        }
        return true;
    }
    bool AddResource(IResourceObject*, bool) override { return false; }
    uint32_t ListResources(std::vector<IResourceObject*>*, IResourceFilter*) override { return 0; }
    void Flush(IResourceFilter*) override {}
    Object mObject;
    std::atomic<int32_t> mRefCount{1};
};

struct Setup
{
    Setup()
    {
        manager.Initialize();
        for (int d = 0; d < 10; ++d)
        {
            for (uint32_t i = 0; i < 1000; ++i)
                databases[d].mKeys.insert({i, 0x100u + d, 0});
            manager.RegisterDatabase(true, &databases[d], 10 - d);
        }
        cache.mObject.mKey = {5, 0x100, 0};
        manager.RegisterCache(true, &cache, 0);
    }
    ~Setup() { manager.Shutdown(); }
    SetDatabase databases[10];
    OneObjectCache cache;
    ResourceManager manager;
};

void BM_FindDatabaseInTheLowestOf10(benchmark::State& state)
{
    Setup setup;
    uint32_t i = 0;
    for (auto _ : state)
    {
        const Zo::ResourceKey key{i++ % 1000, 0x109, 0};
        benchmark::DoNotOptimize(setup.manager.FindDatabase(key));
    }
}
BENCHMARK(BM_FindDatabaseInTheLowestOf10);

void BM_GetCachedResource(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
    {
        IResourceObject* object = nullptr;
        setup.manager.GetResource({5, 0x100, 0}, &object);
        object->Release();
    }
}
BENCHMARK(BM_GetCachedResource);

} // namespace

BENCHMARK_MAIN();

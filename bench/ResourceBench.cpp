// Resource look-up by key across 10 registered databases: finding the database of a key held
// only by the lowest one, and getting a resource that a cache already holds.

#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Times two look-ups through one ResourceManager, which the fixture gives ten filled databases and
// a cache holding one resource. Each benchmark builds the fixture before its timed loop, so
// filling and shutdown are not counted. The manager is declared last, so it is destroyed before
// the databases and the cache it points to.
struct Setup
{
    Setup()
    {
        manager.Initialize();
        for (int d = 0; d < 10; ++d)
        {
            // The second key field tells the databases apart: database 9 alone holds 0x109 and
            // registers with 1, the lowest number, against 10 for database 0.
            for (uint32_t i = 0; i < 1000; ++i)
                databases[d].Add({i, 0x100u + d, 0});
            manager.RegisterDatabase(true, &databases[d], 10 - d);
        }
        FakeResource* object = new FakeResource(0);
        object->SetResourceKey({5, 0x100, 0});
        cache.AddResource(object, true);
        object->Release();
        manager.RegisterCache(true, &cache, 0);
    }
    ~Setup() { manager.Shutdown(); }
    FakeDatabase databases[10]{FakeDatabase{0}, FakeDatabase{1}, FakeDatabase{2}, FakeDatabase{3}, FakeDatabase{4},
                               FakeDatabase{5}, FakeDatabase{6}, FakeDatabase{7}, FakeDatabase{8}, FakeDatabase{9}};
    KeepingCache cache;
    ResourceManager manager;
};

void BM_FindDatabaseInTheLowestOf10(benchmark::State& state)
{
    Setup setup;
    uint32_t i = 0;
    for (auto _ : state)
    {
        // The modulo keeps to the 1000 ids that exist: after 999 comes 0.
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

// Model worlds beside plain containers: creating and destroying 10,000 models of one
// description against a vector of records; loading 500 models through the eight load slots
// against loading the same keys one after another; tag bits and world look-up by id against
// std::unordered_map.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace {

// The same group stands in the keys of the descriptions and in the mesh keys they carry, so
// cProperties can turn down a foreign request by comparing the group alone.
constexpr uint32_t kModels = 0x12340000;
constexpr uint32_t kAsyncLoading = 0x3DD1848D;

// Descriptions (instance, kModels) with one level-0 key each.
class cProperties final : public IPropertyManager
{
public:
    // The manager installed before is read first, because SetPropertyManager then replaces it with
    // this object for as long as the object lives.
    cProperties() : mPrevious(GetPropertyManager()) { SetPropertyManager(this); }
    ~cProperties()
    {
        // The earlier manager goes back before the lists are released, so a look-up through the
        // global cannot reach lists that are already gone.
        SetPropertyManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // On success the caller gets a reference of its own, beside the one the map keeps, and has to
    // release it. On failure the caller's pointer is left as it was.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto found = mLists.find(instance);
        if (group != kModels || found == mLists.end())
            return false;
        list = found->second;
        list->AddRef();
        return true;
    }
    // The reference taken here belongs to the map and is dropped in the destructor. The map holds
    // plain pointers, so each instance is meant to be described once.
    void Describe(uint32_t instance, uint32_t mesh)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, kModels});
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{mesh, 0, kModels}});
        list->SetProperty(0x00F9EFBB, key);
        mLists[instance] = list;
    }

private:
    IPropertyManager* mPrevious;
    std::map<uint32_t, cPropertyList*> mLists;
};

// A bare instance per key, as a resident resource would give.
bool BareLoad(uint32_t instance, uint32_t, cModelInstance*& out, uint32_t)
{
    // The instance is handed over with one reference, which the receiver must release, as
    // BM_LoadSynchronously does.
    out = new cModelInstance;
    out->AddRef();
    // Radii run from 1 to 7 by key: mesh 10 gives 10 % 7 + 1 = 4.
    out->radius = float(instance % 7 + 1);
    return true;
}

// The member order matters: properties is built before the constructor body makes the manager and
// is destroyed after the destructor body has shut it down, so descriptions can be found throughout
// the world's life.
struct Setup
{
    Setup()
    {
        previous = SetModelInstanceLoaders({&BareLoad, nullptr});
        manager = new cModelWorldManager;
        manager->AddRef();
        world = manager->CreateWorld(1, "bench", false);
        // Description 100 names mesh 0 and description 599 names mesh 998, the same even keys that
        // BM_LoadSynchronously passes to BareLoad.
        for (uint32_t i = 0; i < 500; ++i)
            properties.Describe(100 + i, 2 * i);
    }
    ~Setup()
    {
        // Shutdown comes before the last reference goes, and the loaders are restored only
        // afterwards, so the bare loader is in place for as long as the manager exists.
        manager->Shutdown();
        manager->Release();
        SetModelInstanceLoaders(previous);
    }
    cProperties properties;
    cModelWorldManager* manager = nullptr;
    cModelWorld* world = nullptr;
    ModelInstanceLoaders previous;
};

void BM_CreateDestroyModels(benchmark::State& state)
{
    Setup setup;
    std::vector<ModelHandle> handles(10000);
    for (auto _ : state) {
        for (ModelHandle& h : handles)
            h = setup.world->CreateModel(100, kModels, kCreatePlacementOnly);
        // Destruction starts only when all 10,000 models exist, so each iteration reaches the full
        // population instead of reusing one slot again and again.
        for (ModelHandle h : handles)
            setup.world->DestroyModel(h, false);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateDestroyModels)->Unit(benchmark::kMillisecond);

// With 8-byte pointers a record takes 64 + 24 + 8 + 48 = 144 bytes without padding.
struct PlainRecord
{
    float transform[16];
    float bounds[6];
    void* description;
    void* meshes[6];
};

void BM_CreateDestroyPlainRecords(benchmark::State& state)
{
    std::vector<PlainRecord*> records(10000);
    for (auto _ : state) {
        // Each record is an allocation of its own, and the empty parentheses zero its fields, so
        // clearing the memory is part of the measured cost.
        for (PlainRecord*& r : records)
            r = new PlainRecord();
        for (PlainRecord* r : records)
            delete r;
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateDestroyPlainRecords)->Unit(benchmark::kMillisecond);

void BM_LoadThroughSlots(benchmark::State& state)
{
    cJobManager jobs;
    jobs.Init(0x3, nullptr);
    IJobManager* previousJobs = SetJobManager(&jobs);
    // Switched on before Setup builds the world and removed again after the world is gone, so the
    // other benchmarks do not run with it.
    AppPropertyList().SetProperty(kAsyncLoading, ZoVariant(true));
    {
        // The inner scope destroys the world and its models while the job manager is still
        // installed and running.
        Setup setup;
        std::vector<ModelHandle> handles(500);
        for (auto _ : state) {
            // Each model has its own description and so its own mesh key, which makes 500 separate
            // loads.
            for (uint32_t i = 0; i < 500; ++i)
                handles[i] = setup.world->CreateModel(100 + i, kModels, 0);
            // This thread has to keep pumping until nothing is pending; only then are the models
            // finished and destroyed.
            while (setup.world->GetPendingLoadCount() > 0)
                setup.world->PumpLoads();
            for (ModelHandle h : handles)
                setup.world->FinishModelLoad(h);
            for (ModelHandle h : handles)
                setup.world->DestroyModel(h, false);
        }
        state.SetItemsProcessed(state.iterations() * 500);
    }
    AppPropertyList().RemoveProperty(kAsyncLoading);
    SetJobManager(previousJobs);
    jobs.Shutdown();
}
// Wall-clock time is used because CPU time of the benchmark's thread would leave out work done on
// job threads.
BENCHMARK(BM_LoadThroughSlots)->Unit(benchmark::kMillisecond)->UseRealTime();

// This calls the loader alone, with no world, description look-up or job, so it gives the floor
// for the 500 loads.
void BM_LoadSynchronously(benchmark::State& state)
{
    std::vector<cModelInstance*> meshes(500);
    for (auto _ : state) {
        for (uint32_t i = 0; i < 500; ++i)
            BareLoad(2 * i, kModels, meshes[i], 0);
        for (cModelInstance* m : meshes)
            m->Release();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoadSynchronously)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TagBitsAndWorldLookUp(benchmark::State& state)
{
    auto* manager = new cModelWorldManager;
    manager->AddRef();
    // Tags and worlds are entered before timing starts, so the loop asks only for ids the manager
    // has already seen: 64 tags and 16 worlds, 80 look-ups per iteration.
    for (uint32_t i = 0; i < 64; ++i)
        manager->GetTagBit(0x1000 + i * 977, "tag");
    for (uint32_t i = 0; i < 16; ++i)
        manager->CreateWorld(0x500 + i * 31, "world", false);
    int64_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < 64; ++i)
            sum += manager->GetTagBit(0x1000 + i * 977, "tag");
        for (uint32_t i = 0; i < 16; ++i)
            sum += manager->GetWorld(0x500 + i * 31) != nullptr;
    }
    benchmark::DoNotOptimize(sum);
    manager->Shutdown();
    manager->Release();
}
BENCHMARK(BM_TagBitsAndWorldLookUp);

void BM_UnorderedMapLookUp(benchmark::State& state)
{
    std::unordered_map<uint32_t, int32_t> tags;
    std::unordered_map<uint32_t, void*> worlds;
    for (uint32_t i = 0; i < 64; ++i)
        tags.emplace(0x1000 + i * 977, int32_t(i));
    // The address of tags merely serves as a non-null value; it is never followed.
    for (uint32_t i = 0; i < 16; ++i)
        worlds.emplace(0x500 + i * 31, &tags);
    int64_t sum = 0;
    for (auto _ : state) {
        // The result of find is used unchecked, which holds because these same 64 keys were
        // inserted above.
        for (uint32_t i = 0; i < 64; ++i)
            sum += tags.find(0x1000 + i * 977)->second;
        for (uint32_t i = 0; i < 16; ++i)
            sum += worlds.find(0x500 + i * 31) != worlds.end();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_UnorderedMapLookUp);

} // namespace

BENCHMARK_MAIN();

// Application kernel reads that run many times a frame: direct and entry reads of the App
// property list, a typed read through a parent chain, and handle look-ups in an object pool.

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ObjectPool.h"
#include "app/kernel/PropertyList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_DirectRead(benchmark::State& state)
{
    cDirectPropertyList& app = AppPropertyList();
    for (uint32_t id = 1; id < kAppPropertyDirectCount; ++id)
        app.SetInt32(id, int32_t(id));
    uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(app.GetUInt32(id));
        id = id + 1 == kAppPropertyDirectCount ? 0 : id + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DirectRead);

// Entry reads by binary search over lists of 16 to 4096 entries.
void BM_EntryRead(benchmark::State& state)
{
    auto* list = new cPropertyList();
    list->AddRef();
    const uint32_t count = uint32_t(state.range(0));
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = 0x9E3779B9u * (i + 1);
        ids.push_back(id);
        list->SetProperty(id, ZoVariant(int32_t(i)));
    }
    size_t at = 0;
    for (auto _ : state) {
        int32_t value = 0;
        benchmark::DoNotOptimize(cPropertyList::GetInt32(list, ids[at], value));
        benchmark::DoNotOptimize(value);
        at = at + 1 == ids.size() ? 0 : at + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    list->Release();
}
BENCHMARK(BM_EntryRead)->Range(16, 4096);

void BM_PoolFind(benchmark::State& state)
{
    cObjectPoolT pool;
    pool.Init(32, 4096, "Bench/cObjectPoolT");
    std::vector<uint32_t> handles;
    for (int i = 0; i < 4096; ++i)
        handles.push_back(pool.Alloc());
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.Find(handles[at]));
        at = (at + 1) & 4095;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PoolFind);

} // namespace

BENCHMARK_MAIN();

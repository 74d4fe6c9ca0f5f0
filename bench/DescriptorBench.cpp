// Reflection lookups and record-arena allocation.
//  - FindTypeDescriptor plus FindField over every field of every registered type, against one
//    std::unordered_map keyed the same way (type id and field-name id).
//  - Allocation and release of small texts from the record arena on 1 and 4 threads, against
//    glibc malloc and free.

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The list is built once, on the first call, and later calls return the same vector. Both lookup
// benchmarks therefore ask for the same ids in the same order, that of the registry's linked list
// and then of each type's fields.
std::vector<std::pair<uint32_t, uint32_t>>& AllFieldIds()
{
    static std::vector<std::pair<uint32_t, uint32_t>> ids = [] {
        // Has to come before the walk below, which reads the registry from its head.
        OV::InitTypeDescriptors();
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const OV::TypeDescriptor* t = OV::GetTypeRegistry().Head(); t; t = t->mNext)
            for (uint32_t i = 0; i < t->mFieldCount; ++i)
                out.emplace_back(t->mTypeId, t->mFields[i].mNameId);
        return out;
    }();
    return ids;
}

void BM_RegistryLookup(benchmark::State& state)
{
    // Fetched ahead of the loop so that registration and the building of the list stay out of the
    // timing.
    const auto& ids = AllFieldIds();
    for (auto _ : state)
        for (const auto& [type, field] : ids) {
            // Used without a null check because each type id was read from the registry itself.
            const OV::TypeDescriptor* t = OV::FindTypeDescriptor(type);
            benchmark::DoNotOptimize(t->FindField(field));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_RegistryLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    // Also initialises the registry, which the walk filling the map depends on.
    const auto& ids = AllFieldIds();
    std::unordered_map<uint64_t, const OV::FieldDescriptor*> map;
    for (const OV::TypeDescriptor* t = OV::GetTypeRegistry().Head(); t; t = t->mNext)
        for (uint32_t i = 0; i < t->mFieldCount; ++i)
            map[uint64_t(t->mTypeId) << 32 | t->mFields[i].mNameId] = &t->mFields[i];
    for (auto _ : state)
        for (const auto& [type, field] : ids)
            benchmark::DoNotOptimize(map.find(uint64_t(type) << 32 | field)->second);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

constexpr int kBatch = 64;
// Holds 41 characters, which must stay at least 39, the longest length the two text benchmarks
// take from it.
const char kText[] = "combattext_damage_critical.ServerEventDef";

void BM_ArenaSmallTexts(benchmark::State& state)
{
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    // Local to each thread's run, so a thread frees just the offsets it was given, though the
    // arena is shared.
    uint32_t offsets[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            offsets[i] = arena.NewText(kText, ptrdiff_t(8 + i % 32));
        // Release starts once the whole batch is live, oldest first.
        for (int i = 0; i < kBatch; ++i)
            arena.Free(offsets[i]);
    }
    // An item is one allocation together with its release.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}
BENCHMARK(BM_ArenaSmallTexts)->Threads(1)->Threads(4)->UseRealTime();

void BM_MallocSmallTexts(benchmark::State& state)
{
    char* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The same lengths as in the arena benchmark, so that the two rates compare.
            const size_t n = size_t(8 + i % 32);
            blocks[i] = static_cast<char*>(std::malloc(n + 1));
            std::memcpy(blocks[i], kText, n);
            blocks[i][n] = 0;
        }
        for (int i = 0; i < kBatch; ++i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}
BENCHMARK(BM_MallocSmallTexts)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The sample cache: 100,000 GetSampleData hits over 1,000 cached samples, against lookups of
// the same keys in a std::unordered_map; and eviction passes over 10,000 old entries with the
// default 100 microsecond slice, reporting the entries examined per slice.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/SampleResource.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kLookups = 100000;
constexpr uint32_t kSamples = 1000;

// Keys differ only in the first field, which starts at 1, so 0 is never used as an id.
Zo::ResourceKey KeyOf(uint32_t i) { return {i + 1, Audio::kSampleDataType, Audio::kAudioResourceGroup}; }

void Fill(Audio::AudioSystem& system, uint32_t count)
{
    auto* stream = new Zo::IO::MemoryStream(nullptr, 16, false);
    stream->AddRef();
    for (uint32_t i = 0; i < count; ++i)
    {
        // One stream serves all samples, so it is set back to the start before each Read. The key
        // must be set before CacheSampleData, which is given nothing but the sample. Release then
        // drops this function's own reference.
        Audio::SampleResource* sample = system.Samples().Factory()->Create(Audio::kSampleDataType);
        stream->SetPosition(0);
        sample->Read(stream);
        sample->SetResourceKey(KeyOf(i));
        system.CacheSampleData(sample);
        sample->Release();
    }
    stream->Release();
}

void BM_SampleCacheHits(benchmark::State& state)
{
    Audio::AudioSystem system;
    Fill(system, kSamples);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kLookups; ++i)
        {
            // The index wraps at kSamples and so stays among the keys Fill has cached, which means
            // there is a sample to release. Each key is looked up 100 times per iteration.
            Audio::SampleResource* sample = nullptr;
            system.GetSampleData(KeyOf(i % kSamples), sample);
            benchmark::DoNotOptimize(sample);
            sample->Release();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_SampleCacheHits);

void BM_UnorderedMapLookups(benchmark::State& state)
{
    // Uses the same key type and values as the cache, but a look-up here takes no reference.
    std::unordered_map<Zo::ResourceKey, std::vector<uint8_t>, ResourceKeyHash> map;
    for (uint32_t i = 0; i < kSamples; ++i)
        map.emplace(KeyOf(i), std::vector<uint8_t>(16));
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kLookups; ++i)
        {
            auto found = map.find(KeyOf(i % kSamples));
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_UnorderedMapLookups);

void BM_EvictionSlice(benchmark::State& state)
{
    double examined = 0.0;
    double slices = 0.0;
    for (auto _ : state)
    {
        // Each iteration needs a full cache again, because the timed loop empties it. Building and
        // filling it is kept out of the time.
        state.PauseTiming();
        Audio::AudioSystem system;
        Fill(system, 10000);
        system.Samples().SetSize(1);
        system.Samples().SetMaxAge(-1.0); // every entry is old
        state.ResumeTiming();
        // One call is one slice, and the loop ends only because calls go on removing entries. With
        // every entry old, the drop in the count stands for the entries examined: 10,000 entries
        // gone in 4 slices would report 2,500.
        while (system.Samples().CachedCount() > 0)
        {
            const size_t before = system.Samples().CachedCount();
            system.EvictSampleCache();
            examined += double(before - system.Samples().CachedCount());
            slices += 1.0;
        }
    }
    state.counters["entries_per_slice"] = slices > 0 ? examined / slices : 0.0;
}
BENCHMARK(BM_EvictionSlice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

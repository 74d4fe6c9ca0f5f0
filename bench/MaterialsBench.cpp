// Generated-shader selection: finding the entries of a full 512-entry cache by their 64-byte
// fragment lists, side by side with std::map lookups of the same keys.

#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/ShaderGenerator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kEntries = 512;

using tKey = std::array<uint16_t, Materials::kFragmentKeyLength>;

// 512 distinct lists of 3 to 9 fragment ids, ended by 0.
std::vector<tKey> Keys()
{
    std::vector<tKey> keys;
    uint32_t state = 12345;
    while (keys.size() < kEntries)
    {
        tKey key{};
        state = state * 1103515245u + 12345u;
        const uint32_t length = 3 + (state >> 16) % 7;
        for (uint32_t i = 0; i < length; ++i)
        {
            state = state * 1103515245u + 12345u;
            key[i] = uint16_t(1 + (state >> 16) % 1023);
        }
        bool seen = false;
        for (const tKey& k : keys)
            seen = seen || k == key;
        if (!seen)
            keys.push_back(key);
    }
    return keys;
}

void BM_GeneratedShaderCache(benchmark::State& state)
{
    const std::vector<tKey> keys = Keys();
    Materials::cShaderGenerator generator;
    generator.mRuntimeGeneration = false; // entries without shaders: the lookup alone
    generator.mCacheLimit = kEntries;
    Materials::cGeneratedShader object;
    for (const tKey& key : keys)
        generator.FindPixelShader(key.data(), object);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(generator.FindPixelShader(keys[i].data(), object));
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GeneratedShaderCache);

void BM_StdMapReference(benchmark::State& state)
{
    const std::vector<tKey> keys = Keys();
    std::map<tKey, void*> map;
    for (const tKey& key : keys)
        map.emplace(key, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[i]));
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StdMapReference);

} // namespace

BENCHMARK_MAIN();

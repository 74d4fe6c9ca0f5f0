// FNV-1 name hashing throughput: short names (the usual ids) and a 1 MiB buffer.

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures the hash functions on two kinds of input: these eight names, hashed in turn on each
// iteration, and a generated 1 MiB buffer. Lengths are summed or fixed before the timed loops, so
// only hashing is timed, and DoNotOptimize keeps the unused hashes from being removed.
const char* const kNames[] = {
    "Player",         "MoveSpeed",          "OnClick",         "ui/inventory/slot",
    "Sword_Of_Dawn",  "ResourceDatabase",   "cfg.net.timeout", "AnimationSet_Idle01",
};

void BM_NoCaseShortNames(benchmark::State& state)
{
    size_t bytes = 0;
    for (const char* n : kNames)
        bytes += std::strlen(n);
    for (auto _ : state)
    {
        for (const char* n : kNames)
            benchmark::DoNotOptimize(Zo::StdC::FNV1HashString8NoCase(n));
    }
    // One iteration counts as 8 items and 102 bytes, the summed length of the names without
    // terminators.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(kNames)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_NoCaseShortNames);

void BM_AsIsShortNames(benchmark::State& state)
{
    size_t bytes = 0;
    for (const char* n : kNames)
        bytes += std::strlen(n);
    for (auto _ : state)
    {
        for (const char* n : kNames)
            benchmark::DoNotOptimize(Zo::StdC::FNV1HashString8(n));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(kNames)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_AsIsShortNames);

// With text set, the bytes are letters a to z followed by one zero, so a string hash runs to the
// very end; size must then be at least 1. Without it any byte value can occur, zero included, so
// the caller has to pass the length.
std::vector<unsigned char> MakeBuffer(size_t size, bool text)
{
    std::vector<unsigned char> buffer(size);
    std::mt19937 rng(7);
    for (auto& b : buffer)
        b = text ? static_cast<unsigned char>('a' + rng() % 26) : static_cast<unsigned char>(rng());
    if (text)
        buffer.back() = 0;
    return buffer;
}

void BM_Bytes1MiB(benchmark::State& state)
{
    const std::vector<unsigned char> buffer = MakeBuffer(1 << 20, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(Zo::StdC::FNV1Hash(buffer.data(), buffer.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_Bytes1MiB);

void BM_String8NoCase1MiB(benchmark::State& state)
{
    const std::vector<unsigned char> buffer = MakeBuffer(1 << 20, true);
    const char* text = reinterpret_cast<const char*>(buffer.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(Zo::StdC::FNV1HashString8NoCase(text));
    // The terminator is not counted, which leaves 1,048,575 bytes per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size() - 1));
}
BENCHMARK(BM_String8NoCase1MiB);

} // namespace

BENCHMARK_MAIN();

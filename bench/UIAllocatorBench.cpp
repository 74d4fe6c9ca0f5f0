// The UI allocator against the core's general allocator and malloc: 1,000,000 allocate-free
// pairs of mixed sizes from 16 to 2,512 bytes, with up to 64 blocks alive at a time.
#include "ui/windows/core/UIAllocator.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Runs one allocate-and-free loop over three allocators, each passed in as a pair of callables.
// The request sizes come from a fixed seed, so every allocator sees the same sequence, and
// building that table is not timed. Blocks are freed in the order they were allocated, 64
// allocations later.
constexpr int kPairs = 1000000;
constexpr size_t kLive = 64;

// The same pseudo-random sizes for every allocator.
std::vector<size_t> Sizes()
{
    std::vector<size_t> sizes(4096);
    uint32_t state = 12345;
    for (size_t& size : sizes) {
        // Unsigned wrap-around is part of the generator. The low 8 bits are dropped because they
        // repeat with short periods. The first state is 87,628,868, which gives a size of 227.
        state = state * 1664525u + 1013904223u;
        size = 16 + (state >> 8) % (2512 - 16 + 1);
    }
    return sizes;
}

template <typename Alloc, typename Free>
void Run(benchmark::State& state, Alloc&& alloc, Free&& free)
{
    const std::vector<size_t> sizes = Sizes();
    void* live[kLive] = {};
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            void*& slot = live[size_t(i) % kLive];
            if (slot)
                free(slot);
            slot = alloc(sizes[size_t(i) % sizes.size()]);
            benchmark::DoNotOptimize(slot);
        }
        // Frees the last 64 blocks so that allocations and frees balance, and clears the slots so
        // the next iteration does not free them again.
        for (void*& slot : live) {
            if (slot)
                free(slot);
            slot = nullptr;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_UIAllocator(benchmark::State& state)
{
    FixedAllocationBin bins(Zo::GetDefaultCoreAllocator());
    Run(state, [&](size_t size) { return bins.Alloc(size, "bench", 0); }, [&](void* block) { bins.Free(block); });
}

void BM_GeneralAllocator(benchmark::State& state)
{
    Zo::ICoreAllocator* general = Zo::GetDefaultCoreAllocator();
    Run(state, [&](size_t size) { return general->Alloc(size, "bench", 0); },
        [&](void* block) { general->Free(block, 0); });
}

void BM_Malloc(benchmark::State& state)
{
    Run(state, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

// One iteration is enough, since it already makes a million pairs.
BENCHMARK(BM_UIAllocator)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralAllocator)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The general allocator (through the tagged operator new[]) against the C library's malloc,
// on one workload: a ring of live blocks in which each step frees the oldest block and
// allocates a new one, 80% small (16-256 bytes) and 20% medium (1-16 KB), from 1 and 4 threads.

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr size_t kLive = 1024;
constexpr size_t kSizes = 4096;

const std::vector<uint32_t>& Sizes()
{
    static const std::vector<uint32_t> sizes = [] {
        std::mt19937 rng(42);
        std::vector<uint32_t> v(kSizes);
        for (uint32_t& s : v)
            s = rng() % 5 ? 16 + rng() % 241 : 1024 + rng() % (15 * 1024);
        return v;
    }();
    return sizes;
}

struct GeneralHeap
{
    static void* Alloc(size_t n) { return new ("Bench/Block", 0, 0, __FILE__, __LINE__) char[n]; }
    static void Free(void* p) { delete[] static_cast<char*>(p); }
};

struct SystemHeap
{
    static void* Alloc(size_t n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

template <class Heap>
void BM_SmallAndMedium(benchmark::State& state)
{
    const std::vector<uint32_t>& sizes = Sizes();
    std::vector<void*> live(kLive, nullptr);
    size_t i = size_t(state.thread_index()) * 977;
    for (auto _ : state)
    {
        void*& slot = live[i % kLive];
        Heap::Free(slot);
        const size_t n = sizes[i % kSizes];
        slot = Heap::Alloc(n);
        static_cast<char*>(slot)[0] = char(i);
        static_cast<char*>(slot)[n - 1] = char(i);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : live)
        Heap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_SmallAndMedium, GeneralHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SmallAndMedium, SystemHeap)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

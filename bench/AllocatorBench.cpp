// The general allocator (through the tagged operator new[]) against the C library's malloc,
// on two workloads from 1 to 8 threads:
// - a ring of live blocks in which each step frees the oldest block and allocates a new one,
//   80% small (16-256 bytes) and 20% medium (1-16 KB);
// - blocks of 16 bytes to 32 KB (about as many of each power of two) that each thread hands
//   to the next one, which frees them: every free is of another thread's block;
// - large blocks (160 KB to 4 MB) in a ring of four, each written a byte a page, one thread:
//   a block freed and asked for again, as a list regrown or a mesh array made again.

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <atomic>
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

BENCHMARK_TEMPLATE(BM_SmallAndMedium, GeneralHeap)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_SmallAndMedium, SystemHeap)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

const std::vector<uint32_t>& MixedSizes()
{
    static const std::vector<uint32_t> sizes = [] {
        std::mt19937 rng(7);
        std::vector<uint32_t> v(kSizes);
        for (uint32_t& s : v)
        {
            const uint32_t low = 16u << (rng() % 11);   // 16 B .. 32 KB
            s = low + rng() % low;
        }
        return v;
    }();
    return sizes;
}

// One producer and one consumer: thread t pushes into ring t and pops from ring t - 1. Each
// side keeps its own copy of the other side's index and reads the shared one only when that
// copy says full (or empty), so that the hand-off itself moves few cache lines and the
// figures are mostly the heaps'.
struct alignas(64) HandOffRing
{
    static constexpr size_t kCapacity = 1024;
    alignas(64) std::atomic<size_t> head{0};   // next slot to write
    size_t tailSeen = 0;                       // the producer's copy of tail
    alignas(64) std::atomic<size_t> tail{0};   // next slot to read
    size_t headSeen = 0;                       // the consumer's copy of head
    alignas(64) void* slots[kCapacity] = {};

    bool Push(void* p)
    {
        const size_t h = head.load(std::memory_order_relaxed);
        if (h - tailSeen == kCapacity)
        {
            tailSeen = tail.load(std::memory_order_acquire);
            if (h - tailSeen == kCapacity)
                return false;
        }
        slots[h % kCapacity] = p;
        head.store(h + 1, std::memory_order_release);
        return true;
    }
    void* Pop()
    {
        const size_t t = tail.load(std::memory_order_relaxed);
        if (t == headSeen)
        {
            headSeen = head.load(std::memory_order_acquire);
            if (t == headSeen)
                return nullptr;
        }
        void* p = slots[t % kCapacity];
        tail.store(t + 1, std::memory_order_release);
        return p;
    }
};

HandOffRing gRings[8];

template <class Heap>
void BM_FreedOnAnotherThread(benchmark::State& state)
{
    const std::vector<uint32_t>& sizes = MixedSizes();
    const size_t threads = size_t(state.threads());
    const size_t t = size_t(state.thread_index());
    HandOffRing& out = gRings[t];
    HandOffRing& in = gRings[(t + threads - 1) % threads];
    size_t i = t * 977;
    for (auto _ : state)
    {
        if (void* p = in.Pop())
            Heap::Free(p);
        const size_t n = sizes[i % kSizes];
        void* p = Heap::Alloc(n);
        static_cast<char*>(p)[0] = char(i);
        static_cast<char*>(p)[n - 1] = char(i);
        if (!out.Push(p))
            Heap::Free(p);   // the next thread is behind: this one is freed here
        ++i;
    }
    // Every thread has left the loop (the library waits for all of them): empty the input.
    while (void* p = in.Pop())
        Heap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_FreedOnAnotherThread, GeneralHeap)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_FreedOnAnotherThread, SystemHeap)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

const std::vector<uint32_t>& LargeSizes()
{
    static const std::vector<uint32_t> sizes = [] {
        std::mt19937 rng(7);
        std::vector<uint32_t> v(kSizes);
        for (uint32_t& s : v)
            s = (160u << 10) << (rng() % 5) | uint32_t(rng() % 4096) * 16;
        return v;
    }();
    return sizes;
}

template <class Heap>
void BM_LargeBlocks(benchmark::State& state)
{
    const std::vector<uint32_t>& sizes = LargeSizes();
    constexpr size_t kRing = 4;
    void* live[kRing] = {};
    size_t i = 0;
    for (auto _ : state)
    {
        void*& slot = live[i % kRing];
        Heap::Free(slot);
        const size_t n = sizes[i % kSizes];
        slot = Heap::Alloc(n);
        for (size_t at = 0; at < n; at += 4096)
            static_cast<char*>(slot)[at] = char(i);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : live)
        Heap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_LargeBlocks, GeneralHeap);
BENCHMARK_TEMPLATE(BM_LargeBlocks, SystemHeap);

} // namespace

BENCHMARK_MAIN();

// The chunk format is laid out in native words: 8-byte header words, 16-byte chunk
// granularity and a user pointer two words into the chunk. A request of n bytes needs a
// chunk of n + 8 rounded up to 16, at least 32; the byte counts below are worked out by
// hand from that rule (usable size = chunk - 8).

#include "Core/AxlKernel/memory/GeneralAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr size_t kWord = GeneralAllocator::kWord;
constexpr size_t kAlign = GeneralAllocator::kAlignment;

static_assert(kWord == 8 && kAlign == 16, "the byte counts below are for 64-bit words");

bool Aligned(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

void Fill(void* p, size_t n, uint8_t seed)
{
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 31);
}

bool Check(const void* p, size_t n, uint8_t seed)
{
    auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != uint8_t(seed + i * 31))
            return false;
    return true;
}

TEST(GeneralAllocator, ChunkSizesFollowTheWordRule)
{
    GeneralAllocator heap;
    struct Case
    {
        size_t request;
        size_t usable;   // chunk - 8
    } cases[] = {
        {0, 24},       // 8 -> 16, raised to the 32-byte minimum
        {1, 24},       {8, 24}, {9, 24},
        {24, 24},      // 32: exactly the minimum
        {25, 40},      // 33 -> 48
        {100, 104},    // 108 -> 112
        {1000, 1000},  // 1,008 is already a multiple of 16
        {5000, 5000},  // 5,008 likewise
        {5001, 5016},  // 5,009 -> 5,024
    };
    for (const Case& c : cases)
    {
        void* p = heap.Malloc(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_TRUE(Aligned(p, kAlign)) << c.request;
        EXPECT_EQ(heap.UsableSize(p), c.usable) << c.request;
        std::memset(p, 0xAB, heap.UsableSize(p));
    }
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, FreeOfNullDoesNothing)
{
    GeneralAllocator heap;
    const auto before = heap.GetStats();
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetStats().freeCount, before.freeCount);
    EXPECT_TRUE(heap.CheckConsistency());
}

// Two chunks of one size freed in turn, then asked for again: a fast list hands back the last
// one freed, the unsorted list the first one.
TEST(GeneralAllocator, FastListsAreLastInFirstOutUpToTheLimit)
{
    const size_t defaultFastRequest = 16 * kWord;
    struct Case
    {
        int64_t fastOption;   // -1: default
        size_t request;
        bool lastInFirstOut;
    } cases[] = {
        {-1, defaultFastRequest, true},
        {-1, 136, true},    // 144 -> chunk 144, the default limit (128 + 8 -> 144)
        {-1, 137, false},   // 145 -> 160
        {-1, 0, true},
        {0, 0, false},   // fast lists off
        {int64_t(20 * kWord), 20 * kWord, true},
        {int64_t(1000), 20 * kWord, true},   // capped at 20 words
        {int64_t(1000), 20 * kWord + kAlign, false},
    };
    for (const Case& c : cases)
    {
        GeneralAllocator heap;
        if (c.fastOption >= 0)
        {
            ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionFastLimit, c.fastOption));
        }
        void* a = heap.Malloc(c.request);
        void* guard1 = heap.Malloc(300);
        void* b = heap.Malloc(c.request);
        void* guard2 = heap.Malloc(300);
        heap.Free(a);
        heap.Free(b);
        void* first = heap.Malloc(c.request);
        void* second = heap.Malloc(c.request);
        EXPECT_EQ(first, c.lastInFirstOut ? b : a) << c.request;
        EXPECT_EQ(second, c.lastInFirstOut ? a : b) << c.request;
        EXPECT_TRUE(heap.CheckConsistency());
        for (void* p : {first, second, guard1, guard2})
            heap.Free(p);
        EXPECT_TRUE(heap.CheckConsistency());
    }
}

TEST(GeneralAllocator, TopFirstFlagSkipsTheFastLists)
{
    GeneralAllocator heap;
    void* a = heap.Malloc(64);
    void* guard = heap.Malloc(300);
    heap.Free(a);
    void* fromTop = heap.Malloc(64, GeneralAllocator::kFlagTopFirst);
    EXPECT_NE(fromTop, a);
    EXPECT_GT(fromTop, guard);
    EXPECT_EQ(heap.Malloc(64), a);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, LargeBlockThreshold)
{
    struct Case
    {
        size_t request;
        size_t largeBlocks;
    } cases[] = {
        {131064, 1},   // chunk 131,072: the threshold
        {131048, 0},   // chunk 131,056
        {1 << 20, 1},
    };
    for (const Case& c : cases)
    {
        GeneralAllocator heap;
        void* p = heap.Malloc(c.request);
        ASSERT_NE(p, nullptr);
        const auto st = heap.GetStats();
        EXPECT_EQ(st.largeBlocks, c.largeBlocks) << c.request;
        EXPECT_EQ(st.coreBlocks, 1 - c.largeBlocks) << c.request;
        EXPECT_GE(heap.UsableSize(p), c.request);
        Fill(p, c.request, 7);
        EXPECT_TRUE(heap.Owns(p));
        heap.Free(p);
        EXPECT_EQ(heap.GetStats().largeBlocks, 0u);
        EXPECT_EQ(heap.GetStats().largeBytes, 0u);
        EXPECT_TRUE(heap.CheckConsistency());
    }
    // Flag 8 forces a large block whatever the size.
    GeneralAllocator heap;
    void* p = heap.Malloc(10, GeneralAllocator::kFlagLargeBlock);
    EXPECT_EQ(heap.GetStats().largeBlocks, 1u);
    heap.Free(p);
}

// A large block's mapping is its request + 16 (header) + 32 (trailer) + 15 (alignment slack)
// rounded up to the page: 1 MB -> 1,052,672 bytes, 2 MB -> 2,101,248, 600 KB -> 618,496,
// 300 KB -> 311,296. A fresh mapping reads as zeros, so a block that still holds what was
// written before its free is the freed block's mapping taken again.
constexpr size_t kMapping1M = 1052672;
constexpr size_t kMapping2M = 2101248;

TEST(GeneralAllocator, AFreedLargeBlocksMappingIsTakenAgainByARequestItHolds)
{
    GeneralAllocator heap;
    void* p = heap.Malloc(1 << 20);
    ASSERT_NE(p, nullptr);
    Fill(p, 1 << 20, 3);
    heap.Free(p);
    auto st = heap.GetStats();
    EXPECT_EQ(st.largeBlocks, 0u);
    EXPECT_EQ(st.largeBytes, 0u);
    EXPECT_EQ(st.keptLargeBlocks, 1u);
    EXPECT_EQ(st.keptLargeBytes, kMapping1M);
    EXPECT_FALSE(heap.Owns(p));

    // 618,496 bytes wanted: the kept mapping is at most twice that, so it is taken whole.
    void* q = heap.Malloc(600 << 10);
    ASSERT_EQ(q, p);
    EXPECT_TRUE(Check(q, 600 << 10, 3));
    EXPECT_EQ(heap.UsableSize(q), kMapping1M - 32 - 16);   // chunk = mapping - trailer
    st = heap.GetStats();
    EXPECT_EQ(st.largeBlocks, 1u);
    EXPECT_EQ(st.largeBytes, kMapping1M);
    EXPECT_EQ(st.keptLargeBlocks, 0u);
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(q);

    // Neither a request it cannot hold nor one it would hold more than twice over takes it.
    void* larger = heap.Malloc(2 << 20);
    void* smaller = heap.Malloc(300 << 10);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(larger, p);
    EXPECT_NE(smaller, p);
    st = heap.GetStats();
    EXPECT_EQ(st.keptLargeBlocks, 1u);
    EXPECT_EQ(st.keptLargeBytes, kMapping1M);
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(larger);
    heap.Free(smaller);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, KeptLargeMappingsStayWithinTheirBoundsTheNewestKept)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBlocks, 2));
    void* blocks[3];
    for (uint8_t i = 0; i < 3; ++i)
    {
        blocks[i] = heap.Malloc(1 << 20);
        ASSERT_NE(blocks[i], nullptr);
        Fill(blocks[i], 1 << 20, uint8_t(10 + i));
    }
    for (void* b : blocks)
        heap.Free(b);
    auto st = heap.GetStats();
    EXPECT_EQ(st.keptLargeBlocks, 2u);
    EXPECT_EQ(st.keptLargeBytes, 2 * kMapping1M);
    EXPECT_TRUE(heap.CheckConsistency());
    // The last freed comes back first; the first freed went back to the system.
    void* again[3];
    for (void*& b : again)
        b = heap.Malloc(1 << 20);
    EXPECT_TRUE(Check(again[0], 1 << 20, 12));
    EXPECT_TRUE(Check(again[1], 1 << 20, 11));
    const auto* fresh = static_cast<const uint8_t*>(again[2]);
    EXPECT_TRUE(std::all_of(fresh, fresh + (1 << 20), [](uint8_t b) { return b == 0; }));
    for (void* b : again)
        heap.Free(b);

    // Bytes: 3 MB holds the 2 MB mapping alone, then with a 1 MB one it would be 3,153,920.
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBlocks, 16));
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBytes, 3 << 20));
    st = heap.GetStats();
    EXPECT_EQ(st.keptLargeBlocks, 2u);   // the two newest 1 MB mappings fit
    EXPECT_EQ(st.keptLargeBytes, 2 * kMapping1M);
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBytes, 0));
    EXPECT_EQ(heap.GetStats().keptLargeBlocks, 0u);
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBytes, 3 << 20));
    void* x = heap.Malloc(2 << 20);
    void* y = heap.Malloc(1 << 20);
    void* z = heap.Malloc(1 << 20);
    void* huge = heap.Malloc(4 << 20);
    heap.Free(x);
    EXPECT_EQ(heap.GetStats().keptLargeBytes, kMapping2M);
    heap.Free(y);   // x, the oldest, goes
    st = heap.GetStats();
    EXPECT_EQ(st.keptLargeBlocks, 1u);
    EXPECT_EQ(st.keptLargeBytes, kMapping1M);
    heap.Free(z);
    heap.Free(huge);   // larger than the bound: never kept
    st = heap.GetStats();
    EXPECT_EQ(st.keptLargeBlocks, 2u);
    EXPECT_EQ(st.keptLargeBytes, 2 * kMapping1M);
    EXPECT_TRUE(heap.CheckConsistency());

    // None kept at a bound of 0 blocks.
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionKeptLargeBlocks, 0));
    EXPECT_EQ(heap.GetStats().keptLargeBytes, 0u);
    void* last = heap.Malloc(1 << 20);
    heap.Free(last);
    EXPECT_EQ(heap.GetStats().keptLargeBlocks, 0u);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, ThreadsShareTheKeptLargeMappings)
{
    GeneralAllocator heap;
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&heap, &ok, t] {
            std::mt19937 rng(77 + t);
            const size_t sizes[] = {160 << 10, 256 << 10, 1 << 20};
            for (int i = 0; i < 300; ++i)
            {
                const size_t n = sizes[rng() % 3], m = sizes[rng() % 3];
                void* a = heap.Malloc(n);
                void* b = heap.Malloc(m);
                if (!a || !b)
                {
                    ok[t] = false;
                    return;
                }
                const uint8_t seed = uint8_t(rng());
                Fill(a, n, seed);
                Fill(b, m, uint8_t(seed + 1));
                if (!Check(a, n, seed) || !Check(b, m, uint8_t(seed + 1)))
                    ok[t] = false;
                heap.Free(a);
                heap.Free(b);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(ok[0] && ok[1] && ok[2] && ok[3]);
    EXPECT_TRUE(heap.CheckConsistency());
    const auto st = heap.GetStats();
    EXPECT_EQ(st.largeBlocks, 0u);
    EXPECT_GT(st.keptLargeBlocks, 0u);
    EXPECT_LE(st.keptLargeBlocks, 16u);
    EXPECT_LE(st.keptLargeBytes, size_t(32) << 20);
}

TEST(GeneralAllocator, FreeNextToTopMergesIntoTop)
{
    GeneralAllocator heap;
    void* keep = heap.Malloc(1000);
    const size_t topBefore = heap.GetStats().topSize;
    void* p = heap.Malloc(1000);
    EXPECT_EQ(heap.GetStats().topSize, topBefore - 1008);
    heap.Free(p);
    EXPECT_EQ(heap.GetStats().topSize, topBefore);
    EXPECT_EQ(heap.Malloc(1000), p);
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(keep);
}

TEST(GeneralAllocator, ReallocGrowsIntoTopAndShrinksInPlace)
{
    GeneralAllocator heap;
    void* p = heap.Malloc(1000);
    Fill(p, 1000, 3);
    void* q = heap.Realloc(p, 20000);
    EXPECT_EQ(q, p);
    EXPECT_TRUE(Check(q, 1000, 3));
    EXPECT_EQ(heap.UsableSize(q), 20008u);   // chunk 20,016
    q = heap.Realloc(q, 100);
    EXPECT_EQ(q, p);
    EXPECT_EQ(heap.UsableSize(q), 104u);   // chunk 112
    EXPECT_TRUE(Check(q, 100, 3));
    EXPECT_TRUE(heap.CheckConsistency());

    // Blocked by a neighbour: moves and keeps the contents.
    void* neighbour = heap.Malloc(1000);
    (void)neighbour;
    void* moved = heap.Realloc(q, 5000);
    EXPECT_NE(moved, p);
    EXPECT_TRUE(Check(moved, 100, 3));
    // A null pointer is a plain allocation.
    void* fresh = heap.Realloc(nullptr, 40);
    EXPECT_NE(fresh, nullptr);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, AlignedRequests)
{
    struct Case
    {
        size_t size, alignment, offset;
    } cases[] = {
        {100, 64, 0}, {100, 64, 8}, {1, 64, 16}, {3000, 4096, 8}, {24, 32, 0}, {100, 48, 0}, {300000, 4096, 8},
    };
    GeneralAllocator heap;
    std::vector<void*> blocks;
    for (const Case& c : cases)
    {
        void* p = heap.MallocAligned(c.size, c.alignment, c.offset);
        ASSERT_NE(p, nullptr);
        size_t a = 1;
        while (a < c.alignment)
            a <<= 1;
        EXPECT_TRUE(Aligned(static_cast<char*>(p) + c.offset, a)) << c.alignment << "/" << c.offset;
        EXPECT_GE(heap.UsableSize(p), c.size);
        Fill(p, c.size, uint8_t(c.size));
        blocks.push_back(p);
        ASSERT_TRUE(heap.CheckConsistency());
    }
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_TRUE(Check(blocks[i], cases[i].size, uint8_t(cases[i].size)));
        // An offset block can still grow in place or move.
        void* q = heap.Realloc(blocks[i], cases[i].size + 500);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(Check(q, cases[i].size, uint8_t(cases[i].size)));
        heap.Free(q);
        ASSERT_TRUE(heap.CheckConsistency());
    }
    // Placement search: high side and low side.
    for (int flags : {GeneralAllocator::kFlagPlaceSearchA | GeneralAllocator::kFlagPlaceSearchB | GeneralAllocator::kFlagHigh,
                      GeneralAllocator::kFlagPlaceSearchA | GeneralAllocator::kFlagPlaceSearchB})
    {
        void* p = heap.MallocAligned(500, 256, 8, flags);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(static_cast<char*>(p) + 8, 256));
        Fill(p, 500, 1);
        EXPECT_TRUE(heap.CheckConsistency());
        heap.Free(p);
    }
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, HighRequestsComeFromTheUpperEnd)
{
    GeneralAllocator heap;
    void* low = heap.Malloc(200);
    void* high = heap.Malloc(200, GeneralAllocator::kFlagHigh);
    ASSERT_NE(high, nullptr);
    EXPECT_GT(static_cast<char*>(high) - static_cast<char*>(low), ptrdiff_t(1 << 20));
    heap.Free(high);
    heap.Free(low);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, OverflowingSizesFail)
{
    GeneralAllocator heap;
    void* p = heap.Malloc(64);
    EXPECT_EQ(heap.Malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(heap.Malloc(SIZE_MAX - 2 * kWord), nullptr);
    EXPECT_EQ(heap.Malloc(SIZE_MAX / 2, GeneralAllocator::kFlagLargeBlock), nullptr);
    EXPECT_EQ(heap.MallocAligned(SIZE_MAX - 100, 64, 8), nullptr);
    EXPECT_EQ(heap.MallocAligned(100, SIZE_MAX / 2 + 2, 0), nullptr);
    EXPECT_EQ(heap.Realloc(p, SIZE_MAX - 4), nullptr);
    EXPECT_EQ(heap.Malloc(size_t(1) << 50), nullptr);   // beyond the address space
    EXPECT_EQ(heap.UsableSize(p), 72u);   // chunk 80
    heap.Free(p);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocator, ShutdownThenInitAgain)
{
    GeneralAllocator heap;
    void* small = heap.Malloc(100);
    void* large = heap.Malloc(1 << 20, GeneralAllocator::kFlagLargeBlock);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(heap.GetStats().largeBlocks, 1u);
    heap.Shutdown();
    EXPECT_FALSE(heap.IsInitialised());
    auto st = heap.GetStats();
    EXPECT_EQ(st.coreBlocks, 0u);
    EXPECT_EQ(st.largeBlocks, 0u);
    EXPECT_EQ(heap.Malloc(100), nullptr);
    heap.Free(small);   // ignored after shutdown

    ASSERT_TRUE(heap.Init(nullptr, 0, true, false, nullptr, nullptr));
    void* again = heap.Malloc(100);
    ASSERT_NE(again, nullptr);
    Fill(again, 100, 9);
    EXPECT_EQ(heap.GetStats().coreBlocks, 1u);
    EXPECT_TRUE(heap.CheckConsistency());
}

alignas(64) unsigned char gCallerCore[256 * 1024];

TEST(GeneralAllocator, CustomHeapOverCallerMemory)
{
    GeneralAllocator* heap = GeneralAllocator::CreateCustomHeap(nullptr, 0, gCallerCore, sizeof gCallerCore, false,
                                                                false, "Test/Custom");
    ASSERT_NE(heap, nullptr);
    EXPECT_STREQ(heap->Name(), "Test/Custom");
    ASSERT_TRUE(heap->SetOption(GeneralAllocator::kOptionSystemAllocation, 0));
    std::vector<void*> blocks;
    while (void* p = heap->Malloc(1000))
    {
        ASSERT_GE(static_cast<unsigned char*>(p), gCallerCore);
        ASSERT_LE(static_cast<unsigned char*>(p) + 1000, gCallerCore + sizeof gCallerCore);
        Fill(p, 1000, uint8_t(blocks.size()));
        blocks.push_back(p);
    }
    EXPECT_GT(blocks.size(), size_t(200));
    EXPECT_EQ(heap->GetStats().largeBlocks, 0u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Check(blocks[i], 1000, uint8_t(i)));
    for (void* p : blocks)
        heap->Free(p);
    EXPECT_TRUE(heap->CheckConsistency());
    GeneralAllocator::DestroyCustomHeap(heap);

    // Object memory given by the caller; core memory too small is refused.
    alignas(GeneralAllocator) unsigned char object[sizeof(GeneralAllocator)];
    heap = GeneralAllocator::CreateCustomHeap(object, sizeof object, gCallerCore, 4096, false, false, "Test/Inline");
    ASSERT_EQ(static_cast<void*>(heap), static_cast<void*>(object));
    void* p = heap->Malloc(100);
    EXPECT_GE(static_cast<unsigned char*>(p), gCallerCore);
    EXPECT_LT(static_cast<unsigned char*>(p), gCallerCore + 4096);
    GeneralAllocator::DestroyCustomHeap(heap);
    EXPECT_EQ(GeneralAllocator::CreateCustomHeap(nullptr, 0, gCallerCore, 32, false, false, "Test/Tiny"), nullptr);
}

TEST(GeneralAllocator, CallerFreeFunctionGetsTheBlockAtShutdown)
{
    struct Log
    {
        void* block = nullptr;
        size_t size = 0;
        int calls = 0;
    } log;
    auto release = [](GeneralAllocator*, void* block, size_t size, void* context) {
        auto* l = static_cast<Log*>(context);
        l->block = block;
        l->size = size;
        ++l->calls;
    };
    {
        GeneralAllocator heap(gCallerCore, sizeof gCallerCore, true, false, release, &log);
        EXPECT_NE(heap.Malloc(100), nullptr);
    }
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.block, gCallerCore);
    EXPECT_EQ(log.size, sizeof gCallerCore);
}

TEST(GeneralAllocator, SecondCoreBlockIsTrimmedFromItsEnd)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionCoreReserveSize, 1 << 20));
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionCoreCommitIncrement, 1 << 18));
    std::vector<void*> blocks;
    while (heap.GetStats().coreBlocks < 2)
    {
        void* p = heap.Malloc(100000);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    for (int i = 0; i < 8; ++i)
        blocks.push_back(heap.Malloc(100000));
    const size_t peak = heap.GetStats().coreCommitted;
    for (void* p : blocks)
        heap.Free(p);
    EXPECT_LT(heap.GetStats().coreCommitted, peak);
    EXPECT_TRUE(heap.CheckConsistency());
    // Trimmed space can be committed again.
    for (int i = 0; i < 8; ++i)
    {
        void* p = heap.Malloc(100000);
        ASSERT_NE(p, nullptr);
        Fill(p, 100000, uint8_t(i));
    }
    EXPECT_TRUE(heap.CheckConsistency());
}

struct Slot
{
    void* p = nullptr;
    size_t size = 0;
    uint8_t seed = 0;
};

// Random malloc, aligned malloc, realloc and free with every block filled with its own pattern.
void RandomWork(GeneralAllocator& heap, uint32_t seed, int steps, int checkEvery, bool* ok)
{
    std::mt19937 rng(seed);
    std::vector<Slot> slots(256);
    auto randomSize = [&]() -> size_t {
        const uint32_t r = rng() % 100;
        if (r < 60)
            return rng() % 200;
        if (r < 90)
            return rng() % 4000;
        if (r < 98)
            return rng() % 60000;
        return 100000 + rng() % 300000;
    };
    for (int step = 0; step < steps; ++step)
    {
        Slot& s = slots[rng() % slots.size()];
        const uint32_t op = rng() % 10;
        if (s.p && !Check(s.p, s.size, s.seed))
        {
            *ok = false;
            return;
        }
        if (s.p && op < 4)
        {
            heap.Free(s.p);
            s = Slot{};
        }
        else if (s.p && op < 7)
        {
            const size_t n = randomSize();
            void* q = heap.Realloc(s.p, n);
            if (!q || !Check(q, std::min(n, s.size), s.seed))
            {
                *ok = false;
                return;
            }
            s.p = q;
            s.size = n;
            s.seed = uint8_t(rng());
            Fill(s.p, n, s.seed);
        }
        else
        {
            if (s.p)
                heap.Free(s.p);
            const size_t n = randomSize();
            s.p = op == 9 ? heap.MallocAligned(n, size_t(16) << (rng() % 6), (rng() % 4) * 8) : heap.Malloc(n);
            if (!s.p)
            {
                *ok = false;
                return;
            }
            s.size = n;
            s.seed = uint8_t(rng());
            Fill(s.p, n, s.seed);
        }
        if (checkEvery && step % checkEvery == 0 && !heap.CheckConsistency())
        {
            *ok = false;
            return;
        }
    }
    for (Slot& s : slots)
    {
        if (s.p && !Check(s.p, s.size, s.seed))
            *ok = false;
        heap.Free(s.p);
    }
}

// RandomWork in four threads at once on one heap; true when every thread kept its contents.
bool RandomWorkInFourThreads(GeneralAllocator& heap, uint32_t seed)
{
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&heap, &ok, seed, t] { RandomWork(heap, seed + t, 8000, 0, &ok[t]); });
    for (std::thread& t : threads)
        t.join();
    return ok[0] && ok[1] && ok[2] && ok[3];
}

TEST(GeneralAllocator, RandomisedStressKeepsContents)
{
    GeneralAllocator heap;
    // Small core blocks so that several blocks, growth and trimming all take part.
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionCoreReserveSize, 512 << 10));
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionCoreCommitIncrement, 1 << 18));
    bool ok = true;
    RandomWork(heap, 12345, 20000, 500, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(heap.CheckConsistency());
    EXPECT_EQ(heap.GetStats().largeBlocks, 0u);
    EXPECT_GT(heap.GetStats().coreBlocks, 1u);
}

TEST(GeneralAllocator, ThreadsShareOneInstance)
{
    GeneralAllocator heap;
    EXPECT_TRUE(RandomWorkInFourThreads(heap, 1000));
    EXPECT_TRUE(heap.CheckConsistency());
    const auto st = heap.GetStats();
    EXPECT_EQ(st.largeBlocks, 0u);
}

TEST(GeneralAllocator, LockCanBeRemovedAndRestored)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionLock, 0));
    void* p = heap.Malloc(100);
    ASSERT_NE(p, nullptr);
    heap.Free(p);
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionLock, 1));
    EXPECT_NE(heap.Malloc(100), nullptr);
    EXPECT_FALSE(heap.SetOption(99, 1));
}

// The thread cache binds to the first cached heap a thread uses, so each of these tests
// works in threads of its own (the test's own thread may already serve another heap).
template <class F>
void InFreshThread(F f)
{
    std::thread(f).join();
}

TEST(GeneralAllocatorThreadCache, FreedBlocksComeBackFirstAndAreCounted)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    InFreshThread([&heap] {
        void* p = heap.Malloc(100);
        ASSERT_NE(p, nullptr);
        heap.Free(p);
        EXPECT_EQ(heap.Malloc(100), p);   // last in, first out
        const auto st = heap.GetStats();
        EXPECT_EQ(st.mallocCount, 2u);
        EXPECT_EQ(st.freeCount, 1u);
        EXPECT_TRUE(heap.CheckConsistency());   // cached chunks are in use to the heap
        heap.Free(p);
    });
    // The thread's cache went back at its exit, its counts with it.
    const auto st = heap.GetStats();
    EXPECT_EQ(st.mallocCount, 2u);
    EXPECT_EQ(st.freeCount, 2u);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocatorThreadCache, ThreadExitAndFlushGiveTheChunksBack)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    void* anchor = heap.Malloc(100000);   // makes the top; not cached (above 32 KB)
    const size_t topBefore = heap.GetStats().topSize;
    InFreshThread([&heap, topBefore] {
        std::vector<void*> blocks;
        // All above the fast limit (chunk 144), so that freed chunks merge into the top.
        for (size_t n : {150, 200, 300, 1000, 3000, 9000, 20000, 30000})
            for (int i = 0; i < 10; ++i)
                blocks.push_back(heap.Malloc(n));
        for (void* p : blocks)
            heap.Free(p);
        EXPECT_LT(heap.GetStats().topSize, topBefore);   // some are still cached
        heap.FlushThreadCache();
        EXPECT_EQ(heap.GetStats().topSize, topBefore);
        for (size_t n : {150, 5000})
            heap.Free(heap.Malloc(n));
    });
    EXPECT_EQ(heap.GetStats().topSize, topBefore);
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(anchor);
}

TEST(GeneralAllocatorThreadCache, LargerRequestsAreRoundedToFourSizesPerDoubling)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    InFreshThread([&heap] {
        struct Case
        {
            size_t request;
            size_t usable;   // chunk - 8
        } cases[] = {
            {1000, 1000},     // chunk 1,008: up to 1 KB every chunk size is its own class
            {1016, 1016},     // chunk 1,024
            {1017, 1272},     // 1,025 -> 1,040, in (1,024, 1,280]
            {2000, 2040},     // 2,008 -> 2,016, in (1,792, 2,048]
            {2041, 2552},     // 2,049 -> 2,064, in (2,048, 2,560]
            {20000, 20472},   // 20,008 -> 20,016, in (16,384, 20,480]
            {32760, 32760},   // chunk 32,768: the largest cached
            {32761, 32776},   // 32,769 -> 32,784: the heap's own rule
        };
        for (const Case& c : cases)
        {
            void* p = heap.Malloc(c.request);
            ASSERT_NE(p, nullptr) << c.request;
            EXPECT_EQ(heap.UsableSize(p), c.usable) << c.request;
            std::memset(p, 0x5A, heap.UsableSize(p));
            heap.Free(p);
            EXPECT_EQ(heap.Malloc(c.request), p) << c.request;
            heap.Free(p);
        }
        // Aligned and flagged requests take the heap's own path.
        void* aligned = heap.MallocAligned(100, 64, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
        heap.Free(aligned);
        EXPECT_TRUE(heap.CheckConsistency());
    });
}

TEST(GeneralAllocatorThreadCache, ThreadsFreeEachOthersBlocks)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    EXPECT_TRUE(RandomWorkInFourThreads(heap, 2000));

    // Blocks made in one thread and freed in another land in the freeing thread's cache.
    std::vector<void*> handed;
    InFreshThread([&heap, &handed] {
        for (int i = 0; i < 200; ++i)
        {
            handed.push_back(heap.Malloc(size_t(16 + i * 37)));
            Fill(handed.back(), size_t(16 + i * 37), uint8_t(i));
        }
    });
    InFreshThread([&heap, &handed] {
        for (size_t i = 0; i < handed.size(); ++i)
        {
            EXPECT_TRUE(Check(handed[i], 16 + i * 37, uint8_t(i)));
            heap.Free(handed[i]);
        }
    });
    const auto st = heap.GetStats();
    EXPECT_EQ(st.mallocCount, st.freeCount);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocatorThreadCache, BatchesDrainedByOneThreadServeAnotherAndFlushGivesThemBack)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    void* anchor = heap.Malloc(100000);   // makes the top; not cached (above 32 KB)
    const size_t topBefore = heap.GetStats().topSize;
    std::vector<void*> handed;
    auto sizeOf = [](size_t i) { return 150 + (i % 8) * 1000; };
    InFreshThread([&] {
        for (size_t i = 0; i < 400; ++i)
        {
            handed.push_back(heap.Malloc(sizeOf(i)));
            ASSERT_NE(handed.back(), nullptr);
            Fill(handed.back(), sizeOf(i), uint8_t(i));
        }
    });
    // Fifty of each size freed by one thread: more than its lists keep, so batches of them
    // are left with the heap for other threads when it ends.
    InFreshThread([&] {
        for (size_t i = 0; i < handed.size(); ++i)
        {
            EXPECT_TRUE(Check(handed[i], sizeOf(i), uint8_t(i)));
            heap.Free(handed[i]);
        }
    });
    EXPECT_LT(heap.GetStats().topSize, topBefore);
    InFreshThread([&] {
        void* p = heap.Malloc(150);
        EXPECT_NE(std::find(handed.begin(), handed.end(), p), handed.end());
        heap.Free(p);
        heap.FlushThreadCache();   // its own chunks and the batches left with the heap
        EXPECT_EQ(heap.GetStats().topSize, topBefore);
    });
    const auto st = heap.GetStats();
    EXPECT_EQ(st.mallocCount, st.freeCount + 1);   // the anchor
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(anchor);
}

TEST(GeneralAllocatorThreadCache, AListThatKeepsOverflowingKeepsMoreBeforeItGivesBack)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    std::vector<void*> handed;
    InFreshThread([&] {
        for (int i = 0; i < 200; ++i)
            handed.push_back(heap.Malloc(150));   // chunk 160: a list keeps 32 at first
    });
    // A second thread frees all 200 and stays alive, its lists untouched. Its list overflows
    // at 33 (17 leave, 16 stay, the limit becomes 64), at 65 (33 leave, the limit becomes
    // 128, its most) and at 129 (65 leave): 115 chunks in three batches are left with the
    // heap and 85 stay. A fixed limit of 32 would have left 170, 17 at a time.
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    std::thread freer([&] {
        for (void* p : handed)
            heap.Free(p);
        std::unique_lock<std::mutex> guard(lock);
        stage = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stage == 1; });
    }
    InFreshThread([&] {
        std::vector<void*> taken;
        for (int i = 0; i < 116; ++i)
            taken.push_back(heap.Malloc(150));
        for (int i = 0; i < 115; ++i)
            EXPECT_NE(std::find(handed.begin(), handed.end(), taken[i]), handed.end()) << i;
        EXPECT_EQ(std::find(handed.begin(), handed.end(), taken[115]), handed.end());
        for (void* p : taken)
            heap.Free(p);
    });
    {
        std::lock_guard<std::mutex> guard(lock);
        stage = 2;
        changed.notify_all();
    }
    freer.join();
    const auto st = heap.GetStats();
    EXPECT_EQ(st.mallocCount, st.freeCount);
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(GeneralAllocatorThreadCache, AThreadOverItsBudgetGivesHalfBackAndLosesNothing)
{
    GeneralAllocator heap;
    ASSERT_TRUE(heap.SetOption(GeneralAllocator::kOptionThreadCache, 1));
    void* anchor = heap.Malloc(100000);   // makes the top; not cached (above 32 KB)
    // Fifty chunks of each cached size from 160 bytes (above the fast limit, so that freed
    // chunks merge) to 32 KB, one of each in turn: 55 sizes up to 1 KB, 20 above, about
    // 11.7 MB, more than a thread's lists (4 MB) and the heap's batches (4 MB) keep together.
    std::vector<size_t> sizes;
    for (int round = 0; round < 50; ++round)
    {
        for (size_t chunk = 160; chunk <= 1024; chunk += 16)
            sizes.push_back(chunk - 8);
        for (size_t chunk = 1024; chunk < 32768;)
        {
            chunk += size_t(1) << (std::bit_width(chunk) - 3);   // four sizes per doubling
            sizes.push_back(chunk - 8);
        }
    }
    auto allocateAll = [&heap, &sizes](std::vector<void*>& blocks) {
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            blocks.push_back(heap.Malloc(sizes[i]));
            ASSERT_NE(blocks.back(), nullptr);
            Fill(blocks.back(), sizes[i], uint8_t(i));
        }
    };
    // Once through first, so that the top has grown to hold it all.
    InFreshThread([&] {
        std::vector<void*> blocks;
        allocateAll(blocks);
        for (void* p : blocks)
            heap.Free(p);
        heap.FlushThreadCache();
    });
    const size_t topBefore = heap.GetStats().topSize;
    std::vector<void*> handed;
    InFreshThread([&] { allocateAll(handed); });
    InFreshThread([&] {
        for (size_t i = 0; i < handed.size(); ++i)
        {
            ASSERT_TRUE(Check(handed[i], sizes[i], uint8_t(i))) << i;
            heap.Free(handed[i]);
        }
        EXPECT_TRUE(heap.CheckConsistency());
    });
    EXPECT_LT(heap.GetStats().topSize, topBefore);   // batches are still left with the heap
    InFreshThread([&] {
        heap.Free(heap.Malloc(150));   // above the fast limit: merges back into the top
        heap.FlushThreadCache();
    });
    EXPECT_EQ(heap.GetStats().topSize, topBefore);
    const auto st = heap.GetStats();
    EXPECT_EQ(st.mallocCount, st.freeCount + 1);   // the anchor
    EXPECT_TRUE(heap.CheckConsistency());
    heap.Free(anchor);
}

TEST(GeneralAllocatorThreadCache, AThreadOutlivingItsHeapLeavesItAlone)
{
    auto heap = std::make_unique<GeneralAllocator>();
    ASSERT_TRUE(heap->SetOption(GeneralAllocator::kOptionThreadCache, 1));
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    std::thread worker([&] {
        heap->Free(heap->Malloc(100));   // the thread's cache now holds a chunk of this heap
        std::unique_lock<std::mutex> guard(lock);
        stage = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stage == 1; });
    }
    heap.reset();   // shuts the heap down while the worker's cache still refers to it
    {
        std::lock_guard<std::mutex> guard(lock);
        stage = 2;
        changed.notify_all();
    }
    worker.join();   // its exit must not touch the destroyed heap
}

TEST(GeneralAllocatorThreadCache, OffByDefault)
{
    GeneralAllocator heap;
    InFreshThread([&heap] {
        void* keep = heap.Malloc(1000);
        const size_t topBefore = heap.GetStats().topSize;
        void* p = heap.Malloc(1000);
        heap.Free(p);
        EXPECT_EQ(heap.GetStats().topSize, topBefore);   // straight back into the top
        heap.Free(keep);
    });
}

} // namespace

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using Zo::StdC::GrowablePool;

uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

struct ChunkLog
{
    std::vector<size_t> requested;
    std::vector<void*> live;
    std::vector<void*> freed;
    bool fail = false;
};

void* LogAlloc(size_t size, void* context)
{
    auto* log = static_cast<ChunkLog*>(context);
    log->requested.push_back(size);
    if (log->fail)
        return nullptr;
    void* p = std::malloc(size);
    log->live.push_back(p);
    return p;
}

void LogFree(void* memory, void* context)
{
    auto* log = static_cast<ChunkLog*>(context);
    log->freed.push_back(memory);
    log->live.erase(std::find(log->live.begin(), log->live.end(), memory));
    std::free(memory);
}

TEST(GrowablePool, DefaultChunkHoldsItemsPerChunkPlusTwo)
{
    ChunkLog log;
    GrowablePool pool(24, 0, 0, nullptr, 0, LogAlloc, LogFree, &log);
    EXPECT_EQ(pool.GetItemSize(), 24u);
    EXPECT_EQ(pool.GetAlignment(), 8u);
    EXPECT_EQ(pool.GetItemsPerChunk(), 128u);
    ASSERT_EQ(log.requested.size(), 1u);
    EXPECT_EQ(log.requested[0], (128 + 2) * 24 + GrowablePool::kChunkOverhead);

    // Every item of the chunk is distinct, aligned and inside the chunk.
    const uintptr_t chunk = Addr(pool.GetChunkList());
    std::set<uintptr_t> items;
    void* item = nullptr;
    while (log.requested.size() == 1 && (item = pool.Allocate()) != nullptr)
    {
        if (log.requested.size() != 1)
            break;
        EXPECT_EQ(Addr(item) % 8, 0u);
        EXPECT_GE(Addr(item), chunk + sizeof(GrowablePool::ChunkHeader));
        EXPECT_LE(Addr(item) + 24, chunk + log.requested[0]);
        EXPECT_TRUE(items.insert(Addr(item)).second);
    }
    // The chunk served at least items-per-chunk + 1 items before the pool grew.
    EXPECT_GE(items.size(), 129u);
    EXPECT_EQ(log.requested.size(), 2u);
}

TEST(GrowablePool, InitRoundsItemSizeAndKeepsSettings)
{
    struct Case
    {
        uint32_t itemSize;
        uint32_t alignment;
        uint32_t expectSize;
        uint32_t expectAlignment;
    };
    const Case cases[] = {
        {1, 0, sizeof(void*), 8}, // holds the link
        {12, 0, 16, 8},
        {24, 16, 32, 16},
        {40, 24, 64, 32}, // alignment raised to a power of two
        {9, 4, 12, 4},
    };
    for (const Case& c : cases)
    {
        ChunkLog log;
        GrowablePool pool(c.itemSize, c.alignment, 4, nullptr, 0, LogAlloc, LogFree, &log);
        EXPECT_EQ(pool.GetItemSize(), std::max<uint32_t>(c.expectSize, c.expectAlignment)) << c.itemSize;
        EXPECT_EQ(pool.GetAlignment(), c.expectAlignment);
        void* p = pool.Allocate();
        EXPECT_EQ(Addr(p) % c.expectAlignment, 0u);
    }
}

TEST(GrowablePool, FreedItemsComeBackAndChunksAreFreedNewestFirst)
{
    ChunkLog log;
    GrowablePool pool(16, 8, 2, nullptr, 0, LogAlloc, LogFree, &log);
    void* a = pool.Allocate();
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
    std::vector<void*> taken{a};
    while (log.requested.size() < 3)
        taken.push_back(pool.Allocate());
    ASSERT_EQ(log.live.size(), 3u);
    const std::vector<void*> madeOrder = log.live;

    EXPECT_TRUE(pool.FreeAllMemory());
    EXPECT_EQ(pool.GetFreeList(), nullptr);
    EXPECT_EQ(pool.GetChunkList(), nullptr);
    EXPECT_EQ(log.freed, std::vector<void*>(madeOrder.rbegin(), madeOrder.rend()));
    // The pool grows again after being emptied.
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(GrowablePool, CallerMemoryIsUsedButNeverFreed)
{
    ChunkLog log;
    alignas(16) static unsigned char memory[256];
    {
        GrowablePool pool(32, 16, 0, memory, sizeof memory, LogAlloc, LogFree, &log);
        EXPECT_TRUE(log.requested.empty());
        EXPECT_EQ(Addr(pool.GetChunkList()), Addr(memory));
        size_t count = 0;
        while (log.requested.empty())
        {
            void* item = pool.Allocate();
            ASSERT_NE(item, nullptr);
            if (!log.requested.empty())
                break;
            EXPECT_LE(Addr(item) + 32, Addr(memory + sizeof memory));
            ++count;
        }
        EXPECT_EQ(count, (sizeof memory - 16) / 32); // header rounded to the alignment
    }
    // The destructor freed the allocated chunk, not the caller's memory.
    EXPECT_EQ(log.freed.size(), 1u);
    EXPECT_TRUE(log.live.empty());
}

TEST(GrowablePool, FailuresReportFalse)
{
    ChunkLog log;
    log.fail = true;
    GrowablePool pool;
    EXPECT_FALSE(pool.Init(16, 8, 4, nullptr, 0, LogAlloc, LogFree, &log));
    EXPECT_EQ(pool.Allocate(), nullptr);
    log.fail = false;
    EXPECT_FALSE(pool.AddMemory(nullptr, 0xFFFFFFFFu));
    alignas(16) static unsigned char small[sizeof(GrowablePool::ChunkHeader) + 8];
    EXPECT_FALSE(pool.AddMemory(small, sizeof small)); // too small for one item
    EXPECT_FALSE(pool.AddMemory(small + 1, sizeof small - 1)); // header would be misaligned
    EXPECT_EQ(pool.GetChunkList(), nullptr);

    GrowablePool noSize; // no item size yet: nothing to add
    EXPECT_FALSE(noSize.AddMemory());
    EXPECT_TRUE(noSize.Init(0));
}

TEST(GrowablePool, AddingMemoryKeepsItemsStillFree)
{
    ChunkLog log;
    GrowablePool pool(16, 8, 4, nullptr, 0, LogAlloc, LogFree, &log);
    std::set<void*> all;
    void* p = nullptr;
    while ((p = pool.Allocate()) != nullptr && log.requested.size() == 1)
        all.insert(p);
    pool.Free(p); // one item of the second chunk back
    for (void* q : all)
        pool.Free(q);
    ASSERT_TRUE(pool.AddMemory());
    // Every item of all three chunks can be taken.
    size_t count = 0;
    while (log.requested.size() == 3 && pool.Allocate())
        ++count;
    EXPECT_GE(count, all.size() + 1 + 5);
}

TEST(GrowablePool, DefaultFunctions)
{
    GrowablePool pool(48);
    std::vector<void*> items;
    for (int i = 0; i < 300; ++i)
    {
        items.push_back(pool.Allocate());
        ASSERT_NE(items.back(), nullptr);
        std::memset(items.back(), i, 48);
    }
    for (void* item : items)
        pool.Free(item);
}

} // namespace

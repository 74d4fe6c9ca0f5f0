#include "Core/AxlKernel/memory/FixedPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

using Zo::StdC::FixedPool;

uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Takes every item and checks that each is aligned and lies wholly inside the memory.
size_t Drain(FixedPool& pool, const void* memory, size_t memorySize, size_t itemSize, size_t alignment)
{
    std::set<uintptr_t> seen;
    while (void* item = pool.Allocate())
    {
        EXPECT_EQ(Addr(item) % alignment, 0u);
        EXPECT_GE(Addr(item), Addr(memory));
        EXPECT_LE(Addr(item) + itemSize, Addr(memory) + memorySize);
        EXPECT_TRUE(seen.insert(Addr(item)).second) << "item handed out twice";
        if (!seen.empty() && seen.size() > 1)
        {
            // Items do not overlap.
            auto it = seen.find(Addr(item));
            if (it != seen.begin())
            {
                EXPECT_GE(Addr(item) - *std::prev(it), itemSize);
            }
        }
    }
    return seen.size();
}

TEST(FixedPool, ItemsFillTheMemory)
{
    alignas(64) static unsigned char memory[1024];
    struct Case
    {
        size_t offset; // of the memory start from a 64-aligned address
        size_t size;
        size_t itemSize;
        size_t alignment;
    };
    const Case cases[] = {
        {0, 100, 2, 4}, // items grow to hold the link
        {0, 96, 8, 8},
        {1, 100, 16, 16}, // the first item is the memory rounded up
        {3, 200, 10, 1},  // unaligned items, links written byte-wise
        {0, 200, 12, 8},  // the item size is rounded up to the alignment
        {0, 100, 24, 0},  // alignment 0 counts as 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.size << "/" << c.itemSize << "/" << c.alignment);
        const size_t alignment = c.alignment ? c.alignment : 1;
        const size_t itemSize = FixedPool::ItemSize(c.itemSize, c.alignment);
        EXPECT_GE(itemSize, sizeof(void*));
        EXPECT_GE(itemSize, c.itemSize);
        EXPECT_EQ(itemSize % alignment, 0u);

        void* start = memory + c.offset;
        FixedPool pool(start, c.size, c.itemSize, c.alignment);
        const uintptr_t first = (Addr(start) + alignment - 1) / alignment * alignment;
        const size_t expected = (Addr(start) + c.size - first) / itemSize;
        EXPECT_EQ(Drain(pool, start, c.size, itemSize, alignment), expected);
    }
}

TEST(FixedPool, SmallItemsOnTheExampleMemory)
{
    alignas(8) static unsigned char memory[100];
    FixedPool pool(memory, sizeof memory, 2, 4);
    // Items of pointer size (8 here), 4-aligned, every one that fits in the 100 bytes.
    EXPECT_EQ(FixedPool::ItemSize(2, 4), sizeof(void*));
    EXPECT_EQ(Drain(pool, memory, sizeof memory, sizeof(void*), 4), sizeof memory / sizeof(void*));
}

TEST(FixedPool, FreedItemsComeBackFirst)
{
    alignas(8) static unsigned char memory[64];
    FixedPool pool(memory, sizeof memory, 16, 8);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_EQ(Addr(b) - Addr(a), 16u);
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Free(nullptr);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.Allocate(), nullptr); // four items in all
}

TEST(FixedPool, NullOrTooSmallMemory)
{
    FixedPool pool;
    pool.Init(nullptr, 100, 8, 8);
    EXPECT_TRUE(pool.IsEmpty());
    alignas(8) static unsigned char memory[4];
    pool.Init(memory, sizeof memory, 8, 8);
    EXPECT_TRUE(pool.IsEmpty());
    pool.Init(memory, 0, 1, 1);
    EXPECT_EQ(pool.Allocate(), nullptr);
}

} // namespace

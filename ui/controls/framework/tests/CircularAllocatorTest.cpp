/*
 * Drives the circular allocator through filling, freeing, wrapping, resetting and resizing, and
 * checks where each block lands. Blocks are taken downward from the top of the buffer, and freeing
 * the oldest one moves the tail so that space can be used again. Most results are compared as
 * offsets from the buffer's start, so they do not depend on where the buffer lies in memory.
 */
#include "ui/controls/framework/CircularAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Zo::AxlWin {
namespace {

// Null becomes -1, which no block inside the buffer can have, so a refused allocation can stand in
// the same list as real offsets.
ptrdiff_t OffsetOf(const CircularAllocator& heap, const void* block)
{
    return block ? static_cast<const char*>(block) - heap.GetBegin() : -1;
}

TEST(CircularAllocatorTest, BlocksAreCarvedDownwardFromTheTop)
{
    CircularAllocator heap(100);
    ASSERT_NE(heap.GetBegin(), nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(heap.GetBegin()) % 8, 0u);
    // 100 - 10 = 90, aligned down to 88; then 78 -> 72, 62 -> 56...
    std::vector<ptrdiff_t> offsets;
    for (int i = 0; i < 7; ++i)
        offsets.push_back(OffsetOf(heap, heap.Allocate(10, 8)));
    EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{88, 72, 56, 40, 24, 8, -1}))
        << "the bottom answers null; no address below the buffer is formed";
}

TEST(CircularAllocatorTest, TheBottomAnswersNullUntilTheOldestBlockIsFreed)
{
    CircularAllocator heap(100);
    void* oldest = heap.Allocate(10, 8);
    void* second = heap.Allocate(10, 8);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(heap.Allocate(10, 8), nullptr);
    EXPECT_EQ(heap.Allocate(4, 8), nullptr) << "free space lies only below the newest, under the buffer's start";
    heap.Free(oldest);
    // tail = 88, head = 8: the 8 bytes below head are free, the top is not (a block would start at 88).
    EXPECT_EQ(heap.GetLargestFree(8), 8u);
    EXPECT_EQ(heap.Allocate(10, 8), nullptr) << "a block never starts at tail";
    // Frees go in the order of allocation: tail moves from 88 to 72, so a block at 88 no longer
    // starts at tail.
    heap.Free(second);
    EXPECT_EQ(OffsetOf(heap, heap.Allocate(10, 8)), 88) << "wrapped to the top, above tail = 72";
    EXPECT_EQ(heap.GetLargestFree(8), 88u - 80u) << "between the newest and the first place above 72";
    EXPECT_EQ(OffsetOf(heap, heap.Allocate(8, 8)), 80);
    // 80 - 1 = 79 aligns down to 72, which is tail, so even one byte is refused.
    EXPECT_EQ(heap.Allocate(1, 8), nullptr);
}

TEST(CircularAllocatorTest, LargestFreeAfterResetLeavesTheFirstAlignedPlace)
{
    CircularAllocator heap(100);
    heap.Allocate(30, 8);
    heap.Reset();
    EXPECT_EQ(heap.GetHead(), heap.GetBegin());
    EXPECT_EQ(heap.GetTail(), heap.GetBegin());
    EXPECT_EQ(heap.GetLargestFree(8), 100u - 8u);
    EXPECT_EQ(heap.GetLargestFree(4), 100u - 8u) << "4 counts as 8";
    ASSERT_EQ(reinterpret_cast<uintptr_t>(heap.GetBegin()) % 16, 0u);
    EXPECT_EQ(heap.GetLargestFree(16), 100u - 16u);

    // 100 - 92 = 8 is already aligned, so the largest size reported above does fit, exactly.
    void* block = heap.Allocate(92, 8);
    EXPECT_EQ(OffsetOf(heap, block), 8);
    EXPECT_EQ(heap.GetCapacity(8), 100u - 8u) << "whatever is in use";
}

TEST(CircularAllocatorTest, ASizeLargerThanTheBufferAnswersNull)
{
    CircularAllocator heap(100);
    EXPECT_EQ(heap.Allocate(101, 8), nullptr);
    // The largest 32-bit size must be refused as well; a plain subtraction from the head could
    // wrap round and look valid.
    EXPECT_EQ(heap.Allocate(0xFFFFFFFFu, 8), nullptr);
    EXPECT_EQ(heap.GetHead(), heap.GetBegin()) << "nothing moved";
    EXPECT_NE(heap.Allocate(90, 8), nullptr);
}

TEST(CircularAllocatorTest, SetSizeKeepsBlocksOnlyForTheSameSize)
{
    CircularAllocator heap(100);
    void* block = heap.Allocate(10, 8);
    heap.SetSize(100);
    EXPECT_EQ(heap.GetHead(), block) << "the same size keeps every block";
    heap.SetSize(200);
    EXPECT_EQ(heap.GetSize(), 200u);
    EXPECT_EQ(heap.GetHead(), heap.GetBegin());
    heap.SetSize(0);
    EXPECT_EQ(heap.GetBegin(), nullptr);
    EXPECT_EQ(heap.Allocate(8, 8), nullptr);
    EXPECT_EQ(heap.GetLargestFree(8), 0u);
    // Without any size set, the allocator has to answer like one resized to 0.
    CircularAllocator none;
    EXPECT_EQ(none.Allocate(1, 8), nullptr);
}

} // namespace
} // namespace Zo::AxlWin

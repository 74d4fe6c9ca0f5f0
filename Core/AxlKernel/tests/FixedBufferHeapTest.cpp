// The fixed-buffer heap: blocks from its buffer while they fit, from the general heap after.

#include "Core/AxlKernel/memory/FixedBufferHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(FixedBufferHeap, SmallBlocksComeFromTheBufferAndLargeOnesFromTheHeap)
{
    Zo::tFixedBufferHeap<512> heap;
    EXPECT_EQ(heap.Capacity(), 496u);
    void* a = heap.Allocate(100);
    void* b = heap.Allocate(200);
    void* big = heap.Allocate(600);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(heap.InBuffer(a));
    EXPECT_TRUE(heap.InBuffer(b));
    EXPECT_FALSE(heap.InBuffer(big));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    std::memset(a, 1, 100);
    std::memset(b, 2, 200);
    std::memset(big, 3, 600);
    // 112 + 16 + 208 + 16 used: 144 left, so 200 more go to the heap.
    void* c = heap.Allocate(200);
    EXPECT_FALSE(heap.InBuffer(c));
    heap.Free(c);
    heap.Free(big);
    heap.Free(a);
    heap.Free(b);
    // Freed blocks merge: the whole buffer is one block again.
    void* whole = heap.Allocate(496);
    EXPECT_TRUE(heap.InBuffer(whole));
    heap.Free(whole);
    heap.Free(nullptr);
}

TEST(FixedBufferHeap, AFreedBlockIsReused)
{
    Zo::tFixedBufferHeap<256> heap;
    void* a = heap.Allocate(32);
    void* b = heap.Allocate(32);
    heap.Free(a);
    EXPECT_EQ(heap.Allocate(20), a);
    heap.Free(b);
}

} // namespace

// The UI allocator: bins chosen by size plus its 16-byte header, large blocks beyond them and
// for alignments above 16, every block 16-aligned and freed from its header alone.

#include "ui/windows/core/UIAllocator.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Counts what reaches the large-block allocator.
class cCountingAllocator final : public Zo::ICoreAllocator
{
public:
    // Both overloads add to the same counter, so the tests need not know which one the bins call
    // for a large block.
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t offset) override
    {
        ++mAllocs;
        return Zo::GetDefaultCoreAllocator()->Alloc(size, name, flags, alignment, offset);
    }
    void* Alloc(size_t size, const char* name, int flags) override
    {
        ++mAllocs;
        return Zo::GetDefaultCoreAllocator()->Alloc(size, name, flags);
    }
    void Free(void* block, size_t size) override
    {
        ++mFrees;
        Zo::GetDefaultCoreAllocator()->Free(block, size);
    }
    int mAllocs = 0;
    int mFrees = 0;
};

TEST(UIAllocator, BinBoundaries)
{
    // size + 16 rounded up to 16, as a bin number; past bin 157 a large block.
    struct Case
    {
        size_t size;
        // The bin is the rounded size / 16 - 1. For 17 bytes, 33 rounds up to 48 and gives bin 2;
        // for 2513, 2529 rounds up to 2544 and gives 158. Larger sizes stay at 158, as 100000
        // shows.
        uint32_t bin;
    } cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {2496, 156}, {2497, 157}, {2512, 157}, {2513, 158}, {100000, 158}};
    for (const Case& c : cases)
        EXPECT_EQ(FixedAllocationBin::BinIndex(c.size), c.bin) << c.size;
}

TEST(UIAllocator, BlocksAreSixteenAlignedAndFreedFromTheirHeader)
{
    cCountingAllocator large;
    FixedAllocationBin bins(&large);
    std::vector<void*> blocks;
    for (size_t size : {size_t(0), size_t(1), size_t(8), size_t(16), size_t(33), size_t(2512), size_t(2513),
                        size_t(9000)}) {
        void* block = bins.Alloc(size, "test", 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        EXPECT_EQ(FixedAllocationBin::BinOf(block), FixedAllocationBin::BinIndex(size));
        // Fills the block to its full requested size. If a block overlapped the header of another,
        // the frees below would read a damaged bin number.
        std::memset(block, 0xAB, size);
        blocks.push_back(block);
    }
    // Only 2513 and 9000 go beyond the bins. The exact count also shows that the small blocks do
    // not draw on this allocator for their memory.
    EXPECT_EQ(large.mAllocs, 2);
    for (void* block : blocks)
        bins.Free(block);
    EXPECT_EQ(large.mFrees, 2);
    // A freed small block is the next one of its bin.
    void* again = bins.Alloc(33, "test", 0);
    // The block of 33 bytes was the only one in bin 3 (49 rounds up to 64), so no other free could
    // have come before it in that bin.
    EXPECT_EQ(again, blocks[4]);
    bins.Free(again);
}

TEST(UIAllocator, AlignedRequests)
{
    cCountingAllocator large;
    FixedAllocationBin bins(&large);
    // An alignment of 16 is what each block has anyway, so the request stays in the bins and the
    // large allocator sees nothing.
    void* sixteen = bins.Alloc(40, "test", 0, 16, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sixteen) % 16, 0u);
    EXPECT_EQ(large.mAllocs, 0);
    for (size_t alignment : {size_t(32), size_t(64), size_t(256)}) {
        void* block = bins.Alloc(40, "test", 0, alignment, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
        // 40 bytes would fit a small bin, but the alignment alone sends the block to the large
        // allocator. Its header then holds the number one past the last bin, which is how Free
        // knows where to return it.
        EXPECT_EQ(FixedAllocationBin::BinOf(block), FixedAllocationBin::kBinCount);
        bins.Free(block);
    }
    EXPECT_EQ(large.mAllocs, 3);
    EXPECT_EQ(large.mFrees, 3);
    bins.Free(sixteen);
    // Freeing null is allowed and does nothing.
    bins.Free(nullptr);
}

TEST(UIAllocator, ChunkSizes)
{
    FixedAllocationBin bins;
    EXPECT_EQ(bins.GetPool(0).GetItemsPerChunk(), 157u);
    EXPECT_EQ(bins.GetPool(157).GetItemsPerChunk(), 5u);
    // The last bin's items are 158 x 16 = 2528 bytes: the largest small request, 2512, plus the
    // header.
    EXPECT_EQ(bins.GetPool(157).GetItemSize(), 2528u);
}

} // namespace

/*
 * Copying raw elements into a reference-counted array is checked for contents, layout and share
 * count, and then for inputs that must yield an array without a block.
 */
#include "graphics/mesh/CopiedBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CopiedBlockTest, TheArrayHoldsItsOwnCopyAndTheOnlyReference)
{
    std::vector<uint16_t> source{1, 2, 3, 4, 5, 6};
    RefCountedArray array = cCopiedBlock::Copy(source.data(), 3, 4); // three 4-byte elements
    ASSERT_NE(array.mData, nullptr);
    EXPECT_EQ(array.mCount, 3u);
    EXPECT_EQ(array.mItemSize, 4);
    EXPECT_EQ(array.mStride, 4);
    EXPECT_EQ(array.GetShareCount(), 1);
    source.assign(6, 9); // the copy is not a view of the source
    uint16_t held[6];
    std::memcpy(held, array.mData, sizeof held);
    EXPECT_EQ(std::vector<uint16_t>(held, held + 6), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    {
        // A second handle shares the block instead of copying it, and leaving the scope gives its
        // reference back.
        RefCountedArray shared = array;
        EXPECT_EQ(array.GetShareCount(), 2);
    }
    EXPECT_EQ(array.GetShareCount(), 1);
}

TEST(CopiedBlockTest, NothingToCopyOrTooManyBytesGiveAnEmptyArrayOfTheItemSize)
{
    const uint8_t byte = 7;
    struct Case
    {
        const char* name;
        uint32_t count;
        uint16_t itemSize;
    };
    // 0x80000000 elements of 4 bytes are 2^33 bytes, which would wrap to 0 in 32 bits. The source
    // is a single byte, so the size must be refused before anything is read.
    for (const Case& c : {Case{"no elements", 0, 12}, Case{"past 32 bits of bytes", 0x80000000u, 4}}) {
        const RefCountedArray array = cCopiedBlock::Copy(&byte, c.count, c.itemSize);
        EXPECT_EQ(array.mCount, 0u) << c.name;
        EXPECT_EQ(array.mData, nullptr) << c.name;
        EXPECT_EQ(array.mItemSize, c.itemSize) << c.name;
        EXPECT_EQ(array.GetBlock(), nullptr) << c.name;
    }
}

} // namespace

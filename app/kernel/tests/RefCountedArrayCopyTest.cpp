/*
 * Checks copying between counted arrays whose elements may differ in width or lie apart in memory.
 * Source arrays are built from vectors, copied into an allocated destination at a start slot, and
 * read back as vectors, so untouched slots are compared too.
 */
#include "app/kernel/render/RefCountedArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The element type sets the stride. An empty vector skips the copy, as its data pointer may be
// null.
template <typename T>
RefCountedArray Array(const std::vector<T>& values)
{
    RefCountedArray a;
    EXPECT_TRUE(a.Allocate(int64_t(values.size()), sizeof(T)));
    if (!values.empty())
        std::memcpy(a.mData, values.data(), values.size() * sizeof(T));
    return a;
}

// Goes through At for each element, so a view with gaps reads correctly where one block copy would
// not.
template <typename T>
std::vector<T> Values(const RefCountedArray& a)
{
    std::vector<T> values(a.mCount);
    for (uint32_t i = 0; i < a.mCount; ++i)
        std::memcpy(&values[i], a.At(i), sizeof(T));
    return values;
}

} // namespace

TEST(RefCountedArrayCopy, IndicesTakeTheBaseAtTheDestinationWidth)
{
    // 32-bit sums written to 16 bits keep their low 16 bits.
    RefCountedArray wide = Array<uint32_t>({0x0001FFFFu, 5, 0x00012345u});
    RefCountedArray narrow;
    ASSERT_TRUE(narrow.Allocate(4, 2));
    // Starts at slot 1 and adds 2: 0x1FFFF becomes 0x20001 and is stored as 0x0001, 5 becomes 7,
    // and 0x12347 is stored as 0x2347. Slot 0 keeps its zero.
    ASSERT_TRUE(CopyIndicesWithBase(wide, narrow, 1, 2));
    EXPECT_EQ(Values<uint16_t>(narrow), (std::vector<uint16_t>{0, 0x0001, 7, 0x2347}));

    // 16-bit indices into 32 bits are whole sums.
    RefCountedArray small = Array<uint16_t>({0xFFFF, 3});
    RefCountedArray big;
    ASSERT_TRUE(big.Allocate(2, 4));
    ASSERT_TRUE(CopyIndicesWithBase(small, big, 0, 0x10000));
    EXPECT_EQ(Values<uint32_t>(big), (std::vector<uint32_t>{0x1FFFF, 0x10003}));

    // Bytes, and base 0 with equal layouts.
    RefCountedArray bytes = Array<uint8_t>({250, 7});
    // The sum is made at the wider width: 250 + 10 gives 260 and does not wrap at 256.
    ASSERT_TRUE(CopyIndicesWithBase(bytes, big, 0, 10));
    EXPECT_EQ(Values<uint32_t>(big), (std::vector<uint32_t>{260, 17}));
    ASSERT_TRUE(CopyIndicesWithBase(small, narrow, 2, 0));
    EXPECT_EQ(Values<uint16_t>(narrow), (std::vector<uint16_t>{0, 0x0001, 0xFFFF, 3}));
}

TEST(RefCountedArrayCopy, CopiesPastTheDestinationAreRefused)
{
    RefCountedArray source = Array<uint16_t>({1, 2, 3});
    RefCountedArray destination;
    ASSERT_TRUE(destination.Allocate(4, 2));
    // Three elements from slot 2 would need five slots, and there are four.
    EXPECT_FALSE(CopyIndicesWithBase(source, destination, 2, 0));
    EXPECT_FALSE(CopyStreamElements(source, destination, 2));
    EXPECT_FALSE(FillSequentialIndices(3, destination, 2, 0));
    uint32_t index = 3;
    // Two elements from slot 3 do not fit either. The index moves on only after a successful copy,
    // so the caller can still rely on it.
    EXPECT_FALSE(CopyStreamRange(source, 0, 2, destination, index));
    EXPECT_EQ(index, 3u);
    // A refused copy writes nothing, not even the part that would have fitted.
    EXPECT_EQ(Values<uint16_t>(destination), (std::vector<uint16_t>{0, 0, 0, 0}));
    // An element wider than the destination's stride.
    RefCountedArray wide = Array<uint32_t>({1});
    EXPECT_FALSE(CopyStreamElements(wide, destination, 0));
}

TEST(RefCountedArrayCopy, StridedElementsAreCopiedOneByOne)
{
    // A view of the second u16 of each 4-byte record.
    RefCountedArray records = Array<uint16_t>({10, 11, 20, 21, 30, 31});
    RefCountedArray view;
    // Shares the block of `records` but begins 2 bytes in. With the stride of 4 set next, it shows
    // 11, 21 and 31.
    view.Assign(records.GetBlock(), records.mData + 2, 3, 2);
    view.mStride = 4;
    RefCountedArray destination;
    ASSERT_TRUE(destination.Allocate(5, 2));
    uint32_t index = 1;
    // The end of the range is exclusive: elements 1 and 2 go to slots 1 and 2, and the index ends
    // at the next free slot, 3.
    ASSERT_TRUE(CopyStreamRange(view, 1, 3, destination, index));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(Values<uint16_t>(destination), (std::vector<uint16_t>{0, 21, 31, 0, 0}));

    ASSERT_TRUE(FillSequentialIndices(2, destination, 3, 40));
    EXPECT_EQ(Values<uint16_t>(destination), (std::vector<uint16_t>{0, 21, 31, 40, 41}));

    RefCountedArray copy;
    ASSERT_TRUE(RefCountedArray::CreateCopy(view, copy));
    // The copy closes the gaps, so its stride falls from 4 to the element width of 2, in a block
    // of its own.
    EXPECT_EQ(copy.mStride, 2u);
    EXPECT_NE(copy.GetBlock(), records.GetBlock());
    EXPECT_EQ(Values<uint16_t>(copy), (std::vector<uint16_t>{11, 21, 31}));
}

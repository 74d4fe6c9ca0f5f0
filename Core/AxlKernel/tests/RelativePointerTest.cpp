/*
 * Checks a four-byte slot that stores an offset instead of an address, measured either from a
 * block's base (Set, Resolve) or from the slot itself (SetFromSelf, GetFromSelf). Offset 0 stands
 * for null in both uses.
 */
#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct Record // a stored record with one pointer slot to an array of uint32_t
{
    uint32_t mCount;
    Zo::tRelativePointer<uint32_t> mValues;
};
static_assert(sizeof(Record) == 8 && offsetof(Record, mValues) == 4);

TEST(RelativePointer, StoresLittleEndianOffsetAndResolvesInsideBlock)
{
    std::vector<unsigned char> block(64, 0);
    auto* rec = reinterpret_cast<Record*>(block.data());
    ASSERT_TRUE(rec->mValues.Set(block.data(), reinterpret_cast<uint32_t*>(block.data() + 0x10)));
    EXPECT_EQ(block[4], 0x10);
    EXPECT_EQ(block[5], 0);
    // 0x10 + 12 * 4 = 64, exactly the end of the block, so twelve elements still resolve.
    EXPECT_EQ(rec->mValues.Resolve(block.data(), block.size(), 12),
              reinterpret_cast<uint32_t*>(block.data() + 0x10));
}

TEST(RelativePointer, RefusesTargetsOutsideTheBlock)
{
    std::vector<unsigned char> block(64, 0);
    Zo::tRelativePointer<uint32_t> slot(60);
    // 60 + 4 = 64 fits the block; two elements would need 68.
    EXPECT_NE(slot.Resolve(block.data(), block.size(), 1), nullptr);
    EXPECT_EQ(slot.Resolve(block.data(), block.size(), 2), nullptr);
    slot.SetOffset(0xFFFFFFFF);
    EXPECT_EQ(slot.Resolve(block.data(), block.size()), nullptr);
    slot.SetOffset(0);
    EXPECT_EQ(slot.Resolve(block.data(), block.size()), nullptr);
    EXPECT_FALSE(slot);
    // A target before the base cannot be stored.
    EXPECT_FALSE(slot.Set(block.data() + 8, reinterpret_cast<uint32_t*>(block.data())));
    EXPECT_TRUE(slot.IsNull());
}

TEST(RelativePointer, ReadsFromUnalignedRecords)
{
    unsigned char raw[9] = {0, 0x34, 0x12, 0, 0, 0, 0, 0, 0};
    Zo::tRelativePointer<char> slot;
    // Copying the bytes out avoids a misaligned access; 34 12 00 00 reads as 0x1234.
    std::memcpy(&slot, raw + 1, 4);
    EXPECT_EQ(slot.Offset(), 0x1234u);
}

} // namespace

namespace {

TEST(RelativePointer, SelfRelativeSlotsFollowTheirBlock)
{
    struct Pair
    {
        uint32_t mValue;
        Zo::tRelativePointer<uint32_t> mLink; // to mValue, 4 bytes back
    };
    Pair a{7, {}};
    ASSERT_TRUE(a.mLink.SetFromSelf(&a.mValue));
    EXPECT_EQ(int32_t(a.mLink.Offset()), -4);
    Pair b;
    std::memcpy(&b, &a, sizeof a); // the block moves as a whole
    b.mValue = 9;
    // Getting 9 and not 7 shows that the copied link leads to b's own value, not back to a.
    EXPECT_EQ(*b.mLink.GetFromSelf(), 9u);
    // A slot aimed at itself has distance 0, which is the null mark, so it is refused, and the
    // slot that held -4 then reads as null.
    EXPECT_FALSE(b.mLink.SetFromSelf(reinterpret_cast<const uint32_t*>(&b.mLink)));
    EXPECT_EQ(b.mLink.GetFromSelf(), nullptr);
}

} // namespace

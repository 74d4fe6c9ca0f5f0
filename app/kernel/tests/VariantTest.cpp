/*
 * Shows where a cVariant keeps its data: up to 12 bytes inside the object, more by pointing at the
 * caller's memory until MakeOwned or AssignCopy gives it a block of its own. The fixture puts a
 * counting allocator in slot 3, and a value must be given that slot before it allocates. The live
 * count has to be zero after each test.
 */
#include "app/kernel/Variant.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Counts the blocks of one allocator slot.
class CountingAllocator : public Zo::ICoreAllocator
{
public:
    // Drops the last two arguments and forwards, so a block is counted once whichever overload is
    // called.
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int) override
    {
        EXPECT_STREQ(name, "OV_App/cVariant");
        ++mLive;
        return std::malloc(size);
    }
    void Free(void* block, size_t) override
    {
        --mLive;
        std::free(block);
    }
    int mLive = 0;
};

class Variant : public ::testing::Test
{
protected:
    void SetUp() override { cVariant::SetSlotAllocator(3, &mAllocator); }
    // Runs after the test body's variants are destroyed, so their blocks must be back. The slot is
    // emptied because mAllocator goes away with the fixture.
    void TearDown() override
    {
        cVariant::SetSlotAllocator(3, nullptr);
        EXPECT_EQ(mAllocator.mLive, 0);
    }
    CountingAllocator mAllocator;
};

TEST_F(Variant, TwelveBytesLieInlineThirteenAreReferenced)
{
    unsigned char twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    cVariant small(49, 12, twelve);
    EXPECT_EQ(small.GetState() & (cVariant::kStateHeld | cVariant::kStateReferenced), 0);
    EXPECT_NE(small.GetData(), twelve);
    EXPECT_EQ(std::memcmp(small.GetData(), twelve, 12), 0);
    EXPECT_EQ(small.GetSize(), 12u);

    unsigned char thirteen[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    cVariant large(0, 13, thirteen);
    large.SetAllocatorSlot(3);
    EXPECT_EQ(large.GetState() & 0x30, 0x30);
    EXPECT_EQ(large.GetData(), thirteen);
    // The first allocation, which is why the slot was chosen just before.
    large.MakeOwned();
    EXPECT_EQ(mAllocator.mLive, 1);
    EXPECT_NE(large.GetData(), thirteen);
    EXPECT_EQ(large.GetState() & cVariant::kStateReferenced, 0);
    // Changing the source afterwards proves that the owned bytes are separate.
    thirteen[12] = 99;
    EXPECT_EQ(static_cast<const unsigned char*>(large.GetData())[12], 13);
}

TEST_F(Variant, StringSizes)
{
    // The first argument is the character width, and the terminator counts: (3 + 1) * 2 = 8. A
    // width of 3 is no character type and gives 0.
    EXPECT_EQ(cVariant::DataSize(2, u"abc"), 8u);
    EXPECT_EQ(cVariant::DataSize(1, "abc"), 4u);
    EXPECT_EQ(cVariant::DataSize(4, U"abc"), 16u);
    EXPECT_EQ(cVariant::DataSize(3, "abc"), 0u);

    const char16_t* text = u"a longer text";
    cVariant value(uint16_t(cVariant::kTypeString | 3), 2, text);
    value.SetAllocatorSlot(3);
    EXPECT_EQ(value.GetData(), text);
    cVariant copy;
    copy.SetAllocatorSlot(3);
    copy.AssignCopy(value);
    EXPECT_NE(copy.GetData(), text);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(copy.GetData())), text);
}

TEST_F(Variant, ArraysCopiedByStride)
{
    // Every other int of the source: stride 8, element 4.
    const int32_t source[6] = {1, -1, 2, -1, 3, -1};
    // Three elements of 4 bytes, 8 bytes apart, pick indexes 0, 2 and 4. The owned copy is packed,
    // so its stride drops to 4.
    cVariant value = cVariant::ReferenceArray(9, source, 3, 4, 8);
    value.SetAllocatorSlot(3);
    EXPECT_EQ(value.GetData(), source);
    value.MakeOwned();
    const auto* owned = static_cast<const int32_t*>(value.GetData());
    EXPECT_EQ(owned[0], 1);
    EXPECT_EQ(owned[1], 2);
    EXPECT_EQ(owned[2], 3);
    EXPECT_EQ(value.GetSourceStride(), 4);

    const char* words[2] = {"one", "three"};
    // The source is a table of pointers, so the stride is a pointer's size. Owning it copies both
    // the table and the strings it points to.
    cVariant strings = cVariant::ReferenceArray(uint16_t(cVariant::kTypeString | 2), words, 2, 1, sizeof(char*));
    strings.SetAllocatorSlot(3);
    strings.MakeOwned();
    const auto* table = static_cast<const char* const*>(strings.GetData());
    EXPECT_NE(table, words);
    EXPECT_STREQ(table[0], "one");
    EXPECT_STREQ(table[1], "three");
    EXPECT_NE(table[1], words[1]);

    // A reference to an owned array owns nothing.
    cVariant view;
    // The view is destroyed before strings. If it freed the shared block too, the live count would
    // end below zero.
    view.AssignRef(strings);
    EXPECT_EQ(view.GetData(), strings.GetData());
    EXPECT_NE(view.GetState() & cVariant::kStateReferenced, 0);
}

} // namespace

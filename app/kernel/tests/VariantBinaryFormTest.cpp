/*
 * Fixes the stored form of a variant byte by byte: two bytes of type, two of flags, then the body,
 * with numbers in big-endian order. Values are written to a memory stream and compared with
 * literal bytes, or read back and compared with the value they came from. Malformed input must be
 * refused and must leave the target without a type. Stored flags describe the writer's memory, so
 * reading must not take ownership from them.
 */
#include "app/kernel/VariantBinaryForm.h"

#include "StreamBytes.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const ZoVariant& value)
{
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    EXPECT_TRUE(OV::WriteVariant(&stream, value));
    return KernelTest::Bytes(stream);
}

bool ReadBack(const Bytes& bytes, ZoVariant& value)
{
    // The stream holds exactly the given bytes, so a body that claims more runs into the end of
    // the stream.
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, bytes);
    return OV::ReadVariant(&stream, value);
}

TEST(VariantBinaryForm, WritesBigEndianBodies)
{
    const std::string ab = "ab";
    ZoVariant text;
    text.SetString8(&ab);
    // type 18, the flags as held, length 2, the two characters.
    const uint16_t flags = text.GetFlags();
    EXPECT_EQ(Written(text), (Bytes{0x00, 0x12, uint8_t(flags >> 8), uint8_t(flags), 0, 0, 0, 2, 'a', 'b'}));

    EXPECT_EQ(Written(ZoVariant(int32_t(0x01020304))), (Bytes{0x00, 0x09, 0, 0, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(Written(ZoVariant(true)), (Bytes{0x00, 0x01, 0, 0, 0x01}));
    EXPECT_EQ(Written(ZoVariant(1.0f)), (Bytes{0x00, 0x0D, 0, 0, 0x3F, 0x80, 0x00, 0x00}));

    // One character with two different bytes shows both rules at once: the length counts
    // characters (1, not 2), and each character is written high byte first.
    const std::u16string wide = u"\x0102";
    ZoVariant text16;
    text16.SetString16(&wide);
    const Bytes written16 = Written(text16);
    EXPECT_EQ(Bytes(written16.begin() + 4, written16.end()), (Bytes{0, 0, 0, 1, 0x01, 0x02}));

    const float floats[2] = {1.0f, 2.0f};
    ZoVariant array;
    array.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, floats, 4, 2);
    // The flags are taken from the value because Assign may hold others than it was given. After
    // them come the count 2, the element size 4 and the elements, with 1.0f as 3F 80 00 00.
    const uint16_t arrayFlags = array.GetFlags();
    EXPECT_EQ(Written(array), (Bytes{0x00, 0x0D, uint8_t(arrayFlags >> 8), uint8_t(arrayFlags), 0, 0, 0, 2, 0, 0, 0,
                                     4, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0}));

    // A key: its 16 payload bytes as they lie in memory.
    ZoVariant key;
    // The first word comes out as 44 33 22 11, unlike the int32 above, since a key is not turned
    // to big-endian. The fourth word, not given here, is zero.
    key.SetKey(ZoVariant::Key{{0x11223344, 0x55667788, 0x99AABBCC}});
    EXPECT_EQ(Written(key), (Bytes{0x00, 0x20, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB,
                                   0xAA, 0x99, 0, 0, 0, 0}));
}

TEST(VariantBinaryForm, ValuesReadBackAsWritten)
{
    const std::string word = "word";
    const std::u16string wide = u"wide";
    // The empty string in the middle checks that an element of length zero doesn't end the list or
    // shift the ones after it.
    const std::string words[3] = {"one", "", "three"};
    const float floats[3] = {1.5f, -2.0f, 0.25f};
    std::vector<ZoVariant> values(8);
    values[0].SetInt32(-5);
    values[1].SetString8(&word);
    values[2].SetString16(&wide);
    values[3].Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, floats, 4, 3);
    values[4].Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, words,
                     sizeof(std::string), 3);
    values[5].SetKey(ZoVariant::Key{{1, 2, 3}});
    values[6].SetUInt64(0x0102030405060708ull);
    // An array without elements or data must come back as an array of count 0.
    values[7].Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, nullptr, 4, 0);
    for (const ZoVariant& value : values) {
        ZoVariant read;
        ASSERT_TRUE(ReadBack(Written(value), read)) << "type " << value.GetType();
        EXPECT_EQ(read.GetType(), value.GetType());
        EXPECT_EQ(read.GetCount(), value.GetCount());
        EXPECT_TRUE(VariantsEqual(read, value)) << "type " << value.GetType();
    }
    ZoVariant read;
    ASSERT_TRUE(ReadBack(Written(values[4]), read));
    // The elements are string objects owned by read, so this pointer is good just as long as read
    // keeps its value.
    const auto* strings = static_cast<const std::string*>(read.GetDataPtr());
    EXPECT_EQ(strings[0], "one");
    EXPECT_EQ(strings[2], "three");
}

TEST(VariantBinaryForm, RefusesWhatNoValueCanBe)
{
    // Each row breaks one rule. 0x7FFFFFFF elements of 4 bytes need more than 32 bits for their
    // total, so the product must not wrap. The int32 array with element size 8 does have its eight
    // bytes, so the size itself has to be checked. 0x00100000 elements of size 0 come to a total
    // of 0 bytes, which a check against the stream's length would let through.
    const struct
    {
        const char* mWhat;
        Bytes mBytes;
    } cases[] = {
        {"empty stream", {}},
        {"ends inside the body", {0x00, 0x09, 0, 0, 0x01, 0x02}},
        {"string longer than the stream", {0x00, 0x12, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}},
        {"counted reference", {0x00, 0x11, 0, 0, 0, 0, 0, 0}},
        {"indirect value", {0x00, 0x09, 0x00, 0x40, 0, 0, 0, 5}},
        {"more elements than bytes", {0x00, 0x09, 0x00, 0x90, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4, 0, 0, 0, 1}},
        {"element size of another type", {0x00, 0x09, 0x00, 0x90, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"raw elements of no size", {0x00, 0x20, 0x00, 0x90, 0x00, 0x10, 0, 0, 0, 0, 0, 0}},
        {"string elements beyond the stream", {0x00, 0x12, 0x00, 0x90, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 16, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts as a valid int32, so the unknown type afterwards proves that a failed read resets
        // the value instead of keeping the old one or half of the new.
        ZoVariant value(int32_t(9));
        EXPECT_FALSE(ReadBack(c.mBytes, value)) << c.mWhat;
        EXPECT_EQ(value.GetType(), kVariantTypeUnknown) << c.mWhat;
    }
}

TEST(VariantBinaryForm, WritingRefusesCountedReferencesAndIndirectValues)
{
    ZoVariant counted;
    // A counted reference stands for a live object, which bytes can't carry. Writing refuses it
    // just as reading refuses type 0x11 above.
    counted.Assign(kVariantTypeIUnknownRC, kVariantFlagReference, nullptr, 8, 1);
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    EXPECT_FALSE(OV::WriteVariant(&stream, counted));
}

TEST(VariantBinaryForm, EqualityFollowsTheBytes)
{
    EXPECT_FALSE(VariantsEqual(ZoVariant(int32_t(5)), ZoVariant(uint32_t(5))));
    EXPECT_TRUE(VariantsEqual(ZoVariant(int32_t(5)), ZoVariant(int32_t(5))));
    EXPECT_FALSE(VariantsEqual(ZoVariant(int32_t(5)), ZoVariant(int32_t(6))));
}

} // namespace

namespace {

TEST(VariantBinaryForm, ALockedTargetTakesTheStoredType)
{
    ZoVariant target(int32_t(1));
    // The lock is added to the flags already held. Reading must still replace the type, or the
    // float's bytes would be taken for an int32.
    target.SetFlags(uint16_t(target.GetFlags() | kVariantFlagTypeLocked));
    ASSERT_TRUE(ReadBack(Written(ZoVariant(2.5f)), target));
    EXPECT_EQ(target.GetType(), kVariantTypeFloat);
    EXPECT_EQ(*target.GetFloatPtr(), 2.5f);
}

} // namespace

namespace {

TEST(VariantBinaryForm, StoredOwnershipFlagsAreNotTakenAsHeld)
{
    // An inline int32 whose stored flags claim a block of its own (0x04 owned, 0x08 copy).
    ZoVariant value;
    ASSERT_TRUE(ReadBack({0x00, 0x09, 0x00, 0x0C, 0, 0, 0, 5}, value));
    EXPECT_EQ(*value.GetInt32Ptr(), 5);
    // Were the stored bits believed, clearing the value would try to free a block that was not
    // allocated.
    EXPECT_EQ(value.GetFlags() & (kVariantFlagOwned | kVariantFlagHeap | kVariantFlagReference), 0);

    // Elements said to lie in the caller's memory (0x20) with the owned bit: read into a
    // block the value owns, freed once (the sanitizer checks both).
    ASSERT_TRUE(ReadBack({0x00, 0x0A, 0x00, 0x24, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 9}, value));
    // The body holds count 2, element size 4 and the elements 7 and 9.
    EXPECT_EQ(value.GetCount(), 2u);
    EXPECT_EQ(static_cast<const uint32_t*>(value.GetDataPtr())[1], 9u);
    EXPECT_EQ(value.GetFlags() & kVariantFlagReference, 0);
    // Frees the block here, with the destructor still to run, so the value must also forget the
    // block.
    value.Clear(true);
}

} // namespace

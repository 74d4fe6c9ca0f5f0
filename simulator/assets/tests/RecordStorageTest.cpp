// Record storage over small types of the test's own: defaults, texts and keys, arrays and
// their growth, nullable sub-records, owner lookups and the release of every block.

#include "simulator/assets/RecordStorage.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/FixedText.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

using testing::Id;

// Registers three nested types, cHolder over cItem over cSub, and runs the storage functions on
// their raw bytes. Records hold 32-bit arena slots instead of pointers, so the tests read a slot
// and resolve it through the global cRecordArena. SetUp has to finish the types before it creates
// the block registry over them. TearDown expects that registry to be empty, so each test frees
// what it creates; buffers taken straight from the arena are not counted there and are freed by
// hand.
FieldDescriptor Field(const char* type, const char* name, uint32_t offset, uint32_t elementSize = 4,
                      const char* subType = "0", uint32_t subSize = 0, int32_t companion = 0, uint32_t count = 1)
{
    return testing::MakeField(type, name, offset, elementSize, subType, subSize, companion, count);
}

// Works on a copy of the descriptor and returns it, so it can wrap a Field call. The default is
// given as raw bits whatever the field's type.
FieldDescriptor WithBits(FieldDescriptor f, uint32_t bits)
{
    f.mDefault.mBits = bits;
    return f;
}
// Only the pointer is stored, so the text has to outlive the descriptor; the string literals used
// here do.
FieldDescriptor WithPointer(FieldDescriptor f, const void* pointer, uint32_t count = 0)
{
    f.mDefault.mPointer = pointer;
    f.mDefault.mCount = count;
    return f;
}

// cSub (8): a int = 7, text char* = "sub".
// cItem (16): name char*, sub nullable:cSub, value float = 1.5, flag bool = 1.
// cHolder (56): items array:cItem (count at +4), names array:char* (count at +12),
//   key Key (key at +4), vec cOVVector3 (no default), label char[8] = "abcdefghijk", on bool = 1.
class RecordStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSubFields[0] = WithBits(Field("int", "a", 0), 7);
        mSubFields[1] = WithPointer(Field("char*", "text", 4), "sub");
        mItemFields[0] = Field("char*", "name", 0);
        // The field itself is a four-byte slot; 8 is the size of the cSub record it may lead to.
        mItemFields[1] = Field("nullable", "sub", 4, 4, "cSub", 8);
        // The bit pattern of 1.5f, since the default is held as an integer.
        mItemFields[2] = WithBits(Field("float", "value", 8), 0x3fc00000u);
        mItemFields[3] = WithBits(Field("bool", "flag", 12, 1), 1);
        // The last argument is the companion offset, counted from the slot: the items slot is at 0
        // and its element count at 0 + 4.
        mHolderFields[0] = Field("array", "items", 0, 4, "cItem", 16, 4);
        mHolderFields[1] = Field("array", "names", 8, 4, "char*", 4, 4);
        // The text slot is at 16 and the parsed key at 16 + 4 = 20, in front of the vector at 32.
        mHolderFields[2] = WithPointer(Field("Key", "key", 16, 4, "0", 0, 4), "");
        mHolderFields[3] = Field("cOVVector3", "vec", 32, 12);
        // Eleven characters for a field of eight, so creating the default has to cut the text.
        mHolderFields[4] = WithPointer(Field("char", "label", 44, 1, "0", 0, 0, 8), "abcdefghijk");
        mHolderFields[5] = WithBits(Field("bool", "on", 52, 1), 1);
        // The registry keeps using these field arrays: FindOwnerField returns pointers into them.
        // They are fixture members so that they last as long as the registry.
        mTypes.Register(mSub, "cSub", Id("cSub"), mSubFields, 2, 8, &kSharedTypeHooks);
        mTypes.Register(mItem, "cItem", Id("cItem"), mItemFields, 4, 16, &kSharedTypeHooks);
        mTypes.Register(mHolder, "cHolder", Id("cHolder"), mHolderFields, 6, 56, &kSharedTypeHooks);
        mTypes.Init();
        CreateRecordBlockRegistry(&mTypes);
    }
    void TearDown() override
    {
        // A leak check for every test. It also fails when an ASSERT leaves a test before its
        // FreeRecord call.
        EXPECT_EQ(GetRecordBlockRegistry().Count(), 0u) << "a block outlived its record";
        DestroyRecordBlockRegistry();
    }

    // Copies four bytes out of the raw record, which avoids a typed read at an arbitrary address.
    // It serves for element counts as well as for slots.
    static uint32_t Slot(const void* record, uint32_t offset)
    {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
        return v;
    }
    // The stored value is an arena slot and not an address, so it has to be resolved before use.
    static const char* Text(const void* record, uint32_t offset)
    {
        return static_cast<const char*>(cRecordArena::Global().Resolve(Slot(record, offset)));
    }
    static uint8_t* At(void* record, uint32_t offset) { return static_cast<uint8_t*>(record) + offset; }
    // Derives the room from the block's length in bytes, which may exceed the element count: 64
    // bytes of 16-byte items are room for 4, even with 3 in use.
    static uint32_t Capacity(uint32_t slot, uint32_t elementSize)
    {
        return GetRecordBlockRegistry().FindBlockAt(slot).mLength / elementSize;
    }

    cTypeRegistry mTypes;
    FieldDescriptor mSubFields[2];
    FieldDescriptor mItemFields[4];
    FieldDescriptor mHolderFields[6];
    TypeDescriptor mSub, mItem, mHolder;
};

TEST_F(RecordStorageTest, DefaultsByKind)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(*At(holder, 52), 1);
    // The vector has no default of its own, so its bytes must come out as zero.
    float vec[3];
    std::memcpy(vec, At(holder, 32), sizeof vec);
    EXPECT_EQ(vec[0], 0.0f);
    EXPECT_EQ(vec[1], 0.0f);
    EXPECT_EQ(vec[2], 0.0f);
    EXPECT_STREQ(reinterpret_cast<const char*>(At(holder, 44)), "abcdefg"); // 7 and a zero
    EXPECT_EQ(Slot(holder, 16), 0u) << "an empty default text holds no block";
    // An array starts without storage: both its slot and its count are zero.
    EXPECT_EQ(Slot(holder, 0), 0u);
    EXPECT_EQ(Slot(holder, 4), 0u);
    FreeRecord(holder);
    EXPECT_EQ(holder, nullptr);
}

TEST_F(RecordStorageTest, AppendsGrowByDoublingWithDefaultedElements)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    // Room after each append: the fourth item fits into the room for 4, and the fifth doubles it
    // to 8.
    const uint32_t expected[] = {1, 2, 4, 4, 8};
    for (uint32_t i = 0; i < 5; ++i)
    {
        void* item = AppendArrayElement(At(holder, 0), nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Slot(holder, 4), i + 1);
        EXPECT_EQ(Capacity(Slot(holder, 0), 16), expected[i]) << i;
        float value;
        std::memcpy(&value, At(item, 8), 4);
        EXPECT_EQ(value, 1.5f);
        EXPECT_EQ(*At(item, 12), 1);
        // Set before any growth, so the text has to survive the moves at the second, third and
        // fifth appends.
        if (i == 0)
        {
            FieldDescriptor name = mItemFields[0];
            SetTextField(At(item, 0), "first", name);
        }
    }
    // The first element's text slot moved with the raw bytes of each growth.
    auto* items = static_cast<uint8_t*>(cRecordArena::Global().Resolve(Slot(holder, 0)));
    EXPECT_STREQ(Text(items, 0), "first");
    FreeRecord(holder);
}

TEST_F(RecordStorageTest, FindOwnerFieldReachesANullableInsideTheThirdElement)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    for (int i = 0; i < 3; ++i)
        AppendArrayElement(At(holder, 0), nullptr);
    auto* items = static_cast<uint8_t*>(cRecordArena::Global().Resolve(Slot(holder, 0)));
    uint8_t* third = items + 2 * 16;
    // This address is 36 bytes into the items block: 36 / 16 gives element 2, and the remainder 4
    // is the offset of sub in cItem.
    EXPECT_EQ(FindOwnerField(third + 4), &mItemFields[1]);
    EXPECT_EQ(FindOwnerField(third + 0), &mItemFields[0]);
    EXPECT_EQ(FindOwnerField(third + 8), nullptr) << "plain fields own nothing";
    EXPECT_EQ(FindOwnerField(At(holder, 0)), &mHolderFields[0]);
    EXPECT_EQ(FindOwnerField(At(holder, 44)), nullptr);
    // A local variable lies in no registered block, so the lookup gives null.
    int outside = 0;
    EXPECT_EQ(FindOwnerField(&outside), nullptr);

    // The nullable gets a sub-record with its defaults, found and freed through its owner.
    void* sub = EnsureNullableRecord(third + 4, nullptr, mItemFields[1]);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(sub), 7);
    EXPECT_STREQ(Text(sub, 4), "sub");
    // The new sub-record is registered with its own type, so fields inside it can be looked up
    // too.
    EXPECT_EQ(FindOwnerField(At(sub, 4)), &mSubFields[1]);
    // Takes the address of the slot, not of the sub-record, and zeroes the slot so that freeing
    // the holder does not release the sub-record again.
    FreeNullableRecordAt(third + 4);
    EXPECT_EQ(Slot(third, 4), 0u);
    FreeRecord(holder);
}

TEST_F(RecordStorageTest, KeyTextsFillAndClearTheKey)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    // The holder's own block is already counted, so the checks below compare against this number
    // and not against zero.
    const size_t before = GetRecordBlockRegistry().Count();
    // The text gives group and instance in hexadecimal with a ! between them; without a type part,
    // mType stays 0.
    SetTextField(At(holder, 16), "0x00000005!0x00000007", mHolderFields[2]);
    EXPECT_STREQ(Text(holder, 16), "0x00000005!0x00000007");
    Zo::ResourceKey key;
    std::memcpy(&key, At(holder, 20), sizeof key);
    EXPECT_EQ(key.mGroup, 5u);
    EXPECT_EQ(key.mInstance, 7u);
    EXPECT_EQ(key.mType, 0u);
    // Only the text takes a new block; the key is stored inside the record.
    EXPECT_EQ(GetRecordBlockRegistry().Count(), before + 1);

    // An empty text frees the block and leaves slot 0, and the key is cleared with it so that it
    // cannot outlast its text.
    SetTextField(At(holder, 16), "", mHolderFields[2]);
    EXPECT_EQ(Slot(holder, 16), 0u);
    std::memcpy(&key, At(holder, 20), sizeof key);
    EXPECT_EQ(key, Zo::ResourceKey{});
    EXPECT_EQ(GetRecordBlockRegistry().Count(), before);
    FreeRecord(holder);
}

TEST_F(RecordStorageTest, FreeingATextArrayReleasesEveryText)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    const size_t before = GetRecordBlockRegistry().Count();
    // Array elements have no field descriptor of their own, so one is made for a text at offset 0
    // of each element.
    FieldDescriptor text = Field("char*", "element", 0);
    auto* names = static_cast<uint8_t*>(AllocateArrayStorage(At(holder, 8), mHolderFields[1], 3));
    ASSERT_NE(names, nullptr);
    // Three elements were asked for, but the room is rounded up to 4, in line with growth by
    // doubling.
    EXPECT_EQ(Capacity(Slot(holder, 8), 4), 4u);
    for (int i = 0; i < 3; ++i)
        SetTextField(names + 4 * i, ("name" + std::to_string(i)).c_str(), text);
    // One block for the array's storage and one for each of the three texts.
    EXPECT_EQ(GetRecordBlockRegistry().Count(), before + 4);

    // A deep copy owns texts of its own.
    void* copy = CreateDefaultRecord(Id("cHolder"));
    CopyRecord(copy, holder, Id("cHolder"));
    EXPECT_NE(Slot(copy, 8), Slot(holder, 8));
    auto* copied = static_cast<uint8_t*>(cRecordArena::Global().Resolve(Slot(copy, 8)));
    // Offset 8 is the third four-byte slot, hence \"name2\".
    EXPECT_STREQ(Text(copied, 8), "name2");
    FreeRecord(copy);

    // Frees what the record owns but not the record itself, so the count returns to the earlier
    // number, which includes the holder, and FreeRecord is still due.
    FreeRecordContents(holder, Id("cHolder"));
    EXPECT_EQ(Slot(holder, 8), 0u);
    EXPECT_EQ(Slot(holder, 12), 0u);
    EXPECT_EQ(GetRecordBlockRegistry().Count(), before);
    FreeRecord(holder);
}

TEST_F(RecordStorageTest, CopyingAnEmptyArrayLeavesNoStorage)
{
    void* source = CreateDefaultRecord(Id("cHolder"));
    void* copy = CreateDefaultRecord(Id("cHolder"));
    // Gives the target storage to lose: copying an empty array over it must free this block, or
    // the count in TearDown would not reach zero.
    AppendArrayElement(At(copy, 0), nullptr);
    CopyRecord(copy, source, Id("cHolder"));
    EXPECT_EQ(Slot(copy, 0), 0u);
    EXPECT_EQ(Slot(copy, 4), 0u);
    FreeRecord(source);
    FreeRecord(copy);
}

TEST_F(RecordStorageTest, SetTextFieldFreesOnlyRegisteredBlocks)
{
    // A record inside a loaded image: its text lies in the image's buffer, which the
    // registry does not know and which must survive the text's replacement.
    cRecordArena& arena = cRecordArena::Global();
    // Taken directly from the arena, so the block registry has no entry for it.
    const uint32_t image = arena.NewText("from the image");
    ASSERT_NE(image, 0u);
    // The size of a cItem, but on the stack: FreeRecord does not apply to it, and its text has to
    // be released through its field.
    uint8_t record[16] = {};
    std::memcpy(record, &image, 4);
    SetTextField(record, "replaced", mItemFields[0]);
    EXPECT_STREQ(Text(record, 0), "replaced");
    EXPECT_GT(arena.BlockSize(image), 0u);
    EXPECT_STREQ(static_cast<const char*>(arena.Resolve(image)), "from the image");
    // A null text frees the replacement, which is registered, so nothing is left for TearDown to
    // find.
    SetTextField(record, nullptr, mItemFields[0]);
    // True only while the block still exists, which shows that the replacement did not release it.
    EXPECT_TRUE(arena.Free(image));
}

TEST_F(RecordStorageTest, AppendingToStorageOutsideTheRegistryMovesTheElements)
{
    // An array read from an image: three elements in a buffer the registry does not know.
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t image = arena.Allocate(3 * 16);
    ASSERT_NE(image, 0u);
    // A recognisable byte in all 48 bytes, to show that the old elements are carried over.
    std::memset(arena.Resolve(image), 0x5A, 3 * 16);
    void* holder = CreateDefaultRecord(Id("cHolder"));
    const uint32_t three = 3;
    // Slot and count are written by hand, so the holder looks like a record with an array of three
    // from an image.
    std::memcpy(At(holder, 0), &image, 4);
    std::memcpy(At(holder, 4), &three, 4);
    ASSERT_NE(AppendArrayElement(At(holder, 0), nullptr), nullptr);
    EXPECT_NE(Slot(holder, 0), image);
    EXPECT_EQ(Slot(holder, 4), 4u);
    auto* moved = static_cast<uint8_t*>(arena.Resolve(Slot(holder, 0)));
    // Byte 47 is the last of the three old 16-byte elements, and byte 48 the first of the appended
    // one.
    EXPECT_EQ(moved[47], 0x5A);
    EXPECT_EQ(moved[48], 0) << "the new element starts zeroed";
    EXPECT_GT(arena.BlockSize(image), 0u) << "the image's buffer is not freed";
    // The elements' bytes are the image's, so their slots must not be released here.
    std::memset(moved, 0, 3 * 16);
    FreeRecord(holder);
    EXPECT_TRUE(arena.Free(image));
}

TEST_F(RecordStorageTest, LocalizedTextsKeepTheirKeyWithTheKeyText)
{
    // The layout is the text slot at 0, the key text slot at 4 and the key at 8. The function
    // takes no descriptor, so callers must provide exactly this order.
    uint8_t storage[20] = {};
    SetLocalizedTextField(storage, "Hello", "0x00000002!0x00000003");
    EXPECT_STREQ(Text(storage, 0), "Hello");
    EXPECT_STREQ(Text(storage, 4), "0x00000002!0x00000003");
    Zo::ResourceKey key;
    std::memcpy(&key, storage + 8, sizeof key);
    EXPECT_EQ(key.mGroup, 2u);
    EXPECT_EQ(key.mInstance, 3u);
    // Setting a field to its own texts changes nothing; empty texts free both and zero the key.
    const uint32_t text = Slot(storage, 0);
    // Both arguments point into the blocks that the field already owns. Freeing those before
    // copying would read released memory.
    SetLocalizedTextField(storage, Text(storage, 0), Text(storage, 4));
    EXPECT_EQ(Slot(storage, 0), text);
    // Null and the empty text have the same effect here.
    SetLocalizedTextField(storage, nullptr, "");
    EXPECT_EQ(Slot(storage, 0), 0u);
    EXPECT_EQ(Slot(storage, 4), 0u);
    std::memcpy(&key, storage + 8, sizeof key);
    EXPECT_EQ(key, Zo::ResourceKey{});
}

TEST_F(RecordStorageTest, InlineTextsAreBoundedByTheirCount)
{
    char field[64];
    std::memset(field, 'y', sizeof field);
    const std::string hundred(100, 'x');
    // False reports that the text was cut: of 100 characters, 63 fit beside the terminator.
    EXPECT_FALSE(WriteFixedText(field, hundred));
    EXPECT_EQ(std::strlen(field), 63u);
    EXPECT_TRUE(WriteFixedText(field, "ab"));
    EXPECT_EQ(std::string(field), "ab");
    // The whole tail is cleared, not just the byte after the text, so equal texts also give equal
    // bytes in an image.
    for (size_t i = 2; i < sizeof field; ++i)
        ASSERT_EQ(field[i], 0) << "no bytes of the longer text stay behind";
    // No terminator at all: the length comes from the array's own size, so the read stops after 4.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ReadFixedText(unterminated).size(), 4u);
}

} // namespace
} // namespace OV

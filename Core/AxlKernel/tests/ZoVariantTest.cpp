/*
 * Pins down how a variant stores, copies, converts and releases values. Small values sit inside
 * the variant, larger ones in an owned heap block, and strings and counted objects carry ownership
 * that flags record. A locked type changes what storing means: the new value is converted into the
 * type already there, and the conversion tests go through bool, integers, floats and text one
 * target at a time. Work passes through a handler table shared by the whole process, so tests that
 * register a handler must put the default back. Counted objects on the stack show whether
 * references taken and given back balance.
 */
#include "Core/AxlKernel/text/ZoVariant.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A counted object that only counts (it lives on the stack of the test).
class CountedObject : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    // Starts at 1 for the test itself, so a final count of 1 means that every reference a variant
    // took was given back.
    int32_t mCount = 1;
};

// Adds the lock and keeps the other flags, so the variant must already hold the type it is to be
// locked to.
void Lock(ZoVariant& v)
{
    v.SetFlags(uint16_t(v.GetFlags() | kVariantFlagTypeLocked));
}

} // namespace

TEST(ZoVariantTest, SmallValuesInlineLargeOnesInAnOwnedHeapBlock)
{
    const float vector4[4] = {1, 2, 3, 4};
    ZoVariant v;
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(v.GetDataPtr(), nullptr);
    // Four floats are 16 bytes and fit inside the variant, so no flag is set.
    ASSERT_TRUE(v.Assign(kVariantTypeVector4, 0, vector4, sizeof(vector4), 1));
    EXPECT_EQ(v.GetFlags(), 0);
    EXPECT_EQ(v.GetCount(), 1u);
    EXPECT_EQ(std::memcmp(v.GetDataPtr(), vector4, sizeof(vector4)), 0);

    const float bbox[6] = {-1, -2, -3, 1, 2, 3};
    ASSERT_TRUE(v.Assign(kVariantTypeBBox, 0, bbox, sizeof(bbox), 1));
    // Six floats are 24 bytes and no longer fit. The caller passed no flags, so the variant itself
    // chose a heap block, copied into it and marked it as owned.
    EXPECT_EQ(v.GetFlags(), kVariantFlagHeap | kVariantFlagCopy | kVariantFlagOwned);
    EXPECT_NE(v.GetDataPtr(), static_cast<const void*>(bbox));
    EXPECT_EQ(std::memcmp(v.GetDataPtr(), bbox, sizeof(bbox)), 0);
    EXPECT_EQ(v.GetCount(), 1u);
    EXPECT_EQ(v.GetElementSize(), sizeof(bbox));

    // Storing again gives the block back (the sanitizer sees a leak otherwise).
    v.SetInt32(7);
    EXPECT_EQ(v.GetType(), kVariantTypeInt32);
    EXPECT_EQ(*v.GetInt32Ptr(), 7);
    EXPECT_EQ(v.GetFlags(), 0);
}

TEST(ZoVariantTest, ReferenceToCallerStorageAndArrays)
{
    int32_t values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZoVariant reference;
    reference.Assign(kVariantTypeInt32, kVariantFlagReference | kVariantFlagArray, values, 4, 10);
    // A reference keeps the caller's address and copies nothing, so the array has to outlive the
    // variant.
    EXPECT_EQ(reference.GetDataPtr(), values);
    EXPECT_EQ(reference.GetCount(), 10u);

    ZoVariant array;
    array.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values, 4, 10);
    // The owned flag was not passed in; the variant adds it because it now has a block to give
    // back.
    EXPECT_EQ(array.GetFlags(), kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy | kVariantFlagOwned);
    EXPECT_NE(array.GetDataPtr(), values);
    EXPECT_EQ(static_cast<int32_t*>(array.GetDataPtr())[9], 9);
    EXPECT_EQ(array.GetCount(), 10u);

    // A copy of a heap array has a block of its own.
    ZoVariant copy(array);
    EXPECT_NE(copy.GetDataPtr(), array.GetDataPtr());
    EXPECT_EQ(static_cast<int32_t*>(copy.GetDataPtr())[5], 5);

    // A locked heap array that gives its storage back is an empty reference.
    Lock(array);
    // Clear(false) gives the storage back but keeps the type. With no block left, the heap and
    // owned flags go, and the variant is left as a reference to nothing with count zero.
    EXPECT_TRUE(array.Clear(false));
    EXPECT_EQ(array.GetType(), kVariantTypeInt32);
    EXPECT_EQ(array.GetFlags() & (kVariantFlagReference | kVariantFlagHeap | kVariantFlagOwned), kVariantFlagReference);
    EXPECT_EQ(array.GetDataPtr(), nullptr);
    EXPECT_EQ(array.GetCount(), 0u);
    // Clear(true) cannot reset a locked type.
    array.Clear(true);
    EXPECT_EQ(array.GetType(), kVariantTypeInt32);
}

TEST(ZoVariantTest, StringsAreOwnedCopies)
{
    std::string text = "hello, a text longer than the small-string buffer";
    ZoVariant v;
    v.SetString8(&text);
    EXPECT_EQ(v.GetType(), kVariantTypeString8);
    // There is no heap flag: a single string is owned through the copy and owned flags, unlike an
    // array of strings.
    EXPECT_EQ(v.GetFlags(), kVariantFlagCopy | kVariantFlagKeepCopy | kVariantFlagOwned);
    text[0] = 'J';
    EXPECT_EQ(*v.GetString8Ptr(), "hello, a text longer than the small-string buffer");

    ZoVariant copy;
    copy = v;
    // Changes the copy in place; the original keeps its text only if operator= made a second
    // string instead of sharing the pointer.
    copy.GetString8Ptr()->assign("changed");
    EXPECT_EQ(*v.GetString8Ptr(), "hello, a text longer than the small-string buffer");

    ZoVariant empty;
    // A null string is stored as an owned empty one, so callers can dereference the pointer
    // afterwards.
    empty.SetString16(nullptr);
    EXPECT_EQ(empty.GetFlags() & kVariantFlagOwned, kVariantFlagOwned);
    ASSERT_NE(empty.GetString16Ptr(), nullptr);
    EXPECT_TRUE(empty.GetString16Ptr()->empty());

    EXPECT_TRUE(v.Clear(true));
    EXPECT_EQ(v.GetType(), kVariantTypeUnknown);
    EXPECT_EQ(v.GetFlags(), 0);
    // The result tells whether there was anything to release, so a second call returns false
    // without being an error.
    EXPECT_FALSE(v.Clear(true)); // nothing left to give back
}

TEST(ZoVariantTest, StringArraysCopyEveryElement)
{
    const std::string strings[3] = {"one", "two, long enough to need a heap buffer of its own", ""};
    ZoVariant v;
    // Each element has to be copied as a std::string. Copying the bytes would leave two strings
    // with the same buffer for the long element, and both would free it.
    v.Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, strings,
             sizeof(std::string), 3);
    ASSERT_EQ(v.GetCount(), 3u);
    EXPECT_EQ(static_cast<std::string*>(v.GetDataPtr())[1], strings[1]);
    ZoVariant copy(v);
    EXPECT_EQ(static_cast<std::string*>(copy.GetDataPtr())[1], strings[1]);
    EXPECT_NE(copy.GetDataPtr(), v.GetDataPtr());
}

TEST(ZoVariantTest, LockedStringWithKeepCopyConvertsIntoAFreshString)
{
    const std::string text = "abc";
    ZoVariant v;
    v.SetString8(&text);
    Lock(v);
    v.Clear(false);
    // The owned flag is gone because no string is held any more, but the copy and keep-copy flags
    // remain with the lock. They make the next store create a new string instead of writing into
    // the released one.
    EXPECT_EQ(v.GetFlags(), kVariantFlagTypeLocked | kVariantFlagCopy | kVariantFlagKeepCopy);
    EXPECT_EQ(v.GetType(), kVariantTypeString8);
    v.SetInt32(-42);
    EXPECT_EQ(v.GetType(), kVariantTypeString8);
    EXPECT_EQ(*v.GetString8Ptr(), "-42");
    EXPECT_NE(v.GetFlags() & kVariantFlagOwned, 0);
}

TEST(ZoVariantTest, LockedIntegerConvertsAssignedValues)
{
    ZoVariant v(int32_t(5));
    Lock(v);
    v.SetFloat(3.9f);
    EXPECT_EQ(v.GetType(), kVariantTypeInt32);
    // Conversion drops the fraction instead of rounding, so 3.9 gives 3.
    EXPECT_EQ(*v.GetInt32Ptr(), 3);
    EXPECT_NE(v.GetFlags() & kVariantFlagTypeLocked, 0);

    // operator= into a locked variant converts too.
    ZoVariant source(uint64_t(0x100000007ull));
    v = source;
    EXPECT_EQ(v.GetType(), kVariantTypeInt32);
    // 0x100000007 is 2^32 + 7; an int32 keeps the low 32 bits, which leaves 7.
    EXPECT_EQ(*v.GetInt32Ptr(), 7);

    // Setting a value of the locked type stores it directly.
    v.SetInt32(99);
    EXPECT_EQ(*v.GetInt32Ptr(), 99);
}

TEST(ZoVariantTest, TypedGettersOfAnotherTypeGiveZero)
{
    ZoVariant v(1.5f);
    EXPECT_EQ(*v.GetFloatPtr(), 1.5f);
    // A getter of the wrong type returns a pointer to a zero value, not null, so it can be
    // dereferenced without a type check first.
    EXPECT_EQ(*v.GetInt32Ptr(), 0);
    EXPECT_EQ(*v.GetUInt32Ptr(), 0u);
    EXPECT_FALSE(*v.GetBoolPtr());
    ZoVariant b(true);
    EXPECT_TRUE(*b.GetBoolPtr());
    // A "void" variant is read as any type.
    uint32_t raw = 0x3F800000u;
    ZoVariant untyped;
    untyped.Assign(kVariantTypeVoid, kVariantFlagReference, &raw, 4, 1);
    // The four bytes are reinterpreted, not converted: 0x3F800000 is the IEEE 754 pattern of 1.0f,
    // whereas a conversion would give about 1.07e9.
    EXPECT_EQ(*untyped.GetFloatPtr(), 1.0f);
}

TEST(ZoVariantTest, String8GivesBackWhatTheVariantOwnedFirst)
{
    CountedObject object;
    ZoVariant v;
    // With reference and copy flags together the variant takes a counted reference of its own, so
    // the count goes from 1 to 2.
    v.Assign(kVariantTypeIUnknownRC, kVariantFlagReference | kVariantFlagCopy, &object, sizeof(void*), 1);
    ASSERT_EQ(object.mCount, 2);
    // The owned reference is given back before the text is stored.
    const std::string text = "quillmoor";
    // Overwriting the pointer without releasing it first would leave the count at 2 for good.
    v.SetString8(&text);
    EXPECT_EQ(object.mCount, 1);
    EXPECT_EQ(v.GetType(), kVariantTypeString8);
    ASSERT_NE(v.GetString8Ptr(), nullptr);
    EXPECT_EQ(*v.GetString8Ptr(), "quillmoor");

}

TEST(ZoVariantTest, CountedReferences)
{
    CountedObject object;
    {
        // A copied reference takes a reference of its own and gives it back.
        ZoVariant v;
        v.Assign(kVariantTypeIUnknownRC, kVariantFlagReference | kVariantFlagCopy, &object, sizeof(void*), 1);
        EXPECT_EQ(object.mCount, 2);
        EXPECT_NE(v.GetFlags() & kVariantFlagOwned, 0);
        ZoVariant copy(v);
        EXPECT_EQ(object.mCount, 3);
    }
    EXPECT_EQ(object.mCount, 1);

    // A plain reference to the caller's object takes none.
    {
        ZoVariant v;
        v.Assign(kVariantTypeIUnknownRC, kVariantFlagReference, &object, sizeof(void*), 1);
        EXPECT_EQ(object.mCount, 1);
        // Without the copy flag the variant does not own the reference, so its destructor must not
        // release it. Otherwise the count would fall to 0 here.
        EXPECT_EQ(v.GetFlags() & kVariantFlagOwned, 0);
    }
    EXPECT_EQ(object.mCount, 1);

    // Through the indirection slot, and as a heap array with a null element.
    Zo::COM::IRefCount* slot = &object;
    {
        ZoVariant v;
        // The payload is the address of a pointer to the object. The variant has to follow the
        // slot once before it can take the reference.
        v.Assign(kVariantTypeIUnknownRC, kVariantFlagReference | kVariantFlagIndirect | kVariantFlagCopy, &slot,
                 sizeof(void*), 1);
        EXPECT_EQ(object.mCount, 2);
        Zo::COM::IRefCount* array[3] = {&object, nullptr, &object};
        ZoVariant heap;
        heap.Assign(kVariantTypeIUnknownRC, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, array,
                    sizeof(void*), 3);
        // The first variant holds one reference and the array adds one for each non-null element:
        // 2 + 2 = 4. The null in the middle is skipped, both here and on release, and leaving the
        // block returns the count to 1.
        EXPECT_EQ(object.mCount, 4);
    }
    EXPECT_EQ(object.mCount, 1);
}

TEST(ZoVariantTest, RawCopyOfAnOwnedCountedReferenceTakesAReference)
{
    CountedObject object;
    {
        // The assign operation given the reference flag alone leaves an owned reference without
        // the copy flag, which operator= copies as raw payload bytes.
        ZoVariant v;
        ZoVariant reference;
        reference.Assign(kVariantTypeVoid, kVariantFlagReference, &object, sizeof(void*), 1);
        // Braces are needed here and on the next line: with parentheses, the name inside
        // uint16_t(...) would be read as a parameter and the line would declare a function.
        ZoVariant type{uint16_t(kVariantTypeIUnknownRC)};
        ZoVariant flags{uint16_t(kVariantFlagReference)};
        // The assign operation expects its inputs in this order: value, type, flags.
        ZoVariant* inputs[3] = {&reference, &type, &flags};
        ASSERT_TRUE(ZoVariant::Dispatch(kVariantOpAssign, &v, inputs, 3, nullptr, 0));
        ASSERT_EQ(v.GetFlags(), kVariantFlagReference | kVariantFlagOwned);
        EXPECT_EQ(object.mCount, 2);
        {
            ZoVariant copy;
            copy = v;
            EXPECT_EQ(copy.GetDataPtr(), &object);
            // Both variants now hold the object as owned and will both release it. A raw copy that
            // took no reference of its own would therefore give back one too many: the count runs
            // 1, 2, 3, then 2 and 1 as the variants go.
            EXPECT_EQ(object.mCount, 3);
        }
        EXPECT_EQ(object.mCount, 2);
    }
    EXPECT_EQ(object.mCount, 1); // released once per reference taken
}

namespace {
// A global, because a handler is a plain function without a context argument. Tests reset it
// before counting.
int gCustomCalls = 0;
bool CustomHandler(int32_t, ZoVariant*, ZoVariant* const*, uint32_t, ZoVariant* const*, uint32_t)
{
    ++gCustomCalls;
    return true;
}
} // namespace

TEST(ZoVariantTest, HandlerRegistry)
{
    EXPECT_EQ(ZoVariant::GetHandler(40, 1), &ZoVariant::DefaultHandler); // hash map, nothing registered
    EXPECT_EQ(ZoVariant::GetHandler(kVariantOpAssign, kVariantTypeBBox), &ZoVariant::DefaultHandler);

    // Registering returns the handler that was there before, which lets a caller restore it.
    EXPECT_EQ(ZoVariant::RegisterHandler(40, 1, &CustomHandler), &ZoVariant::DefaultHandler);
    EXPECT_EQ(ZoVariant::GetHandler(40, 1), &CustomHandler);
    ZoVariant v(true);
    gCustomCalls = 0;
    // The variant holds a bool, so its type selects the handler registered above under type 1.
    EXPECT_TRUE(ZoVariant::Dispatch(40, &v, nullptr, 0, nullptr, 0));
    EXPECT_EQ(gCustomCalls, 1);
    // The table is shared by all variants, so a handler left in place would also act in later
    // tests.
    EXPECT_EQ(ZoVariant::RegisterHandler(40, 1, &ZoVariant::DefaultHandler), &CustomHandler);

    // The default handler knows operations 1 to 3 only.
    EXPECT_FALSE(ZoVariant::Dispatch(40, &v, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(ZoVariant::DefaultHandler(0, &v, nullptr, 0, nullptr, 0));

    // A handler in the table serves every variant of its type.
    EXPECT_EQ(ZoVariant::RegisterHandler(kVariantOpRelease, kVariantTypeBBox, &CustomHandler), &ZoVariant::DefaultHandler);
    EXPECT_EQ(ZoVariant::GetHandler(kVariantOpRelease, kVariantTypeBBox), &CustomHandler);
    // Must be undone: the custom handler reports success but frees nothing, so later bbox variants
    // would leak their heap blocks.
    ZoVariant::RegisterHandler(kVariantOpRelease, kVariantTypeBBox, &ZoVariant::DefaultHandler);
}

TEST(ZoVariantTest, TypeNames)
{
    EXPECT_STREQ(GetVariantTypeName(kVariantTypeIUnknownRC), "IUnknownRC");
    EXPECT_STREQ(GetVariantTypeName(kVariantTypeBBox), "bbox");
    EXPECT_STREQ(GetVariantTypeName(kVariantTypeString16), "string16");
    // Numbers without a type, inside the range or far beyond it, give null, so a caller has to
    // check before printing.
    EXPECT_EQ(GetVariantTypeName(4), nullptr);
    EXPECT_EQ(GetVariantTypeName(58), nullptr);
    EXPECT_EQ(GetVariantTypeName(1000), nullptr);
}

// ---- conversions -----------------------------------------------------------------------------

namespace {

// The text is stored first and locked second; afterwards every store through v is converted to
// text.
void MakeLockedString8(ZoVariant& v, const std::string& initial)
{
    v.SetString8(&initial);
    Lock(v);
}

} // namespace

TEST(ZoVariantConvertTest, IntoBool)
{
    ZoVariant v(false);
    Lock(v);
    const std::string falseText = "false";
    v.SetString8(&falseText);
    EXPECT_TRUE(*v.GetBoolPtr()); // any non-empty text is true
    const std::string empty;
    v.SetString8(&empty);
    EXPECT_FALSE(*v.GetBoolPtr());
    // NaN compares unequal to zero, so it counts as true.
    v.SetDouble(std::nan(""));
    EXPECT_TRUE(*v.GetBoolPtr());
    // The low 32 bits of 2^40 are all zero, so a conversion that narrowed to 32 bits first would
    // wrongly give false.
    v.SetInt64(int64_t(1) << 40);
    EXPECT_TRUE(*v.GetBoolPtr());
    v.SetUInt8(0);
    EXPECT_FALSE(*v.GetBoolPtr());
    const float vector3[3] = {1, 1, 1};
    v.Assign(kVariantTypeVector3, 0, vector3, sizeof(vector3), 1);
    EXPECT_FALSE(*v.GetBoolPtr());
    EXPECT_EQ(v.GetType(), kVariantTypeBool);
}

TEST(ZoVariantConvertTest, BoolSurvivesTheWayToTextAndBack)
{
    for (bool value : {false, true}) {
        ZoVariant text;
        MakeLockedString8(text, "");
        text.SetBool(value);
        ASSERT_EQ(text.GetString8Ptr()->size(), 1u);
        // True is written as "T" and false as a single zero character, not as an empty text.
        EXPECT_EQ((*text.GetString8Ptr())[0], value ? 'T' : '\0');

        // Starts with the opposite value, so a conversion that did nothing would be noticed. For
        // false the source text has one character, which is zero, and it must still read as false
        // although it is not empty.
        ZoVariant back(!value);
        Lock(back);
        back = text;
        EXPECT_EQ(back.GetType(), kVariantTypeBool);
        EXPECT_EQ(*back.GetBoolPtr(), value);
    }
}

TEST(ZoVariantConvertTest, IntoIntegers)
{
    struct Case
    {
        uint16_t target;
        std::string text;
        int64_t expected;
    };
    // Parsing skips leading spaces, stops at the first character that is no digit, and gives 0
    // when there is no number. The result is then cut to the width of the target: 300 - 256 = 44
    // for uint8, and -129 + 256 = 127 for int8. Text beyond the 64-bit range stops at the largest
    // int64. The char8 target takes the first character instead of parsing a number.
    const Case textCases[] = {
        {kVariantTypeInt32, "  -42xyz", -42},
        {kVariantTypeUInt8, "300", 44},
        {kVariantTypeInt8, "-129", 127},
        {kVariantTypeUInt32, "-1", 0xFFFFFFFF},
        {kVariantTypeInt64, "99999999999999999999", INT64_MAX},
        {kVariantTypeInt16, "", 0},
        {kVariantTypeInt16, "abc", 0},
        {kVariantTypeChar8, "xyz", 'x'},
        // 8-bit text is UTF-8: a character takes the first unit of the text's 16-bit form.
        {kVariantTypeChar16, "\xC3\xA9x", 0xE9},
        {kVariantTypeChar16, "\xE9", 0xFFFD},             // a byte outside any UTF-8 sequence
        {kVariantTypeChar16, "\xF0\x9F\x98\x80", 0xD83D}, // U+1F600: its high surrogate
    };
    for (const Case& c : textCases) {
        ZoVariant v;
        // Eight zero bytes are enough for the widest type in the table, so one call serves each
        // target. The lock is passed with the flags instead of being added afterwards.
        v.Assign(c.target, kVariantFlagTypeLocked, "\0\0\0\0\0\0\0\0", 8, 1); // locked zero of the type
        v.SetString8(&c.text);
        EXPECT_EQ(v.GetType(), c.target);
        int64_t got = 0;
        // Reads through the exact type of the target, so the sign and width are right before
        // widening to int64. A new target type in the table needs a case here, or the test fails.
        switch (c.target) {
        case kVariantTypeInt8: got = *static_cast<int8_t*>(v.GetDataPtr()); break;
        case kVariantTypeUInt8: got = *static_cast<uint8_t*>(v.GetDataPtr()); break;
        case kVariantTypeChar8: got = *static_cast<char*>(v.GetDataPtr()); break;
        case kVariantTypeInt16: got = *static_cast<int16_t*>(v.GetDataPtr()); break;
        case kVariantTypeChar16: got = *static_cast<char16_t*>(v.GetDataPtr()); break;
        case kVariantTypeInt32: got = *static_cast<int32_t*>(v.GetDataPtr()); break;
        case kVariantTypeUInt32: got = *static_cast<uint32_t*>(v.GetDataPtr()); break;
        case kVariantTypeInt64: got = *static_cast<int64_t*>(v.GetDataPtr()); break;
        default: FAIL();
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }

    ZoVariant i16(int16_t(0));
    Lock(i16);
    i16.SetDouble(-2.9);
    EXPECT_EQ(*static_cast<int16_t*>(i16.GetDataPtr()), -2);
    i16.SetInt32(0x12345678);
    // An integer source keeps its low 16 bits, so 0x12345678 becomes 0x5678.
    EXPECT_EQ(*static_cast<int16_t*>(i16.GetDataPtr()), 0x5678);
    i16.SetBool(true);
    EXPECT_EQ(*static_cast<int16_t*>(i16.GetDataPtr()), 1);
    i16.SetChar8(char(0xFF)); // char8 is signed
    EXPECT_EQ(*static_cast<int16_t*>(i16.GetDataPtr()), -1);

    ZoVariant u64(uint64_t(0));
    Lock(u64);
    u64.SetInt8(-1);
    // The sign is extended to 64 bits before the value is taken as unsigned, so -1 sets every bit.
    EXPECT_EQ(*static_cast<uint64_t*>(u64.GetDataPtr()), UINT64_MAX);
    u64.SetChar16(char16_t(0xFFFF)); // char16 is unsigned
    EXPECT_EQ(*static_cast<uint64_t*>(u64.GetDataPtr()), 0xFFFFu);
    u64.SetDouble(1e30); // saturates instead of undefined behaviour
    EXPECT_EQ(*static_cast<uint64_t*>(u64.GetDataPtr()), UINT64_MAX);

    // A counted reference or "void" leaves an integer target as it was.
    u64.SetUInt64(5);
    CountedObject object;
    u64.Assign(kVariantTypeIUnknownRC, kVariantFlagReference, &object, sizeof(void*), 1);
    EXPECT_EQ(*static_cast<uint64_t*>(u64.GetDataPtr()), 5u);
    EXPECT_EQ(object.mCount, 1); // the conversion took no reference
}

TEST(ZoVariantConvertTest, IntoFloats)
{
    ZoVariant f(0.0f);
    Lock(f);
    const float vector3[3] = {1, 2, 3};
    // Stores 7 first so that the following check proves something: assigning a vector resets a
    // float to 0, unlike the integer above, which kept its value on a counted reference.
    f.SetFloat(7.0f);
    f.Assign(kVariantTypeVector3, 0, vector3, sizeof(vector3), 1);
    EXPECT_EQ(*f.GetFloatPtr(), 0.0f);
    f.SetUInt32(0xFFFFFFFFu);
    // A float has 24 significant bits, so 2^32 - 1 cannot be held and rounds up to 2^32.
    EXPECT_EQ(*f.GetFloatPtr(), 4294967296.0f);
    const std::string text = " 1.5e3x";
    f.SetString8(&text);
    EXPECT_EQ(*f.GetFloatPtr(), 1500.0f);
    f.SetDouble(1e300);
    // 1e300 is far above the float range and becomes infinity.
    EXPECT_TRUE(std::isinf(*f.GetFloatPtr()));

    ZoVariant d(0.0);
    Lock(d);
    d.SetFloat(0.1f);
    // Widening is exact, so the expected value is the double nearest to nothing but 0.1f itself;
    // comparing with the literal 0.1 would fail.
    EXPECT_EQ(*static_cast<double*>(d.GetDataPtr()), double(0.1f));
    d.SetUInt64(UINT64_MAX);
    // 2^64 - 1 has more bits than a double can hold and rounds up to 2^64.
    EXPECT_EQ(*static_cast<double*>(d.GetDataPtr()), 18446744073709551616.0);
    const std::u16string text16 = u"-2.25";
    d.SetString16(&text16);
    EXPECT_EQ(*static_cast<double*>(d.GetDataPtr()), -2.25);

    // A locked vector keeps its value whatever is assigned.
    ZoVariant vec;
    vec.Assign(kVariantTypeVector3, kVariantFlagTypeLocked, vector3, sizeof(vector3), 1);
    vec.SetFloat(9.0f);
    EXPECT_EQ(vec.GetType(), kVariantTypeVector3);
    EXPECT_EQ(std::memcmp(vec.GetDataPtr(), vector3, sizeof(vector3)), 0);
}

TEST(ZoVariantConvertTest, IntoText)
{
    struct Case
    {
        const char* name;
        void (*store)(ZoVariant&);
        std::string expected;
    };
    // Each entry stores one value through a captureless lambda, which converts to the plain
    // function pointer in Case. Floats are widened to double first, so 0.1f shows its real value,
    // 0.1000000014901161, and trailing zeros are dropped, so 3.0 becomes "3". For character arrays
    // the count sets the length: 4 of "abcdef" gives "abcd", and no terminator is looked for.
    const Case cases[] = {
        {"uint64 max", [](ZoVariant& v) { v.SetUInt64(UINT64_MAX); }, "18446744073709551615"},
        {"int64 min", [](ZoVariant& v) { v.SetInt64(INT64_MIN); }, "-9223372036854775808"},
        {"int8", [](ZoVariant& v) { v.SetInt8(-5); }, "-5"},
        {"uint32", [](ZoVariant& v) { v.SetUInt32(4000000000u); }, "4000000000"},
        {"float 0.1", [](ZoVariant& v) { v.SetFloat(0.1f); }, "0.1000000014901161"},
        {"double 2.5", [](ZoVariant& v) { v.SetDouble(2.5); }, "2.5"},
        {"double 3", [](ZoVariant& v) { v.SetDouble(3.0); }, "3"},
        {"char8", [](ZoVariant& v) { v.SetChar8('Q'); }, "Q"},
        {"char16", [](ZoVariant& v) { v.SetChar16(u'\u0141'); }, "\xC5\x81"}, // U+0141 in UTF-8
        {"char8 array",
         [](ZoVariant& v) { v.Assign(kVariantTypeChar8, kVariantFlagReference | kVariantFlagArray, "abcdef", 1, 4); },
         "abcd"},
        {"string16",
         [](ZoVariant& v) {
             // The local string ends with the lambda, so the text must be converted during the
             // call and not merely referenced.
             const std::u16string s = u"x\u00e9\U0001F600";
             v.SetString16(&s);
         },
         "x\xC3\xA9\xF0\x9F\x98\x80"},
        {"char16 array",
         [](ZoVariant& v) { v.Assign(kVariantTypeChar16, kVariantFlagReference | kVariantFlagArray, u"a\u00e9z", 2, 2); },
         "a\xC3\xA9"},
    };
    for (const Case& c : cases) {
        ZoVariant v;
        // Begins with other text, so the result also shows that conversion replaces the old
        // content and does not append to it.
        MakeLockedString8(v, "old");
        c.store(v);
        ASSERT_EQ(v.GetType(), kVariantTypeString8) << c.name;
        EXPECT_EQ(*v.GetString8Ptr(), c.expected) << c.name;
    }

    // A value too large for the fixed-point text is written in the exponent form.
    ZoVariant huge;
    MakeLockedString8(huge, "");
    huge.SetDouble(1e70);
    const std::string& hugeText = *huge.GetString8Ptr();
    // Guards the substr below, whose start would wrap around for a text shorter than four
    // characters.
    ASSERT_GE(hugeText.size(), 5u);
    EXPECT_EQ(hugeText.substr(hugeText.size() - 4), "e+70");
    EXPECT_EQ(hugeText[0], '1');

    // Values without a text rule leave the text as it was.
    ZoVariant v;
    MakeLockedString8(v, "old");
    const float vector3[3] = {1, 2, 3};
    v.Assign(kVariantTypeVector3, 0, vector3, sizeof(vector3), 1);
    EXPECT_EQ(*v.GetString8Ptr(), "old");
}

TEST(ZoVariantConvertTest, IntoText16)
{
    std::u16string initial = u"old";
    ZoVariant v;
    v.SetString16(&initial);
    Lock(v);
    // 8-bit text is UTF-8; a byte outside any UTF-8 sequence becomes U+FFFD.
    v.SetChar8(char(0xE9));
    // E9 opens a three-byte UTF-8 sequence, but a single char8 has nothing to follow it, so it
    // counts as malformed.
    EXPECT_EQ(*v.GetString16Ptr(), u"\uFFFD");
    // In "\xC3(" the lead byte misses its continuation: it alone becomes U+FFFD and the "(" is
    // kept, so decoding resumes at the very next byte. The three-byte form of a lone surrogate is
    // passed through as D800 and not replaced.
    const std::pair<std::string, std::u16string> texts[] = {
        {"a\xC3\xA9", u"a\u00e9"},                         // 0061 00E9
        {"a\xE9", u"a\uFFFD"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},            // a surrogate pair
        {"\xC3(\xC3\xA9", u"\uFFFD(\u00e9"},               // a cut sequence, then a whole one
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))}, // a lone surrogate's own form
    };
    for (const auto& [bytes, expected] : texts) {
        v.SetString8(&bytes);
        EXPECT_EQ(*v.GetString16Ptr(), expected) << bytes;
    }
    // The count is in bytes, so 3 covers "b" and the two bytes of U+00E9, giving two characters.
    v.Assign(kVariantTypeChar8, kVariantFlagReference | kVariantFlagArray, "b\xC3\xA9", 1, 3);
    EXPECT_EQ(*v.GetString16Ptr(), u"b\u00e9");
    v.SetInt32(-17);
    EXPECT_EQ(*v.GetString16Ptr(), u"-17");
    v.SetDouble(-0.0625);
    EXPECT_EQ(*v.GetString16Ptr(), u"-0.0625");
    v.SetBool(false);
    // Built with an explicit length, because the literal u"\0" would turn into an empty string.
    EXPECT_EQ(*v.GetString16Ptr(), std::u16string(1, u'\0'));
}

// A caller's lock holds whatever form the value takes: copied strings and heap blocks too.
TEST(ZoVariantTest, AssignWithTheLockFlagLocksCopiedValues)
{
    const std::string text = "12";
    ZoVariant string8;
    EXPECT_TRUE(string8.Assign(kVariantTypeString8, kVariantFlagTypeLocked | kVariantFlagCopy | kVariantFlagKeepCopy,
                               &text, sizeof(std::string), 1));
    // The variant adds the owned flag to those passed in and must keep the lock; if it were lost
    // on the copying path, the next store would change the type to int32.
    EXPECT_EQ(string8.GetFlags(),
              kVariantFlagTypeLocked | kVariantFlagCopy | kVariantFlagKeepCopy | kVariantFlagOwned);
    string8.SetInt32(-7); // converted into the locked type
    ASSERT_EQ(string8.GetType(), kVariantTypeString8);
    EXPECT_EQ(*string8.GetString8Ptr(), "-7");

    const float box[6] = {1, 2, 3, 4, 5, 6};
    ZoVariant bbox;
    EXPECT_TRUE(bbox.Assign(kVariantTypeBBox, kVariantFlagTypeLocked, box, sizeof(box), 1)); // 24 bytes: heap
    EXPECT_EQ(bbox.GetFlags(),
              kVariantFlagTypeLocked | kVariantFlagHeap | kVariantFlagCopy | kVariantFlagOwned);
    // The last of the six floats is checked, so the full 24 bytes have to be in the heap block.
    EXPECT_EQ(static_cast<const float*>(bbox.GetDataPtr())[5], 6.0f);
    bbox.SetInt32(3); // the type stays
    EXPECT_EQ(bbox.GetType(), kVariantTypeBBox);
    EXPECT_NE(bbox.GetFlags() & kVariantFlagTypeLocked, 0);
}

TEST(ZoVariantTest, TextAssignmentReplacesAnOwnedTextWithACopy)
{
    ZoVariant v;
    char text[] = "first";
    v.SetText(text);
    text[0] = 'X'; // a copy was stored
    ASSERT_NE(v.GetString8Ptr(), nullptr);
    EXPECT_EQ(*v.GetString8Ptr(), "first");
    EXPECT_EQ(v.GetType(), kVariantTypeString8);
    // The temporary string is destroyed at the end of this statement, so the comparison on the
    // next line works only with a stored copy.
    v.SetText(std::string(200, 'a').c_str()); // a long text replaces the short one
    EXPECT_EQ(*v.GetString8Ptr(), std::string(200, 'a'));
    v.SetText(nullptr);
    // Null text empties the string but leaves it present, as SetString16 does with null.
    EXPECT_EQ(*v.GetString8Ptr(), "");
}

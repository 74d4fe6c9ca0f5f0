/*
 * Checks how property values are stored in a list and read back: typed getters and setters on the
 * list, accessors that return a pointer into a single value, and a few helpers around both. Lists
 * are filled either by a setter or with a value built by the two functions below. The getters
 * report a wrong type or missing id by returning false or 0, while the pointer accessors answer a
 * wrong type with a default. The cases keep these two conventions apart.
 */
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyValues.h"
#include "app/kernel/ValueText.h"
#include "graphics/core/maths/Transform.h"

#include "FakePropertyManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using KernelTest::Held;
using List = Held<cPropertyList>;

// `size` is the width of one element and not of the whole block: three floats are passed as size
// 4, count 3.
ZoVariant Array(uint16_t type, const void* data, uint32_t size, uint32_t count)
{
    ZoVariant value;
    value.Assign(type, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, data, size, count);
    return value;
}

// Builds a single value with no flags set. Here `size` covers the whole value, such as 12 bytes
// for a vector of three floats.
ZoVariant Typed(uint16_t type, const void* data, uint32_t size)
{
    ZoVariant value;
    value.Assign(type, 0, data, size, 1);
    return value;
}

TEST(PropertyValues, TypedGettersCheckTheType)
{
    List parent;
    parent->SetProperty(1, ZoVariant(2.5f));
    List list;
    list->SetProperty(2, ZoVariant(int32_t(7)));
    // Id 1 is set in the parent and id 2 in the list itself, so a lookup of 1 has to go on to the
    // parent.
    list->SetParent(parent.get());

    float f = -1;
    // Id 2 holds an int32. The getter does not convert it, and the -1 put in beforehand shows that
    // the output is left alone on failure.
    EXPECT_FALSE(cPropertyList::GetFloat(list.get(), 2, f));
    EXPECT_EQ(f, -1);
    EXPECT_TRUE(cPropertyList::GetFloat(list.get(), 1, f)); // found in the parent
    EXPECT_EQ(f, 2.5f);
    EXPECT_FALSE(cPropertyList::GetFloat(nullptr, 1, f));
    EXPECT_FALSE(cPropertyList::GetFloat(list.get(), 3, f));
    int32_t i = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(list.get(), 2, i));
    EXPECT_EQ(i, 7);
    uint32_t u = 0;
    // Signed and unsigned integers of the same width count as different types, even for a value
    // such as 7 that fits both.
    EXPECT_FALSE(cPropertyList::GetUInt32(list.get(), 2, u));

    const float v3[3] = {1, 2, 3};
    list->SetProperty(10, Typed(kVariantTypeVector3, v3, 12));
    float out3[3] = {};
    EXPECT_TRUE(cPropertyList::GetVector3(list.get(), 10, out3));
    EXPECT_EQ(out3[2], 3);
    // A colour is three floats as well, but the stored type decides and not the size.
    EXPECT_FALSE(cPropertyList::GetColorRGB(list.get(), 10, out3));

    // The three words are instance, type and group in that order, which is why the type getter
    // below gives 0x20 and the group getter 0x30.
    list->SetProperty(11, ZoVariant().SetKey(ZoVariant::Key{{0x10, 0x20, 0x30}}));
    Zo::ResourceKey key;
    ASSERT_TRUE(cPropertyList::GetKey(list.get(), 11, key));
    EXPECT_EQ(key, (Zo::ResourceKey{0x10, 0x20, 0x30}));
    uint32_t word = 0;
    EXPECT_TRUE(cPropertyList::GetKeyType(list.get(), 11, word));
    EXPECT_EQ(word, 0x20u);
    EXPECT_TRUE(cPropertyList::GetKeyGroup(list.get(), 11, word));
    EXPECT_EQ(word, 0x30u);

    const std::string text = "hello";
    list->SetProperty(12, ZoVariant().SetString8(&text));
    std::string copy;
    EXPECT_TRUE(cPropertyList::GetString8(list.get(), 12, copy));
    EXPECT_EQ(copy, "hello");
    const char* characters = nullptr;
    // Reads the same 8-bit string as a character pointer, where GetString8 fills a string of the
    // caller's.
    EXPECT_TRUE(cPropertyList::GetCString(list.get(), 12, characters));
    EXPECT_STREQ(characters, "hello");
    std::u16string wide;
    EXPECT_FALSE(cPropertyList::GetString16(list.get(), 12, wide));
    // Unlinks the parent while both lists are still alive.
    list->SetParent(nullptr);
}

TEST(PropertyValues, ArrayGetters)
{
    List list;
    const float floats[3] = {1, 2, 3};
    list->SetProperty(1, ZoVariant(1.0f));
    list->SetProperty(2, Array(kVariantTypeFloat, floats, 4, 3));
    uint32_t count = 0;
    const float* data = nullptr;
    // One float is not treated as an array of length one.
    EXPECT_FALSE(cPropertyList::GetArrayFloat(list.get(), 1, count, data)); // not an array
    ASSERT_TRUE(cPropertyList::GetArrayFloat(list.get(), 2, count, data));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(data[1], 2);

    const Zo::ResourceKey keys[2] = {{1, 2, 3}, {4, 5, 6}};
    // The setter takes the count before the data and builds the array value itself, so the caller
    // has no flags or element size to get right.
    ASSERT_TRUE(cPropertyList::SetArrayKey(list.get(), 3, 2, keys));
    const Zo::ResourceKey* keyData = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayKey(list.get(), 3, count, keyData));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(keyData[1], (Zo::ResourceKey{4, 5, 6}));
    EXPECT_NE(keyData, keys); // a copy

    ASSERT_TRUE(cPropertyList::SetArrayFloat(list.get(), 4, 3, floats));
    EXPECT_TRUE(cPropertyList::GetArrayFloat(list.get(), 4, count, data));
}

TEST(PropertyValues, Int32Vector3AndTransformArraysAreStoredAsTheirGettersReadThem)
{
    List list;
    uint32_t count = 0;
    const int32_t ints[3] = {-7, 0, 9};
    ASSERT_TRUE(cPropertyList::SetArrayInt32(list.get(), 5, 3, ints));
    const int32_t* intData = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayInt32(list.get(), 5, count, intData));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(intData[0], -7);
    EXPECT_EQ(intData[2], 9);
    // The list keeps its own block, so the caller's array need not outlive the call.
    EXPECT_NE(intData, ints);

    const float points[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(cPropertyList::SetArrayVector3(list.get(), 6, 2, points));
    const float* pointData = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayVector3(list.get(), 6, count, pointData));
    EXPECT_EQ(count, 2u); // two points, not six floats
    // The data is a flat run of floats, three to a point: index 3 is the x of the second point.
    EXPECT_EQ(pointData[3], 4);
    EXPECT_EQ(pointData[5], 6);

    Transform transforms[2];
    transforms[1].SetScale(2.5f);
    const float at[3] = {1, -2, 3};
    transforms[1].SetPosition(at);
    ASSERT_TRUE(cPropertyList::SetArrayTransform(list.get(), 7, 2, transforms));
    const void* transformData = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayTransform(list.get(), 7, count, transformData));
    ASSERT_EQ(count, 2u);
    // The getter hands out an untyped pointer, so the caller has to supply the element type.
    // Element 0 was left as constructed and still has scale 1.
    const Transform* read = static_cast<const Transform*>(transformData);
    EXPECT_EQ(read[1].mScale, 2.5f);
    EXPECT_EQ(read[1].mPosition[1], -2);
    EXPECT_EQ(read[0].mScale, 1.0f);

    // A null list and a null data pointer are both refused by the return value.
    EXPECT_FALSE(cPropertyList::SetArrayInt32(nullptr, 5, 3, ints));
    EXPECT_FALSE(cPropertyList::SetArrayTransform(list.get(), 8, 1, nullptr));
}

TEST(PropertyValues, ParallelArrays)
{
    List list;
    const float three[3] = {1, 2, 3};
    const float four[4] = {1, 2, 3, 4};
    const int32_t ints[3] = {7, 8, 9};
    list->SetProperty(1, Array(kVariantTypeFloat, three, 4, 3));
    list->SetProperty(2, Array(kVariantTypeFloat, four, 4, 4));
    list->SetProperty(3, Array(kVariantTypeInt32, ints, 4, 3));

    const void* a = nullptr;
    // Starts as a non-null dummy address. Used this way further down, it makes a null after the
    // call proof that the function wrote the pointer.
    const void* b = reinterpret_cast<const void*>(1);
    // Requests are an id, a type and the place for the pointer, ended by an entry of zeros. These
    // two arrays hold 3 and 4 elements, and arrays of unequal length give 0.
    const PropertyArrayRequest mismatched[] = {{1, kVariantTypeFloat, &a}, {2, kVariantTypeFloat, &b}, {0, 0, nullptr}};
    EXPECT_EQ(cPropertyList::GetArrays(list.get(), mismatched), 0u);

    const void* c = nullptr;
    const void* missing = reinterpret_cast<const void*>(1);
    // The top bit of the type marks a request as optional. Id 9 is absent, so its pointer becomes
    // null and the call still returns 3, the length shared by the other two.
    const PropertyArrayRequest matching[] = {{1, kVariantTypeFloat, &a},
                                             {3, kVariantTypeInt32, &c},
                                             {9, 0x80000000u | kVariantTypeFloat, &missing},
                                             {0, 0, nullptr}};
    EXPECT_EQ(cPropertyList::GetArrays(list.get(), matching), 3u);
    EXPECT_EQ(static_cast<const int32_t*>(c)[2], 9);
    EXPECT_EQ(missing, nullptr);

    const void* x = reinterpret_cast<const void*>(1);
    const void* y = reinterpret_cast<const void*>(1);
    const PropertyArrayRequest optional[] = {
        {8, 0x80000000u | kVariantTypeFloat, &x}, {9, 0x80000000u | kVariantTypeFloat, &y}, {0, 0, nullptr}};
    // With nothing but absent optional arrays there is no length to report. The result is 0, as it
    // is for a failure, but the pointers have been set to null.
    EXPECT_EQ(cPropertyList::GetArrays(list.get(), optional), 0u);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, nullptr);

    // The same absent id without the top bit makes the whole request fail.
    const PropertyArrayRequest required[] = {{9, kVariantTypeFloat, &x}, {0, 0, nullptr}};
    EXPECT_EQ(cPropertyList::GetArrays(list.get(), required), 0u);
    const PropertyArrayRequest wrongType[] = {{1, kVariantTypeInt32, &x}, {0, 0, nullptr}};
    EXPECT_EQ(cPropertyList::GetArrays(list.get(), wrongType), 0u);
}

TEST(PropertyValues, PointerAccessorDefaults)
{
    // An int32 matches none of the accessors called on it below, so what comes back is the default
    // of the type asked for: ones for colours, zeros for vectors.
    ZoVariant other(int32_t(1));
    const float* rgb = GetColorRGBPtr(other);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[2], 1);
    EXPECT_EQ(GetColorRGBAPtr(other)[3], 1);
    EXPECT_EQ(GetVector3Ptr(other)[1], 0);
    EXPECT_EQ(GetVector4Ptr(other)[3], 0);
    EXPECT_EQ(GetVector2Ptr(other)[0], 0);
    // The default key has its bits all set, so it can be told from a key of zeros.
    EXPECT_EQ(*GetKeyPtr(other), (Zo::ResourceKey{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    // The default is the identity: scale 1, and a 3 by 3 rotation with ones on the diagonal. Index
    // 4 is its middle element and index 1 lies off the diagonal.
    const Transform* transform = GetTransformPtr(other);
    EXPECT_EQ(transform->mScale, 1);
    EXPECT_EQ(transform->mRotation[4], 1);
    EXPECT_EQ(transform->mRotation[1], 0);
    // The minimum starts at the largest float and the maximum at the lowest, an inside-out box:
    // taking the min and max with a first point gives exactly that point.
    const float* box = GetBBoxPtr(other);
    EXPECT_EQ(box[0], FLT_MAX);
    EXPECT_EQ(box[5], -FLT_MAX);
    EXPECT_TRUE(GetString16Ptr(other)->empty());

    ZoVariant empty;
    // An empty value gives null and not the default, so a caller that may hold one has to test the
    // pointer before reading through it.
    EXPECT_EQ(GetVector3Ptr(empty), nullptr);

    const float v[3] = {4, 5, 6};
    ZoVariant own = Typed(kVariantTypeVector3, v, 12);
    EXPECT_EQ(GetVector3Ptr(own)[2], 6);
    // For a matching type the pointer leads to the value's own data and not to a copy.
    EXPECT_EQ(GetVector3Ptr(own), own.GetDataPtr());
}

TEST(PropertyValues, PointerAccessorsOfTheScalarTypes)
{
    // Each accessor: its own type gives the stored bytes, "void" (16) gives the data too,
    // another type its zero default, and an empty value null.
    struct Case
    {
        uint16_t type;
        uint32_t size;
        // The accessors return different pointer types. Lambdas without captures convert to this
        // one function type, which lets a single table hold them.
        void* (*get)(ZoVariant&);
    };
    const Case cases[] = {
        {kVariantTypeChar8, 1, [](ZoVariant& v) -> void* { return GetChar8Ptr(v); }},
        {kVariantTypeChar16, 2, [](ZoVariant& v) -> void* { return GetChar16Ptr(v); }},
        {kVariantTypeInt8, 1, [](ZoVariant& v) -> void* { return GetInt8Ptr(v); }},
        {kVariantTypeUInt8, 1, [](ZoVariant& v) -> void* { return GetUInt8Ptr(v); }},
        {kVariantTypeInt16, 2, [](ZoVariant& v) -> void* { return GetInt16Ptr(v); }},
        {kVariantTypeUInt16, 2, [](ZoVariant& v) -> void* { return GetUInt16Ptr(v); }},
        {kVariantTypeInt64, 8, [](ZoVariant& v) -> void* { return GetInt64Ptr(v); }},
        {kVariantTypeUInt64, 8, [](ZoVariant& v) -> void* { return GetUInt64Ptr(v); }},
        {kVariantTypeDouble, 8, [](ZoVariant& v) -> void* { return GetDoublePtr(v); }},
        {kVariantTypeFlags, 12, [](ZoVariant& v) -> void* { return GetFlagsPtr(v); }},
        {kVariantTypeText, 8, [](ZoVariant& v) -> void* { return GetTextDataPtr(v); }},
    };
    // No two bytes are alike, so data that is shifted or in the wrong order fails the comparison.
    const uint8_t bytes[12] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
    const uint8_t zeros[12] = {};
    for (const Case& c : cases) {
        // Names the type in a failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.type);
        ZoVariant own = Typed(c.type, bytes, c.size);
        ASSERT_EQ(c.get(own), own.GetDataPtr());
        EXPECT_EQ(std::memcmp(c.get(own), bytes, c.size), 0);
        ZoVariant asVoid = Typed(kVariantTypeVoid, bytes, c.size);
        EXPECT_EQ(c.get(asVoid), asVoid.GetDataPtr());
        // Float is not in the table, so it is the wrong type for every row.
        ZoVariant other(float(2.5f));
        ASSERT_NE(c.get(other), nullptr);
        EXPECT_NE(c.get(other), other.GetDataPtr());
        // Compares the full width of the type, so the default needs as many zero bytes as a real
        // value has: 12 for the flags.
        EXPECT_EQ(std::memcmp(c.get(other), zeros, c.size), 0);
        ZoVariant empty;
        EXPECT_EQ(c.get(empty), nullptr);
    }
}

TEST(PropertyValues, TransformAndTextSettersGoThroughAssign)
{
    Transform transform;
    transform.mPosition[1] = 7;
    transform.mScale = 2;
    // A value that owns a copy of its text gives it back first.
    const std::string text = "owned text";
    ZoVariant value;
    value.SetString8(&text);
    SetTransformValue(value, transform);
    EXPECT_EQ(value.GetType(), kVariantTypeTransform);
    EXPECT_EQ(GetTransformPtr(value)->mPosition[1], 7);
    EXPECT_EQ(GetTransformPtr(value)->mScale, 2);
    EXPECT_EQ(GetTransformPtr(value), value.GetDataPtr());

    // Reuses the value that held a transform. The two words become the two halves of the 8-byte
    // text value, in the order given.
    SetTextDataValue(value, 0x1234, 0x5678);
    EXPECT_EQ(value.GetType(), kVariantTypeText);
    EXPECT_EQ(GetTextDataPtr(value)[0], 0x1234u);
    EXPECT_EQ(GetTextDataPtr(value)[1], 0x5678u);
}

TEST(PropertyValues, Helpers)
{
    // Three words hold bits 0 to 95. Bit 95 is bit 31 of the third word (95 = 2 * 32 + 31), which
    // 0x80000000 sets.
    const uint32_t flags[3] = {0x1, 0, 0x80000000};
    EXPECT_TRUE(TestFlagsBit(flags, 0));
    EXPECT_FALSE(TestFlagsBit(flags, 1));
    EXPECT_TRUE(TestFlagsBit(flags, 95));
    const uint32_t all[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Bit 96 would need a fourth word. Even with the whole array set the answer is false.
    EXPECT_FALSE(TestFlagsBit(all, 96));

    std::string text = "old";
    AssignCString(text, "new");
    EXPECT_EQ(text, "new");
    // A null pointer clears the text; the old content does not stay.
    AssignCString(text, nullptr);
    EXPECT_EQ(text, "");

    // A rotation of 90 degrees about z: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    const float rz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    float angles[3];
    RotationToEulerAngles(angles, rz);
    EXPECT_NEAR(angles[0], 0, 1e-6);
    EXPECT_NEAR(angles[1], 0, 1e-6);
    // acos(-1) is pi, so the expected angle is a quarter turn.
    EXPECT_NEAR(angles[2], std::acos(-1.0f) / 2, 1e-6);
    // Looking straight down y (m02 = -1): the degenerate branch.
    const float ry[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    RotationToEulerAngles(angles, ry);
    EXPECT_NEAR(angles[1], std::acos(-1.0f) / 2, 1e-6);
    // At a quarter turn about y the x and z angles describe the same motion and cannot be told
    // apart. This branch fixes z at exactly 0, hence the comparison without a tolerance.
    EXPECT_EQ(angles[2], 0);

    const float floats[2] = {1, 2};
    ZoVariant source = Array(kVariantTypeFloat, floats, 4, 2);
    ZoVariant copy;
    // The flag passed in is added to the copy, while type, count and elements follow the source.
    CopyWithFlags(copy, source, kVariantFlagTypeLocked);
    EXPECT_EQ(copy.GetType(), kVariantTypeFloat);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_NE(copy.GetFlags() & kVariantFlagTypeLocked, 0);
    EXPECT_EQ(static_cast<const float*>(copy.GetDataPtr())[1], 2);
}

TEST(PropertyValues, ShortHeldBlocksAndNarrowArrays)
{
    // Stored data can give a value a block shorter than its type: a key held in one byte
    // reads that byte and zeros, and a vector4 array of 4-byte elements is refused.
    auto* owned = new cPropertyList;
    // Takes the reference that Release gives back at the end of the test.
    owned->AddRef();
    cPropertyList& list = *owned;
    const uint8_t one = 0x7F;
    ZoVariant key;
    // Declares the value a key but supplies one byte, far less than the three 32-bit words a key
    // needs.
    ASSERT_TRUE(key.Assign(kVariantTypeKey, kVariantFlagHeap | kVariantFlagCopy, &one, 1, 1));
    ASSERT_TRUE(list.SetProperty(0x20, key));
    // Filled with 1, 2, 3 first: the zeros found afterwards show that the getter writes the whole
    // key and leaves no old words behind.
    Zo::ResourceKey out{1, 2, 3};
    ASSERT_TRUE(cPropertyList::GetKey(&list, 0x20, out));
    EXPECT_EQ(out.mInstance, 0x7Fu);
    EXPECT_EQ(out.mType, 0u);
    EXPECT_EQ(out.mGroup, 0u);

    const float floats[3] = {1, 2, 3};
    ZoVariant narrow;
    // Each element is 4 bytes, but a reader of vector4 would step 16 bytes at a time and run past
    // the 12 bytes held.
    ASSERT_TRUE(narrow.Assign(kVariantTypeVector4, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, floats, 4, 3));
    ASSERT_TRUE(list.SetProperty(0x21, narrow));
    uint32_t count = 0;
    const float* data = nullptr;
    EXPECT_FALSE(cPropertyList::GetArrayVector4(&list, 0x21, count, data));
    ZoVariant whole;
    // Here the element width is right and the count is 0. The array getter accepts that and
    // reports an empty array, which is not a failure.
    ASSERT_TRUE(whole.Assign(kVariantTypeVector4, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, floats, 16, 0));
    ASSERT_TRUE(list.SetProperty(0x22, whole));
    EXPECT_TRUE(cPropertyList::GetArrayVector4(&list, 0x22, count, data));
    EXPECT_EQ(count, 0u);
    // An empty array read as one value gives the type's zero.
    float first[4] = {5, 5, 5, 5};
    ASSERT_TRUE(cPropertyList::GetVector4(&list, 0x22, first));
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[3], 0.0f);
    owned->Release();
}

} // namespace

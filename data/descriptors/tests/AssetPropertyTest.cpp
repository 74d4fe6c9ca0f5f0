// Asset properties: the parse step, the text step, reads as core variants, lookups by name,
// and inline texts from stored data that lack their terminator.

#include "data/descriptors/level/AssetProperty.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

// Builds an unparsed property. The record starts zeroed and at most size - 1 characters are
// copied, so mValue stays terminated even for a text that would fill it.
cAssetProperty Property(uint32_t type, const char* value, uint32_t key = 0)
{
    cAssetProperty p{};
    p.mType = type;
    p.mKey = key;
    std::strncpy(p.mValue, value, sizeof p.mValue - 1);
    return p;
}

TEST(AssetProperty, LayoutAndRegistration)
{
    static_assert(offsetof(cAssetProperty, mParsed) == 168);
    InitTypeDescriptors();
    const TypeDescriptor* type = FindTypeDescriptor(gcAssetPropertyType.mTypeId);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->mSize, 188u);
    EXPECT_EQ(type->mFieldCount, 4u);
    // "key" and "type" default to the empty text, which for a guid is the value 0.
    EXPECT_EQ(type->mFields[2].mDefault.mBits, 0u);
    EXPECT_EQ(type->mFields[2].mDefault.mPointer, nullptr);
    const TypeDescriptor* list = FindTypeDescriptor(gcAssetPropertyListType.mTypeId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mSize, 8u);
    EXPECT_EQ(list->mFields[0].mSubElementSize, 188u);
    // The hooks sit on the list type: loading a list parses its properties, saving it turns them
    // back into text.
    EXPECT_EQ(list->mHooks->mPostLoad, &ParseAssetPropertyList);
    EXPECT_EQ(list->mHooks->mPreSave, &AssetPropertyListToText);
}

TEST(AssetProperty, ParseStep)
{
    struct Case
    {
        uint32_t type;
        const char* text;
        uint16_t variantType;
        // The expected value as a raw 32-bit pattern, so one column serves every type: 0.5f is
        // 0x3f000000 and -12 is 0xfffffff4.
        uint32_t bits;
    };
    // Hexadecimal and decimal texts both parse. Digits end at the first foreign character
    // ("-12abc" gives -12), a text without digits gives 0, and only the exact lower-case "true" is
    // true. An unknown type yields variant type 0 with a zero value.
    const Case cases[] = {
        {kPropertyTypeUInt32, "0x1F", kVariantTypeUInt32, 31},
        {kPropertyTypeUInt32, "0x", kVariantTypeUInt32, 0},
        {kPropertyTypeUInt32, "31", kVariantTypeUInt32, 31},
        {kPropertyTypeGuid, "0xDEADbeef", kVariantTypeUInt32, 0xDEADBEEFu},
        {kPropertyTypeInt, "-12abc", kVariantTypeInt32, uint32_t(-12)},
        {kPropertyTypeInt, "abc", kVariantTypeInt32, 0},
        {kPropertyTypeFloat, "0.5", kVariantTypeFloat, 0x3f000000u},
        {kPropertyTypeBool, "true", kVariantTypeBool, 1},
        {kPropertyTypeBool, "TRUE", kVariantTypeBool, 0},
        {kPropertyTypeBool, "yes", kVariantTypeBool, 0},
        {0x12345678u, "5", 0, 0},
    };
    for (const Case& c : cases)
    {
        cAssetProperty p = Property(c.type, c.text);
        // Stale bytes show that the parse step writes its result itself, also the zeros of an
        // unknown type, instead of relying on a cleared record.
        std::memset(p.mParsed, 0xAB, sizeof p.mParsed);
        ParseAssetProperty(p);
        const cStoredVariant v = GetStoredValue(p);
        EXPECT_EQ(v.mType, c.variantType) << c.text;
        uint32_t bits = 0;
        // A bool occupies one byte of the value, so only that byte is copied; the zeroed variable
        // supplies the rest.
        std::memcpy(&bits, v.mValue, c.type == kPropertyTypeBool ? 1 : 4);
        EXPECT_EQ(bits, c.bits) << c.text;
    }
}

TEST(AssetProperty, TextStep)
{
    struct Case
    {
        uint32_t type;
        const char* in;
        const char* out;
    };
    // The text is normalised, not restored: "0x1F" comes back as eight hex digits, and "True" as
    // "false" because it parsed as false.
    const Case cases[] = {{kPropertyTypeFloat, "0.5", "0.5"},       {kPropertyTypeUInt32, "31", "0x0000001f"},
                          {kPropertyTypeGuid, "0x1F", "0x0000001f"}, {kPropertyTypeInt, "-7", "-7"},
                          {kPropertyTypeBool, "true", "true"},       {kPropertyTypeBool, "True", "false"},
                          {kPropertyTypeChar, "fireball", "fireball"}};
    for (const Case& c : cases)
    {
        cAssetProperty p = Property(c.type, c.in);
        ParseAssetProperty(p);
        // Overwriting the text proves that the output is made from the parsed bytes alone.
        std::memset(p.mValue, 'q', sizeof p.mValue);
        AssetPropertyToText(p);
        EXPECT_STREQ(p.mValue, c.out) << c.in;
    }
    // For an unknown type there is nothing to print, so the existing text has to survive.
    cAssetProperty other = Property(0x12345678u, "kept");
    AssetPropertyToText(other);
    EXPECT_STREQ(other.mValue, "kept");
}

TEST(AssetProperty, StringsAreInternedAndReadAsCoreVariants)
{
    cAssetProperty a = Property(kPropertyTypeChar, "icebolt");
    cAssetProperty b = Property(kPropertyTypeChar, "icebolt");
    ParseAssetProperty(a);
    ParseAssetProperty(b);
    // Equal bytes mean that both properties refer to the same stored text, not to two copies of
    // it.
    EXPECT_EQ(std::memcmp(a.mParsed, b.mParsed, sizeof a.mParsed), 0) << "one interned text";
    ZoVariant v;
    ASSERT_TRUE(ReadAssetPropertyValue(a, v));
    ASSERT_EQ(v.GetType(), kVariantTypeString8);
    EXPECT_EQ(*v.GetString8Ptr(), "icebolt");

    cAssetProperty f = Property(kPropertyTypeFloat, "2.25");
    ParseAssetProperty(f);
    ASSERT_TRUE(ReadAssetPropertyValue(f, v));
    EXPECT_EQ(*v.GetFloatPtr(), 2.25f);
    // A property whose type is unknown reports failure, so callers must check the result before
    // using the variant.
    cAssetProperty none = Property(0x1u, "1");
    ParseAssetProperty(none);
    EXPECT_FALSE(ReadAssetPropertyValue(none, v));
}

TEST(AssetProperty, UnterminatedValueIsReadWithinItsField)
{
    cAssetProperty p{};
    p.mType = kPropertyTypeChar;
    std::memset(p.mValue, 'v', sizeof p.mValue); // no terminator; the parsed bytes follow
    std::memset(p.mParsed, 'z', sizeof p.mParsed);
    ParseAssetProperty(p);
    ZoVariant v;
    ASSERT_TRUE(ReadAssetPropertyValue(p, v));
    // All 80 bytes of mValue are read and none of the 'z' bytes behind them.
    EXPECT_EQ(*v.GetString8Ptr(), std::string(80, 'v'));
    AssetPropertyToText(p);
    // Writing back needs one of the 80 bytes for the terminator, so the last character is dropped.
    EXPECT_EQ(std::string(p.mValue), std::string(79, 'v'));
}

TEST(AssetProperty, LookupsFindTheFirstOfOneName)
{
    // 0x408f5e13 is the lower-case FNV-1 id of "foo".
    cAssetProperty props[3] = {Property(kPropertyTypeInt, "1", 0x11111111u), Property(kPropertyTypeInt, "2", 0x408f5e13u),
                               Property(kPropertyTypeInt, "3", 0x408f5e13u)};
    // The name is hashed without regard to case, so "FOO" matches the id of "foo". Entries 1 and 2
    // share that key and the lower index wins.
    EXPECT_EQ(FindAssetProperty(props, 3, "FOO"), &props[1]);
    EXPECT_EQ(FindAssetProperty(props, 3, "bar"), nullptr);
    EXPECT_EQ(FindAssetPropertyByKey(props, 3, 0x408f5e13u), &props[1]);
    EXPECT_EQ(FindAssetPropertyByKey(props, 3, 0x22222222u), nullptr);
    // A null array is refused even though the count claims three entries.
    EXPECT_EQ(FindAssetPropertyByKey(nullptr, 3, 0x408f5e13u), nullptr);
}

} // namespace
} // namespace OV

// The text forms of plain field values, one table per type.

#include "simulator/assets/FieldValueText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

// The type id is a hash of the name that ignores case. Members not set here stay
// value-initialised, so an enum table has to be added by the caller.
FieldDescriptor Field(const char* type, uint32_t count = 1)
{
    FieldDescriptor f{};
    f.mTypeName = type;
    f.mTypeId = Zo::StdC::FNV1HashString8NoCase(type);
    f.mCount = count;
    f.mSubTypeName = "0";
    return f;
}

TEST(FieldValueText, Unsigned32)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Only a lower-case 0x starts a hexadecimal number; "0X1F" is read as decimal and stops after
    // its 0. Results wrap to 32 bits: -1 becomes 4294967295, and 4294967296, which is 2^32,
    // becomes 0.
    const Case cases[] = {{"0x1F", 31},           {"0X1F", 0},          {"-1", 4294967295u}, {"4294967296", 0},
                          {"0x", 0},              {"0xg", 0},           {"123abc", 123},     {"  42", 42},
                          {"0xFFFFFFFF", 0xFFFFFFFFu}, {"", 0}};
    for (const char* type : {"uint32_t", "tObjID", "guid"})
        for (const Case& c : cases)
        {
            // 77 is none of the expected results, so a parse that stored nothing would fail, even
            // for the empty text, which has to store 0.
            uint32_t value = 77;
            ParseFieldValueText(c.text, Field(type), &value);
            EXPECT_EQ(value, c.expected) << type << " " << c.text;
        }
}

TEST(FieldValueText, IntegersFloatsAndBools)
{
    int32_t i = 5;
    ParseFieldValueText(" -12x", Field("int"), &i);
    EXPECT_EQ(i, -12);
    ParseFieldValueText("abc", Field("int"), &i);
    EXPECT_EQ(i, 0);

    uint64_t u = 9;
    ParseFieldValueText("0x1234567890", Field("uint64_t"), &u);
    EXPECT_EQ(u, 0x1234567890ull);
    ParseFieldValueText("-2", Field("uint64_t"), &u);
    EXPECT_EQ(u, ~uint64_t(1));
    // Unlike the 32-bit types, a 64-bit field keeps its value when the text has no number. The
    // expected value is the one stored for "-2" just above, so these steps depend on their order.
    ParseFieldValueText("none", Field("uint64_t"), &u);
    EXPECT_EQ(u, ~uint64_t(1)) << "no number leaves the value";

    float f = 3.0f;
    ParseFieldValueText("1.5e2", Field("float"), &f);
    EXPECT_EQ(f, 150.0f);
    ParseFieldValueText("x", Field("float"), &f);
    EXPECT_EQ(f, 0.0f);

    const struct
    {
        const char* text;
        // Only the exact text "true" gives 1. Other case, a trailing blank or a digit all store 0
        // over the starting 7.
        uint8_t expected;
    } bools[] = {{"true", 1}, {"True", 0}, {"TRUE", 0}, {"1", 0}, {"true ", 0}, {"", 0}};
    for (const auto& c : bools)
    {
        uint8_t b = 7;
        ParseFieldValueText(c.text, Field("bool"), &b);
        EXPECT_EQ(b, c.expected) << c.text;
    }
    // The parser stores nothing for the type name uint16_t, so the 5 stays although the text is a
    // valid number.
    int16_t untouched = 5;
    ParseFieldValueText("9", Field("uint16_t"), &untouched);
    EXPECT_EQ(untouched, 5);
}

TEST(FieldValueText, EnumNamesInAnyCase)
{
    // The last two names differ only in case, so a lookup that ignores case matches both and table
    // order decides between 2 and 5.
    static const EnumPair kModes[] = {{0, "Free Camera"}, {2, "Maya Camera"}, {5, "maya camera"}};
    FieldDescriptor field = Field("enum");
    field.mEnumValues = kModes;
    field.mEnumCount = 3;
    int32_t value = 9;
    ParseFieldValueText("maya camera", field, &value);
    EXPECT_EQ(value, 2) << "the first equal name in table order";
    ParseFieldValueText("Orbit Camera", field, &value);
    EXPECT_EQ(value, 0);
    ParseFieldValueText("7", field, &value);
    EXPECT_EQ(value, 7) << "a value without a name, as its number";
    ParseFieldValueText("7 cameras", field, &value);
    EXPECT_EQ(value, 0) << "not a whole number";
}

TEST(FieldValueText, VectorsAndQuaternions)
{
    cOVVector3 v{1, 2, 3};
    // Components are stored one by one as numbers are found: a single number changes x and leaves
    // y and z.
    ParseFieldValueText("5", Field("cOVVector3"), &v);
    EXPECT_EQ(v.x, 5.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    cOVVector2 v2{0, 0};
    ParseFieldValueText("1.5  -2", Field("cOVVector2"), &v2);
    EXPECT_EQ(v2.x, 1.5f);
    EXPECT_EQ(v2.y, -2.0f);

    cOVQuaternion q{9, 9, 9, 9};
    // Four numbers are taken as w x y z, so the leading 1 lands in w.
    ParseFieldValueText("1 0 0 0", Field("cOVQuaternion"), &q);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    // Three numbers are angles in degrees about X, Y and Z. For 90 about Z, z and w are the sine
    // and cosine of 45 degrees, 0.7071.
    ParseFieldValueText("0 0 90", Field("cOVQuaternion"), &q);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.70710678f, 1e-5f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
    // About X by 90, then Y by 90: (0.5, 0.5, -0.5, 0.5) worked out from the half angles.
    ParseFieldValueText("90 90 0", Field("cOVQuaternion"), &q);
    EXPECT_NEAR(q.x, 0.5f, 1e-5f);
    EXPECT_NEAR(q.y, 0.5f, 1e-5f);
    // The sign of z shows the order of the turns; Y before X would give +0.5.
    EXPECT_NEAR(q.z, -0.5f, 1e-5f);
    EXPECT_NEAR(q.w, 0.5f, 1e-5f);
    const cOVQuaternion before = q;
    // Two numbers are neither a quaternion nor three angles, so not one byte may change.
    ParseFieldValueText("1 2", Field("cOVQuaternion"), &q);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
}

TEST(FieldValueText, InlineTextsKeepCountMinusOneCharacters)
{
    char field[64];
    // Without a zero byte in the buffer beforehand, the terminator after the 63 characters has to
    // come from the parser.
    std::memset(field, 'z', sizeof field);
    const std::string hundred(100, 'x');
    ParseFieldValueText(hundred.c_str(), Field("char", 64), field);
    EXPECT_EQ(std::string(field), std::string(63, 'x'));
    ParseFieldValueText("short", Field("char", 64), field);
    EXPECT_STREQ(field, "short");
}

TEST(FieldValueText, AssetNames)
{
    FieldDescriptor nounField = testing::MakeField("int", "nounType", 0);
    cTypeRegistry types;
    TypeDescriptor noun;
    types.Register(noun, "Noun", Zo::StdC::FNV1HashString8NoCase("Noun"), &nounField, 1, 4, &kSharedTypeHooks);
    types.Init();
    TakePendingAssetRefs();
    AssetCatalog::Options options;
    // The catalog is given a pointer to the local registry, which therefore has to live until
    // Shutdown.
    options.mTypes = &types;
    AssetCatalog::Init(options);

    uint32_t slot = 99;
    ParseFieldValueText("HealthOrb.Noun", Field("asset"), &slot);
    cAsset* asset = AssetCatalog::AssetAt(slot);
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->mName.c_str(), "HealthOrb.Noun");
    EXPECT_EQ(asset->mCreator, kAssetCreatorDataText);
    EXPECT_EQ(asset->mSource, kAssetSourceReferenced);
    // Each of these stores slot 0, meaning no asset, over the 99.
    for (const char* none : {"[null]", "", "ChainLevels.ChainLevels"})
    {
        slot = 99;
        ParseFieldValueText(none, Field("asset"), &slot);
        EXPECT_EQ(slot, 0u) << none;
    }
    EXPECT_EQ(AssetCatalog::FindAssetByName("ChainLevels.ChainLevels"), nullptr);
    AssetCatalog::Shutdown();
}

} // namespace
} // namespace OV

/*
 * Parses script tokens into variants by type code and checks most results through ValueToText, so
 * a table row depends on both the parser and the text writer. Scalar and struct types accept a
 * limited number of tokens, and an array type takes one token per element. A mismatch must report
 * failure and leave the target value as it was.
 */
#include "app/kernel/ValueTokens.h"

#include "app/kernel/PropertyValues.h"
#include "app/kernel/ValueText.h"

#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ValueTokens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds one reference to the parser for the length of a test, and TearDown
        // gives it back.
        mParser = LineScript::CreateParser();
        mParser->AddRef();
    }
    void TearDown() override { mParser->Release(); }
    bool Parse(uint32_t type, std::vector<const char*> tokens, ZoVariant& value)
    {
        return ParseValueTokens(type, *mParser, int32_t(tokens.size()), tokens.data(), value);
    }
    std::string Text(uint32_t type, std::vector<const char*> tokens)
    {
        ZoVariant value;
        // The marker lets a table row expect a refusal in the same column as a text.
        if (!Parse(type, tokens, value))
            return "<failed>";
        std::string out;
        ValueToText(value, out);
        return out;
    }
    LineScript::Parser* mParser = nullptr;
};

TEST_F(ValueTokens, ScalarsTakeTheirTokenCounts)
{
    struct Case
    {
        uint32_t type;
        std::vector<const char*> tokens;
        const char* text;
    };
    // Flag numbers outside 0 to 95 are dropped without failing, so "3", "200", "-1" leaves bit 3.
    // A colour with three parts gets alpha 1. A lone box takes its corners as two tokens, while a
    // box in an array has both in one token. A transform needs at least its offset. No tokens make
    // an empty float array, but flags have no array form.
    const Case cases[] = {
        {kVariantTypeFloat, {"2.5"}, "2.5"},
        {kVariantTypeFloat, {"1", "2"}, "<failed>"},
        {kVariantTypeInt32, {"-7"}, "-7"},
        {kVariantTypeBool, {"true"}, "true"},
        {kVariantTypeString8, {"hello world"}, "\"hello world\""},
        {kVariantTypeFlags, {"3", "200", "-1"}, "3 "},
        {kVariantTypeFlags, {}, ""},
        {kVariantTypeVector3, {"1,2,3"}, "(1, 2, 3)"},
        {kVariantTypeColorRGBA, {"0.5,1,0"}, "(0.5, 1, 0, 1)"},
        {kVariantTypeBBox, {"0,0,0"}, "<failed>"},
        {kVariantTypeBBox, {"0,0,0", "1,2,3"}, "(0, 0, 0) (1, 2, 3)"},
        {kVariantTypeTransform, {"1,2,3", "2"}, "((1, 2, 3) 2 (0, -0, 0))"},
        {kVariantTypeTransform, {}, "<failed>"},
        {kVariantTypeInt16, {"1"}, "<failed>"},
        {kArrayTypeBit | kVariantTypeFloat, {"1", "2.5"}, "\n   1\n   2.5\nend"},
        {kArrayTypeBit | kVariantTypeFloat, {}, "\nend"},
        {kArrayTypeBit | kVariantTypeString8, {"a", "b c"}, "\n   \"a\"\n   \"b c\"\nend"},
        {kArrayTypeBit | kVariantTypeBBox, {"0,0,0 1,1,1"}, "\n   ((0, 0, 0) (1, 1, 1)) \nend"},
        {kArrayTypeBit | kVariantTypeBBox, {"0,0,0"}, "<failed>"},
        {kArrayTypeBit | kVariantTypeFlags, {}, "<failed>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.type, c.tokens), c.text) << c.type << " " << c.tokens.size();
}

TEST_F(ValueTokens, MismatchLeavesTheValueAlone)
{
    ZoVariant value(int32_t(4));
    // A float takes exactly one token, so two are refused before the int32 is touched.
    EXPECT_FALSE(Parse(kVariantTypeFloat, {"1", "2"}, value));
    EXPECT_EQ(value.GetType(), kVariantTypeInt32);
    EXPECT_EQ(*value.GetInt32Ptr(), 4);
}

TEST_F(ValueTokens, TextKeepsTheTableAndStringIdsOfItsKey)
{
    ZoVariant value;
    ASSERT_TRUE(Parse(kVariantTypeText, {"Hello", "0x00000005!0x00000002"}, value));
    const auto* ids = static_cast<const uint32_t*>(value.GetDataPtr());
    EXPECT_EQ(ids[0], 5u); // table id: the key's group
    EXPECT_EQ(ids[1], 2u); // string id: the key's instance
    // Without a key both ids become all ones. The data pointer is fetched again afterwards,
    // because the parse may have replaced what the value holds.
    ASSERT_TRUE(Parse(kVariantTypeText, {"Hello"}, value));
    ids = static_cast<const uint32_t*>(value.GetDataPtr());
    EXPECT_EQ(ids[0], 0xFFFFFFFFu);
    EXPECT_EQ(ids[1], 0xFFFFFFFFu);
}

TEST_F(ValueTokens, TransformFlagsAndRotation)
{
    ZoVariant value;
    // The angles are radians: 1.5707964 is the float nearest to a quarter turn. Its cosine is not
    // exactly zero, hence the tolerance in the checks.
    ASSERT_TRUE(Parse(kVariantTypeTransform, {"1,2,3", "1", "0,0,1.5707964"}, value));
    const auto* t = static_cast<const Transform*>(value.GetDataPtr());
    EXPECT_EQ(t->mFlags, 0x6);
    EXPECT_EQ(t->mChangeCount, 3);
    // A quarter turn about z: row 0 (cos z, sin z, 0), row 1 (-sin z, cos z, 0).
    EXPECT_NEAR(t->mRotation[0], 0.0f, 1e-6f);
    // The matrix lies row by row, so an index is 3 * row + column: 1 is row 0, column 1, and 3 is
    // row 1, column 0.
    EXPECT_NEAR(t->mRotation[1], 1.0f, 1e-6f);
    EXPECT_NEAR(t->mRotation[3], -1.0f, 1e-6f);
    EXPECT_NEAR(t->mRotation[8], 1.0f, 1e-6f);
}

} // namespace

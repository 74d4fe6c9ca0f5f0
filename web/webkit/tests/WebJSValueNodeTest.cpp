/*
 * Tests the conversion between the script engine's values and the nodes that hold them as
 * variants, in both directions. Numbers, strings, booleans and nested arrays are covered, as is
 * text passed as a pointer to characters. Type numbers are written out as literals, so the tests
 * also pin down which number stands for which C++ type.
 */
#include "web/webkit/WebJSValueNode.h"

#include "compat/webengine/HeadlessWebEngine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZoWebKit;

namespace {

WebJSValueNode Scalar(uint16_t type, uint32_t size, const void* data)
{
    WebJSValueNode node;
    node.value = cVariant(type, size, data);
    return node;
}

// The values are chosen so that a wrong width or sign shows: 0xFFFF read as signed 16 bits would
// be -1, and 4000000000 read as signed 32 bits would be -294967296.
TEST(WebJSValueNodeTest, ScalarsArriveAsTheirNumbers)
{
    const int8_t minus = -5;
    const uint16_t wide = 0xFFFF;
    const int16_t negative = -300;
    const uint32_t big = 4000000000u;
    // Doubles of this size are 2048 apart, so the added 1 is lost in rounding and the comparison
    // can be exact.
    const uint64_t huge = (uint64_t(1) << 63) + 1; // nearest double: 2^63 = 9223372036854775808
    const float quarter = 0.25f;
    struct Case
    {
        WebJSValueNode node;
        double expected;
    } cases[] = {
        {Scalar(5, 1, &minus), -5.0},          {Scalar(8, 2, &wide), 65535.0},
        {Scalar(7, 2, &negative), -300.0},     {Scalar(10, 4, &big), 4000000000.0},
        {Scalar(12, 8, &huge), 9223372036854775808.0}, {Scalar(13, 4, &quarter), 0.25},
    };
    for (const Case& c : cases)
    {
        WebJSValue value;
        NodeToEngineValue(c.node, value, {});
        EXPECT_EQ(value.type, WebJSType::kNumber) << c.node.value.GetType();
        EXPECT_EQ(value.number, c.expected) << c.node.value.GetType();
    }
}

// Sends an array holding a string, a boolean and an inner array to a node and back. The inner
// array's first element is never given a type, to check that undefined survives the trip.
TEST(WebJSValueNodeTest, StringsBoolsAndArraysRoundTrip)
{
    WebJSValue source;
    source.type = WebJSType::kArray;
    source.elements.resize(3);
    source.elements[0].type = WebJSType::kString;
    source.elements[0].string.text = u"a string longer than twelve bytes";
    source.elements[1].type = WebJSType::kBool;
    source.elements[1].boolean = true;
    source.elements[2].type = WebJSType::kArray;
    source.elements[2].elements.resize(2);
    source.elements[2].elements[1].type = WebJSType::kNumber;
    source.elements[2].elements[1].number = 7.5;

    WebJSValueNode node;
    EngineValueToNode(source, node);
    source = WebJSValue{}; // the node keeps its own copies
    ASSERT_TRUE(node.array);
    ASSERT_EQ(node.children.size(), 3u);
    // Engine strings are stored as 16-bit text (3), booleans as type 1 and numbers as doubles
    // (14).
    EXPECT_EQ(node.children[0].value.GetType(), cVariant::kTypeString | 3);
    EXPECT_EQ(node.children[1].value.GetType(), 1);
    EXPECT_EQ(node.children[2].children[1].value.GetType(), 14);

    // Without a pool every array takes its values from the engine.
    HeadlessWebEngine engine;
    WebJSValue back;
    NodeToEngineValue(node, back, {&engine, nullptr, 0});
    // No block taken from the engine during the conversion may still be held once it returns.
    EXPECT_TRUE(engine.LiveValueBlocks().empty());
    ASSERT_EQ(back.type, WebJSType::kArray);
    EXPECT_EQ(back.elements[0].string.text, u"a string longer than twelve bytes");
    EXPECT_TRUE(back.elements[1].boolean);
    EXPECT_EQ(back.elements[2].elements[0].type, WebJSType::kUndefined);
    EXPECT_EQ(back.elements[2].elements[1].number, 7.5);

    const char utf8[] = "caf\xC3\xA9";
    WebJSValue text;
    // The size passed is 1, yet the whole text arrives, so it is not a count of bytes. The two
    // bytes C3 A9 become the single character é.
    NodeToEngineValue(Scalar(cVariant::kTypeString | 2, 1, utf8), text, {});
    EXPECT_EQ(text.string.text, u"caf\u00E9");
}

// A pointer to characters with a count becomes a string. The first row stops after 5 bytes, so it
// needs no terminator; the second is given 6 units but ends at the zero after "wide". The third
// has type 2 but elements of 4 bytes, so it is not taken for text.
TEST(WebJSValueNodeTest, TextByPointerArrivesAsAString)
{
    const char utf8[] = "caf\xC3\xA9 au lait"; // the first 5 bytes: "café"
    const char16_t wide[] = {u'w', u'i', u'd', u'e', 0, u'x'};
    const uint32_t words[] = {65, 66};
    struct Case
    {
        cVariant value;
        WebJSType type;
        std::u16string text;
    } cases[] = {
        {cVariant::ReferenceArray(2, utf8, 5, 1, 1), WebJSType::kString, u"caf\u00E9"},
        {cVariant::ReferenceArray(3, wide, 6, 2, 2), WebJSType::kString, u"wide"}, // up to the terminator
        {cVariant::ReferenceArray(2, words, 2, 4, 4), WebJSType::kNumber, u""}, // not characters: unchanged
    };
    for (const Case& c : cases)
    {
        WebJSValueNode node;
        node.value = c.value;
        WebJSValue value;
        // Set beforehand so that the third row can show an untouched value: its type must still be
        // kNumber afterwards.
        value.type = WebJSType::kNumber;
        NodeToEngineValue(node, value, {});
        EXPECT_EQ(value.type, c.type) << c.value.GetType();
        EXPECT_EQ(value.string.text, c.text) << c.value.GetType();
    }
}

} // namespace

/*
 * Fixes the text form of variant values, type names and their lookup, default values and the line
 * written for a property. Most cases build a value with a setter or Assign and compare its text.
 * Where text would hide a difference, such as bytes left over from an earlier value, the stored
 * binary form is compared instead.
 */
#include "app/kernel/PropertyText.h"
#include "app/kernel/ValueText.h"
#include "app/kernel/VariantBinaryForm.h"

#include "StreamBytes.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const ZoVariant& value) { return KernelTest::BinaryForm(value); }

// size is the bytes of one element, not of the whole block: two vectors are passed as size 12,
// count 2.
ZoVariant Array(uint16_t type, const void* data, uint32_t size, uint32_t count)
{
    ZoVariant value;
    value.Assign(type, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, data, size, count);
    return value;
}

std::string Text(const ZoVariant& value)
{
    // Starts non-empty so that an empty result proves ValueToText replaced the string, as the
    // flags value without bits needs.
    std::string out = "junk";
    ValueToText(value, out);
    return out;
}

TEST(ValueText, ScalarTexts)
{
    // A 32-bit unsigned value prints as signed, while the 64-bit one below keeps its unsigned
    // text.
    EXPECT_EQ(Text(ZoVariant(uint32_t(0xFFFFFFFFu))), "-1");
    EXPECT_EQ(Text(ZoVariant(int64_t(1) << 40)), "1099511627776");
    EXPECT_EQ(Text(ZoVariant(uint64_t(0xFFFFFFFFFFFFFFFFull))), "18446744073709551615");
    EXPECT_EQ(Text(ZoVariant(true)), "true");
    EXPECT_EQ(Text(ZoVariant(2.5f)), "2.5");
    EXPECT_EQ(Text(ZoVariant()), "unknown");
    const std::string s = "hi";
    ZoVariant text;
    text.SetString8(&s);
    EXPECT_EQ(Text(text), "\"hi\"");

    ZoVariant flags;
    // A bit's number is 32 times its word plus its place in the word: the top bit of the third
    // word is 64 + 31 = 95. A space follows each number, the last one too.
    SetFlagsValue(flags, {1u, 0u, 0x80000000u}); // bits 0 and 95
    EXPECT_EQ(Text(flags), "0 95 ");
    SetFlagsValue(flags, {0u, 0u, 0u});
    EXPECT_EQ(Text(flags), "");

    ZoVariant v;
    SetVector3Value(v, {1.0f, 2.5f, -3.0f});
    EXPECT_EQ(Text(v), "(1, 2.5, -3)");
    SetColorRGBAValue(v, {0.5f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(Text(v), "(0.5, 1, 0, 1)");
    SetVector2Value(v, {4.0f, 0.25f});
    EXPECT_EQ(Text(v), "(4, 0.25)");
    // The default box is inside out, with its minimum at the largest float and its maximum at the
    // lowest, so growing it by a first point yields just that point.
    ASSERT_TRUE(MakeDefaultValue(kVariantTypeBBox, v));
    EXPECT_EQ(Text(v), "(3.40282e+38, 3.40282e+38, 3.40282e+38) (-3.40282e+38, -3.40282e+38, -3.40282e+38)");
    ASSERT_TRUE(MakeDefaultValue(kVariantTypeTransform, v));
    // y = atan2(-m02, c) with m02 = 0 is a negative zero.
    EXPECT_EQ(Text(v), "((0, 0, 0) 1 (0, -0, 0))");
    SetTextValue(v, 7, 1); // no resource manager: the placeholder
    EXPECT_EQ(Text(v), "***");
}

TEST(ValueText, ArrayTexts)
{
    const bool bools[2] = {true, false};
    EXPECT_EQ(Text(Array(kVariantTypeBool, bools, 1, 2)), "\n   true\n   false\nend");
    // Without elements the text still has its closing line, which tells an empty array from a type
    // that has no array form.
    EXPECT_EQ(Text(Array(kVariantTypeFloat, nullptr, 4, 0)), "\nend");
    const uint32_t words[2] = {5, 0xFFFFFFFFu};
    EXPECT_EQ(Text(Array(kVariantTypeUInt32, words, 4, 2)), "\n   5\n   -1\nend");
    const float v3[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Text(Array(kVariantTypeVector3, v3, 12, 2)), "\n   (1, 2, 3) \n   (4, 5, 6) \nend");
    // The same six floats read as one box of 24 bytes: minimum (1, 2, 3), maximum (4, 5, 6).
    EXPECT_EQ(Text(Array(kVariantTypeBBox, v3, 24, 1)), "\n   ((1, 2, 3) (4, 5, 6)) \nend");
    EXPECT_EQ(Text(Array(kVariantTypeInt16, words, 2, 2)), ""); // no array form
    // Elements narrower than their type give no text rather than reading past them.
    EXPECT_EQ(Text(Array(kVariantTypeVector3, v3, 4, 2)), "");
}

TEST(ValueText, TypeNames)
{
    struct Case
    {
        uint32_t code;
        const char* name;
    };
    // The top bit of a type code marks an array and the low bits give the element type: 0x8000000D
    // is an array of type 13, float.
    for (const Case& c : {Case{1, "bool"}, Case{17, "IUnknownRC"}, Case{34, "text"}, Case{50, "colorRGB"},
                          Case{57, "bbox"}, Case{0x8000000Du, "float array"}})
    {
        ZoVariant value;
        ASSERT_TRUE(MakeDefaultValue(c.code, value) || c.code == 17);
        if (c.code == 17)
            continue;
        std::string name = "x";
        GetValueTypeName(value, name);
        EXPECT_EQ(name, c.name);
    }
    // Names match in either case, have aliases ("int" and "INT32" are both 9), and a plural sets
    // the array bit: "uints" is 10 with the top bit, 0x8000000A.
    const Case fileNames[] = {{9, "int"}, {9, "INT32"}, {0x8000000Au, "uints"}, {50, "Color"},
                              {0x80000032u, "colorRGBs"}, {52, "colorRGBA"}, {33, "flags"}, {0x80000039u, "bboxes"},
                              {0x80000022u, "texts"}, {18, "string"}};
    for (const Case& c : fileNames)
        EXPECT_EQ(TypeCodeFromName(c.name), c.code) << c.name;
    // An unknown name throws instead of returning a code. The display name "float array" is
    // refused as well, so text from GetValueTypeName can't be relied on as input here.
    EXPECT_THROW(TypeCodeFromName("flagses"), Zo::LineScript::cError);
    EXPECT_THROW(TypeCodeFromName("float array"), Zo::LineScript::cError);
    ZoVariant odd;
    // Type 40 has no name, and the caller's string must then stay as it was.
    odd.Assign(40, 0, nullptr, 4, 1);
    std::string name = "kept";
    GetValueTypeName(odd, name);
    EXPECT_EQ(name, "kept");
}

TEST(ValueText, Defaults)
{
    ZoVariant value(int32_t(3));
    // Code 4 has no default. The refusal must leave the earlier int32 in place.
    EXPECT_FALSE(MakeDefaultValue(4, value));
    EXPECT_EQ(value.GetType(), kVariantTypeInt32);
    // 0x80000031 is an array of type 49, the vector. The empty array already carries its element
    // size, three floats or 12 bytes.
    ASSERT_TRUE(MakeDefaultValue(0x80000031u, value));
    EXPECT_EQ(value.GetType(), kVariantTypeVector3);
    EXPECT_TRUE(value.GetFlags() & kVariantFlagArray);
    EXPECT_EQ(value.GetCount(), 0u);
    EXPECT_EQ(value.GetElementSize(), 12u);
    ASSERT_TRUE(MakeDefaultValue(kVariantTypeColorRGB, value));
    EXPECT_EQ(Text(value), "(1, 1, 1)");
    ASSERT_TRUE(MakeDefaultValue(kVariantTypeKey, value));
    const Bytes key = Written(value);
    // Skips the two type bytes and two flag bytes to look at the 16 payload bytes alone.
    EXPECT_EQ(Bytes(key.begin() + 4, key.end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(ValueText, SettersLeaveNoStaleBytesInStoredForms)
{
    ZoVariant value;
    // The colour fills all 16 payload bytes and the vector needs just 8. Left-over colour bytes
    // would reach the stored form and make equal vectors compare unequal.
    SetColorRGBAValue(value, {1.0f, 1.0f, 1.0f, 1.0f});
    SetVector2Value(value, {1.0f, 2.0f});
    // type 48, flags 0, x and y as they lie in memory, then zeros where the old colour was.
    EXPECT_EQ(Written(value),
              (Bytes{0x00, 0x30, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A text value keeps its two ids and nothing else.
    SetTextValue(value, 0x11223344u, 0x55667788u);
    EXPECT_EQ(Written(value), (Bytes{0x00, 0x22, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0, 0, 0, 0,
                                     0, 0, 0, 0}));

    const std::string s = "a long string that lives in a block of its own";
    // What the long string left inside the value must not show after the flags are set: the
    // payload is a 3 and fifteen zero bytes.
    value.SetString8(&s);
    SetFlagsValue(value, {3u, 0u, 0u});
    EXPECT_EQ(Written(value), (Bytes{0x00, 0x21, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ValueText, EqualityFollowsTheBinaryForm)
{
    // The payload bits agree, but the type is part of the stored form, so the values differ.
    EXPECT_FALSE(VariantsEqual(ZoVariant(int32_t(5)), ZoVariant(uint32_t(5))));
    ZoVariant a, b;
    SetVector3Value(a, {1, 2, 3});
    // Puts 9 in the fourth float, which a vector doesn't use. The setter has to clear it for b to
    // equal a.
    SetColorRGBAValue(b, {9, 9, 9, 9});
    SetVector3Value(b, {1, 2, 3});
    EXPECT_TRUE(VariantsEqual(a, b));
}

std::string Line(const ZoVariant& value, uint32_t id, const char* name)
{
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    EXPECT_TRUE(WritePropertyLine(value, id, name, &stream));
    const Bytes bytes = KernelTest::Bytes(stream);
    return std::string(bytes.begin(), bytes.end());
}

TEST(PropertyText, WritesOneLinePerProperty)
{
    EXPECT_EQ(Line(ZoVariant(0.5f), 1, "speed"), "speed 0.5\r\n");
    // Without a name the line carries the type name and the id as eight lower-case hex digits.
    EXPECT_EQ(Line(ZoVariant(0.5f), 0x1234, nullptr), "prop float 0x00001234 0.5\r\n");
    const bool bools[2] = {true, false};
    EXPECT_EQ(Line(Array(kVariantTypeBool, bools, 1, 2), 9, "on"), "array on \r\n   true\r\n   false\r\nend\r\n");
    // A bare line feed becomes a carriage return and line feed, as in the array above, but a pair
    // already in the text must not gain a second carriage return.
    const std::string crlf = "a\r\nb";
    ZoVariant text;
    text.SetString8(&crlf);
    EXPECT_EQ(Line(text, 0xABCDEF01u, nullptr), "prop string8 0xabcdef01 \"a\r\nb\"\r\n");
}

} // namespace

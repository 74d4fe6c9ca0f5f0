/*
 * Checks the stored and written forms of a ResourceKey: sixteen big-endian bytes on a stream, and
 * hexadecimal text with type, group and instance separated by colons. The two readers treat
 * failure differently: a failed binary read leaves the key as it was and puts the stream back,
 * while a failed text parse keeps the fields it has already read. Formatting is checked for three
 * ways of writing the instance.
 */
#include "Core/AxlKernel/resources/ResourceKeyForms.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Zo::IO::MemoryStream;
using Zo::ResourceKey;

namespace {

ResourceKey Key(uint32_t type, uint32_t group, uint32_t instance)
{
    ResourceKey key;
    key.mType = type;
    key.mGroup = group;
    key.mInstance = instance;
    return key;
}

} // namespace

TEST(ResourceKeyFormsTest, BinaryFormIsBigEndianTypeGroupInstanceZero)
{
    uint8_t bytes[16];
    // The filler proves that the zeros expected in the last four bytes were written and not just
    // left there.
    std::memset(bytes, 0x55, sizeof(bytes));
    MemoryStream stream(bytes, sizeof(bytes), true, false);
    ASSERT_TRUE(WriteResourceKeyBinary(&stream, Key(0x01020304, 0x0A0B0C0D, 0xF1F2F3F4)));
    EXPECT_EQ(stream.GetPosition(), 16);
    const uint8_t expected[16] = {1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 0xF1, 0xF2, 0xF3, 0xF4, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);

    // The fourth word is ignored on reading.
    bytes[15] = 0x77;
    stream.SetPosition(0);
    ResourceKey read;
    ASSERT_TRUE(ReadResourceKeyBinary(&stream, read));
    EXPECT_EQ(read, Key(0x01020304, 0x0A0B0C0D, 0xF1F2F3F4));
    EXPECT_EQ(stream.GetPosition(), 16);
}

TEST(ResourceKeyFormsTest, ShortReadAndFailedWriteMoveTheStreamBack)
{
    uint8_t bytes[15] = {};
    MemoryStream shortStream(bytes, sizeof(bytes), true, false);
    // From position 2, 13 of the 15 bytes remain, too few for 16. Starting away from 0 tells
    // moving back apart from rewinding to the start.
    shortStream.SetPosition(2);
    ResourceKey key = Key(7, 8, 9);
    EXPECT_FALSE(ReadResourceKeyBinary(&shortStream, key));
    EXPECT_EQ(shortStream.GetPosition(), 2);
    EXPECT_EQ(key, Key(7, 8, 9));

    EXPECT_FALSE(WriteResourceKeyBinary(&shortStream, Key(1, 2, 3)));
    EXPECT_EQ(shortStream.GetPosition(), 2);
    EXPECT_FALSE(WriteResourceKeyBinary(nullptr, Key(1, 2, 3)));
    EXPECT_FALSE(ReadResourceKeyBinary(nullptr, key));
}

TEST(ResourceKeyFormsTest, ParseHexForms)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        ResourceKey key; // when ok
    };
    // Without a quote the instance may have up to 16 digits, of which the low 32 bits are kept.
    // With a quote, exactly eight digits must follow it and the part before it must be zero. A
    // space may end the key, a letter such as x may not. Type and group must fit 32 bits, so
    // 100000000 is refused.
    const Case cases[] = {
        {u"00000001:00000002:00000003", true, Key(1, 2, 3)},
        {u"00000001:00000002:00000000'00000003", true, Key(1, 2, 3)},
        {u"00000001:00000002:0000000000000003", true, Key(1, 2, 3)},
        {u"00000001:00000002:00000003 and more", true, Key(1, 2, 3)},
        {u"ffffffff:0000000A:DEADBEEF", true, Key(0xFFFFFFFF, 0xA, 0xDEADBEEF)},
        {u"1:2:3", true, Key(1, 2, 3)},
        {u"00000001:00000002:0000000500000003", true, Key(1, 2, 3)}, // the low half is the instance
        {u"1:2", false, {}},
        {u"00000001:00000002:00000000'0000003", false, {}}, // seven digits after the quote
        {u"00000001:00000002:00000000'000000030", false, {}},
        {u"00000001:00000002:0000000100000000'00000003", false, {}}, // high half not zero
        {u"00000001:00000002:00000003x", false, {}},
        {u"00000001;00000002:00000003", false, {}},
        {u"100000000:2:3", false, {}},
        {u"1::3", false, {}},
        {u"", false, {}},
        {u"1:2:10000000000000000", false, {}},
    };
    for (const Case& c : cases)
    {
        ResourceKey key;
        const bool ok = ParseResourceKeyHex(c.text, key);
        // Narrowing each char16_t to char works because the case texts are ASCII.
        EXPECT_EQ(ok, c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        // A failed parse may have filled some fields, so the key is compared on success alone.
        if (c.ok && ok)
        {
            EXPECT_EQ(key, c.key);
        }
    }
    ResourceKey key;
    EXPECT_FALSE(ParseResourceKeyHex(nullptr, key));
}

TEST(ResourceKeyFormsTest, FieldsReadBeforeAFailureStay)
{
    ResourceKey key = Key(9, 9, 9);
    EXPECT_FALSE(ParseResourceKeyHex(u"00000004:00000005", key));
    // Type and group were read before the instance was found missing, so just the instance keeps
    // its 9.
    EXPECT_EQ(key, Key(4, 5, 9));
}

TEST(ResourceKeyFormsTest, FormatHexForms)
{
    const ResourceKey key = Key(0x1A, 0x2B, 0x3C);
    std::u16string wide;
    // The first flag asks for an eight-digit instance, the second for a quote between its two
    // halves; with neither, it is 16 digits without a break. Each call replaces what the string
    // held.
    EXPECT_TRUE(FormatResourceKeyHex(wide, key, true, false));
    EXPECT_EQ(wide, u"0000001a:0000002b:0000003c");
    EXPECT_TRUE(FormatResourceKeyHex(wide, key, false, true));
    EXPECT_EQ(wide, u"0000001a:0000002b:00000000'0000003c");
    EXPECT_TRUE(FormatResourceKeyHex(wide, key, false, false));
    EXPECT_EQ(wide, u"0000001a:0000002b:000000000000003c");
    std::string narrow;
    // A type of 0xFFFFFFFF must print as eight digits, neither signed nor widened.
    EXPECT_TRUE(FormatResourceKeyHex8(narrow, Key(0xFFFFFFFF, 0, 1), true, false));
    EXPECT_EQ(narrow, "ffffffff:00000000:00000001");
    EXPECT_TRUE(FormatResourceKeyHex8(narrow, Key(0xFFFFFFFF, 0, 1), false, true));
    EXPECT_EQ(narrow, "ffffffff:00000000:00000000'00000001");
}

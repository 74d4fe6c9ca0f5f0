// The text converters of the primitive field types.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/PrimitiveTextConverter.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tArenaPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

// Finds a converter by the case-insensitive FNV1 hash of its type name. The parsers are registered
// on every call, before the lookup, so no test depends on another having run first.
const PrimitiveTextConverter& Converter(const char* type)
{
    cTypeRegistry& registry = GetTypeRegistry();
    registry.RegisterPrimitiveTypeParsers();
    const auto& map = registry.Converters();
    auto it = map.find(Zo::StdC::FNV1HashString8NoCase(type));
    EXPECT_NE(it, map.end()) << type;
    return *it->second;
}

TEST(PrimitiveTextConverter, ToTextFitsOrFailsWritingNothing)
{
    // Capacity counts the terminating null: "1.500000" is 8 characters, so 9 bytes succeed and 8
    // fail. A bool needs 6 bytes, enough for "false", even when the value is "true". The uint32_t
    // row expects signed output, so 0x80000000 reads as -2147483648.
    struct Case
    {
        const char* type;
        uint32_t bits;
        size_t capacity;
        const char* expected; // null: fails
    } cases[] = {
        {"bool", 1, 5, nullptr},   {"bool", 1, 6, "true"},        {"bool", 0, 6, "false"},
        {"int", 10, 2, nullptr},   {"int", 9, 2, "9"},            {"int", 0xFFFFFFFFu, 3, "-1"},
        {"uint32_t", 0x80000000u, 12, "-2147483648"},             {"float", 0x3FC00000u, 9, "1.500000"},
        {"float", 0x3FC00000u, 8, nullptr},
    };
    for (const Case& c : cases) {
        char out[64];
        // The fill makes a stray write visible: after a failed conversion the first byte must
        // still be '#'.
        std::memset(out, '#', sizeof out);
        const bool ok = Converter(c.type).ToText(out, c.capacity, &c.bits);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.type << " " << c.bits;
            EXPECT_STREQ(out, c.expected);
        } else {
            EXPECT_FALSE(ok) << c.type << " " << c.bits;
            EXPECT_EQ(out[0], '#');
        }
    }
}

TEST(PrimitiveTextConverter, NumbersReadLikeTheCLibraryInRangeAndZeroOtherwise)
{
    struct Case
    {
        const char* type;
        const char* text;
        // Expected bit pattern, so one integer column serves all types; for floats, 0xC1B40000 is
        // -22.5 and 0x7F800000 is infinity.
        uint32_t expected;
    } cases[] = {
        {"int", "42", 42u},
        {"int", "  -17xyz", uint32_t(-17)},
        {"int", "abc", 0u},
        {"int", "", 0u},
        {"int", "0x10", 0u},
        {"int", "99999999999", 0x7FFFFFFFu},   // saturates instead of undefined overflow
        {"int", "-99999999999", 0x80000000u},
        {"int32_t", "+7", 7u},
        {"uint32_t", "4294967295", 0xFFFFFFFFu},
        {"unsigned", "-1", 0xFFFFFFFFu},
        {"unsigned", "99999999999", 0xFFFFFFFFu},
        {"float", "1.5", 0x3FC00000u},
        {"float", " -2.25e1", 0xC1B40000u},
        {"float", "pear", 0u},
        {"float", "1e999", 0x7F800000u},
        {"bool", "TRUE", 1u},
        {"bool", "true ", 0u},
        {"bool", "1", 0u},
    };
    for (const Case& c : cases) {
        // A non-zero start proves that unparsable numbers such as "abc" store 0 rather than
        // leaving the value alone.
        uint32_t value = 0x5A5A5A5Au;
        if (std::strcmp(c.type, "bool") == 0)
            value = 0x5A5A5A00u;
        EXPECT_TRUE(Converter(c.type).FromText(&value, c.text));
        // Only the low byte is compared for bool, since the upper three keep their 0x5A fill.
        const uint32_t got = std::strcmp(c.type, "bool") == 0 ? (value & 0xFFu) : value;
        EXPECT_EQ(got, c.expected) << c.type << " \"" << c.text << "\"";
    }
}

TEST(PrimitiveTextConverter, TextStoresANewArenaTextInTheSlot)
{
    const PrimitiveTextConverter& text = Converter("char*");
    tArenaPointer<char> slot;
    char source[] = "a longer text than the slot";
    ASSERT_TRUE(text.FromText(&slot, source));
    ASSERT_FALSE(slot.IsNull());
    source[0] = 'X'; // the slot holds its own copy
    EXPECT_STREQ(slot.Get(), "a longer text than the slot");

    // Both slots now refer to the same text. Converting into one must allocate anew and leave the
    // old text alive, or the other slot would dangle.
    tArenaPointer<char> again = slot;
    ASSERT_TRUE(text.FromText(&again, "short"));
    EXPECT_NE(again.Offset(), slot.Offset());
    EXPECT_STREQ(again.Get(), "short");
    EXPECT_STREQ(slot.Get(), "a longer text than the slot");

    // Exactly "short" plus its terminator, so a capacity of 5 must fail.
    char out[6];
    EXPECT_TRUE(text.ToText(out, sizeof out, &again));
    EXPECT_STREQ(out, "short");
    EXPECT_FALSE(text.ToText(out, 5, &again));
    // A null slot converts to empty text, which needs just one byte for the terminator.
    tArenaPointer<char> null;
    EXPECT_TRUE(text.ToText(out, 1, &null));
    EXPECT_STREQ(out, "");
    // Each conversion made its own allocation, so both offsets are freed.
    EXPECT_TRUE(cRecordArena::Global().Free(slot.Offset()));
    EXPECT_TRUE(cRecordArena::Global().Free(again.Offset()));
}

// Reading stops at the first mismatch, yet still returns true. In "  3 ,4" the space before the
// comma ends the match, so x becomes 3 and y keeps its earlier 8.
TEST(PrimitiveTextConverter, Vector2ReadsWhatMatchesAndKeepsTheRest)
{
    struct Case
    {
        const char* text;
        float x, y;
    } cases[] = {
        {"1.5, -2", 1.5f, -2.0f}, {"1.5,-2", 1.5f, -2.0f}, {"  3 ,4", 3.0f, 8.0f},
        {"3", 3.0f, 8.0f},        {"a, 2", 7.0f, 8.0f},    {"", 7.0f, 8.0f},
        {"0.25,   x", 0.25f, 8.0f},
    };
    for (const Case& c : cases) {
        float v[2] = {7.0f, 8.0f};
        EXPECT_TRUE(Converter("cOVVector2").FromText(v, c.text));
        EXPECT_EQ(v[0], c.x) << c.text;
        EXPECT_EQ(v[1], c.y) << c.text;
    }
    const float v[2] = {1.5f, -0.25f};
    char out[32];
    EXPECT_TRUE(Converter("cOVVector2").ToText(out, sizeof out, v));
    EXPECT_STREQ(out, "1.500000, -0.250000");
    // The text is 8 + 2 + 9 = 19 characters, so 19 bytes leave no room for the terminator.
    EXPECT_FALSE(Converter("cOVVector2").ToText(out, 19, v));
}

} // namespace
} // namespace OV

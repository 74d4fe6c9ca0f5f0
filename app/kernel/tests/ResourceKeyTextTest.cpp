/*
 * Checks the text form of resource keys, "group!instance.type", in both directions, together with
 * the installable converters and the small helpers for group ids. The fixture installs a type-name
 * table that knows one name, so the tests can tell registered type names from names that are
 * merely hashed. Parsing tests go through a helper that passes default type 5 and default group 7,
 * which is where those numbers in the expected keys come from.
 */
#include "app/kernel/ResourceKeyText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Zo::ResourceKey;

// A type-name table with "prop" registered as 0x00B1B104 (names compared without case).
class TypeNames : public Zo::IResourceTypeNames
{
public:
    // The answer 0xFFFFFFFF means "not registered", on which the parser falls back to hashing the
    // name, as the "sword.Panel" case shows.
    uint32_t FindTypeIdByName(const char16_t* name) const override
    {
        std::u16string lower(name);
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
        return lower == u"prop" ? 0x00B1B104u : 0xFFFFFFFFu;
    }
    // A null name makes the printer write the type as a hexadecimal number.
    const char16_t* GetTypeName(uint32_t typeId) const override
    {
        return typeId == 0x00B1B104u ? u"prop" : nullptr;
    }
};

class ResourceKeyText : public ::testing::Test
{
protected:
    void SetUp() override { mPrevious = Zo::SetResourceTypeNames(&mNames); }
    // The table is a member of the fixture and dies with it, so the earlier one has to go back
    // before that.
    void TearDown() override { Zo::SetResourceTypeNames(mPrevious); }

    TypeNames mNames;
    Zo::IResourceTypeNames* mPrevious = nullptr;
};

ResourceKey Parse(const char16_t* text, uint32_t defaultType = 5, uint32_t defaultGroup = 7)
{
    // These fillers appear in no expected key, so a part the parser failed to write would show up
    // in the comparison.
    ResourceKey key{0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};
    EXPECT_TRUE(ResourceKeyFromString(key, text, defaultType, defaultGroup));
    return key;
}

// A part that is absent takes its default, while a part whose separator is there but whose text is
// empty becomes 0xFFFFFFFF: "0x00000002" would give type 5, but "0x00000002." gives type
// 0xFFFFFFFF. An "@" in the group text makes the group 0.
TEST_F(ResourceKeyText, ParsesTheForms)
{
    // FNV-1 of the lower-cased names, worked out by hand with a separate script.
    struct Case
    {
        // The text order differs from the key order: group 1, instance 2 and type 3 in the text
        // are stored as {2, 3, 1}.
        const char16_t* mText;
        ResourceKey mKey; // instance, type, group
    } cases[] = {
        {u"0x00000001!0x00000002.0x00000003", {2, 3, 1}},
        {u"1234567", {0xA9DBF29F, 5, 7}},            // seven characters: a name
        {u"12345678", {0x12345678, 5, 7}},           // eight digits: hexadecimal
        {u"abcdef12", {0x2CA3E5C9, 5, 7}},           // starts with a letter: a name
        {u"0X0000000A", {0xA, 5, 7}},                // upper-case prefix
        {u"0x0000000000000010", {0x10, 5, 7}},       // sixteen digits are allowed in the instance
        {u"0x1234567890ABCDEF", {0xFFFFFFFF, 5, 7}}, // beyond 32 bits
        {u"name_0x00000002", {2, 5, 7}},             // the instance is read after its last "_"
        {u"!0x00000002", {2, 5, 0xFFFFFFFF}},        // empty group part
        {u"0x00000001!", {0xFFFFFFFF, 5, 1}},        // empty instance part
        {u"0x00000002.", {2, 0xFFFFFFFF, 7}},        // empty type text
        {u"@!0x00000002", {2, 5, 0}},
        {u"a@b!0x00000002", {2, 5, 0}},
        {u"word_0x00000010!0x00000002", {2, 5, 0x10}},
        {u"word_other!0x00000002", {2, 5, 0x1D627DA2}}, // hashed whole
        {u"Sword.prop", {0x924E78C4, 0x00B1B104, 7}},   // a registered type name
        {u"sword.PROP", {0x924E78C4, 0x00B1B104, 7}},
        {u"sword.Panel", {0x924E78C4, 0xBE9395DD, 7}}, // an unknown name is hashed lower-cased
        {u"sword.panel", {0x924E78C4, 0xBE9395DD, 7}},
        {u"0x00000001!0x00000002.0x0000000000000003", {2, 0xACFC97C6, 1}}, // type: 8 digits only
        {u"Models!Sword", {0x924E78C4, 5, 0x44A7F6AF}},
    };
    for (const Case& c : cases) {
        const ResourceKey key = Parse(c.mText);
        EXPECT_EQ(key.mInstance, c.mKey.mInstance) << "instance of " << ::testing::PrintToString(std::u16string(c.mText));
        EXPECT_EQ(key.mType, c.mKey.mType) << "type of " << ::testing::PrintToString(std::u16string(c.mText));
        EXPECT_EQ(key.mGroup, c.mKey.mGroup) << "group of " << ::testing::PrintToString(std::u16string(c.mText));
    }
}

TEST_F(ResourceKeyText, EmptyTextLeavesTheKey)
{
    ResourceKey key{1, 2, 3};
    EXPECT_FALSE(ResourceKeyFromString(key, nullptr, 5, 7));
    EXPECT_FALSE(ResourceKeyFromString(key, u"", 5, 7));
    EXPECT_FALSE(ResourceKeyFromNarrowString(key, "", 5, 7));
    EXPECT_EQ(key, (ResourceKey{1, 2, 3}));
}

TEST_F(ResourceKeyText, NarrowTextReadsTheSame)
{
    ResourceKey key;
    ASSERT_TRUE(ResourceKeyFromNarrowString(key, "Models!Sword.prop", 5, 7));
    EXPECT_EQ(key, (ResourceKey{0x924E78C4, 0x00B1B104, 0x44A7F6AF}));
}

TEST_F(ResourceKeyText, Prints)
{
    // The old content must be gone afterwards: printing replaces the text and does not append to
    // it.
    std::string text = "old";
    ResourceKeyToString({2, 3, 1}, text);
    EXPECT_EQ(text, "0x00000001!0x00000002.0x00000003");
    ResourceKeyToString({0xABCDEF01, 0x00B1B104, 0x10}, text);
    EXPECT_EQ(text, "0x00000010!0xabcdef01.prop");
    ResourceKeyToString({2, 0, 1}, text); // type 0 without a name: no "."
    EXPECT_EQ(text, "0x00000001!0x00000002");
    ResourceKeyToString({2, 3, 1}, text, "pre");
    EXPECT_EQ(text, "pre_0x00000001!0x00000002.0x00000003");

    std::u16string wide = u"old";
    ResourceKeyToWideString({2, 0x00B1B104, 1}, wide, u"pre");
    EXPECT_EQ(wide, u"pre_0x00000001!0x00000002.prop");
}

// A prefix doesn't disturb reading back, because the group number is taken after the last "_",
// even with "a_b" in front. The keys avoid type 0, which prints without a "." and would read back
// as the default type.
TEST_F(ResourceKeyText, PrintedKeysReadBack)
{
    const ResourceKey keys[] = {{2, 3, 1}, {0xFFFFFFFF, 0x00B1B104, 0}, {0x12345678, 0x9ABCDEF0, 0x80000000}};
    // The cast gives the null prefix the same type as the literals, which the braced list needs to
    // deduce its element type.
    for (const ResourceKey& key : keys)
        for (const char16_t* prefix : {static_cast<const char16_t*>(nullptr), u"pre", u"a_b"}) {
            std::u16string text;
            ResourceKeyToWideString(key, text, prefix);
            EXPECT_EQ(Parse(text.c_str()), key) << ::testing::PrintToString(text);
        }
}

TEST_F(ResourceKeyText, InstalledConvertersUseThisGrammar)
{
    // Cleared first, so that the functions found below can only come from the install call.
    SetKeyTextFunctions(nullptr, nullptr);
    EXPECT_EQ(GetKeyTextParser(), nullptr);
    InstallResourceKeyConverters();
    ASSERT_NE(GetKeyTextParser(), nullptr);
    ASSERT_NE(GetKeyTextPrinter(), nullptr);
    ResourceKey key;
    ASSERT_TRUE(GetKeyTextParser()(key, u"0x00000001!0x00000002.prop", 0, 0, nullptr, nullptr));
    EXPECT_EQ(key, (ResourceKey{2, 0x00B1B104, 1}));
    std::u16string text;
    ASSERT_TRUE(GetKeyTextPrinter()(key, text, nullptr, nullptr, nullptr));
    EXPECT_EQ(text, u"0x00000001!0x00000002.prop");
    // The converters are shared state, so they are taken out again for the tests that follow.
    SetKeyTextFunctions(nullptr, nullptr);
}

TEST(ResourceKeyHelpers, GroupIds)
{
    uint32_t out = 0;
    EXPECT_EQ(GroupIdFromName("@Models", &out), 0u);
    EXPECT_EQ(out, 0u); // untouched
    EXPECT_EQ(GroupIdFromName("Models", &out), 0x44A7F6AFu);
    EXPECT_EQ(out, 0xFFFFFFFFu);

    ResourceKey key{1, 2, 0x4ABBCCDD};
    // The two bytes replace the low half, 0xCCDD becoming 0x1234, and 0x4ABB stays.
    SetGroupLowBytes(key, 0x12, 0x34);
    EXPECT_EQ(key.mGroup, 0x4ABB1234u);
    // The top three bits of the high byte stay and the low five are replaced: 0x4A keeps 0x40, and
    // 0x40 | 0x05 = 0x45.
    SetGroupKindBits(key, 0xE5); // low five bits 0x05
    EXPECT_EQ(key.mGroup, 0x45BB1234u);
    // Instance and type are set; the third number, 9, does not reach the key, whose group stays as
    // it was.
    SetKeyPair(7, 8, 9, key);
    EXPECT_EQ(key, (ResourceKey{7, 8, 0x45BB1234}));
}

} // namespace

#include "AxlNetwork/KeldSDK/KeldTagField.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Get(const char* text, const char* key)
{
    char value[128];
    if (KeldTagFieldGetString(KeldTagFieldFind(text, key), value, sizeof value, nullptr) < 0)
        return "<absent>";
    return value;
}

TEST(KeldTagField, SettingAKeyAgainLeavesOneEntryWithTheNewValue)
{
    char text[128] = "";
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "A", "1"), 4);
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "B", "2"), 8);
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "C", "3"), 12);
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "b", "two"), 14);
    EXPECT_STREQ(text, "A=1\nC=3\nb=two\n");
    EXPECT_EQ(Get(text, "B"), "two");
}

TEST(KeldTagField, ValuesAreQuotedAndEscapedAndReadBackIntact)
{
    struct tCase
    {
        const char* mValue;
        const char* mWritten;
    };
    const tCase cases[] = {
        {"a,b", "k=\"a,b\"\n"},
        {"two words", "k=\"two words\"\n"},
        {"x=y", "k=x%3dy\n"},
        {"line\nend", "k=line%0aend\n"},
        {"100%\"\x7f", "k=100%25%22%7f\n"},
        {"caf\xc3\xa9", "k=caf\xc3\xa9\n"},
    };
    for (const auto& c : cases) {
        char text[64] = "";
        ASSERT_GT(KeldTagFieldSetString(text, sizeof text, "k", c.mValue), 0);
        EXPECT_STREQ(text, c.mWritten);
        EXPECT_EQ(Get(text, "k"), c.mValue);
    }
}

TEST(KeldTagField, KeysFoldCaseAndAreNotFoundInsideValues)
{
    const char* text = "NAME=x OTHER=\"say name\"\nid=%41%62c\n";
    EXPECT_EQ(Get(text, "name"), "x");
    EXPECT_EQ(Get(text, "other"), "say name");
    EXPECT_EQ(Get(text, "ID"), "Abc");
    EXPECT_EQ(KeldTagFieldFind(text, "ame"), nullptr);
    EXPECT_EQ(KeldTagFieldFind(text, "say"), nullptr);
    EXPECT_EQ(KeldTagFieldFind("=a=1", "a"), nullptr); // a text beginning with '=' is not valid
    char value[8];
    EXPECT_EQ(KeldTagFieldGetString("50%%off", value, sizeof value, nullptr), 6);
    EXPECT_STREQ(value, "50%off");
}

TEST(KeldTagField, SetThatDoesNotFitLeavesTheRestUnchanged)
{
    char text[16] = "";
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "a", "1"), 4);
    ASSERT_EQ(KeldTagFieldSetString(text, sizeof text, "bb", "22"), 10);
    // "ccc=4444\n" would need 10 + 9 + 1 = 20 bytes.
    EXPECT_EQ(KeldTagFieldSetString(text, sizeof text, "ccc", "4444"), -1);
    EXPECT_STREQ(text, "a=1\nbb=22\n");
    // The key being replaced is gone when its new value does not fit.
    EXPECT_EQ(KeldTagFieldSetString(text, sizeof text, "a", "0123456789"), -1);
    EXPECT_STREQ(text, "bb=22\n");
    // Exactly full: 6 + "k=12345\n" (8) + terminator = 15.
    EXPECT_EQ(KeldTagFieldSetString(text, sizeof text, "k", "12345"), 14);
}

TEST(KeldTagField, RawDeleteAndNullValue)
{
    char text[64] = "x=1";
    EXPECT_EQ(KeldTagFieldSetRaw(text, sizeof text, "r", "\"a b\" rest"), 12);
    EXPECT_STREQ(text, "x=1\nr=\"a b\"\n"); // a separator is added before the new entry
    EXPECT_EQ(Get(text, "r"), "a b");
    EXPECT_EQ(KeldTagFieldDelete(text, "x"), 0);
    EXPECT_EQ(KeldTagFieldDelete(text, "x"), -1);
    EXPECT_STREQ(text, "r=\"a b\"\n");
    EXPECT_EQ(KeldTagFieldSetString(text, sizeof text, "r", nullptr), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(KeldTagFieldPrepare(text, sizeof text, nullptr, 0), nullptr);
}

TEST(KeldTagField, DefaultsAndDecodedLength)
{
    char value[4];
    EXPECT_EQ(KeldTagFieldGetString(nullptr, value, sizeof value, "fallback"), 3);
    EXPECT_STREQ(value, "fal");
    EXPECT_EQ(KeldTagFieldGetString(nullptr, value, sizeof value, nullptr), -1);
    EXPECT_EQ(KeldTagFieldGetString("a%20bcdef next", nullptr, 0, nullptr), 7);
    EXPECT_EQ(KeldTagFieldGetString("abcdef", value, sizeof value, nullptr), 3);
    EXPECT_STREQ(value, "abc");
}

TEST(KeldTagField, NumbersAndAddresses)
{
    EXPECT_EQ(KeldTagFieldToInt(nullptr, 7), 7);
    EXPECT_EQ(KeldTagFieldToInt("-42x", 0), -42);
    EXPECT_EQ(KeldTagFieldToInt("$1fZ", 0), 31);
    EXPECT_EQ(KeldTagFieldToInt("+15", 0), 15);
    EXPECT_EQ(KeldTagFieldToInt("99 1", 0), 99);
    EXPECT_EQ(KeldTagFieldToAddr("10.1.2.3\n", 0), 0x0A010203u);
    EXPECT_EQ(KeldTagFieldToAddr("1.2", 0), 0x0102u);
    EXPECT_EQ(KeldTagFieldToAddr(nullptr, 5), 5u);
}

TEST(KeldTagField, FlattenJoinsLines)
{
    char a[] = "a=1\nb=2\r\n\nc=3\n";
    KeldTagFieldFlatten(a, '&');
    EXPECT_STREQ(a, "a=1&b=2&c=3");
    char b[] = "a=1\r\nb=2\n\n";
    KeldTagFieldFlatten(b, '\n');
    EXPECT_STREQ(b, "a=1\nb=2\n");
}

} // namespace

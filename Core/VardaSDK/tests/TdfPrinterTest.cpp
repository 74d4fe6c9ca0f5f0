/*
 * Checks the text form of Tdf objects line by line: numbers, strings, lists, maps, unions, blobs,
 * object ids and redacted members. A helper prints an object through a callback that gathers the
 * lines into a vector, and the tests then look for single lines or compare the first ones in
 * order. The rules for secret tags and for turning a tag into text are also tested directly.
 */
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfPrinter.h"
#include "TestTdfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

std::vector<std::string> Print(Tdf& tdf)
{
    std::vector<std::string> lines;
    uint8_t memory[1024];
    RawBuffer buffer(memory, sizeof memory);
    // The lambda captures nothing, so it can serve as a plain function pointer; the vector reaches
    // it through the context argument. Each line is copied into a std::string.
    TdfPrinter printer(buffer, [](void* context, const char* line) {
        static_cast<std::vector<std::string>*>(context)->push_back(line);
    }, &lines);
    EXPECT_TRUE(printer.print(tdf));
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    // Compares whole lines, so indentation and the closing newline must match too.
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

TEST(TdfPrinter, WritesTheLinesOfEachMemberKind)
{
    TestAll all;
    all.mInt8 = -1;
    all.mUint8 = 255;
    all.mUint16 = 513;
    all.mNumbers.push_back(5);
    all.mNumbers.push_back(6);
    all.mPassword.set("hunter2");
    all.mText.set("hi");
    all.mUnion.switchActiveMember(1);
    uint8_t blob[20];
    for (int i = 0; i < 20; ++i)
        blob[i] = uint8_t('A' + i);
    all.mBlob.setCopy(blob, 20);
    all.mObjectId.mId = 12345;
    all.mObjectId.mType = {4, 1};

    const auto lines = Print(all);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "TestAll = {\n");
    EXPECT_EQ(lines.back(), "}\n");
    // Labels are the tags' texts: 0x8A000000 is "B@" (the second group is 0x20), 0x8E000000 "C@", and so on.
    EXPECT_TRUE(Has(lines, "  B@ = -1 (0xFFFFFFFF)\n"));
    // The hex width follows the type: two digits here and four for the 16-bit 513, whereas the
    // signed -1 above is widened to eight.
    EXPECT_TRUE(Has(lines, "  C@ = 255 (0xFF)\n"));
    EXPECT_TRUE(Has(lines, "  D@ = 513 (0x0201)\n"));
    EXPECT_TRUE(Has(lines, "    [0] = 5 (0x00000005)\n"));
    EXPECT_TRUE(Has(lines, "    [1] = 6 (0x00000006)\n"));
    EXPECT_TRUE(Has(lines, "  H@ = \"hi\"\n"));
    EXPECT_TRUE(Has(lines, "  I@ = <redacted>\n"));
    EXPECT_TRUE(Has(lines, "  O@ (union : 1) = {\n"));
    EXPECT_TRUE(Has(lines, "  Q@ = 4/1/12345\n"));
    EXPECT_TRUE(Has(lines, "    41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 ABCDEFGHIJKLMNOP\n"));
    // Rows hold 16 bytes, so 20 bytes leave 4 for the second row, padded to keep the text column
    // aligned.
    EXPECT_TRUE(Has(lines, "    51 52 53 54                                     QRST\n"));
    // Every line is searched, since the password must not turn up under another label either.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST(TdfPrinter, MapPairsAndUnionMembersStandOnTheirLines)
{
    NetworkInfo info;
    TdfString alias;
    alias.set("sjc");
    info.mPingSiteLatencyByAliasMap.findOrInsert(alias) = 42;
    info.mAddress.switchActiveMember(3);
    info.mAddress.getIpAddress()->mIp = 0x7F000001;
    const auto lines = Print(info);
    const std::vector<std::string> expected = {
        "NetworkInfo = {\n",          "  ADDR (union : 3) = {\n", "    VALU = {\n",
        "      IP = 2130706433 (0x7F000001)\n", "      PORT = 0 (0x0000)\n", "    }\n",
        "  }\n",                       "  NLMP = [\n",              "    (\"sjc\", 42 (0x0000002A))\n",
        "  ]\n",
    };
    // Guards the iterator arithmetic below, which would run past the end of a shorter result. Only
    // the leading lines are compared; later members are left open.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + ptrdiff_t(expected.size())), expected);
}

TEST(TdfPrinter, SecretTagsAreRedactedInAnyClass)
{
    TestInner inner;
    inner.mText.set("visible");
    const auto lines = Print(inner);
    EXPECT_TRUE(Has(lines, "  D@ = \"visible\"\n"));
    // The decision rests on the tag: these two count as secret for this class as well, while the
    // tag of the text printed above does not.
    EXPECT_TRUE(IsSecretMember(inner, 0x8F0DE400u));
    EXPECT_TRUE(IsSecretMember(inner, 0xCEB97900u));
    EXPECT_FALSE(IsSecretMember(inner, 0x92000000u));
}

TEST(TdfPrinter, TagTextEndsAtTheFirstEmptyGroup)
{
    char text[8];
    // Each group of six bits plus 0x20 is one character: 0x29 gives 'I', 0x30 gives 'P', and the
    // third group is zero and ends the text.
    TagToText(0xA7000000u, text);
    EXPECT_STREQ(text, "IP");
    TagToText(0xD2990000u, text, true);
    EXPECT_STREQ(text, "tid");
}

} // namespace

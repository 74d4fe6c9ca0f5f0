#include "Core/AxlKernel/script/LineScriptSupport.h"

#include "Core/AxlKernel/tests/CollectingStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/AxlKernel/io/IStream.h"

namespace {

std::string Strip(const char* line, int32_t& depth)
{
    std::string out;
    LineScript::StripComments(line, out, depth);
    return out;
}

std::string ErrorOf(void (*f)())
{
    try
    {
        f();
    }
    catch (const Zo::LineScript::cError& error)
    {
        return error.GetMessage();
    }
    return "<no error>";
}

const LineScript::EnumEntry kSwitch[] = {{"off", 0}, {"on", 1}, {"auto", 2}, {"alias", 1}, {nullptr, 0}};

struct FakeLine
{
    float GetArgumentFloat(int32_t index) const { return index == 0 ? 1.5f : 0.25f; }
};

struct FakeContext
{
    Zo::IO::IStream* GetOutputStream() { return mpStream; }
    Zo::IO::IStream* mpStream = nullptr;
};

using Zo::Test::CollectingStream;

} // namespace

TEST(LineScriptSupportTest, StripCommentsSingleLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"value = 3 # note", "value = 3 "},
        {"  \t padded \xA0\r\n", "padded"},
        {"say \"a # b\" # c", "say \"a # b\" "},
        {"say 'it''s' #x", "say 'it''s' "},
        {"open \"quote # no end", "open \"quote # no end"},
        {"trailing #", "trailing "},
        {"# whole line", ""},
        {"a #< inline #> b", "a  b"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases)
    {
        int32_t depth = 0;
        std::string out;
        EXPECT_EQ(LineScript::StripComments(line, out, depth), *expected != '\0') << line;
        EXPECT_EQ(out, expected) << line;
        EXPECT_EQ(depth, 0);
    }
}

TEST(LineScriptSupportTest, BlockCommentsSpanLines)
{
    int32_t depth = 0;
    EXPECT_EQ(Strip("a #< start", depth), "a ");
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(Strip("middle", depth), "");
    EXPECT_EQ(Strip("  #< nested", depth), "");
    EXPECT_EQ(Strip("#> still inside # comment", depth), "");
    EXPECT_EQ(Strip("end #> b", depth), " b");
    EXPECT_EQ(depth, 0);

    EXPECT_EQ(ErrorOf([] {
                  int32_t d = 0;
                  std::string out;
                  LineScript::StripComments("x #> y", out, d);
              }),
              "'#>' without matching '#<'");
}

TEST(LineScriptSupportTest, KeywordTables)
{
    EXPECT_EQ(LineScript::EnumLookup("On", kSwitch), 1);
    EXPECT_EQ(LineScript::EnumLookup("ON", kSwitch), 1);
    EXPECT_EQ(ErrorOf([] { LineScript::EnumLookup("maybe", kSwitch); }), "Unknown enum 'maybe'");
    int32_t value = -1;
    EXPECT_TRUE(LineScript::LookupByName("AUTO", kSwitch, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(LineScript::LookupByName("none", kSwitch, value));
    EXPECT_STREQ(LineScript::LookupByValue(1, kSwitch), "on");
    EXPECT_EQ(LineScript::LookupByValue(7, kSwitch), nullptr);

    const LineScript::EnumTextEntry texts[] = {{"red", "#f00"}, {nullptr, nullptr}};
    const char* text = nullptr;
    EXPECT_TRUE(LineScript::LookupByName("Red", texts, text));
    EXPECT_STREQ(text, "#f00");
}

TEST(LineScriptSupportTest, NextToken)
{
    size_t length = 0;
    const char* text = "  alpha, beta";
    const char* token = LineScript::NextToken(text, &length, " ,");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(std::string(token, length), "alpha");
    token = LineScript::NextToken(token + length, &length, " ,");
    EXPECT_EQ(std::string(token, length), "beta");
    EXPECT_EQ(LineScript::NextToken(" , ", &length, " ,"), nullptr);
}

TEST(LineScriptSupportTest, ArgumentRange)
{
    FakeLine line;
    EXPECT_FLOAT_EQ(LineScript::GetArgumentFloatInRange(line, 1, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(ErrorOf([] { LineScript::GetArgumentFloatInRange(FakeLine{}, 0, 0.0f, 1.0f); }),
              "argument out of range: expecting [0..1], got 1.5");
}

TEST(LineScriptSupportTest, FormattingOfAnyLength)
{
    const std::string big(2000, 'z');
    zostl::FixedString256 fixed("%s!", big.c_str());
    EXPECT_EQ(std::string(fixed.c_str()), big + "!");
    EXPECT_TRUE(fixed.IsOnHeap());
    LineScript::FormatAssign(fixed, "%d-%s", 7, "x");
    EXPECT_STREQ(fixed.c_str(), "7-x");
    LineScript::FormatAppend(fixed, "+%s", big.c_str());
    EXPECT_EQ(fixed.size(), 3 + 1 + big.size());

    std::string growable = "old";
    LineScript::StringFormat(growable, "%u", 5u);
    LineScript::StringAppendFormat(growable, "/%s", big.c_str());
    EXPECT_EQ(growable, "5/" + big);

    const Zo::LineScript::cError error("%s", big.c_str());
    EXPECT_EQ(std::string(error.GetMessage()), big);

    LineScript::AssignLowercase("MiXeD", fixed);
    EXPECT_STREQ(fixed.c_str(), "mixed");
    LineScript::AssignLowercase("ABC", growable);
    EXPECT_EQ(growable, "abc");
}

TEST(LineScriptSupportTest, PrintToConsoleOutput)
{
    EXPECT_FALSE(LineScript::PrintToConsoleOutput<FakeContext>(nullptr, "x"));
    FakeContext context;
    EXPECT_FALSE(LineScript::PrintToConsoleOutput(&context, "x"));
    CollectingStream stream;
    context.mpStream = &stream;
    EXPECT_TRUE(LineScript::PrintToConsoleOutput(&context, "n=%d\n", 3));
    const std::string big(1500, 'q');
    EXPECT_TRUE(LineScript::PrintToConsoleOutput(&context, "%s", big.c_str()));
    EXPECT_EQ(stream.mText, "n=3\n" + big);
    EXPECT_EQ(stream.mWrites, 2);
}

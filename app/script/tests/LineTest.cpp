/*
 * Checks how Line cuts a script line into tokens and options and how its accessors hand them out.
 * The command name is token 0, and options stay in the token list as well as being recorded with
 * the range of arguments that follow them. Accessors work on what is left: skipping an argument
 * moves the start, and a successful option lookup uses that option up. Wrong counts and malformed
 * text raise cError, whose message the tests compare.
 */
#include "app/script/linescript/Line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace {

using LineScript::Line;

// Walks every token from index 0, so the command name and option labels are included.
std::vector<std::string> Tokens(const Line& line)
{
    std::vector<std::string> tokens;
    for (int32_t i = 0; i < line.GetArgumentCount(); ++i)
        tokens.emplace_back(line.GetArgument(i));
    return tokens;
}

// Returns a fixed text when nothing is thrown, so a missing error fails the comparison instead of
// passing unnoticed.
std::string TokenizeError(const char* text)
{
    Line line;
    try
    {
        line.Tokenize(text);
    }
    catch (const Zo::LineScript::cError& error)
    {
        return error.GetMessage();
    }
    return "no error";
}

TEST(Line, SplitsArgumentsQuotesParenthesesAndOptions)
{
    Line line("set x \"a b\" -f (1 2) 3");
    EXPECT_EQ(Tokens(line), (std::vector<std::string>{"set", "x", "a b", "-f", "1 2", "3"}));
    // Only the tokens before the first option count: set, x and "a b".
    EXPECT_EQ(line.GetRemainingCount(), 3);
    ASSERT_EQ(line.GetOptions().size(), 1u);
    EXPECT_STREQ(line.GetOptions()[0].mpName, "f");
    // An index into the full token list: "-f" is token 3, so its arguments are tokens 4 and 5.
    EXPECT_EQ(line.GetOptions()[0].mFirstArgument, 4);
    EXPECT_EQ(line.GetOptions()[0].mCount, 2);

    line.SkipArgument();
    const char* const* args = line.GetArguments(2);
    EXPECT_STREQ(args[0], "x");
    EXPECT_STREQ(args[1], "a b");
    int32_t count = 0;
    // Option names match without regard to case, and the bounds 1 and 2 are inclusive.
    const char* const* option = line.GetOptionRange("F", &count, 1, 2);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(option[0], "1 2");
    EXPECT_STREQ(option[1], "3");
    // Used options are not found again.
    EXPECT_EQ(line.GetOption("f", 2), nullptr);
    // HasOption still sees an option that has been used, unlike GetOption.
    EXPECT_TRUE(line.HasOption("F"));
}

TEST(Line, TokenBoundaries)
{
    struct Case
    {
        const char* mpText;
        std::vector<std::string> mTokens;
    };
    // A quote or parenthesis starts a new token without a blank. Inner parentheses stay in the
    // group's text, and a quoted ')' does not close it. Byte 0xA0 separates like a blank; its
    // literal is split so the hex escape does not swallow the b.
    const Case cases[] = {
        {"abc\"def\"", {"abc", "def"}},
        {"abc(def)", {"abc", "def"}},
        {"(a (b) c)", {"a (b) c"}},
        {"(a \")\" b) x", {"a \")\" b", "x"}},
        {"\")\"", {")"}},
        {"\"\" -5 -.5", {"", "-5", "-.5"}},
        {"  \t  ", {}},
        {"", {}},
        {"a\xA0" "b", {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        Line line(c.mpText);
        EXPECT_EQ(Tokens(line), c.mTokens) << c.mpText;
    }
    // A dash before a digit or a decimal point starts a number, not an option.
    Line negative("move -5 -.5");
    EXPECT_EQ(negative.GetRemainingCount(), 3);
    EXPECT_TRUE(negative.GetOptions().empty());
}

TEST(Line, TokenizerErrors)
{
    EXPECT_EQ(TokenizeError("a - b"), "option has no label");
    EXPECT_EQ(TokenizeError("a )"), "unexpected ')'");
    EXPECT_EQ(TokenizeError("a (b c"), "missing ')'");
    EXPECT_EQ(TokenizeError("a \"b c"), "missing end quote");
    // The open quote swallows the ')', so the quote is reported rather than the parenthesis.
    EXPECT_EQ(TokenizeError("(a \"b) c"), "missing end quote");
}

TEST(Line, EmptyLineHasNoArguments)
{
    Line line("   ");
    EXPECT_EQ(line.PeekArgument(), nullptr);
    EXPECT_EQ(line.GetArguments(0), nullptr);
    // Start values that an empty line cannot produce prove that both outputs are written.
    int32_t count = -1;
    const char* const* all = reinterpret_cast<const char* const*>(1);
    line.GetAllArguments(&count, &all);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(all, nullptr);
}

TEST(Line, AccessorErrors)
{
    Line line("cmd a b c -flag 1 -on");
    // Leaves a, b and c: one too many for the first call and one too few for the second.
    line.SkipArgument();
    try
    {
        line.GetArguments(2);
        FAIL();
    }
    catch (const Zo::LineScript::cError& error)
    {
        EXPECT_STREQ(error.GetMessage(), "Expecting at most 2 arguments");
    }
    try
    {
        line.GetArgumentsRange(nullptr, 4, 5);
        FAIL();
    }
    catch (const Zo::LineScript::cError& error)
    {
        EXPECT_STREQ(error.GetMessage(), "Expecting at least 4 arguments");
    }
    try
    {
        // The option has an argument, which a flag may not have; the message repeats the name as
        // the caller spelled it.
        line.HasFlag("FLAG");
        FAIL();
    }
    catch (const Zo::LineScript::cError& error)
    {
        EXPECT_STREQ(error.GetMessage(), "Not expecting any arguments for option 'FLAG'");
    }
    try
    {
        // The failed HasFlag call did not use the option up, so it is still found here.
        line.GetOptionRange("flag", nullptr, 2, 3);
        FAIL();
    }
    catch (const Zo::LineScript::cError& error)
    {
        EXPECT_STREQ(error.GetMessage(), "Expecting at least 2 arguments for option 'flag'");
    }
    EXPECT_TRUE(line.HasFlag("on"));
    EXPECT_FALSE(line.HasFlag("on")); // used now
}

TEST(Line, OptionGivenTwiceIsFoundTwice)
{
    // Each successful HasFlag uses up one occurrence, so the third call finds none.
    Line line("cmd -v -v");
    EXPECT_TRUE(line.HasFlag("v"));
    EXPECT_TRUE(line.HasFlag("v"));
    EXPECT_FALSE(line.HasFlag("v"));
}

TEST(Line, WorksWithTheRangeCheckTemplate)
{
    Line line("scale 0.5 1.5");
    // Index 1 is 0.5, because index 0 is the command name.
    EXPECT_FLOAT_EQ(LineScript::GetArgumentFloatInRange(line, 1, 0.0f, 1.0f), 0.5f);
    try
    {
        LineScript::GetArgumentFloatInRange(line, 2, 0.0f, 1.0f);
        FAIL();
    }
    catch (const Zo::LineScript::cError& error)
    {
        EXPECT_STREQ(error.GetMessage(), "argument out of range: expecting [0..1], got 1.5");
    }
}

} // namespace

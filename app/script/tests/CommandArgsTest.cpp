/*
 * Checks how CommandArgs turns a specification string and a row of output pointers into a line
 * parser with help text. A test calls Define once or several times, then sends lines through
 * ParseError, which turns a thrown error into a string to compare. Converted values land in the
 * test's own variables, so these must outlive the parsing. The presence mask tells which marked
 * parts the last line held, and GetHelp renders the same specification as text.
 */
#include "app/script/linescript/CommandArgs.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

namespace {

using LineScript::CommandArgs;
using LineScript::Line;

// cstr outputs point into the line: every parsed line lives to the end of the tests.
std::string ParseError(CommandArgs& args, const char* text, LineScript::Parser* parser = nullptr)
{
    // The static vector keeps the Line objects at fixed heap addresses while it grows, so a
    // pointer handed out for an earlier line stays usable after later calls.
    static std::vector<std::unique_ptr<Line>> lines;
    lines.push_back(std::make_unique<Line>(text));
    Line& line = *lines.back();
    try
    {
        args.Parse(line, parser);
    }
    catch (const Zo::LineScript::cError& error)
    {
        return error.GetMessage();
    }
    return "";
}

TEST(CommandArgs, OptionalStateAndFlag)
{
    const char* state = "untouched";
    CommandArgs args(true);
    // A caret in the specification takes a bit number from the argument list. Here "-list^" is
    // followed by 0, so "state -list" gives mask 1u << 0 = 1.
    EXPECT_EQ(args.Define("Switches state.",
                          {"[<state:cstring>]", &state, "Switch to given state.", "-list^", 0, "List all states"}),
              CommandArgs::kDefineOk);
    EXPECT_EQ(ParseError(args, "state"), "");
    // An optional argument that is left out does not touch its output, so a caller can preset a
    // default there.
    EXPECT_STREQ(state, "untouched");
    EXPECT_EQ(args.GetPresenceMask(), 0u);
    EXPECT_EQ(ParseError(args, "state -list"), "");
    EXPECT_EQ(args.GetPresenceMask(), 1u);
    EXPECT_EQ(ParseError(args, "state Menu"), "");
    EXPECT_STREQ(state, "Menu");
    EXPECT_EQ(ParseError(args, "state a b"), "Too many default arguments (expecting at most 1)\n");
    EXPECT_EQ(ParseError(args, "state -bogus"), "Unknown option 'bogus'");
    const std::string help = ParseError(args, "state -H");
    EXPECT_EQ(help.find("state [<state:string>]\n    Switch to given state.\n\n    Options:\n"
                        "    -list \n        List all states\n"),
              0u)
        << help;
    EXPECT_STREQ(args.GetHelp("state", LineScript::kHelpUsageLine), "[<state:string>] -list ");
    EXPECT_STREQ(args.GetHelp("state", LineScript::kHelpDescription), "Switches state.");
}

TEST(CommandArgs, OptionArgumentsAndPresenceBits)
{
    float x = 0, y = 0, z = -1;
    CommandArgs args;
    // Arguments follow the order of the specification: bit 3 for the caret after -pos, the three
    // outputs, then bit 5 for the caret after z. With z given the mask is 8 + 32 = 40, without it
    // 8.
    args.Define("Move.", {"-pos^ <x:float> <y:float> [<z:float>^]", 3, &x, &y, &z, 5, "Position."});
    EXPECT_EQ(ParseError(args, "move -pos 1 2"), "");
    EXPECT_EQ(args.GetPresenceMask(), 1u << 3);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, -1.0f);
    EXPECT_EQ(ParseError(args, "move -pos 4 5 6"), "");
    EXPECT_EQ(args.GetPresenceMask(), (1u << 3) | (1u << 5));
    EXPECT_EQ(z, 6.0f);
    // The count covers the required arguments still missing. One of x and y is given here, so 1 is
    // left; the optional z is not counted.
    EXPECT_EQ(ParseError(args, "move -pos 1"), "Not enough arguments: expecting at least 1 more in -pos");
    EXPECT_EQ(ParseError(args, "move -pos"), "Not enough arguments: expecting at least 2 more in -pos");
    EXPECT_STREQ(args.GetHelp("move", LineScript::kHelpUsageLine), " -pos <x:float> <y:float> [<z:float>]");
}

TEST(CommandArgs, RepeatedArraysEnumsAndExpressions)
{
    static const LineScript::EnumEntry kModes[] = {{"fast", 1}, {"slow", 2}, {nullptr, 0}};
    std::vector<float> values;
    int32_t mode = 0;
    std::vector<int32_t> list;
    std::array<float, 3> colour = {};
    CommandArgs args;
    // The ":mode" entry and its table name an enum type that "<m:mode>" in the next entry can use.
    // The table ends at the null name.
    EXPECT_EQ(args.Define("Demo.", {":mode", kModes, "<m:mode> <l:int[]> <c:colorRGB> <v:float> ...", &mode, &list,
                                    colour.data(), &values, "Values."}),
              CommandArgs::kDefineOk);
    // Colours need a parser; what came before the failure is converted.
    EXPECT_EQ(ParseError(args, "demo FAST (1 2 3) 1,0.5,0 1 2 3"), "Unknown arg type 10");
    // "FAST" matches the entry "fast", so enum names compare without regard to case.
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(list, (std::vector<int32_t>{1, 2, 3}));

    LineScript::Parser parser;
    EXPECT_EQ(ParseError(args, "demo slow (2*2) 1,0.5,0 1 (1+1) 3", &parser), "");
    EXPECT_EQ(mode, 2);
    // Parsing appends to the vector and does not clear it: 1, 2, 3 are left from the failed line
    // above and (2*2) adds 4. The colour failed before <v:float> was reached, so values started
    // this line empty.
    EXPECT_EQ(list, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ParseError(args, "demo medium 1 1 1", &parser), "Unknown enum 'medium' of type mode");
    EXPECT_EQ(ParseError(args, "demo", &parser), "Not enough arguments");
    EXPECT_NE(std::string(args.GetHelp("demo", LineScript::kHelpFull)).find("    mode:\n       fast\n       slow\n"),
              std::string::npos);
    EXPECT_STREQ(args.GetHelp("demo", LineScript::kHelpUsage), "<m:mode> <l:int[]> <c:rgb> <v:float> ...\n");
}

TEST(CommandArgs, DefineResults)
{
    float a = 0;
    CommandArgs args;
    EXPECT_EQ(args.Define("x", {"<a:float> ... <b:int>", &a, &a, "h"}), CommandArgs::kDefineMisplacedEllipsis);
    EXPECT_EQ(args.Define("x", {"[<a:float>", &a, "h"}), CommandArgs::kDefineUnbalanced);
    // "..." may close an optional group.
    std::vector<float> rest;
    // Define can be called again on the same object, even after a refused specification, and the
    // new one replaces the old.
    EXPECT_EQ(args.Define("x", {"<a:float> [<v:float> ...]", &a, &rest, "h"}), CommandArgs::kDefineOk);
    EXPECT_EQ(ParseError(args, "x 1"), "");
    // The first float goes to a and the ellipsis collects the others, so rest becomes {2, 3}. The
    // line before had none to add.
    EXPECT_EQ(ParseError(args, "x 1 2 3"), "");
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(rest, (std::vector<float>{2, 3}));
    EXPECT_STREQ(args.GetHelp("x", LineScript::kHelpUsage), "<a:float> [<v:float> ...]\n");
    EXPECT_EQ(args.Define("x", {"<a:quaternion>", &a, "h"}), CommandArgs::kDefineUnknownType);
    // Prefixes of keywords name the first keyword they begin: "in" is int, "c" cstring.
    const char* text = nullptr;
    int32_t number = 0;
    EXPECT_EQ(args.Define("x", {"<n:in> <t:c>", &number, &text, "h"}), CommandArgs::kDefineOk);
    EXPECT_EQ(ParseError(args, "x 12 word"), "");
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(text, "word");
}

} // namespace

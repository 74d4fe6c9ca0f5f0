#include "Core/AxlKernel/input/BindingTable.h"
#include "Core/AxlKernel/input/BindingText.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Zo::Input;

namespace {

int32_t Parse(BindingTable& table, const std::string& text, const char* platform = "Windows",
              BindingParseError* error = nullptr)
{
    return ParseBindingText(table, text.c_str(), 0, platform, error);
}

int32_t Find(BindingTable& table, uint32_t id, uint16_t state, uint16_t* value = nullptr)
{
    uint32_t extra = 0;
    return table.FindBinding(BindingQuery{id, state}, value, &extra);
}

uint32_t Hash(const char* text)
{
    return Zo::StdC::FNV1Hash(text, std::strlen(text));
}

TEST(BindingText, ModifiersMakeValueAndMask)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "shift control f1 = 100\n"), 1);
    const Binding& binding = table.GetBindings().at(0);
    EXPECT_EQ(binding.mInputId, 112u);
    EXPECT_EQ(binding.mValue, 0x0003);
    EXPECT_EQ(binding.mMask, 0x0003);
    EXPECT_EQ(Find(table, 112, 0x0003), 100);
    EXPECT_EQ(Find(table, 112, 0x0001), 0);
}

TEST(BindingText, KeyForms)
{
    struct Case
    {
        const char* mLine;
        uint32_t mKey;
    } cases[] = {
        {"numpad 5 = 7", 101},   {"numpad * = 7", 106},      {"numpad enter = 7", 14},
        {"a = 7", 65},           {"5 = 7", 53},              {"15 = 7", 15},
        {"0x20 = 7", 32},        {"xb_thumb_ry = 7", 2003},  {"F24 = 7", 135},
        {", = 7", 188},          {"mouse_wheel = 7", 1101},  {"ps3_sensor_g = 7", 2007},
        {"\" = 7", 222},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        BindingTable table;
        ASSERT_EQ(Parse(table, c.mLine), 1);
        EXPECT_EQ(table.GetBindings().at(0).mInputId, c.mKey);
        EXPECT_EQ(table.GetBindings().at(0).mCommand, 7);
    }
}

TEST(BindingText, QuotedCommandsAreHashed)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "xe_button_a = \"Select Target\"\n"
                           "b = \"a\\tb\\q\"\n"
                           "c = -\"Jump\"\n"),
              3);
    EXPECT_EQ(table.GetBindings()[0].mInputId, 2015u);
    EXPECT_EQ(uint32_t(table.GetBindings()[0].mCommand), Hash("Select Target"));
    EXPECT_EQ(uint32_t(table.GetBindings()[1].mCommand), Hash("a\tb\\q")); // unknown escapes keep the backslash
    EXPECT_EQ(uint32_t(table.GetBindings()[2].mCommand), Hash("Jump"));
    EXPECT_EQ(table.GetBindings()[2].mValue, kBindingNegated);
}

TEST(BindingText, SectionsForThePlatform)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "a = 1\n"
                           "[Xenon, xb]\n"
                           "b = 2\n"
                           "[win32]\n"
                           "c = 3\n"
                           "[PS2]\n"
                           "d = 4\n"
                           "[all]\n"
                           "e = 5\n"
                           "[gamecube, WINDOWS]\n"
                           "f = 6\n"),
              4);
    std::string keys;
    for (const Binding& binding : table.GetBindings())
        keys += char(binding.mInputId);
    EXPECT_EQ(keys, "ACEF");
}

TEST(BindingText, DefinitionsCommentsAndContinuous)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "#define kRun 0x30 // a comment\r\n"
                           "#define kKey w\r\n"
                           "#define kName \"Walk\"\r\n"
                           "/* a block\n comment */ cont kKey = kRun\n"
                           "kKey = kName\n"),
              -1); // 'w' is a key name, not a value: an undefined symbol
    BindingTable good;
    ASSERT_EQ(Parse(good, "#define kRun 0x30 // a comment\r\n"
                          "#define kKey 87\r\n"
                          "#define kName \"Walk\"\r\n"
                          "/* a block\n comment */ cont kKey = kRun\n"
                          "kKey = kName\n"),
              2);
    uint16_t value = 0;
    EXPECT_EQ(good.FindContinuousBinding(BindingQuery{87, 0}, &value), 0x30);
    EXPECT_EQ(value, kBindingContinuous);
    EXPECT_EQ(uint32_t(Find(good, 87, 0)), Hash("Walk")); // the continuous one never matches a state
}

TEST(BindingText, MoreSpecificBindingsComeFirst)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "x = 1\nshift x = 2\n"), 2);
    EXPECT_EQ(Find(table, 'X', 0x0001), 2);
    EXPECT_EQ(Find(table, 'X', 0x0000), 1);
    EXPECT_EQ(Find(table, 'X', 0x0002), 1);
    EXPECT_EQ(table.GetBindings()[0].mCommand, 2); // sorted by the lookup
}

TEST(BindingText, Chords)
{
    BindingTable table;
    ASSERT_EQ(Parse(table, "a = 10\nb = 11\n(10, 11) = 99\n"), 2);
    ASSERT_EQ(table.GetChords().size(), 1u);
    EXPECT_EQ(table.GetBindings()[0].mExtra, 99u);
    EXPECT_EQ(table.GetBindings()[1].mExtra, 99u);

    InputEvent events[2] = {};
    events[0].mInputId = 10;
    events[1].mInputId = 11;
    EXPECT_TRUE(table.IsChordDown(99, events, 2));
    EXPECT_FALSE(table.IsChordDown(99, events, 1));
    EXPECT_FALSE(table.IsChordDown(98, events, 2));
}

TEST(BindingText, Errors)
{
    const char* cases[] = {
        "(1, 2, 3, 4, 5) = 9",        // five members
        "(5) = 9",                    // no binding has command 5
        "a = \"unterminated\nb = 1",  // a line ends inside a quoted text
        "nosuchkey = 1",              // unknown key name
        "a = undefinedsymbol",        // undefined symbol
        "a = 1 2",                    // the line goes on
        "a 1",                        // no '='
        "a = \x01",                   // not printable
        "a = 99999999999",            // beyond 32 bits
        "numpad q = 1",               // not a keypad key
        "[Windows\na = 1",            // unfinished header
        "#undef x",                   // not a definition
        "button_triangle = 1",        // the platform suffix form does not exist
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        BindingTable table;
        EXPECT_EQ(Parse(table, text), -1);
    }
}

TEST(BindingText, ErrorKeepsEarlierBindingsAndTellsTheLine)
{
    BindingTable table;
    BindingParseError error;
    EXPECT_EQ(Parse(table, "a = 1\nb = 2\n\nc = \n", "Windows", &error), -1);
    EXPECT_EQ(table.GetBindings().size(), 2u);
    EXPECT_EQ(error.mLine, 4);
    EXPECT_STRNE(error.mMessage, "");
}

TEST(BindingText, ExplicitLengthAndNames)
{
    BindingTable table;
    const char text[] = "a = 1\nb = 2";
    EXPECT_EQ(ParseBindingText(table, text, 5, "Windows"), 1);
    EXPECT_EQ(FindBindingKeyName("xe_button_leftshoulder"), 2018);
    EXPECT_EQ(FindBindingKeyName("xb_button_leftshoulder"), -1);
    EXPECT_EQ(FindBindingKeyName("win32_stickpov_v"), 2005);
    EXPECT_STREQ(GetPlatformShortName("gamecube"), "gc");
    EXPECT_STREQ(GetPlatformShortName("Amiga"), "");
}

TEST(BindingTable, FindByCommandWalksInOrder)
{
    BindingTable table;
    table.AddBinding(Binding{1, 5, 0, 0, 0});
    table.AddBinding(Binding{2, 6, 0, 0, 0});
    table.AddBinding(Binding{3, 5, 0, 0, 0});
    Binding* first = table.FindByCommand(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mInputId, 1u);
    Binding* second = table.FindByCommand(5, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mInputId, 3u);
    EXPECT_EQ(table.FindByCommand(5, second), nullptr);

    const uint32_t members[6] = {1, 2, 3, 4, 5, 6};
    table.AddChord(7, members, 6);
    EXPECT_EQ(table.GetChords()[0].mMembers[3], 4u);
}

} // namespace

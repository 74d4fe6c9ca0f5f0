/*
 * Checks the console calls on a pseudo terminal, where colours and text must arrive as the
 * terminal's own bytes, and on a pipe, where they must fail. SetConsoleOutput chooses the
 * descriptor first, then GetStdHandle gives the handle the calls use. TearDown undoes the choice,
 * which would otherwise outlive the test's descriptors.
 */
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"
#include "compat/win32/tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class ConsoleLayerTest : public ::testing::Test
{
protected:
    void TearDown() override { Win32Layer::SetConsoleOutput(-1); }
};

TEST_F(ConsoleLayerTest, ColoursAreTheTerminalsOwnSequences)
{
    // Attribute to the xterm colour number: red 1, green 2, blue 4 and intensity 8.
    const std::pair<WORD, int> kColours[] = {{0x07, 7}, {0x0E, 11}, {0x0F, 15}, {0x0B, 14}, {0x00, 0},
                                             {0x01, 4}, {0x04, 1},  {0x0C, 9},  {0x09, 12}};
    // Red and blue swap places between the two numberings: 0x0E is intensity 8, red 4 and green 2,
    // which becomes 8 + 2 + 1 = 11.
    for (const auto& [attributes, colour] : kColours)
        EXPECT_EQ(Win32Layer::ConsoleColourSequence(attributes), TputColour(colour)) << attributes;
}

TEST_F(ConsoleLayerTest, ATerminalTakesColoursAndUtf8)
{
    cPseudoTerminal terminal;
    ASSERT_GE(terminal.Slave(), 0);
    Win32Layer::SetConsoleOutput(terminal.Slave());
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(console, &mode));
    ASSERT_TRUE(SetConsoleTextAttribute(console, 0x0E));
    const char16_t text[] = u"h\u00e9\u20ac";
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleW(console, text, 3, &written, nullptr));
    // Counts UTF-16 units, not the 1 + 2 + 3 = 6 bytes that reach the terminal.
    EXPECT_EQ(written, 3u);
    const std::string expected = TputColour(11) + "h\xc3\xa9\xe2\x82\xac";
    EXPECT_EQ(terminal.Read(expected.size()), expected);
}

TEST_F(ConsoleLayerTest, OutputThatIsNoTerminalHasNoConsoleMode)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    Win32Layer::SetConsoleOutput(pipeEnds[1]);
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    EXPECT_FALSE(GetConsoleMode(console, &mode));
    EXPECT_FALSE(SetConsoleTextAttribute(console, 7));
    // Starts at 5 so that the 0 below can only come from the failed call.
    DWORD written = 5;
    EXPECT_FALSE(WriteConsoleW(console, u"x", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(GetConsoleMode(INVALID_HANDLE_VALUE, &mode));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace

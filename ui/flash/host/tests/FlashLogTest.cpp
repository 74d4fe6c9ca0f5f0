#include "ui/flash/host/FlashLog.h"

#include "compat/win32/Win32Layer.h"
#include "compat/win32/tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace FlashKit;

namespace {

struct cMessage
{
    uint32_t mType;
    std::string mText;
};

// Without a console: the log writes to a memory file, standard output is a pipe.
std::string LogWithoutConsole(const std::vector<cMessage>& messages)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "(no pipe)";
    Win32Layer::SetConsoleOutput(pipeEnds[1]);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = ::open_memstream(&buffer, &size);
    {
        cFlashLog log(memory);
        EXPECT_FALSE(log.HasConsole());
        for (const cMessage& message : messages)
            log.LogMessage(message.mType, "%s", message.mText.c_str());
    }
    std::fclose(memory);
    std::string out(buffer, size);
    std::free(buffer);
    Win32Layer::SetConsoleOutput(-1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return out;
}

// On a terminal: what the terminal received, the log destroyed at the end.
std::string LogOnTerminal(const std::vector<cMessage>& messages, size_t expectedBytes)
{
    cPseudoTerminal terminal;
    if (terminal.Slave() < 0)
        return "(no terminal)";
    Win32Layer::SetConsoleOutput(terminal.Slave());
    {
        cFlashLog log;
        EXPECT_TRUE(log.HasConsole());
        for (const cMessage& message : messages)
            log.LogMessage(message.mType, "%s", message.mText.c_str());
    }
    Win32Layer::SetConsoleOutput(-1);
    return terminal.Read(expectedBytes);
}

TEST(FlashLogTest, RepeatedScriptErrorsFoldIntoOneLineOnATerminal)
{
    const std::string white = TputColour(15), plain = TputColour(7);
    const std::string expected = white + "E" + " (x2)" + std::string(5, '\b') + " (x3)" + "\n" + plain;
    EXPECT_EQ(LogOnTerminal({{kLogScriptError, "E\n"}, {kLogScriptError, "E\n"}, {kLogScriptError, "E\n"}},
                            expected.size()),
              expected);
}

TEST(FlashLogTest, WithoutAConsoleTheCountIsWrittenOnceWhenTheRunEnds)
{
    const struct
    {
        std::vector<cMessage> mMessages;
        std::string mOut;
    } kCases[] = {
        // At destruction.
        {{{kLogScriptError, "E\n"}, {kLogScriptError, "E\n"}, {kLogScriptError, "E\n"}}, "E (x3)\n"},
        // At the next different line; warnings fold like errors.
        {{{kLogScriptWarning, "E\n"}, {kLogScriptWarning, "E\n"}, {kLogScriptError, "F\n"}}, "E (x2)\nF\n"},
        // Before another message ends the line.
        {{{kLogScriptError, "E\n"}, {kLogScriptError, "E\n"}, {kLogMessage, "g\n"}}, "E (x2)\ng\n"},
        // A trace between two identical errors: the second starts a new line.
        {{{kLogScriptError, "E\n"}, {kLogScriptMessage, "t\n"}, {kLogScriptError, "E\n"}}, "E\nt\nE\n"},
        // A line without its line feed is continued by the next text.
        {{{kLogScriptError, "a"}, {kLogScriptError, "b\n"}, {kLogScriptError, "c\n"}}, "ab\nc\n"},
        // Empty messages print nothing.
        {{{kLogScriptError, ""}, {0, ""}, {0, "p\n"}}, "p\n"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LogWithoutConsole(c.mMessages), c.mOut);
}

TEST(FlashLogTest, MessagesAreCutTo2046Characters)
{
    const std::string longText(3000, 'x');
    EXPECT_EQ(LogWithoutConsole({{0, longText}}), std::string(2046, 'x'));
    EXPECT_EQ(LogWithoutConsole({{kLogScriptError, longText}}), std::string(2046, 'x'));
}

TEST(FlashLogTest, ColoursGoBackToPlainAfterTheirMessages)
{
    // Trace yellow, then a plain message, then a general message in bright cyan, then plain at
    // destruction.
    const std::string expected =
        TputColour(11) + "t\n" + TputColour(7) + "p\n" + TputColour(14) + "g\n" + TputColour(7);
    EXPECT_EQ(LogOnTerminal({{kLogScriptMessage, "t\n"}, {0, "p\n"}, {kLogMessage, "g\n"}}, expected.size()), expected);
}

} // namespace

/*
 * Connects the console to a pair of file descriptors: output is written straight through, and
 * input is gathered into lines for the cheat manager. Poll takes what is ready without waiting,
 * keeps an unfinished line in mPending for the next call and runs each finished one. Prompts and
 * screen clearing appear only when both descriptors are terminals.
 */
#include "app/script/console/TerminalConsole.h"

#include "app/script/console/CheatManager.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

TerminalConsole::TerminalConsole(int inputDescriptor, int outputDescriptor)
    : mInput(inputDescriptor), mOutput(outputDescriptor),
      mbInteractive(isatty(outputDescriptor) == 1 && isatty(inputDescriptor) == 1)
{
}

// A write may accept only part of the data: if 4 of 10 bytes go out, the loop continues with the
// other 6. An interrupted write is repeated; any other error drops the rest.
void TerminalConsole::WriteAll(const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(mOutput, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}

void TerminalConsole::Write(const char* text)
{
    if (text)
        WriteAll(text, std::strlen(text));
}

void TerminalConsole::Clear()
{
    if (mbInteractive)
        WriteAll("\x1b[2J\x1b[H", 7);
}

void TerminalConsole::SetVisible(bool visible, int32_t)
{
    mbVisible = visible;
}

void TerminalConsole::ToggleVisible(int32_t)
{
    mbVisible = !mbVisible;
}

void TerminalConsole::Prompt()
{
    if (mbInteractive && !mbClosed)
        WriteAll("> ", 2);
}

int32_t TerminalConsole::Poll(CheatManager& manager)
{
    if (mbClosed)
        return -1;
    int32_t run = 0;
    for (;;)
    {
        pollfd entry{mInput, POLLIN, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[1024];
        const ssize_t got = ::read(mInput, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
        {
            mbClosed = true;
            break;
        }
        for (ssize_t i = 0; i < got; ++i)
        {
            const char c = buffer[i];
            if (c != '\n')
            {
                if (mbDiscarding)
                    continue;
                if (mPending.size() >= kMaxLineLength)
                {
                    mbDiscarding = true;
                    mPending.clear();
                    continue;
                }
                // ExecuteLine takes zero-terminated text, so a zero byte would cut the line short.
                mPending.push_back(c == '\0' ? ' ' : c);
                continue;
            }
            if (mbDiscarding)
            {
                mbDiscarding = false;
                manager.Print("Line too long; ignored.\n");
                Prompt();
                continue;
            }
            if (!mPending.empty() && mPending.back() == '\r')
                mPending.pop_back();
            const std::string line = std::move(mPending);
            // A moved-from string has no guaranteed content, so it is emptied explicitly before
            // the next line.
            mPending.clear();
            if (line.find_first_not_of(" \t") != std::string::npos)
            {
                manager.ExecuteLine(line.c_str());
                ++run;
            }
            Prompt();
        }
    }
    // Lines run before the input ended are still reported: two lines and then the end return 2,
    // and the next call returns -1.
    if (mbClosed && run == 0)
        return -1;
    return run;
}

/*
 * Stands in for the Windows console calls on a Unix terminal. GetStdHandle turns a standard stream
 * into a handle, the other calls turn it back into a descriptor, and colour changes and text go
 * out through WriteAll as escape sequences and UTF-8. The calls that take a handle fail unless its
 * descriptor is a terminal, so redirected output gets no escape sequences from here.
 */
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Handles are the descriptor plus one, so none is null; tests may point standard output at
// another descriptor.
int gOutput = STDOUT_FILENO;

// Null and INVALID_HANDLE_VALUE both fall outside the range and give -1; handle 2 gives descriptor
// 1.
int Descriptor(HANDLE console)
{
    const intptr_t value = reinterpret_cast<intptr_t>(console);
    return value >= 1 && value <= 0x10000 ? int(value - 1) : -1;
}

bool WriteAll(int fd, const std::string& bytes)
{
    // What the C library still buffers for standard output goes first, so the order holds.
    if (fd == STDOUT_FILENO)
        std::fflush(stdout);
    size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

namespace Win32Layer {

void SetConsoleOutput(int descriptor) { gOutput = descriptor < 0 ? STDOUT_FILENO : descriptor; }

std::string ConsoleColourSequence(uint16_t attributes)
{
    // Terminals number red 1, green 2 and blue 4, so the bits are mapped one by one: bright red is
    // 90 + 1 = 91, plain red and green 30 + 3 = 33.
    const int colour = ((attributes & FOREGROUND_RED) ? 1 : 0) | ((attributes & FOREGROUND_GREEN) ? 2 : 0) |
                       ((attributes & FOREGROUND_BLUE) ? 4 : 0);
    const int code = ((attributes & FOREGROUND_INTENSITY) ? 90 : 30) + colour;
    return "\x1b[" + std::to_string(code) + "m";
}

} // namespace Win32Layer

HANDLE GetStdHandle(DWORD id)
{
    int fd = -1;
    if (id == STD_INPUT_HANDLE)
        fd = STDIN_FILENO;
    else if (id == STD_OUTPUT_HANDLE)
        fd = gOutput;
    else if (id == STD_ERROR_HANDLE)
        fd = STDERR_FILENO;
    else
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(intptr_t(fd) + 1);
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode)
{
    const int fd = Descriptor(console);
    if (fd < 0 || !mode || !::isatty(fd))
        return 0;
    *mode = 0x3; // processed and wrapping output
    return 1;
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes)
{
    const int fd = Descriptor(console);
    if (fd < 0 || !::isatty(fd))
        return 0;
    return WriteAll(fd, Win32Layer::ConsoleColourSequence(attributes)) ? 1 : 0;
}

BOOL WriteConsoleW(HANDLE console, const void* text, DWORD length, DWORD* written, void*)
{
    if (written)
        *written = 0;
    const int fd = Descriptor(console);
    if (fd < 0 || !::isatty(fd) || (!text && length))
        return 0;
    const std::string bytes = ConvertToString8(static_cast<const char16_t*>(text), int32_t(length));
    if (!WriteAll(fd, bytes))
        return 0;
    // Counted in UTF-16 units, as the caller passed them, not in the UTF-8 bytes written.
    if (written)
        *written = length;
    return 1;
}

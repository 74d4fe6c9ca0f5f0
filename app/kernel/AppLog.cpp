/*
 * Formats a line into a local buffer, then under one lock appends it to a list or prints it to
 * standard error.
 */
#include "app/kernel/AppLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex gLogLock;
bool gCapture = false;
std::vector<std::string> gLines;
} // namespace

void AppLog(const char* format, ...)
{
    // Longer text is cut to 1023 characters and a terminator.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> guard(gLogLock);
    if (gCapture) {
        gLines.emplace_back(buffer);
        return;
    }
    std::fprintf(stderr, "quillmoor: %s\n", buffer);
}

void AppLogCapture(bool capture)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gCapture = capture;
    // Ending a capture empties the list too, so read the lines first.
    gLines.clear();
}

const std::vector<std::string>& AppLogLines()
{
    return gLines;
}

/*
 * Routes each warning, with its arguments as a va_list, to one process-wide handler, which starts
 * out as the printer below.
 */
#include "platform/src/services/ReportWarning.h"

#include <cstdio>

namespace {

void DefaultHandler(const char*, int, int, const char* format, va_list args)
{
    // Room for 256 characters and the terminator that vsnprintf writes.
    char text[257];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "%s\n", text);
}

WarningHandler gHandler = DefaultHandler;

} // namespace

void ReportWarning(const ReportLocation& location, int level, const char* format, ...)
{
    if (!gHandler)
        return;
    va_list args;
    va_start(args, format);
    gHandler(location.file, location.line, level, format, args);
    va_end(args);
}

void SetWarningHandler(WarningHandler handler) { gHandler = handler; }
WarningHandler GetDefaultWarningHandler() { return DefaultHandler; }

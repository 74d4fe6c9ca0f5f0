#pragma once
// Warnings of the bake and export services: a replaceable handler receives the source
// location, a level and a printf-style message.

#include <cstdarg>

struct ReportLocation
{
    const char* file;
    int line;
};

using WarningHandler = void (*)(const char* file, int line, int level, const char* format, va_list args);

// Passes the warning to the installed handler; the default one formats at most 256
// characters and writes them with a line break to the debugger output (standard error).
// Nothing happens when the handler slot was emptied.
void ReportWarning(const ReportLocation& location, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void SetWarningHandler(WarningHandler handler);
WarningHandler GetDefaultWarningHandler();

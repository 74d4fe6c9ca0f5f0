/*
 * Turns a printf-style call into one string for the installed hook and its context pointer; with
 * no hook, the call returns before any formatting.
 */
#include "animation/runtime/clips/AnimTrace.h"

#include "Core/AxlKernel/text/FormatToString.h"

#include <cstdarg>

namespace {
AnimTraceHook gHook = nullptr;
void* gContext = nullptr;
} // namespace

void AnimTrace(const char* format, ...)
{
    if (!gHook)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Zo::StdC::VformatToString(format, args);
    va_end(args);
    gHook(text, gContext);
}

void SetAnimTraceHook(AnimTraceHook hook, void* context)
{
    gHook = hook;
    gContext = context;
}

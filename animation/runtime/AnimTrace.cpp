/*
 * Formats a printf-style message and hands it, with the stored context, to one installed hook;
 * without a hook nothing is formatted.
 */
#include "animation/runtime/AnimTrace.h"

#include <cstdarg>
#include <cstdio>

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
    va_list copy;
    // The measuring pass uses up its list, so it gets a copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    gHook(text, gContext);
}

void SetAnimTraceHook(AnimTraceHook hook, void* context)
{
    gHook = hook;
    gContext = context;
}

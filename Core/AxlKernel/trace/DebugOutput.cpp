/*
 * Sends text to an installed sink or to standard error, with one mutex keeping the sink function
 * and its context a matching pair.
 */
#include "Core/AxlKernel/trace/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace Zo::Trace {

namespace {
std::mutex gSinkLock;
DebugOutputFunction gFunction = nullptr;
void* gContext = nullptr;
} // namespace

void OutputDebugString(const char* text)
{
    if (!text)
        return;
    // Stays held while the sink runs, so a sink must not call either function here.
    std::lock_guard<std::mutex> guard(gSinkLock);
    if (gFunction)
        gFunction(text, gContext);
    else
        std::fputs(text, stderr);
}

void SetDebugOutputFunction(DebugOutputFunction function, void* context)
{
    std::lock_guard<std::mutex> guard(gSinkLock);
    gFunction = function;
    gContext = context;
}

} // namespace Zo::Trace

#include "bake/trace/TraceChannel.h"

#include "Core/AxlKernel/trace/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace BakeTrace {

namespace {

std::atomic<TraceHandler> gHandler{nullptr};
std::atomic<bool> gInstalled{false};

} // namespace

void DefaultTraceHandler(const char*, uint32_t, int32_t, const char* format, va_list arguments)
{
    char text[256];
    const int written = std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    text[sizeof text - 1] = 0;
    if (written <= 0 || text[0] == 0)
        return;
    Zo::Trace::OutputDebugString(text);
    Zo::Trace::OutputDebugString("\n");
}

TraceHandler SetTraceHandler(TraceHandler handler)
{
    gInstalled.store(true);
    return gHandler.exchange(handler);
}

TraceHandler GetTraceHandler()
{
    if (!gInstalled.load()) {
        bool expected = false;
        if (gInstalled.compare_exchange_strong(expected, true))
            gHandler.store(&DefaultTraceHandler);
    }
    return gHandler.load();
}

void TraceChannelPrintV(const TraceChannel& channel, int32_t level, const char* format, va_list arguments)
{
    if (TraceHandler handler = GetTraceHandler()) {
        const char* name = channel.mName ? channel.mName : "";
        handler(name, uint32_t(std::strlen(name)), level, format, arguments);
    }
}

void TraceChannelPrint(const TraceChannel& channel, int32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TraceChannelPrintV(channel, level, format, arguments);
    va_end(arguments);
}

} // namespace BakeTrace

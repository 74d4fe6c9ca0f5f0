#pragma once
// A small printf-style trace channel: TraceChannelPrint hands the channel's name (and its
// length), the level, the format and the arguments to the program-wide handler. Until a handler
// is installed the default one is put in place on first use: it formats into 256 bytes (longer
// texts are cut to 255 characters) and writes a non-empty text to the debugger output followed
// by a line end in a second write. An installed null handler makes the channel silent.

#include <cstdarg>
#include <cstdint>

namespace BakeTrace {

struct TraceChannel
{
    const char* mName = "";
};

using TraceHandler = void (*)(const char* name, uint32_t nameLength, int32_t level, const char* format,
                              va_list arguments);

void TraceChannelPrint(const TraceChannel& channel, int32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void TraceChannelPrintV(const TraceChannel& channel, int32_t level, const char* format, va_list arguments);

// Installs the handler (null: none); returns the one before (null when the default was never
// put in place).
TraceHandler SetTraceHandler(TraceHandler handler);
TraceHandler GetTraceHandler();
void DefaultTraceHandler(const char* name, uint32_t nameLength, int32_t level, const char* format, va_list arguments);

} // namespace BakeTrace

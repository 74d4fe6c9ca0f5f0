#pragma once
// The kit's log state: load errors, script errors and warnings and ActionScript trace output
// arrive here as printf-style messages with the kit's message type.

#include <cstdarg>
#include <cstdint>

namespace FlashKit {

enum : uint32_t
{
    kLogMessage = 18,       // a general message of the kit
    kLogScriptChannel = 0x20, // the bit of every message of the script channel
    kLogScriptError = 32,
    kLogScriptWarning = 33,
    kLogScriptMessage = 34, // trace output
};

class ILogState
{
public:
    virtual void LogMessageVarg(uint32_t type, const char* format, va_list arguments) = 0;
    void LogMessage(uint32_t type, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list arguments;
        va_start(arguments, format);
        LogMessageVarg(type, format, arguments);
        va_end(arguments);
    }

protected:
    ~ILogState() = default;
};

} // namespace FlashKit

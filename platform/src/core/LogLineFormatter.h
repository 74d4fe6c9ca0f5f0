#pragma once
// The process-wide formatter that turns one log message into a text line: optional
// prefix, source name and number, date and time, each followed by a comma, then the
// message and an optional line end.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace tz::core {

class IAllocator;

// What the formatter reads of a message's source.
struct LogMessageSource
{
    uint8_t enableNameAndNumber = 0;
    char prefix[64] = {};
    const char* name = nullptr;
    int32_t number = 0;
    uint8_t optionDate = 0;
    uint8_t optionTime = 0;
    uint8_t optionName = 0;
    uint8_t optionNumber = 0;
    uint8_t optionPrefix = 0;
    uint8_t optionLineEnd = 0;
};

class LogLineFormatter
{
public:
    virtual ~LogLineFormatter() = default;

    // Creates the process's formatter from allocator (null when that fails).
    static LogLineFormatter* Create(IAllocator* allocator);
    static LogLineFormatter* Get();
    static IAllocator* GetAllocator();
    static void Destroy();

    // Writes the line into buffer (size bytes). The prefix fields are bounded: when they
    // do not fit, the buffer is left empty and the result is false. The message is cut to
    // what fits and the line end is written only when it fits.
    virtual bool FormatLine(char* buffer, size_t size, const LogMessageSource& source, const char* format,
                            va_list args);
    bool FormatLineV(char* buffer, size_t size, const LogMessageSource& source, const char* format, ...);
};

} // namespace tz::core

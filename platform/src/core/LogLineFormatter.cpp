/*
 * Builds one log line in a caller's buffer through a single process-wide formatter made by Create
 * and freed by Destroy. FormatLine appends the fields the source asks for with AppendField, then
 * the message, then the line end. Fields are all or nothing, while the message may be cut.
 */
#include "platform/src/core/LogLineFormatter.h"

#include "platform/src/core/Allocator.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace tz::core {

namespace {

LogLineFormatter* sFormatter = nullptr;
IAllocator* sAllocator = nullptr;

// Appends text and ","; false when it does not fit (terminator included).
bool AppendField(char* buffer, size_t size, size_t* used, const char* text)
{
    const size_t n = std::strlen(text);
    // Two extra bytes cover the comma and the terminator: six characters just fit in eight free
    // bytes.
    if (n + 2 > size - *used)
        return false;
    std::memcpy(buffer + *used, text, n);
    buffer[*used + n] = ',';
    *used += n + 1;
    buffer[*used] = 0;
    return true;
}

} // namespace

LogLineFormatter* LogLineFormatter::Create(IAllocator* allocator)
{
    sAllocator = allocator;
    if (!allocator)
        return nullptr;
    void* memory = allocator->AllocBlock(sizeof(LogLineFormatter), alignof(LogLineFormatter));
    sFormatter = memory ? new (memory) LogLineFormatter : nullptr;
    return sFormatter;
}

LogLineFormatter* LogLineFormatter::Get() { return sFormatter; }
IAllocator* LogLineFormatter::GetAllocator() { return sAllocator; }

void LogLineFormatter::Destroy()
{
    if (sFormatter) {
        sFormatter->~LogLineFormatter();
        if (sAllocator)
            sAllocator->FreeBlock(sFormatter);
    }
    sFormatter = nullptr;
}

bool LogLineFormatter::FormatLine(char* buffer, size_t size, const LogMessageSource& source, const char* format,
                                  va_list args)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    size_t used = 0;
    bool ok = true;
    if (source.optionPrefix) {
        // One byte longer than the source's array, so a prefix that fills all 64 bytes is still
        // terminated.
        char prefix[sizeof source.prefix + 1] = {};
        std::memcpy(prefix, source.prefix, sizeof source.prefix);
        ok = AppendField(buffer, size, &used, prefix);
    }
    if (ok && source.enableNameAndNumber) {
        if (source.optionName)
            ok = AppendField(buffer, size, &used, source.name ? source.name : "");
        if (ok && source.optionNumber) {
            char number[32];
            std::snprintf(number, sizeof number, "%d", source.number);
            ok = AppendField(buffer, size, &used, number);
        }
    }
    if (ok && (source.optionDate || source.optionTime)) {
        // The clock is read once for both fields, so date and time cannot come from different
        // seconds.
        const time_t seconds = time_t(Zo::Time::Clock().WallTimeMicroseconds() / 1000000);
        std::tm local{};
        localtime_r(&seconds, &local);
        char text[16];
        if (source.optionDate) {
            std::strftime(text, sizeof text, "%m/%d/%y", &local);
            ok = AppendField(buffer, size, &used, text);
        }
        if (ok && source.optionTime) {
            std::strftime(text, sizeof text, "%H:%M:%S", &local);
            ok = AppendField(buffer, size, &used, text);
        }
    }
    // Fields already appended are discarded too, so a failed call leaves an empty string.
    if (!ok) {
        buffer[0] = 0;
        return false;
    }
    if (format) {
        va_list copy;
        va_copy(copy, args);
        // The C library's conversion rules apply to this format, not those of this namespace's
        // Vsnprintf.
        std::vsnprintf(buffer + used, size - used, format, copy);
        va_end(copy);
    }
    // Measures what was really stored, as a cut message is shorter than vsnprintf reports. Without
    // a format this adds nothing.
    used += std::strlen(buffer + used);
    if (source.optionLineEnd && used + 2 <= size) {
        buffer[used++] = '\n';
        buffer[used] = 0;
    }
    return true;
}

// Takes its arguments directly and goes through the virtual FormatLine, so an override serves
// both.
bool LogLineFormatter::FormatLineV(char* buffer, size_t size, const LogMessageSource& source, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = FormatLine(buffer, size, source, format, args);
    va_end(args);
    return ok;
}

} // namespace tz::core

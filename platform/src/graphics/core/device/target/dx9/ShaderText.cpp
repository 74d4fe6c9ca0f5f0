/*
 * Assembles shader source in a single static buffer, one text at a time. BeginShaderText starts
 * it, each append takes the current end and returns the new one, and FinishShaderText gives the
 * length. An append that does not fit returns its end unchanged and sets a flag that lasts until
 * the next begin, so a chain of appends needs just one check, the -1 at the finish.
 */
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tz::graphics {
namespace {

char gText[kShaderTextSize];
bool gOverflow = false;

// Room left at end for text bytes, keeping one byte for the terminator; -1 when end is
// not inside the buffer.
ptrdiff_t RoomAt(const char* end)
{
    // Compared as integers, because ordering pointers from different objects is not defined.
    const auto p = reinterpret_cast<uintptr_t>(end);
    const auto b = reinterpret_cast<uintptr_t>(gText);
    if (p < b || p >= b + kShaderTextSize)
        return -1;
    return ptrdiff_t(kShaderTextSize - (p - b)) - 1;
}

} // namespace

char* BeginShaderText()
{
    gOverflow = false;
    gText[0] = 0;
    return gText;
}

const char* GetShaderText() { return gText; }

bool ShaderTextOverflowed() { return gOverflow; }

char* AppendText(char* end, const char* text)
{
    const ptrdiff_t room = RoomAt(end);
    const size_t n = text ? std::strlen(text) : 0;
    if (room < 0 || ptrdiff_t(n) > room)
    {
        gOverflow = true;
        return end;
    }
    std::memcpy(end, text, n);
    end[n] = 0;
    return end + n;
}

char* AppendFormat(char* end, const char* format, ...)
{
    const ptrdiff_t room = RoomAt(end);
    if (room < 0)
    {
        gOverflow = true;
        return end;
    }
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(end, size_t(room) + 1, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so a value above room means it was cut
    // off.
    if (n < 0 || n > room)
    {
        *end = 0;
        gOverflow = true;
        return end;
    }
    return end + n;
}

char* TerminateShaderText(char* end)
{
    if (RoomAt(end) < 0)
    {
        gOverflow = true;
        return end;
    }
    *end = 0;
    return end;
}

int32_t FinishShaderText(char* end)
{
    end = TerminateShaderText(end);
    if (gOverflow)
        return -1;
    return int32_t(end - gText);
}

} // namespace tz::graphics

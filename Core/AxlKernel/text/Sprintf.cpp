/*
 * Formats printf-style text into 8-bit and 16-bit buffers by joining the formatting cores to the
 * buffer writers. A variadic form opens a va_list and passes it to the matching va_list form,
 * which picks the core and writer of its character width and calls Bounded or Unbounded. That
 * template sets up a SprintfContext on the stack, through which the writer tracks its position
 * while the core runs, and then puts the terminator at that position. The core's result goes back
 * to the caller unchanged.
 */
#include "Core/AxlKernel/text/Sprintf.h"

#include "Core/AxlKernel/text/PrintfCore.h"

namespace Zo::StdC {

namespace {

// Bounded: the writer may fill size - 1 cells, so the terminator always has its own cell and
// never lands inside a UTF-8 sequence or a surrogate pair.
template <typename C, typename Core, typename Writer>
int Bounded(C* buffer, uint32_t size, const C* format, va_list args, Core core, Writer writer)
{
    // Size 0 is tested before the subtraction, since size - 1 would wrap to 0xFFFFFFFF. With size
    // 4 the capacity is 3, so "hello" leaves "hel" and a terminator while the result is 5.
    SprintfContext context{buffer, 0, buffer && size > 0 ? size - 1 : 0, false};
    const int result = core(writer, &context, format, args);
    // The terminator goes at the writer's position and not at result, which also counts characters
    // that did not fit.
    if (buffer && size > 0)
        buffer[context.mPosition] = 0;
    return result;
}

template <typename C, typename Core, typename Writer>
int Unbounded(C* buffer, const C* format, va_list args, Core core, Writer writer)
{
    SprintfContext context{buffer, 0, buffer ? 0xFFFFFFFFu : 0u, false};
    const int result = core(writer, &context, format, args);
    if (buffer)
        buffer[context.mPosition] = 0;
    return result;
}

} // namespace

int Vsnprintf(char* buffer, uint32_t size, const char* format, va_list args)
{
    return Bounded(buffer, size, format, args, VprintfCore, StringWriter8);
}

int Vsnprintf16(char16_t* buffer, uint32_t size, const char16_t* format, va_list args)
{
    return Bounded(buffer, size, format, args, VprintfCore16, StringWriter16);
}

int Vsprintf(char* buffer, const char* format, va_list args)
{
    return Unbounded(buffer, format, args, VprintfCore, StringWriter8);
}

int Vsprintf16(char16_t* buffer, const char16_t* format, va_list args)
{
    return Unbounded(buffer, format, args, VprintfCore16, StringWriter16);
}

int Sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsprintf(buffer, format, args);
    va_end(args);
    return result;
}

int Snprintf(char* buffer, uint32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

int Sprintf16(char16_t* buffer, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsprintf16(buffer, format, args);
    va_end(args);
    return result;
}

int Snprintf16(char16_t* buffer, uint32_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsnprintf16(buffer, size, format, args);
    va_end(args);
    return result;
}

int Sprintf(char16_t* buffer, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsprintf16(buffer, format, args);
    va_end(args);
    return result;
}

int Snprintf(char16_t* buffer, uint32_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Vsnprintf16(buffer, size, format, args);
    va_end(args);
    return result;
}

} // namespace Zo::StdC

#pragma once
// printf-style formatting into 8-bit (UTF-8) and 16-bit buffers. The conversions, the size
// prefixes and their meaning on this platform are described in PrintfCore.h.
//
// Every function returns the number of characters of the complete output, without the
// terminator, whether or not it all fitted (a negative number on failure).
// Bounded forms: a null buffer or size 0 writes nothing and still returns the length; otherwise
// the output goes to the buffer up to size - 1 characters and is always terminated. A cut never
// splits a UTF-8 sequence (8-bit) or a surrogate pair (16-bit); truncation happened exactly when
// the result is >= size.
// Unbounded forms write the whole output and a terminator; the caller guarantees the room.

#include <cstdarg>
#include <cstdint>

namespace Zo::StdC {

int Sprintf(char* buffer, const char* format, ...);
int Snprintf(char* buffer, uint32_t size, const char* format, ...);
int Sprintf16(char16_t* buffer, const char16_t* format, ...);
int Snprintf16(char16_t* buffer, uint32_t size, const char16_t* format, ...);

int Vsprintf(char* buffer, const char* format, va_list args);
int Vsnprintf(char* buffer, uint32_t size, const char* format, va_list args);
int Vsprintf16(char16_t* buffer, const char16_t* format, va_list args);
int Vsnprintf16(char16_t* buffer, uint32_t size, const char16_t* format, va_list args);

// char16_t overloads of the plain names.
int Sprintf(char16_t* buffer, const char16_t* format, ...);
int Snprintf(char16_t* buffer, uint32_t size, const char16_t* format, ...);
inline int Vsprintf(char16_t* buffer, const char16_t* format, va_list args) { return Vsprintf16(buffer, format, args); }
inline int Vsnprintf(char16_t* buffer, uint32_t size, const char16_t* format, va_list args)
{
    return Vsnprintf16(buffer, size, format, args);
}

} // namespace Zo::StdC

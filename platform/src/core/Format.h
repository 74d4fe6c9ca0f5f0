#pragma once
// TzWare's small printf-style formatter over 8-bit text.
// Conversions: % c d i u o x X p s S f e E g G n; flags - 0 (and " " # + ignored);
// width; precision (floating only, default 6, at most 10); "I64" for 64-bit integers.
// %p prints a pointer as 16 upper-case hexadecimal digits; %S prints 16-bit text
// (char16_t) as the low byte of each unit.

#include <cstdarg>
#include <cstddef>

namespace tz::core {

// Unbounded forms: the buffer must hold the whole result. A null format writes "".
int Sprintf(char* buffer, const char* format, ...);
int Vsprintf(char* buffer, const char* format, va_list args);

// Bounded: at most size - 1 characters and a terminator. -1 for size 0 or when the
// output did not fit (what fitted is written and terminated); otherwise the count.
int Vsnprintf(char* buffer, size_t size, const char* format, va_list args);
// As Vsnprintf, but a result that did not fit reports size - 1.
int Snprintf(char* buffer, size_t size, const char* format, ...);

} // namespace tz::core

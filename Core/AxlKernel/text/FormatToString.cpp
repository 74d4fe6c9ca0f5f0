/*
 * Formats printf-style arguments in two vsnprintf passes; the first measures on a copy, because a
 * va_list cannot be reused once consumed.
 */
#include "Core/AxlKernel/text/FormatToString.h"

#include <cstdio>

namespace Zo::StdC {

std::string VformatToString(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty or failed (negative) result gives an empty string.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace Zo::StdC

#include "Core/VardaSDK/include/VardaSDK/SdkText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Varda {

size_t SdkFormat(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0)
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    if (written < 0 || size_t(written) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return size_t(written);
}

void SdkCopy(char* buffer, size_t size, const char* source)
{
    if (!buffer || size == 0)
        return;
    size_t n = 0;
    if (source)
        while (n + 1 < size && source[n] != '\0')
            ++n;
    if (n)
        std::memcpy(buffer, source, n);
    buffer[n] = '\0';
}

const char* GetEnvironmentName(uint32_t environment)
{
    static const char* const kNames[] = {"sdev", "stest", "scert", "prod"};
    return environment < 4 ? kNames[environment] : "";
}

} // namespace Varda

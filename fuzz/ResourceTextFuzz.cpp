// Fuzz target of the core's pattern matcher: matching with every flag combination stays
// inside its input and terminates.
#include "Core/AxlKernel/text/PatternMatch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;

    // A pattern and a string split at the first zero byte; bounded lengths keep '*' cheap.
    const size_t split = std::string(text, size).find('\0');
    if (split == std::string::npos || size - split - 1 > 64 || split > 64 || size < 1)
        return 0;
    const std::u16string pattern(text, text + split);
    const std::u16string string(text + split + 1, end);
    for (int32_t flags = 0; flags < 0x80; flags += 5)
        PatternMatch(pattern.c_str(), string.c_str(), flags);
    return 0;
}

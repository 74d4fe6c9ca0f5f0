// Fuzz target of the HTTP date parser: any text gives a time or 0, and a time found
// converts to parts and back to itself.
#include "AxlNetwork/KeldSDK/KeldHttpDate.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 256));
    const uint32_t seconds = KeldHttpDateParse(text.c_str());
    if (seconds != 0) {
        KeldTimeParts parts;
        KeldTimeToParts(&parts, seconds);
        if (KeldTimeFromParts(parts) != seconds)
            std::abort();
    }
    return 0;
}

// The download's header readers on arbitrary text: whatever they accept must be a usable
// length or range (never negative, never a range past its total).

#include "web/api/DownloadHeaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t length = 0;
    if (ParseDownloadLength(text, length) && length < 0) {
        std::abort();
    }
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;
    if (ParseContentRange(text, first, last, total) &&
        (first < 0 || first > last || total < -1 || (total >= 0 && last >= total))) {
        std::abort();
    }
    return 0;
}

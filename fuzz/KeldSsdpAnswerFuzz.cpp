// Fuzz target of the reader of answers to the router search: the answer is held in a block
// of exactly its size (not terminated); location and base stay terminated inside their
// buffers, and the base is a prefix of the location.
#include "AxlNetwork/KeldSDK/KeldUpnp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> answer(data, data + (size < 4096 ? size : 4096));
    char location[128 + 8];
    char base[64 + 8];
    std::memset(location, 0x5A, sizeof location);
    std::memset(base, 0x5A, sizeof base);
    if (KeldUpnpReadSearchAnswer(answer.data(), int(answer.size()), location, base) != 1)
        return 0;
    for (size_t i = 128; i < sizeof location; ++i)
        if (location[i] != 0x5A)
            std::abort();
    for (size_t i = 64; i < sizeof base; ++i)
        if (base[i] != 0x5A)
            std::abort();
    const size_t n = strnlen(location, 128);
    const size_t b = strnlen(base, 64);
    if (n == 0 || n > 127 || b > 63 || b > n || std::memcmp(base, location, b) != 0)
        std::abort();
    return 0;
}

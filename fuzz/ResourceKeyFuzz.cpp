// Fuzz target: resource names read into keys ("group!instance.type"). The input bytes
// are taken in pairs as 16-bit characters.
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * 2);
    text = text.substr(0, text.find(u'\0'));
    Zo::ResourceKey key;
    ResourceKeyFromString(key, text.c_str(), 1, 2);
    return 0;
}

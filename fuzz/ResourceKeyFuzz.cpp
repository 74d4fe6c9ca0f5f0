// Fuzz target: resource names read into keys ("group!instance.type"). The first byte picks
// the reader: the 16-bit form (the input bytes taken in pairs as characters) or the 8-bit
// form. Whatever key is read must print and read back as the same key.
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/ResourceKeyText.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const bool narrow = data[0] & 1;
    ++data;
    --size;
    Zo::ResourceKey key;
    bool read = false;
    if (narrow) {
        std::string text(reinterpret_cast<const char*>(data), size);
        text = text.substr(0, text.find('\0'));
        read = ResourceKeyFromNarrowString(key, text.c_str(), 1, 2);
    } else {
        std::u16string text(size / 2, u'\0');
        if (!text.empty())
            std::memcpy(text.data(), data, text.size() * 2);
        text = text.substr(0, text.find(u'\0'));
        read = ResourceKeyFromString(key, text.c_str(), 1, 2);
    }
    if (!read)
        return 0;
    std::u16string wide;
    ResourceKeyToWideString(key, wide);
    std::string eight;
    ResourceKeyToString(key, eight);
    Zo::ResourceKey again, again8;
    if (!ResourceKeyFromString(again, wide.c_str(), 0, 0) || !(again == key))
        __builtin_trap();
    if (!ResourceKeyFromNarrowString(again8, eight.c_str(), 0, 0) || !(again8 == key))
        __builtin_trap();
    return 0;
}

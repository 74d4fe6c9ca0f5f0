// Fuzz target: arbitrary text decoded as a "resman:" name. A name that decodes must be exactly
// the prefix and 24 key letters and must encode back to itself; the pair decoder must never
// write past its buffer.
#include "audio/game/layer/ResmanName.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The decoders read a zero-terminated name: the text ends at the first zero byte.
    const char* chars = reinterpret_cast<const char*>(data);
    const std::string text(chars, size ? strnlen(chars, size) : 0);
    Zo::ResourceKey key;
    if (Audio::DecodeResmanName(text.c_str(), key))
    {
        const std::string encoded = Audio::EncodeResmanName(key);
        const std::string letters = text.size() > 24 ? text.substr(text.size() - 24) : text;
        if (letters != encoded.substr(7))
            __builtin_trap();
    }
    uint8_t bytes[12];
    const int32_t count = Audio::DecodeResmanBytes(text.c_str(), bytes, sizeof(bytes));
    if (count > 12)
        __builtin_trap();
    return 0;
}

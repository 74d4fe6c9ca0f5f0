// Fuzz target: hexadecimal resource-key texts (the input bytes taken in pairs as 16-bit
// characters). A key that parses must format in each form and parse back as the same key;
// the binary form must round-trip too.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/resources/ResourceKeyForms.h"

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
    if (!ParseResourceKeyHex(text.c_str(), key))
        return 0;
    for (int form = 0; form < 3; ++form)
    {
        std::u16string formatted;
        FormatResourceKeyHex(formatted, key, form == 0, form == 1);
        Zo::ResourceKey again;
        if (!ParseResourceKeyHex(formatted.c_str(), again) || !(again == key))
            __builtin_trap();
    }
    uint8_t bytes[16];
    Zo::IO::MemoryStream stream(bytes, sizeof(bytes), true, false);
    Zo::ResourceKey binary;
    if (!WriteResourceKeyBinary(&stream, key) || !stream.SetPosition(0) || !ReadResourceKeyBinary(&stream, binary) ||
        !(binary == key))
        __builtin_trap();
    return 0;
}

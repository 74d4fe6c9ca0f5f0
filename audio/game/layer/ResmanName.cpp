/*
 * Turns a resource key into a "resman:" file name and back. Both directions go through the same 12
 * bytes, and decoding skips an optional prefix before it pairs the letters.
 */
#include "audio/game/layer/ResmanName.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstring>
#include <strings.h>

namespace Audio
{

namespace
{

const char* SkipPrefix(const char* name)
{
    const size_t prefix = std::strlen(kResmanPrefix);
    if (strncasecmp(name, kResmanPrefix, prefix) == 0)
        return name + prefix;
    return name;
}

bool IsKeyLetter(char c) { return c >= 'A' && c <= 'P'; }

} // namespace

std::string EncodeResmanName(const Zo::ResourceKey& key)
{
    uint8_t bytes[12];
    Zo::IO::StoreLittle32(bytes, key.mInstance);
    Zo::IO::StoreLittle32(bytes + 4, key.mType);
    Zo::IO::StoreLittle32(bytes + 8, key.mGroup);
    std::string name = kResmanPrefix;
    for (uint8_t byte : bytes)
    {
        // The low half comes first: the byte 0x2F gives 'P' (15), then 'C' (2).
        name.push_back(char('A' + (byte & 0x0F)));
        name.push_back(char('A' + (byte >> 4)));
    }
    return name;
}

int32_t DecodeResmanBytes(const char* name, uint8_t* bytes, size_t capacity)
{
    if (!name)
        return -1;
    const char* text = SkipPrefix(name);
    size_t count = 0;
    while (text[0] != '\0')
    {
        // With an odd count text[1] is the terminator, which is no key letter, so the loop ends
        // here and does not step past the end of the text.
        if (!IsKeyLetter(text[0]) || !IsKeyLetter(text[1]) || count == capacity)
            return -1;
        bytes[count++] = uint8_t((text[0] - 'A') | ((text[1] - 'A') << 4));
        text += 2;
    }
    return int32_t(count);
}

bool DecodeResmanName(const char* name, Zo::ResourceKey& key)
{
    // The length is settled before decoding, and the key is written only after all 12 bytes came
    // out.
    if (!name || std::strlen(SkipPrefix(name)) != kResmanKeyLetters)
        return false;
    uint8_t bytes[12] = {};
    if (DecodeResmanBytes(name, bytes, sizeof(bytes)) != 12)
        return false;
    key.mInstance = Zo::IO::LoadLittle32(bytes);
    key.mType = Zo::IO::LoadLittle32(bytes + 4);
    key.mGroup = Zo::IO::LoadLittle32(bytes + 8);
    return true;
}

} // namespace Audio

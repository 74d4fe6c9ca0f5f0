#include "audio/game/layer/ResmanName.h"

#include <cstring>
#include <strings.h>

namespace Audio
{

namespace
{

void PutWord(uint8_t* out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(word >> (8 * i));
}

uint32_t GetWord(const uint8_t* in)
{
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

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
    PutWord(bytes, key.mInstance);
    PutWord(bytes + 4, key.mType);
    PutWord(bytes + 8, key.mGroup);
    std::string name = kResmanPrefix;
    for (uint8_t byte : bytes)
    {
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
        if (!IsKeyLetter(text[0]) || !IsKeyLetter(text[1]) || count == capacity)
            return -1;
        bytes[count++] = uint8_t((text[0] - 'A') | ((text[1] - 'A') << 4));
        text += 2;
    }
    return int32_t(count);
}

bool DecodeResmanName(const char* name, Zo::ResourceKey& key)
{
    if (!name || std::strlen(SkipPrefix(name)) != kResmanKeyLetters)
        return false;
    uint8_t bytes[12] = {};
    if (DecodeResmanBytes(name, bytes, sizeof(bytes)) != 12)
        return false;
    key.mInstance = GetWord(bytes);
    key.mType = GetWord(bytes + 4);
    key.mGroup = GetWord(bytes + 8);
    return true;
}

} // namespace Audio

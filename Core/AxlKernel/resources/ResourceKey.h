#pragma once
// The key of a resource: three 32-bit ids, and the program-wide name-to-key function.

#include <cstdint>

namespace Zo {

struct ResourceKey
{
    uint32_t mInstance = 0;
    uint32_t mType = 0;
    uint32_t mGroup = 0;

    bool operator==(const ResourceKey&) const = default;
};

} // namespace Zo

// Reads "group!instance.type" into key. Each part is hexadecimal after "0x" or a name,
// whose id is its lower-case FNV-1 hash; the type starts as defaultType and the group as
// defaultGroup, and a missing part keeps that default. False for a null or empty text, or
// an empty instance.
bool ResourceKeyFromString(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup);

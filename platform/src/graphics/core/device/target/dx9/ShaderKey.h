#pragma once
// The key state both shader generators keep: the string of fragment opcodes being built,
// the constant register of each, the record of the previous key (to tell which fragment
// constants went stale), and the cache entry and saved shader that go with it.

#include <cstdint>

namespace tz::graphics {

inline constexpr uint32_t kMaxShaderOpcodes = 31;

// A key's opcodes (0-terminated), the first constant register of each, and the union of
// their constant groups.
struct ShaderKeyRecord
{
    uint8_t opcodes[32];
    uint32_t registers[32];
    uint32_t groups;
};

template <class Shader, class Entry>
struct tShaderKey
{
    uint8_t opcodes[32];
    uint32_t registers[32];
    uint32_t groups;
    Shader* savedShader; // the shader bound when the generator was suspended
    uint32_t cacheCount;
    Entry* currentEntry;
    uint32_t length;
    ShaderKeyRecord previous;
    // Set when more than 31 opcodes were appended since the key was begun: the key is refused.
    uint32_t overflow;
};

} // namespace tz::graphics

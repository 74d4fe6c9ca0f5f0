#pragma once
// The stored form of a generated-shader cache (one for vertex, one for pixel shaders): the
// fragment list each shader was made from, its byte code and the uniform bindings whose
// constants it uploads.

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace Materials {

inline constexpr uint32_t kFragmentKeyLength = 32;
inline constexpr uint32_t kCacheBindings = 32;

// A uniform constant as a cache entry binds it (the name stays with the fragment).
struct cUniformBinding
{
    uint16_t mShaderDataId = 0;
    uint16_t mChangeBit = 0;
    uint16_t mRegisterCount = 0;
    uint16_t mKept = 0;
    uint32_t mChangeMask = 0;
};

// A uniform binding's 12 stored bytes (data id, change bit, register count, kept, mask).
bool ReadUniformBinding(Zo::IO::IStream* stream, cUniformBinding& binding);
bool WriteUniformBinding(Zo::IO::IStream* stream, const cUniformBinding& binding);

struct cShaderCacheEntry
{
    uint16_t mKey[kFragmentKeyLength] = {}; // fragment ids ended by 0
    std::string mCode;                      // empty: no shader
    std::vector<cUniformBinding> mBindings;
    std::vector<uint32_t> mRegisters;       // first register of each binding
    uint32_t mMask = 0;
    uint32_t mLastUse = 0;
};

// Reads a cache section. Keys with a fragment id past the tables, without their end or
// with ids after it,
// more than 32 bindings, and bindings past registerLimit (256 vertex, 224 pixel) fail;
// entries is changed only by a whole read.
bool ReadShaderCacheSection(Zo::IO::IStream* stream, std::vector<cShaderCacheEntry>& entries,
                            uint32_t registerLimit);
bool WriteShaderCacheSection(Zo::IO::IStream* stream, const std::vector<cShaderCacheEntry>& entries);

} // namespace Materials

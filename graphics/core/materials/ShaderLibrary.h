#pragma once
// The shaders of a material set: compiled shaders and generated-shader descriptions, each
// kept in file order and by id, the two generated-shader caches and an opaque extra block,
// with their stored form, the shader record.

#include "graphics/core/materials/ShaderCacheSection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace Materials {

class cCompiledShader;
class cGeneratedShader;

inline constexpr uint32_t kShaderRecordVersion = 7;
inline constexpr uint32_t kShaderRecordOldVersion = 6;
inline constexpr uint32_t kDefaultCacheLimit = 512;
inline constexpr uint32_t kFallbackShaderId = 256;

class cShaderLibrary
{
public:
    cShaderLibrary();
    ~cShaderLibrary();

    std::vector<std::shared_ptr<cCompiledShader>> mCompiled;
    std::map<uint32_t, std::shared_ptr<cCompiledShader>> mCompiledById;
    std::vector<std::shared_ptr<cGeneratedShader>> mGenerated;
    std::map<uint32_t, std::shared_ptr<cGeneratedShader>> mGeneratedById;
    std::vector<cShaderCacheEntry> mVertexCache;
    std::vector<cShaderCacheEntry> mPixelCache;
    uint32_t mCacheLimit = kDefaultCacheLimit; // 0: no limit
    std::string mExtra;

    // Ids 0x70000000 to 0x7FFFFFFF are kept in file order but never found by id.
    static bool IsPrivateId(uint32_t id) { return (id & 0xF0000000u) == 0x70000000u; }

    cCompiledShader* FindCompiled(uint32_t id) const;
    cGeneratedShader* FindGenerated(uint32_t id) const;

    // The fallback shaders of every draw: pass 0 of compiled shader 256 (none without it),
    // taken after each load.
    void TakeFallbackShaders() const;
    // Device loss and reset for every compiled shader.
    void ReleaseDeviceShaders();
    void RestoreDeviceShaders();

    // The shader record, version 7 or 6. An object already known by its id is read again
    // in place; new objects are entered by id when the whole record has been read. A
    // cache read raises a non-zero cache limit to its entry count plus 16.
    bool Read(Zo::IO::IStream* stream);
    // Always version 7.
    bool Write(Zo::IO::IStream* stream) const;
};

} // namespace Materials

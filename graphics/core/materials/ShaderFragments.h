#pragma once
// The shader fragments generated shaders are made of: a vertex table (slots 1 to 1023,
// slot 0 unused) and a pixel table (slots 0 to 1023), and their stored form, the fragment
// record. Fragments keep their texture as a key; the texture is looked up by its holder.

#include "graphics/core/materials/ShaderCacheSection.h"
#include "graphics/core/materials/ShaderObject.h"

#include <cstdint>
#include <string>
#include <vector>

class cTexture;

namespace Materials {

inline constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
inline constexpr uint32_t kFragmentRecordVersion = 1;
// Pixel fragment flags bit: the stored slot ends with a text, read and dropped.
inline constexpr uint32_t kPixelFragmentFlagText = 0x2;

// A constant a fragment declares: the declaration after "extern uniform" and its binding.
struct cFragmentUniform
{
    std::string mName;
    cUniformBinding mBinding;
};

struct cVertexFragment
{
    uint32_t mInputFlags = 0;
    uint32_t mOutputFlags = 0;
    uint8_t mTexCoordCount = 0;
    uint8_t mTexCoordWidth = 0;
    uint8_t mDeclares = 0;
    uint32_t mFlags = 0;
    std::string mCode;
    std::string mPrelude;
    std::vector<cFragmentUniform> mUniforms;
};

struct cPixelFragment
{
    uint32_t mInputFlags = 0; // bits 16 to 23: texture coordinates used
    uint32_t mStateFlags = 0;
    uint8_t mSamplerCount = 0;
    uint8_t mDeclares = 0;
    uint32_t mFlags = 0;
    std::string mCode;
    std::string mPrelude;
    std::vector<cFragmentUniform> mUniforms;
    uint32_t mTextureInstance = kNoTexture;
    uint32_t mTextureGroup = kNoTexture;
    cTexture* mTexture = nullptr; // the texture of the key, found by the fragments' holder
    uint32_t mFilters[3] = {}; // minification, magnification, mip; 0 leaves a state
    int32_t mAddressCount = 0; // 0 to 3
    uint32_t mAddress[3] = {}; // U, V, W
};

class cShaderFragments
{
public:
    cVertexFragment mVertex[kFragmentSlots];
    cPixelFragment mPixel[kFragmentSlots];

    void ClearVertexFragment(uint32_t id);
    void ClearPixelFragment(uint32_t id);

    // The fragment record: version 1, vertex slots 1 to 1023, pixel slots 0 to 1023. Every
    // slot is overwritten by a whole read; a wrong version, a short record, a text longer
    // than the bytes left or an address-state count outside 0 to 3 fails and leaves the
    // tables as they were.
    bool Read(Zo::IO::IStream* stream);
    bool Write(Zo::IO::IStream* stream) const;

    // The slots that hold a fragment (any code, prelude, uniform, flag or texture).
    uint32_t CountVertexFragments() const;
    uint32_t CountPixelFragments() const;
};

} // namespace Materials

#pragma once
// The draw record of every drawing component description, with its stored form: 26 bytes,
// big-endian: u64 first key, u8 vertex kind, u8 draw mode, u8 draw flags, u8 layer, i16 sort
// priority, f32 sort offset, u64 second key.

#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>

namespace Plexa
{

struct DrawSettings
{
    static constexpr uint32_t kStoredSize = 26;
    static constexpr uint8_t kMaterialMode = 15;

    static constexpr uint8_t kFlagLight = 0x01;
    static constexpr uint8_t kFlagNoFog = 0x02;
    static constexpr uint8_t kFlagStaticBuffer = 0x04;
    static constexpr uint8_t kFlagShadow = 0x08;
    static constexpr uint8_t kFlagNoCull = 0x10;
    static constexpr uint8_t kFlagUser1 = 0x20;
    static constexpr uint8_t kFlagUser2 = 0x40;
    static constexpr uint8_t kFlagUser3 = 0x80;

    // The material in material mode, the model of model components, else the first texture.
    uint64_t mFirstKey = kNoResource;
    uint8_t mVertexKind = 0;
    uint8_t mDrawMode = 0;
    uint8_t mDrawFlags = 0;
    uint8_t mLayer = 0;
    int16_t mSortPriority = 0;
    float mSortOffset = 0.0f;
    // The texture in material mode, else the second texture.
    uint64_t mSecondKey = kNoResource;

    bool operator==(const DrawSettings&) const = default;
};

inline void ReadDrawSettings(cStreamReader& in, DrawSettings& settings)
{
    settings.mFirstKey = in.U64();
    settings.mVertexKind = in.U8();
    settings.mDrawMode = in.U8();
    settings.mDrawFlags = in.U8();
    settings.mLayer = in.U8();
    settings.mSortPriority = in.I16();
    settings.mSortOffset = in.Float();
    settings.mSecondKey = in.U64();
}

inline void WriteDrawSettings(cStreamWriter& out, const DrawSettings& settings)
{
    out.U64(settings.mFirstKey);
    out.U8(settings.mVertexKind);
    out.U8(settings.mDrawMode);
    out.U8(settings.mDrawFlags);
    out.U8(settings.mLayer);
    out.I16(settings.mSortPriority);
    out.Float(settings.mSortOffset);
    out.U64(settings.mSecondKey);
}

} // namespace Plexa

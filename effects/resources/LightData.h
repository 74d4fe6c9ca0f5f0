#pragma once
// The description of a light an effect carries (component type 10, stored version 4): its
// kind, life and repeat mode, colour, strength and size curves, base colours, range and
// attenuation, spot width and edge, and an optional projected texture with tiling and frame
// animation. The run-time light is the game's graphics' (entry 10's createInstance).
//
// Stored record (BE big-endian, raw little-endian floats): u32 flags (bits 0 sustain and
// 1 animated kept), u8 type, f32 life, u16 repeat, u32 count and raw colour triples, u32 count
// and f32 strengths, u32 count and f32 sizes, raw 12 diffuse, raw 12 specular, raw 12 base
// colour, f32 range, raw 12 attenuation (constant, linear, quadratic), f32 spot width,
// f32 penumbra, f32 falloff, u64 texture, u8 tile u, u8 tile v, u8 start frame, u8 frame count,
// u8 random frame, f32 frame speed.

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Plexa
{

class LightData final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 10;
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kFlagSustain = 0x1;
    static constexpr uint32_t kFlagAnimated = 0x2;

    enum eType : uint8_t
    {
        kTypeAmbient = 0,
        kTypeDirectional = 1,
        kTypePoint = 2,
        kTypeSpot = 3,
        kTypeArea = 4,
        kTypeHemisphere = 5,
        kTypeLine = 6,
        kTypeUser1 = 32,
    };

    LightData() = default;
    LightData(const LightData& other) = default; // a copy is a new record (count 0)
    LightData& operator=(const LightData& other) = default;

    uint32_t mFlags = 0;
    uint8_t mLightType = kTypeDirectional;
    float mLife = 1.0f;
    uint16_t mRepeat = 0; // 1 once, 0 endless, n times
    std::vector<Float3> mColors;
    std::vector<float> mStrengths;
    std::vector<float> mSizes;
    Float3 mDiffuseColor{1.0f, 1.0f, 1.0f};
    Float3 mSpecularColor{1.0f, 1.0f, 1.0f};
    Float3 mBaseColor{1.0f, 1.0f, 1.0f};
    float mRange = std::numeric_limits<float>::max();
    Float3 mAttenuation{}; // constant, linear, quadratic
    float mSpotWidth = 1.0f;
    float mPenumbra = 0.0f;
    float mFalloff = 0.0f;
    uint64_t mTexture = kNoResource;
    uint8_t mTileU = 1;
    uint8_t mTileV = 1;
    uint8_t mStartFrame = 0;
    uint8_t mFrameCount = 0;
    uint8_t mRandomFrame = 0;
    float mFrameSpeed = 0.0f;
};

// A new light (one reference for the caller) from the record, or null when it is cut short.
// Records below version 4 end after the size curve with the penumbra alone.
cDescription* ReadLightData(cStreamReader& in, uint32_t version);
bool WriteLightData(const cDescription& description, cStreamWriter& out);
// Fills entry 10 of the component table: reader, writer, versions 4 to 4, script commands.
void RegisterLightDescriptionType();

} // namespace Plexa

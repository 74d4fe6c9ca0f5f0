#pragma once
// The level's atmosphere as the shaders read it: the shader-data blocks the hub publishes every
// frame (shadow 676, bloom weights 697, desaturation 713, wind 677, cloud shadows 678, fog
// 680, material-group levels 681, HDR 689, toon bands 707), filled from the level's global
// graphics control and blended with at most one local volume around the camera. Pure
// arithmetic over the records: the hub looks the textures up and hands the results on.

#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>
#include <string_view>

namespace LevelAtmosphere {

inline constexpr uint32_t kShadowId = 676;
inline constexpr uint32_t kWindId = 677;
inline constexpr uint32_t kCloudId = 678;
inline constexpr uint32_t kFogId = 680;
inline constexpr uint32_t kLevelsId = 681;
inline constexpr uint32_t kHdrId = 689;
inline constexpr uint32_t kBloomId = 697;
inline constexpr uint32_t kToonId = 707;
inline constexpr uint32_t kDesaturationId = 713;

// 676: byte 0 the shadow mode, bytes 1-15 zero, then the light's direction and projection.
struct cShadowBlock
{
    uint8_t mMode;
    uint8_t mZero[15];
    float mDirection[3];
    float mTransparency;
    float mCameraZFade;
    float mZBias;
    float mView[7];
    float mCull[6];
};
static_assert(sizeof(cShadowBlock) == 92);

inline constexpr uint8_t kFogSecondTexture = 0x01;
inline constexpr uint8_t kFogStrips = 0x02;

// 680: byte 0 the flags, bytes 1-15 zero, then the fog values and 8 zero bytes.
struct cFogBlock
{
    uint8_t mFlags;
    uint8_t mZero[15];
    float mColour[3];
    float mDensity;
    float mGroundStart;
    float mGroundEnd;
    float mSecondWeight;
    float mAmplitude;
    float mAnimRate;
    float mStripLength;
    float mDirection[2]; // the rate times the normalised direction
    float mScale[2];
    float mTail[2];
};
static_assert(sizeof(cFogBlock) == 80);

struct cBlocks
{
    cShadowBlock mShadow;
    float mBloom[4];
    float mDesaturation[4];
    float mWind[4];
    float mCloud[8];
    cFogBlock mFog;
    float mLevels[4][4]; // rows diffuse, specular, desaturate, emissive x 16; columns player,
                         // creature, flora, mineral
    float mHdr[4];
    float mToon[8];
};
static_assert(sizeof(cBlocks::mBloom) == 16 && sizeof(cBlocks::mCloud) == 32 && sizeof(cBlocks::mLevels) == 64 &&
              sizeof(cBlocks::mToon) == 32);

// One frame's atmosphere: the blocks, the four water layers and the texture names to hand on
// (empty: none; a name fills at most its 64-character field).
struct cFrame
{
    cBlocks mBlocks;
    OV::cWaterSimData mWater[4];
    std::string_view mCloudTexture;
    std::string_view mFogTexture;
    // Set when the blended volume blends fog, with its fog texture.
    bool mBlendsFog = false;
    std::string_view mBlendFogTexture;
};
// A name of a 64-character field (empty: none).
std::string_view FieldName(const char (&field)[64]);

// 0.3^p/16, 0.59^p/16, 0.11^p/16, 0, with p = 6 when the exponent is exactly -1.
void ComputeBloomWeights(float out[4], float exponent);
// Everything from the global control.
void Fill(const OV::cGraphicsData& global, cFrame& frame);
// The groups whose flags the volume sets, blended with weight w.
void Blend(const OV::cGraphicsData& volume, float w, cFrame& frame);

// A control as the volume walk sees it.
struct cVolume
{
    OV::cOVVector3 mCentre;
    const OV::cGraphicsData* mData;
};
// The first volume (in the order given) that strictly contains the camera; -1 when none.
int32_t FindBlendVolume(const cVolume* volumes, uint32_t count, const OV::cOVVector3& camera);
// The weight of the volume at the camera.
float VolumeWeight(const cVolume& volume, const OV::cOVVector3& camera);
// The wave parameters of a layer as the water renderer takes them (angles in radians).
cWaterLayerParams LayerParams(const OV::cWaterSimData& layer);

} // namespace LevelAtmosphere

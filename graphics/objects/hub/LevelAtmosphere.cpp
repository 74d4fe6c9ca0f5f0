/*
 * Packs a graphics control into shader-ready blocks, then mixes a local volume into them. Fill
 * must run first, since it resets the frame and Blend mixes into what is there; the volume comes
 * from FindBlendVolume and its weight from VolumeWeight. Both use the same helpers, so the two
 * sides of a mix are always in the same derived form. The frame's texture names are views into the
 * records, which must therefore outlive the frame's use.
 */
#include "graphics/objects/hub/LevelAtmosphere.h"

#include "data/descriptors/level/GraphicsVolume.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace LevelAtmosphere {

namespace {

// Stands in for the reciprocal of a toon band too narrow to divide by.
constexpr float kToonCap = 1000000.0f;
constexpr float kToonEpsilon = 1.0f / 65536.0f;
constexpr float kDegrees = 0.017453292f;

float Mix(float value, float local, float w)
{
    return OV::BlendGraphicsValue(value, local, w);
}

// The 1e-8 under the root keeps a zero vector from dividing by zero: it comes out as (0, 0, 0),
// not NaN.
void Normalised3(const OV::cOVVector3& v, float out[3])
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + 1e-8f);
    out[0] = v.x / length;
    out[1] = v.y / length;
    out[2] = v.z / length;
}

// The rate is folded into the unit direction: (3, 4) at rate 2 gives about (1.2, 1.6), and a zero
// direction gives (0, 0).
void FogDirection(const OV::cGraphicsData& d, float out[2])
{
    const float length = std::sqrt(d.mFog_dir.x * d.mFog_dir.x + d.mFog_dir.y * d.mFog_dir.y + 1e-8f);
    out[0] = d.mFog_rate * d.mFog_dir.x / length;
    out[1] = d.mFog_rate * d.mFog_dir.y / length;
}

// Fill and Blend both take the values in this order, so it has to match the shadow block's. The
// cull set has no height and is one shorter than the view.
void ShadowValues(const OV::cGraphicsData& d, float view[7], float cull[6])
{
    const float v[7] = {d.mShadow_view_left,   d.mShadow_view_top,  d.mShadow_view_right, d.mShadow_view_bottom,
                        d.mShadow_view_height, d.mShadow_view_near, d.mShadow_view_far};
    const float c[6] = {d.mShadow_cull_left,   d.mShadow_cull_top,  d.mShadow_cull_right,
                        d.mShadow_cull_bottom, d.mShadow_cull_near, d.mShadow_cull_far};
    // The sizes come from the local arrays, because view and cull are pointers here and sizeof
    // would give a pointer's size.
    std::memcpy(view, v, sizeof v);
    std::memcpy(cull, c, sizeof c);
}

// The direction is used as stored, not normalised: (1, 0) at strength 3 gives (3, 0, 3, 0).
void WindValues(const OV::cGraphicsData& d, float out[4])
{
    out[0] = d.mWind_dir.x * d.mWind_str;
    out[1] = d.mWind_dir.y * d.mWind_str;
    out[2] = d.mWind_str;
    out[3] = 0.0f;
}

// The direction is scaled by the rate without being normalised, and a tile value of 20 becomes 1.
// The last slot is always 0.
void CloudValues(const OV::cGraphicsData& d, float out[8])
{
    out[0] = d.mCloud_shadow_direction.x * d.mCloud_shadow_rate;
    out[1] = d.mCloud_shadow_direction.y * d.mCloud_shadow_rate;
    out[2] = d.mCloud_shadow_tile.x * 0.05f;
    out[3] = d.mCloud_shadow_tile.y * 0.05f;
    out[4] = d.mCloud_shadow_start;
    out[5] = d.mCloud_shadow_end;
    out[6] = d.mCloud_shadow_alpha;
    out[7] = 0.0f;
}

// Limits of 0.25 and 0.75 give a band of 0.1 and so a result of 10. Equal or reversed limits take
// the cap, so the result is never infinite or negative.
float ToonReciprocal(float min, float max)
{
    const float band = 0.2f * (max - min);
    return band <= kToonEpsilon ? kToonCap : 1.0f / band;
}

} // namespace

// The length search stops at 64, so a name that fills its field without a terminator is still read
// within bounds. Nothing is copied: the view points into the record.
std::string_view FieldName(const char (&field)[64])
{
    return std::string_view(field, strnlen(field, sizeof field));
}

// With an exponent of 1 the weights are 0.01875, 0.036875 and 0.006875. Each base is below 1, so a
// larger exponent makes them smaller.
void ComputeBloomWeights(float out[4], float exponent)
{
    const float p = exponent == -1.0f ? 6.0f : exponent;
    out[0] = std::pow(0.3f, p) / 16.0f;
    out[1] = std::pow(0.59f, p) / 16.0f;
    out[2] = std::pow(0.11f, p) / 16.0f;
    out[3] = 0.0f;
}

void Fill(const OV::cGraphicsData& g, cFrame& frame)
{
    // The reset zeroes what Fill does not write: the shadow mode, the zero bytes, the fog's second
    // weight and tail, and the spare HDR and toon slots. It also clears the fog blend marks of an
    // earlier Blend.
    frame = cFrame{};
    cBlocks& b = frame.mBlocks;
    Normalised3(g.mShadow_dir, b.mShadow.mDirection);
    b.mShadow.mTransparency = g.mShadow_transparency;
    b.mShadow.mCameraZFade = g.mShadow_camera_z_fade;
    b.mShadow.mZBias = g.mShadow_zbias;
    ShadowValues(g, b.mShadow.mView, b.mShadow.mCull);
    ComputeBloomWeights(b.mBloom, g.mBloom);
    b.mDesaturation[0] = 0.3f;
    b.mDesaturation[1] = 0.59f;
    b.mDesaturation[2] = 0.11f;
    b.mDesaturation[3] = g.mDesaturate;
    WindValues(g, b.mWind);
    CloudValues(g, b.mCloud);
    cFogBlock& fog = b.mFog;
    // A strip length of 1 or less leaves the flag clear, though the length itself is still stored
    // below.
    fog.mFlags = g.mFog_strip_length > 1 ? kFogStrips : 0;
    fog.mColour[0] = g.mFog_color.x;
    fog.mColour[1] = g.mFog_color.y;
    fog.mColour[2] = g.mFog_color.z;
    fog.mDensity = g.mFog_density;
    fog.mGroundStart = g.mFog_ground_start;
    fog.mGroundEnd = g.mFog_ground_end;
    fog.mAmplitude = g.mFog_amplitude;
    fog.mAnimRate = g.mFog_anim_rate;
    fog.mStripLength = float(g.mFog_strip_length);
    FogDirection(g, fog.mDirection);
    fog.mScale[0] = g.mFog_scale.x;
    fog.mScale[1] = g.mFog_scale.y;
    // Listed one group per row and transposed by the loop, as the block has the groups in columns:
    // flora's specular, groups[2][1], lands in mLevels[1][2].
    const float groups[4][4] = {
        {g.mPlayer_diffuse, g.mPlayer_specular, g.mPlayer_desaturate, g.mPlayer_emissive_level},
        {g.mCreature_diffuse, g.mCreature_specular, g.mCreature_desaturate, g.mCreature_emissive_level},
        {g.mFlora_diffuse, g.mFlora_specular, g.mFlora_desaturate, g.mFlora_emissive_level},
        {g.mMineral_diffuse, g.mMineral_specular, g.mMineral_desaturate, g.mMineral_emissive_level}};
    for (int32_t column = 0; column < 4; ++column)
    {
        for (int32_t row = 0; row < 3; ++row)
            b.mLevels[row][column] = groups[column][row];
        b.mLevels[3][column] = groups[column][3] * 16.0f;
    }
    b.mHdr[0] = g.mHdr_scale;
    b.mHdr[1] = g.mHdr_brightfilter;
    // Slots 0 to 2 hold the minima, scaled by the same 0.2 as the bands, and slots 4 to 6 the
    // matching reciprocals. Slots 3 and 7 stay 0.
    b.mToon[0] = 0.2f * g.mToonCornerMin;
    b.mToon[1] = 0.2f * g.mToonAdjacentMin;
    b.mToon[2] = 0.2f * g.mToonCenterMin;
    b.mToon[4] = ToonReciprocal(g.mToonCornerMin, g.mToonCornerMax);
    b.mToon[5] = ToonReciprocal(g.mToonAdjacentMin, g.mToonAdjacentMax);
    b.mToon[6] = ToonReciprocal(g.mToonCenterMin, g.mToonCenterMax);
    // The layers are copied by value because Blend later changes them in place, and the record
    // must stay as it is.
    const OV::cWaterSimData* layers[4] = {&g.mWater0, &g.mWater1, &g.mWater2, &g.mWater3};
    for (int32_t j = 0; j < 4; ++j)
        frame.mWater[j] = *layers[j];
    frame.mCloudTexture = FieldName(g.mCloud_shadow_texture);
    frame.mFogTexture = FieldName(g.mFog_texture);
}

// Desaturation, toon, the shadow's z bias and the desaturate and emissive levels keep Fill's
// values whatever the volume holds. The water layers are handed on without a flag test here.
void Blend(const OV::cGraphicsData& v, float w, cFrame& frame)
{
    cBlocks& b = frame.mBlocks;
    if (v.mShadow_blend)
    {
        float direction[3];
        // Normalised as in Fill, so a long vector in the record does not outweigh the direction
        // already in the frame.
        Normalised3(v.mShadow_dir, direction);
        for (int32_t i = 0; i < 3; ++i)
            b.mShadow.mDirection[i] = Mix(b.mShadow.mDirection[i], direction[i], w);
        b.mShadow.mTransparency = Mix(b.mShadow.mTransparency, v.mShadow_transparency, w);
        b.mShadow.mCameraZFade = Mix(b.mShadow.mCameraZFade, v.mShadow_camera_z_fade, w);
        float view[7], cull[6];
        ShadowValues(v, view, cull);
        for (int32_t i = 0; i < 7; ++i)
            b.mShadow.mView[i] = Mix(b.mShadow.mView[i], view[i], w);
        for (int32_t i = 0; i < 6; ++i)
            b.mShadow.mCull[i] = Mix(b.mShadow.mCull[i], cull[i], w);
    }
    if (v.mBloom_blend)
    {
        float bloom[4];
        // The finished weights are mixed, not the exponents, so a volume's -1 has already become
        // 6.
        ComputeBloomWeights(bloom, v.mBloom);
        for (int32_t i = 0; i < 4; ++i)
            b.mBloom[i] = Mix(b.mBloom[i], bloom[i], w);
    }
    if (v.mWind_blend)
    {
        float wind[4];
        WindValues(v, wind);
        for (int32_t i = 0; i < 3; ++i)
            b.mWind[i] = Mix(b.mWind[i], wind[i], w);
    }
    if (v.mCloud_blend)
    {
        float cloud[8];
        CloudValues(v, cloud);
        for (int32_t i = 0; i < 7; ++i)
            b.mCloud[i] = Mix(b.mCloud[i], cloud[i], w);
        // Names cannot be mixed: the volume's texture replaces the global one at any weight, and
        // an empty name keeps the global one.
        if (!FieldName(v.mCloud_shadow_texture).empty())
            frame.mCloudTexture = FieldName(v.mCloud_shadow_texture);
    }
    if (v.mFog_blend)
    {
        cFogBlock& fog = b.mFog;
        fog.mColour[0] = Mix(fog.mColour[0], v.mFog_color.x, w);
        fog.mColour[1] = Mix(fog.mColour[1], v.mFog_color.y, w);
        fog.mColour[2] = Mix(fog.mColour[2], v.mFog_color.z, w);
        fog.mDensity = Mix(fog.mDensity, v.mFog_density, w);
        fog.mGroundStart = Mix(fog.mGroundStart, v.mFog_ground_start, w);
        fog.mGroundEnd = Mix(fog.mGroundEnd, v.mFog_ground_end, w);
        fog.mAmplitude = Mix(fog.mAmplitude, v.mFog_amplitude, w);
        fog.mAnimRate = Mix(fog.mAnimRate, v.mFog_anim_rate, w);
        fog.mStripLength = Mix(fog.mStripLength, float(v.mFog_strip_length), w);
        float direction[2];
        // Rate and direction are already multiplied together here, so they are mixed as one value.
        FogDirection(v, direction);
        fog.mDirection[0] = Mix(fog.mDirection[0], direction[0], w);
        fog.mDirection[1] = Mix(fog.mDirection[1], direction[1], w);
        fog.mScale[0] = Mix(fog.mScale[0], v.mFog_scale.x, w);
        fog.mScale[1] = Mix(fog.mScale[1], v.mFog_scale.y, w);
        // The volume's texture is kept beside mFogTexture instead of replacing it, so both names
        // reach the hub. It may be empty even with the mark set.
        frame.mBlendsFog = true;
        frame.mBlendFogTexture = FieldName(v.mFog_texture);
        // The second texture's weight and flag are set by the hub once it holds the texture.
    }
    if (v.mLevels_blend)
    {
        const float diffuse[4] = {v.mPlayer_diffuse, v.mCreature_diffuse, v.mFlora_diffuse, v.mMineral_diffuse};
        const float specular[4] = {v.mPlayer_specular, v.mCreature_specular, v.mFlora_specular, v.mMineral_specular};
        for (int32_t column = 0; column < 4; ++column)
        {
            b.mLevels[0][column] = Mix(b.mLevels[0][column], diffuse[column], w);
            b.mLevels[1][column] = Mix(b.mLevels[1][column], specular[column], w);
        }
    }
    if (v.mHdr_blend)
    {
        b.mHdr[0] = Mix(b.mHdr[0], v.mHdr_scale, w);
        b.mHdr[1] = Mix(b.mHdr[1], v.mHdr_brightfilter, w);
    }
    const OV::cWaterSimData* layers[4] = {&v.mWater0, &v.mWater1, &v.mWater2, &v.mWater3};
    for (int32_t j = 0; j < 4; ++j)
        OV::BlendWaterLayer(frame.mWater[j], *layers[j], w);
}

// Where volumes overlap the order given decides, even if a later one is nearer. Entries without
// data are passed over.
int32_t FindBlendVolume(const cVolume* volumes, uint32_t count, const OV::cOVVector3& camera)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const float distance = OV::GraphicsVolumeDistance(volumes[i].mCentre, camera);
        if (volumes[i].mData && OV::GraphicsVolumeContains(*volumes[i].mData, distance))
            return int32_t(i);
    }
    return -1;
}

// Reads mData without a null test, so call it only for a volume FindBlendVolume has returned,
// after checking the index for -1.
float VolumeWeight(const cVolume& volume, const OV::cOVVector3& camera)
{
    return OV::GraphicsVolumeWeight(*volume.mData, OV::GraphicsVolumeDistance(volume.mCentre, camera));
}

cWaterLayerParams LayerParams(const OV::cWaterSimData& layer)
{
    cWaterLayerParams p;
    p.mWaveSpeed = layer.mWater_wave_speed;
    p.mDampening = layer.mWater_dampening;
    p.mNormalScale = layer.mWater_normal_scale;
    p.mPosition[0] = layer.mWater_pos.x;
    p.mPosition[1] = layer.mWater_pos.y;
    p.mPositionVariation[0] = layer.mWater_pos_vari.x;
    p.mPositionVariation[1] = layer.mWater_pos_vari.y;
    p.mSize[0] = layer.mWater_size.x;
    p.mSize[1] = layer.mWater_size.y;
    p.mSizeVariation[0] = layer.mWater_size_vari.x;
    p.mSizeVariation[1] = layer.mWater_size_vari.y;
    // The two angles are the only values converted: 90 degrees becomes about 1.5708.
    p.mAngle = layer.mWater_angle * kDegrees;
    p.mAngleVariation = layer.mWater_angle_vari * kDegrees;
    p.mIntensity = layer.mWater_intensity;
    p.mIntensityVariation = layer.mWater_intensity_vari;
    p.mFrequency = layer.mWater_freq;
    p.mFrequencyVariation = layer.mWater_freq_vari;
    return p;
}

} // namespace LevelAtmosphere

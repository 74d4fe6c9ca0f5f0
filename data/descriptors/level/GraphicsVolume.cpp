/*
 * Works out how strongly a local graphics volume applies at a point and mixes its settings into
 * running values. A caller takes the distance first, turns it into a weight, and passes that
 * weight to the blend functions, which do not clamp it themselves. A constant table ties each
 * blend flag to the names of the settings it governs, so that code can walk the groups by data.
 * Water layers bypass that table and are blended member by member under their own flag.
 */
#include "data/descriptors/level/GraphicsVolume.h"

#include "data/descriptors/level/FixedText.h"

#include <cmath>
#include <cstddef>
#include <string_view>

namespace OV {

float GraphicsVolumeDistance(const cOVVector3& centre, const cOVVector3& point, bool withHeight)
{
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    const float dz = withHeight ? point.z - centre.z : 0.0f;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool GraphicsVolumeContains(const cGraphicsData& volume, float distance)
{
    // The sign is tested before squaring, since a radius of -5 would otherwise pass as 25. A NaN
    // radius or distance fails the comparisons and counts as outside.
    const float radius = volume.mRadius;
    return radius > 0.0f && distance * distance < radius * radius;
}

float GraphicsVolumeWeight(const cGraphicsData& volume, float distance)
{
    if (!GraphicsVolumeContains(volume, distance))
        return 0.0f;
    const float radius = volume.mRadius;
    // With radius 10 and inner_radius 0.5 this is 5.001: distance 7.5 gives 2.5 / 5.001, about
    // 0.5, and distance 2 gives about 1.6, cut to 1 below. The 0.001 keeps the divisor above zero
    // when inner_radius is exactly 1.
    const float denominator = radius - radius * volume.mInner_radius + 0.001f;
    // A NaN inner_radius ends here, as does an infinite radius with inner_radius 0.5, where
    // infinity is subtracted from infinity.
    if (std::isnan(denominator))
        return 0.0f;
    // Radius 10 with inner_radius 1.5 gives -4.999; dividing by it would turn the weight negative
    // inside the volume.
    if (denominator <= 0.0f)
        return 1.0f; // the full-weight core reaches the edge
    const float weight = (radius - distance) / denominator;
    // The negated test also catches NaN, which a plain weight <= 0 would let through.
    if (!(weight > 0.0f))
        return 0.0f;
    return weight < 1.0f ? weight : 1.0f;
}

cOVVector2 BlendGraphicsValue(const cOVVector2& value, const cOVVector2& local, float weight)
{
    return {BlendGraphicsValue(value.x, local.x, weight), BlendGraphicsValue(value.y, local.y, weight)};
}

cOVVector3 BlendGraphicsValue(const cOVVector3& value, const cOVVector3& local, float weight)
{
    return {BlendGraphicsValue(value.x, local.x, weight), BlendGraphicsValue(value.y, local.y, weight),
            BlendGraphicsValue(value.z, local.z, weight)};
}

namespace {

const char* const kCameraFields[] = {"camera_far_clip"};
const char* const kShadowFields[] = {
    "shadow_dir",        "shadow_transparency", "shadow_camera_z_fade", "shadow_view_left",  "shadow_view_top",
    "shadow_view_right", "shadow_view_bottom",  "shadow_view_height",   "shadow_view_near",  "shadow_view_far",
    "shadow_cull_left",  "shadow_cull_top",     "shadow_cull_right",    "shadow_cull_bottom", "shadow_cull_near",
    "shadow_cull_far"};
const char* const kBloomFields[] = {"bloom"};
const char* const kWindFields[] = {"wind_dir", "wind_str"};
const char* const kCloudFields[] = {"cloud_shadow_texture", "cloud_shadow_direction", "cloud_shadow_tile",
                                    "cloud_shadow_rate",    "cloud_shadow_start",     "cloud_shadow_end",
                                    "cloud_shadow_alpha"};
const char* const kFogFields[] = {"fog_color",      "fog_density",      "fog_amplitude", "fog_ground_start",
                                  "fog_ground_end", "fog_anim_rate",    "fog_strip_length", "fog_dir",
                                  "fog_rate",       "fog_scale",        "fog_texture"};
const char* const kLevelsFields[] = {"player_diffuse", "player_specular", "creature_diffuse", "creature_specular",
                                     "flora_diffuse",  "flora_specular",  "mineral_diffuse",  "mineral_specular"};
const char* const kHdrFields[] = {"hdr_scale", "hdr_brightfilter"};

// N is deduced from the array, so the stored count follows the list when names are added;
// kShadowFields gives 16. The group keeps a pointer to the list, which therefore has to have
// static storage.
template <size_t N>
constexpr cGraphicsBlendGroup Group(const char* flag, size_t offset, const char* const (&fields)[N])
{
    return {flag, offset, fields, uint32_t(N)};
}

} // namespace

// The size is written out, so a removed entry would leave a zeroed one at the end, whose null
// mFlag FindGraphicsBlendGroup would then read. Change the 8 here and in the header along with the
// entries.
const cGraphicsBlendGroup kGraphicsBlendGroups[8] = {
    Group("camera_blend", offsetof(cGraphicsData, mCamera_blend), kCameraFields),
    Group("shadow_blend", offsetof(cGraphicsData, mShadow_blend), kShadowFields),
    Group("bloom_blend", offsetof(cGraphicsData, mBloom_blend), kBloomFields),
    Group("wind_blend", offsetof(cGraphicsData, mWind_blend), kWindFields),
    Group("cloud_blend", offsetof(cGraphicsData, mCloud_blend), kCloudFields),
    Group("fog_blend", offsetof(cGraphicsData, mFog_blend), kFogFields),
    Group("levels_blend", offsetof(cGraphicsData, mLevels_blend), kLevelsFields),
    Group("hdr_blend", offsetof(cGraphicsData, mHdr_blend), kHdrFields),
};

bool HasGraphicsBlendFlag(const cGraphicsData& volume, const cGraphicsBlendGroup& group)
{
    // Looks at the single byte at the stored offset, and any non-zero value counts as set.
    return reinterpret_cast<const uint8_t*>(&volume)[group.mFlagOffset] != 0;
}

const cGraphicsBlendGroup* FindGraphicsBlendGroup(const char* flag)
{
    // Comparing a string_view with a null pointer is undefined, so null is turned away before the
    // loop. The match is exact and case-sensitive: "fog" does not find "fog_blend".
    if (!flag)
        return nullptr;
    for (const cGraphicsBlendGroup& group : kGraphicsBlendGroups)
        if (std::string_view(group.mFlag) == flag)
            return &group;
    return nullptr;
}

bool BlendWaterLayer(cWaterSimData& layer, const cWaterSimData& local, float weight)
{
    // Leaves before the first write, which is what keeps the layer unchanged on false.
    if (!local.mWater_blend)
        return false;
    // The layer is both input and result, so successive volumes build on each other and their
    // order matters. A running 10 with a local 20 at weight 0.25 becomes 12.5.
    layer.mWater_pos = BlendGraphicsValue(layer.mWater_pos, local.mWater_pos, weight);
    layer.mWater_pos_vari = BlendGraphicsValue(layer.mWater_pos_vari, local.mWater_pos_vari, weight);
    layer.mWater_size = BlendGraphicsValue(layer.mWater_size, local.mWater_size, weight);
    layer.mWater_size_vari = BlendGraphicsValue(layer.mWater_size_vari, local.mWater_size_vari, weight);
    // The two pointer lists run in parallel: an index must name the same member in both, as 4
    // names mWater_freq. A member added to one alone would blend unrelated values.
    float* const numbers[] = {&layer.mWater_angle,     &layer.mWater_angle_vari,     &layer.mWater_intensity,
                              &layer.mWater_intensity_vari, &layer.mWater_freq,      &layer.mWater_freq_vari,
                              &layer.mWater_wave_speed, &layer.mWater_dampening,     &layer.mWater_normal_scale};
    const float* const locals[] = {&local.mWater_angle,     &local.mWater_angle_vari,     &local.mWater_intensity,
                                   &local.mWater_intensity_vari, &local.mWater_freq,      &local.mWater_freq_vari,
                                   &local.mWater_wave_speed, &local.mWater_dampening,     &local.mWater_normal_scale};
    for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; ++i)
        *numbers[i] = BlendGraphicsValue(*numbers[i], *locals[i], weight);
    // A name cannot be mixed, so a non-empty local brush replaces the running one whole, whatever
    // the weight.
    const std::string_view brush = ReadFixedText(local.mWater_brush);
    if (!brush.empty())
        WriteFixedText(layer.mWater_brush, brush);
    return true;
}

} // namespace OV

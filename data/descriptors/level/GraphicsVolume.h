#pragma once
// Local graphics volumes. A graphics control whose record does not have `global` set covers
// the sphere of `radius` around its marker; its settings blend over the level's by a weight
// that is 1 within radius x inner_radius and falls linearly to 0 at radius:
//
//   w = (radius - d) / (radius - radius x inner_radius + 0.001), clamped to [0, 1]
//
// and a blended value becomes (1 - w) x value + w x the volume's value. Only the groups of
// settings whose blend flag the volume has set are blended (kGraphicsBlendGroups); the four
// water layers each carry their own flag (BlendWaterLayer).
//
// Records come from data, so the radius may be 0 or negative and inner_radius above 1: a
// volume without a positive radius contains nothing, and where the denominator is not
// positive (inner_radius at or beyond 1 + 0.001 / radius) the weight inside is 1 rather than
// a division by zero or a negative value.

#include "data/descriptors/tables/LevelGraphics.h"

#include <cstddef>
#include <cstdint>

namespace OV {

// Distance from the volume's centre to a point; without height the vertical (z) difference is
// left out.
float GraphicsVolumeDistance(const cOVVector3& centre, const cOVVector3& point, bool withHeight = true);
// True when the point at distance d lies inside: d^2 < radius^2, strictly.
bool GraphicsVolumeContains(const cGraphicsData& volume, float distance);
// The weight at distance d; 0 outside the volume.
float GraphicsVolumeWeight(const cGraphicsData& volume, float distance);

// (1 - weight) value + weight local. Inline: a frame's atmosphere blends every block's values.
inline float BlendGraphicsValue(float value, float local, float weight)
{
    return (1.0f - weight) * value + weight * local;
}
cOVVector2 BlendGraphicsValue(const cOVVector2& value, const cOVVector2& local, float weight);
cOVVector3 BlendGraphicsValue(const cOVVector3& value, const cOVVector3& local, float weight);

// One group of settings and the flag that lets a local volume blend it.
struct cGraphicsBlendGroup
{
    const char* mFlag;          // the flag's field name
    size_t mFlagOffset;         // its byte offset in cGraphicsData
    const char* const* mFields; // the names of the fields the group blends
    uint32_t mFieldCount;
};

// camera_blend, shadow_blend, bloom_blend, wind_blend, cloud_blend, fog_blend, levels_blend,
// hdr_blend. No flag covers desaturate, shadow_zbias, the desaturate and emissive scales of
// the model classes or the toon thresholds: those always come from the level's record.
extern const cGraphicsBlendGroup kGraphicsBlendGroups[8];

// Whether the volume has the group's flag set.
bool HasGraphicsBlendFlag(const cGraphicsData& volume, const cGraphicsBlendGroup& group);
// The group of a flag name; null for none.
const cGraphicsBlendGroup* FindGraphicsBlendGroup(const char* flag);

// Blends one water layer over the running one when the local layer has water_blend set: the
// seventeen numbers from water_pos to water_normal_scale, then a non-empty local brush
// replaces the running one. Returns false (layer unchanged) when the flag is not set.
bool BlendWaterLayer(cWaterSimData& layer, const cWaterSimData& local, float weight);

} // namespace OV

#pragma once
// Pose layouts and the blending of value blocks. A layout code holds the number of
// rotation channels in byte 0, of scalar channels in byte 1 and of further words in
// byte 2. A block of values holds its rotations first (unit quaternions x, y, z, w,
// 16 bytes each), then its scalars (floats).

#include <cstdint>

namespace tz::anim {

inline uint32_t LayoutRotations(uint32_t layout) { return layout & 0xFF; }
inline uint32_t LayoutScalars(uint32_t layout) { return (layout >> 8) & 0xFF; }
inline uint32_t LayoutExtra(uint32_t layout) { return (layout >> 16) & 0xFF; }
inline uint32_t MakeLayout(uint32_t rotations, uint32_t scalars, uint32_t extra = 0)
{
    return (rotations & 0xFF) | (scalars & 0xFF) << 8 | (extra & 0xFF) << 16;
}

// Moves rotation a towards b by t (shorter arc; linear and normalised within 5 degrees,
// spherical beyond). out may be a or b.
void InterpolateRotation(float out[4], const float a[4], const float b[4], float t);

// Moves block a towards block b by t into out (which may be a): the rotation rule for
// each rotation, linear for each scalar.
void InterpolateValues(void* out, const void* a, const void* b, uint32_t layout, float t);

// Blends poses a and b whose layouts may differ into out: the rotations and scalars that
// all three share are blended (rotation i of b negated when flips[i] is nonzero; flips
// may be null), those only the longer input has are copied, as far as out has room.
void BlendPoses(void* out, uint32_t outLayout, const void* a, uint32_t aLayout, const void* b, uint32_t bLayout,
                float t, const uint32_t* flips);

} // namespace tz::anim

#pragma once
// Small vector arithmetic on the records' three-float vectors, for the projectile rules.

#include "data/descriptors/RecordTypes.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>

namespace Gameplay::ProjectileMaths {

using V3 = OV::cOVVector3;

inline V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Scale(const V3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 Cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool IsZero(const V3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// a / |a|, with 1e-8 under the root so that the zero vector stays zero.
inline V3 Normalise(const V3& a) { return Scale(a, 1.0f / std::sqrt(Vector3Dot(a, a) + 1e-8f)); }
// a turned about the unit axis by angle radians (Rodrigues).
inline V3 RotateAbout(const V3& a, const V3& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Scale(a, c), Scale(Cross(axis, a), s)), Scale(axis, Vector3Dot(axis, a) * (1.0f - c)));
}

} // namespace Gameplay::ProjectileMaths

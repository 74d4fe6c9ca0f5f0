#pragma once
// Small conversions of the physics world between the game's float arrays and the layer's
// vectors and quaternions (x, y, z, w).

#include "compat/physx/PhysicsSDK.h"
#include "data/descriptors/RecordTypes.h"
#include "graphics/core/maths/Vector.h"

namespace OV::PhysXMaths {

inline compat::physx::Vec3 Vec(const float v[3]) { return {v[0], v[1], v[2]}; }
inline compat::physx::Vec3 Vec(const cOVVector3& v) { return {v.x, v.y, v.z}; }
inline compat::physx::Quat Quat(const float q[4]) { return {q[0], q[1], q[2], q[3]}; }
inline compat::physx::Quat Quat(const cOVQuaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline void Store(float out[3], const compat::physx::Vec3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The threshold below which positions and rotations count as unchanged (squared).
inline constexpr float kMoveEpsilon = 1.0f / 65536.0f;

} // namespace OV::PhysXMaths

#pragma once
// The rotation conversions of level markers and asset data.
//
// QuaternionToEuler: the Euler angles (radians) of the rotation matrix of (x, y, z, w), as
// QuaternionToMatrix3 and RotationToEulerAngles (app/kernel/PropertyValues.h) give them.
//
// ShortestArcRotation: the quaternion (x, y, z, w) turning the direction of `from` onto that
// of `to`; for opposite directions a half turn about an axis perpendicular to `from`.
// The inverse of QuaternionToEuler, EulerDegreesToQuaternion, is the maths library's.

#include "graphics/core/maths/Vector.h"

namespace OV {

void QuaternionToEuler(float outRadians[3], float x, float y, float z, float w);
void ShortestArcRotation(float outQuaternion[4], const float from[3], const float to[3]);

} // namespace OV

#pragma once
// The two rotation conversions the marker upgrade needs.
//
// QuaternionToEuler: from the rotation matrix of (x, y, z, w),
//   m00 = 1 - 2(y² + z²)  m01 = 2(xy + wz)      m02 = 2(xz - wy)
//   m10 = 2(xy - wz)      m11 = 1 - 2(x² + z²)  m12 = 2(yz + wx)
//   m20 = 2(xz + wy)      m21 = 2(yz - wx)      m22 = 1 - 2(x² + y²)
// and c = sqrt(m00² + m01²): (atan2(m12, m22), atan2(-m02, c), atan2(m01, m00)) when c > 0.001,
// else (atan2(-m21, m11), atan2(-m02, c), 0); radians.
//
// ShortestArcRotation: the quaternion (x, y, z, w) turning the direction of `from` onto that
// of `to`; for opposite directions a half turn about an axis perpendicular to `from`.

namespace OV {

void QuaternionToEuler(float outRadians[3], float x, float y, float z, float w);
void ShortestArcRotation(float outQuaternion[4], const float from[3], const float to[3]);

} // namespace OV

namespace OV {

// The quaternion (x, y, z, w) of Euler angles in degrees, the inverse of QuaternionToEuler:
// the turn about z, then y, then x (q = qz * qy * qx).
void EulerDegreesToQuaternion(float outQuaternion[4], float xDegrees, float yDegrees, float zDegrees);

} // namespace OV

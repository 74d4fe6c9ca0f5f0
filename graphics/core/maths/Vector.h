#pragma once
// Helpers on 3-vectors and unit quaternions kept as plain float arrays: a vector is
// (x, y, z), a quaternion (x, y, z, w) and is taken to be of unit length (nothing here
// normalises one). Every helper returns its output and allows it to alias an input unless
// it says otherwise.

#include <cmath>

struct Matrix3;

inline float Vector3Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
float Vector3Length(const float v[3]);
// |a - b| squared, and |a - b|.
float Vector3DistanceSquared(const float a[3], const float b[3]);
float Vector3Distance(const float a[3], const float b[3]);

// The same four on any vector type with float members x, y and z (the records' cOVVector3, the
// navigation's and the physics layer's Vec3), with the same arithmetic.
template <class V>
concept tXyzVector = requires(const V& v) { v.x + v.y + v.z; };
template <tXyzVector V>
inline float Vector3Dot(const V& a, const V& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <tXyzVector V>
inline float Vector3Length(const V& v)
{
    return std::sqrt(Vector3Dot(v, v));
}
template <tXyzVector V>
inline float Vector3DistanceSquared(const V& a, const V& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
template <tXyzVector V>
inline float Vector3Distance(const V& a, const V& b)
{
    return std::sqrt(Vector3DistanceSquared(a, b));
}
// The sum, difference, scaled vector and cross product a x b of vectors with members x, y and z.
template <tXyzVector V>
inline V Vector3Add(const V& a, const V& b)
{
    return V{a.x + b.x, a.y + b.y, a.z + b.z};
}
template <tXyzVector V>
inline V Vector3Subtract(const V& a, const V& b)
{
    return V{a.x - b.x, a.y - b.y, a.z - b.z};
}
template <tXyzVector V>
inline V Vector3Scale(const V& a, float s)
{
    return V{a.x * s, a.y * s, a.z * s};
}
template <tXyzVector V>
inline V Vector3Cross(const V& a, const V& b)
{
    return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// out = a x b; out must not be a or b.
inline float* Vector3Cross(float out[3], const float a[3], const float b[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    return out;
}
// out = a - b; out = v scaled by s.
inline float* Vector3Subtract(float out[3], const float a[3], const float b[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
    return out;
}
inline float* Vector3Scale(float out[3], const float v[3], float s)
{
    out[0] = v[0] * s;
    out[1] = v[1] * s;
    out[2] = v[2] * s;
    return out;
}
// dst = src / |src|; src must not have length zero.
float* Vector3Normalize(float dst[3], const float src[3]);
// dst = src / sqrt(|src|^2 + 1e-8): safe for every input, a zero vector stays zero (and a
// vector shorter than about 1e-4 comes out shorter than 1).
float* NormalizeVector3(float dst[3], const float src[3]);
// A vector perpendicular to v, not normalised: (0, v.z, -v.y) when |v.y| > |v.x| and
// |v.x| < |v.z|; (-v.z, 0, v.x) when |v.y| <= |v.x| and |v.y| < |v.z|; else (v.y, -v.x, 0).
float* Vector3Perpendicular(float out[3], const float v[3]);

// out = v scaled by s's x component (all four components).
float* Vector4ScaleByX(float out[4], const float v[4], const float s[4]);

// The rotation matrix of q; carrying a row vector by it rotates the vector by q.
Matrix3& QuaternionToMatrix3(Matrix3& out, const float q[4]);
// The quaternion of a rotation matrix; the trace branch is taken when the trace is above
// threshold (callers pass 0), else the branch of the largest diagonal element.
float* Matrix3ToQuaternion(float out[4], const Matrix3& m, float threshold);
// v rotated by q, equal to v QuaternionToMatrix3(q).
float* QuaternionRotateVector3(float out[3], const float q[4], const float v[3]);
// The orientation of Matrix3FromLookAt's basis; forward must not be parallel to up.
float* QuaternionFromLookAt(float out[4], const float forward[3], const float up[3]);
// a b: the rotation b followed by a (Hamilton product).
float* QuaternionMultiply(float out[4], const float a[4], const float b[4]);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc; nearly equal
// orientations (a . b above cos 5 degrees) are blended linearly and
// normalised.
float* QuaternionSlerp(float out[4], const float a[4], const float b[4], float t);
// The orientation of three angles in degrees: about x, then y, then z in the fixed frame
// (q = qz qy qx).
float* EulerDegreesToQuaternion(float out[4], float xDegrees, float yDegrees, float zDegrees);

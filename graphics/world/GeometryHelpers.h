#pragma once
// Vector, angle and intersection maths shared by the viewer, cameras, editor tools, effects
// and animation code, on plain float triples (x, y, z), 3x3 matrices as three rows and the
// program's Matrix4 (row vectors, translation in row 3); and 3x3 matrices and 3-vectors on
// streams (32-bit big-endian values). Angles are radians unless a name says degrees; boxes
// are {min x, min y, min z, max x, max y, max z}.

#include <cstdint>

namespace Zo::IO {
class IStream;
}
struct Matrix3;
struct Matrix4;

inline constexpr float kTwoPi = 6.28319f;
inline constexpr float kPi = 3.14159f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

bool ReadMatrix3(Zo::IO::IStream* stream, float out[9]);
bool ReadVector3(Zo::IO::IStream* stream, float out[3]);
bool WriteMatrix3(Zo::IO::IStream* stream, const float m[9]);
bool WriteVector3(Zo::IO::IStream* stream, const float v[3]);
Zo::IO::IStream* ReadVector3Chained(Zo::IO::IStream* stream, float out[3]);
Zo::IO::IStream* WriteVector3Chained(Zo::IO::IStream* stream, const float v[3]);

// a mod 2pi, then into (-pi, pi].
float WrapAngle(float a);
// The unsigned shortest difference between two angles.
float AngleDifference(float a, float b);
float AngleDifferenceDegrees(float a, float b);
// current moved by step towards target the short way round; target once within step. From
// half a turn away (to float precision) the step goes the negative way.
float StepAngleTowards(float current, float target, float step);
// The angle from unit vector a to unit vector b turning about axis, in [0, 2pi).
float FullAngleBetween(const float a[3], const float b[3], const float axis[3]);
float FullAngleBetweenVectors(const float a[3], const float b[3], const float axis[3]);

// The rotation (x, y, z, w) that turns from onto to; a half turn for opposite vectors.
void QuaternionFromTo(const float from[3], const float to[3], float out[4]);
// An orthonormal basis whose row 2 is the normalised direction.
void BasisAroundDirection(const float direction[3], float out[9]);
// The local frame at a position on a sphere about the origin: row 2 the local up.
inline void LocalFrameAtPosition(const float position[3], float out[9]) { BasisAroundDirection(position, out); }
// Some vector perpendicular to v.
void AnyPerpendicular(const float v[3], float out[3]);
// The rotation (rows) that turns unit vector from onto unit vector to.
void RotationBetween(const float from[3], const float to[3], float out[9]);
// Rows right, forward, up from a forward direction and an up hint.
void BasisFromForwardUp(const float forward[3], const float up[3], Matrix3& out);
// to when within distance of from, else from moved distance towards to.
void MoveTowards(const float from[3], const float to[3], float distance, float out[3]);

void ClosestPointOnSegment(const float p[3], const float a[3], const float b[3], float out[3]);
float DistanceToSegment(const float p[3], const float a[3], const float b[3]);
void ClosestPointOnSegment2D(const float p[2], const float a[2], const float b[2], float out[2]);
float DistanceToSegment2D(const float p[2], const float a[2], const float b[2]);
// Whether the segment p0-p1 meets the box; t (optional) receives the entry fraction, 0 when
// p0 lies inside. A segment that only reaches the box at its end point misses.
bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float* t);
// The ray origin + s direction against the finite cylinder from base along the unit axis
// for height; entry and exit (optional) receive the ray parameters on a hit.
bool RayIntersectsCylinder(const float origin[3], const float direction[3], const float base[3], const float axis[3],
                           float radius, float height, float* entry, float* exit);
// The ray origin + s direction against the plane through point with the normal: false (out
// untouched) when the ray runs parallel to the plane or meets it behind the origin (s < 0).
bool RayPlaneIntersect(const float origin[3], const float direction[3], const float point[3], const float normal[3],
                       float out[3]);
// The first point of the ray origin + s direction (s >= 0) on the sphere: false (out untouched)
// when the ray misses it or the sphere lies behind the origin.
bool RaySphereIntersect(const float origin[3], const float direction[3], const float centre[3], float radius,
                        float out[3]);
// Even-odd rule over points of 3 floats (x and y used); half-open, so a point on a left
// edge is inside and one on a right edge outside.
bool PointInPolygon2D(const float* points, uint32_t count, const float point[2]);

// The inverse of m by its kind bits: bit 2 the matrix itself; bits 0 and 1 rotation and
// translation only; otherwise an affine inverse (the zero matrix when singular).
Matrix4& InvertMatrixByKind(Matrix4& out, const Matrix4& m, uint32_t kind);
// The full 4x4 inverse by cofactors; the zero matrix when the determinant is 0.
Matrix4& InvertMatrix4(Matrix4& out, const Matrix4& m);
void ClearMatrix4(Matrix4& m);

#pragma once
// Small maths of the creature animation runtime: unit quaternions (x, y, z, w, Hamilton),
// three-float vectors, 3x3 matrices (nine floats, row by row, carrying column vectors: m * v)
// and angles. All are plain free functions; none allocates.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

namespace CreatureAnim {

// --- Quaternions ---

// q divided by its length in place; the length goes to outLength when given. A zero-length q
// stays as it is.
void QuatNormalize(float q[4], float* outLength);
// out = q / |q|; a zero-length q is copied unchanged. out may be q.
void QuatNormalized(float out[4], const float q[4], float* outLength);
// out = conjugate(a) * b: the rotation from a to b. out may alias a or b.
void QuatRelative(float out[4], const float a[4], const float b[4]);
// out = a * b (Hamilton product: b applied first). out may alias a or b.
void QuatMultiply(float out[4], const float a[4], const float b[4]);
// v rotated by q. out may be v.
void QuatRotate(float out[3], const float q[4], const float v[3]);
// v rotated by conjugate(q): a world direction seen in q's frame.
void QuatRotateInverse(float out[3], const float q[4], const float v[3]);
// a + b when a . b >= 0, else a - b: sums rotations that may sit on either hemisphere.
void QuatAddAligned(float out[4], const float a[4], const float b[4]);
// The shortest rotation turning from into to (any lengths). Opposite vectors turn half about
// fallbackAxis, or without one about an axis perpendicular to from; a zero vector gives the
// identity.
void QuatFromTo(float out[4], const float from[3], const float to[3], const float* fallbackAxis);
// Axis and angle (radians, in (-pi, pi]) of q; a rotation too small to have an axis takes
// defaultAxis (else +x) and angle 0.
void QuatToAxisAngle(float outAxis[3], float& outAngle, const float q[4], const float* defaultAxis);
// Spherical blend of q0 towards q1 along the shorter arc; t may lie outside [0, 1]. Close
// quaternions (1 - |q0 . q1| <= 1e-4) blend linearly. The result is not normalised.
void QuatSlerp(float out[4], const float q0[4], const float q1[4], float t);

// A weighted sum of transforms: the position (weighted by weight) and the rotation (weighted
// by rotationWeight).
struct WeightedTransform
{
    float position[3];
    float weight;
    float rotation[4];
    float rotationWeight;
};
// Divides the sums out: a positive weight divides the position and becomes 1; a positive
// rotation weight normalises the rotation and becomes 1, else the rotation is the identity
// with weight 0.
void NormalizeWeightedTransform(WeightedTransform& record);

// a brought into (-p/2, p/2] by whole periods.
float WrapAngle(float a, float period);

// --- Scalars and bits ---

// 1/sqrt(x) from the bit trick with one Newton step (relative error below 2e-3).
float FastInverseSqrt(float x);
// 3t^2 - 2t^3 of x clamped to [e0, e1]; edges closer than the smallest normal float give 0,
// 0.5 or 1 without dividing.
float SmoothStep(float e0, float e1, float x);
// The fraction of x in [0, 1): x - floor(x) (so -0.25 gives 0.75).
float WrapFraction(float x);
// Gathers the bits of b found at the set bits of a, lowest first, into the low bits of the
// result (the k-th set bit of a gives result bit k).
uint32_t CompressBits(uint32_t a, uint32_t b);

// --- Vectors and matrices ---

float LengthSquared(const float v[3]);
// v / |v| into out (v unchanged when its length is 0); the length goes to outLength when given.
void NormalizeVector(float out[3], const float v[3], float* outLength);
// Two unit vectors u, w that make a frame with v (u = p x v, w = v x u, p the ones vector
// without the component where v is largest); a zero cross product stays zero.
void OrthonormalBasis(const float v[3], float u[3], float w[3]);
Matrix3 QuaternionToMatrix(const float q[4]);
// The rotation about a unit axis with the given cosine and sine of its angle.
Matrix3 AxisAngleMatrix(const float axis[3], float c, float s);
// The rotation turning unit a into unit b; the cosine goes to outCosine when given. Opposite
// vectors turn half about fallbackAxis, or about the first basis vector of a.
Matrix3 RotationBetween(const float a[3], const float b[3], float* outCosine, const float* fallbackAxis);
// RotationBetween of the directions of from and to (any non-zero lengths).
Matrix3 RotationBetweenVectors(const float from[3], const float to[3], float* outCosine,
                               const float* fallbackAxis);
Matrix3 TransposeMatrix(const Matrix3& m);
// The unit quaternion of a rotation matrix (trace branch when the trace is positive).
void MatrixToQuaternion(float out[4], const Matrix3& m);
// The x, y, z angles of a rotation matrix (m = Rz * Ry * Rx); at y = +-pi/2, z is 0.
void MatrixToAngles(float out[3], const Matrix3& m);

// Animation ids that the editor's creature tool treats specially.
bool IsToolAnimationA(uint32_t id);
bool IsToolAnimationB(uint32_t id);

} // namespace CreatureAnim

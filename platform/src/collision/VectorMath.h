#pragma once
// Four-wide single-precision vectors and 4x4 row matrices of the collision and animation
// code. The fourth component of a vector is carried along but means nothing unless a
// routine says so. A matrix holds four rows: x axis, y axis, z axis, position; a point p
// transforms as p.x*row0 + p.y*row1 + p.z*row2 + row3, a direction without the last row.
// Reciprocals and reciprocal square roots start from the processor's estimates and are
// refined by two Newton steps, so results differ from exact ones by a few units in the
// last place and between processors.

#include <cstdint>
#include <cstring>

namespace tz::collision {

struct alignas(16) Vec4
{
    float x = 0, y = 0, z = 0, w = 0;

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};
static_assert(sizeof(Vec4) == 16);

struct alignas(16) Matrix4
{
    Vec4 r[4];

    static Matrix4 Identity();
};
static_assert(sizeof(Matrix4) == 64);

struct alignas(16) BBox
{
    Vec4 min, max;
};
static_assert(sizeof(BBox) == 32);

inline Vec4 V4(float x, float y, float z, float w = 0.0f) { return Vec4{x, y, z, w}; }
inline Vec4 operator+(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 operator-(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 operator-(const Vec4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline Vec4 operator*(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Vec4 operator*(float s, const Vec4& a) { return a * s; }
inline Vec4 Mul(const Vec4& a, const Vec4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
Vec4 Abs(const Vec4& a);
Vec4 Min(const Vec4& a, const Vec4& b);
Vec4 Max(const Vec4& a, const Vec4& b);
inline float Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Dot4(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float LengthSq3(const Vec4& a) { return Dot3(a, a); }
inline Vec4 Cross(const Vec4& a, const Vec4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// 1/x from the estimate with two steps y <- y(2 - xy).
float RecipEstimate(float x);
// 1/sqrt(x) from the estimate with two steps y <- y + 0.5y(1 - xy^2).
float RsqrtEstimate(float x);
// sqrt(x) as x/sqrt(x) through the refined estimate; 0 for x <= 0.
float SqrtEstimate(float x);

// The smallest normal float and the float epsilon, the library's two thresholds.
inline constexpr float kSmallestNormal = 1.1754944e-38f;
inline constexpr float kFloatEpsilon = 1.1920929e-7f;

// v normalised over x, y and z when |v|^2 is above kSmallestNormal, else v unchanged.
Vec4 Normalize3(const Vec4& v);
// The same with the threshold kFloatEpsilon.
Vec4 Normalize3Eps(const Vec4& v);

Vec4 TransformPoint(const Matrix4& m, const Vec4& p);
Vec4 TransformDirection(const Matrix4& m, const Vec4& d);
// m followed by n: rows of m rotated by n, the position row transformed as a point.
Matrix4 Concatenate(const Matrix4& m, const Matrix4& n);
// The inverse of a rigid transform applied to a point or a direction:
// ((p - position).row0, (p - position).row1, (p - position).row2).
Vec4 InverseTransformPoint(const Matrix4& m, const Vec4& p);
Vec4 InverseTransformDirection(const Matrix4& m, const Vec4& d);
// The inverse of a rigid transform: transposed rotation, position -(t.r0, t.r1, t.r2).
Matrix4 InvertRigid(const Matrix4& m);
// The full 4x4 product a x b for row vectors (a applied first).
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

} // namespace tz::collision

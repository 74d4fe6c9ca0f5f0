#pragma once
// Small inline vector and quaternion steps of the body solver, the jiggle and baked pose
// playback, over the program's plain float arrays (vectors 3 floats, quaternions x, y, z, w).
// Private to procedural animation.

#include "animation/runtime/maths/AnimMaths.h"

#include <cmath>
#include <cstring>

namespace ProceduralAnim::SolverMaths {

constexpr float kIdentity[4] = {0, 0, 0, 1};
constexpr float kZero3[3] = {0, 0, 0};

inline void Set3(float o[3], float x, float y, float z)
{
    o[0] = x;
    o[1] = y;
    o[2] = z;
}
inline void Copy3(float o[3], const float a[3]) { std::memmove(o, a, 3 * sizeof(float)); }
inline void Copy4(float o[4], const float a[4]) { std::memmove(o, a, 4 * sizeof(float)); }
inline void Zero3(float o[3]) { Set3(o, 0, 0, 0); }
inline void Identity(float q[4]) { Copy4(q, kIdentity); }
inline void Add3(float o[3], const float a[3], const float b[3])
{
    for (int i = 0; i < 3; ++i)
        o[i] = a[i] + b[i];
}
inline void Sub3(float o[3], const float a[3], const float b[3])
{
    for (int i = 0; i < 3; ++i)
        o[i] = a[i] - b[i];
}
inline void Scale3(float o[3], const float a[3], float s)
{
    for (int i = 0; i < 3; ++i)
        o[i] = a[i] * s;
}
// o = a + b s
inline void Mad3(float o[3], const float a[3], const float b[3], float s)
{
    for (int i = 0; i < 3; ++i)
        o[i] = a[i] + b[i] * s;
}
// o = a (1 - t) + b t
inline void Lerp3(float o[3], const float a[3], const float b[3], float t)
{
    for (int i = 0; i < 3; ++i)
        o[i] = a[i] * (1 - t) + b[i] * t;
}
inline float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float LenSq3(const float a[3]) { return Dot3(a, a); }
inline float Len3(const float a[3]) { return std::sqrt(Dot3(a, a)); }
inline float Dist3(const float a[3], const float b[3])
{
    float d[3];
    Sub3(d, a, b);
    return Len3(d);
}
inline void Cross3(float o[3], const float a[3], const float b[3])
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    Set3(o, x, y, z);
}
// a divided by (|a| + 1e-8).
inline void NormalizeSafe3(float o[3], const float a[3])
{
    Scale3(o, a, 1.0f / (Len3(a) + 1e-8f));
}
// a divided by |a|; a zero vector stays zero.
inline void NormalizeOrZero3(float o[3], const float a[3])
{
    const float l = Len3(a);
    if (l > 0)
        Scale3(o, a, 1.0f / l);
    else
        Copy3(o, a);
}

inline float Dot4(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
inline void Mul(float o[4], const float a[4], const float b[4]) { CreatureAnim::QuatMultiply(o, a, b); }
inline void Rotate(float o[3], const float q[4], const float v[3]) { CreatureAnim::QuatRotate(o, q, v); }
inline void RotateInverse(float o[3], const float q[4], const float v[3]) { CreatureAnim::QuatRotateInverse(o, q, v); }
inline void Conjugate(float o[4], const float q[4])
{
    o[0] = -q[0];
    o[1] = -q[1];
    o[2] = -q[2];
    o[3] = q[3];
}
// q times the rotation of scalar c and s along q's own axis (0 x, 1 y, 2 z), in place; with
// c = cos(a / 2), s = sin(a / 2) the turn by a, with c = 0, s = 1 a half turn.
inline void RotateLocal(float q[4], int axis, float c, float s)
{
    float r[4] = {0, 0, 0, c};
    r[axis] = s;
    Mul(q, q, r);
}
// q / |q|; a zero q stays as it is.
inline void Normalize4(float o[4], const float q[4]) { CreatureAnim::QuatNormalized(o, q, nullptr); }
// sum += q w, q's sign flipped when it lies on the other hemisphere of sum.
inline void AddAligned4(float sum[4], const float q[4], float w)
{
    const float s = Dot4(sum, q) < 0 ? -w : w;
    for (int i = 0; i < 4; ++i)
        sum[i] += q[i] * s;
}
// 1 / sqrt(q + 1e-8) by the bit trick and one Newton step.
inline float InvLength(float q) { return CreatureAnim::FastInverseSqrt(q + 1e-8f); }

// The shortest arc turning from into to (see QuatFromTo).
inline void FromTo(float o[4], const float from[3], const float to[3])
{
    CreatureAnim::QuatFromTo(o, from, to, nullptr);
}

// The quaternion of the rotation whose matrix has the columns (x, y, z).
inline void FrameQuaternion(float o[4], const float x[3], const float y[3], const float z[3])
{
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
    {
        m.m[3 * r + 0] = x[r];
        m.m[3 * r + 1] = y[r];
        m.m[3 * r + 2] = z[r];
    }
    CreatureAnim::MatrixToQuaternion(o, m);
}

} // namespace ProceduralAnim::SolverMaths

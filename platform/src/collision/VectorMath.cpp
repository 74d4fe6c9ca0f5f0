/*
 * Supplies the out-of-line vector and matrix arithmetic behind the collision volumes. Square roots
 * and reciprocals go through SSE estimates refined in place, and the two normalisers keep
 * near-zero input away from them. The transforms multiply vectors from the left of the matrix
 * rows, and the inverse ones assume orthonormal axes.
 */
#include "platform/src/collision/VectorMath.h"

#include <xmmintrin.h>

namespace tz::collision {

Matrix4 Matrix4::Identity()
{
    Matrix4 m;
    m.r[0] = V4(1, 0, 0, 0);
    m.r[1] = V4(0, 1, 0, 0);
    m.r[2] = V4(0, 0, 1, 0);
    m.r[3] = V4(0, 0, 0, 1);
    return m;
}

Vec4 Abs(const Vec4& a)
{
    auto f = [](float v) { return v < 0 ? -v : v; };
    return {f(a.x), f(a.y), f(a.z), f(a.w)};
}
Vec4 Min(const Vec4& a, const Vec4& b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
}
Vec4 Max(const Vec4& a, const Vec4& b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}

// x must not be 0: the estimate is then infinite, and 0 times infinity turns the first step into
// NaN.
float RecipEstimate(float x)
{
    float y = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    y = y * (2.0f - x * y);
    y = y * (2.0f - x * y);
    return y;
}

float RsqrtEstimate(float x)
{
    float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    y = y + 0.5f * y * (1.0f - x * y * y);
    y = y + 0.5f * y * (1.0f - x * y * y);
    return y;
}

float SqrtEstimate(float x) { return x > 0.0f ? x * RsqrtEstimate(x) : 0.0f; }

Vec4 Normalize3(const Vec4& v)
{
    const float l = LengthSq3(v);
    // rsqrtss takes a denormal as 0 and answers infinity, so vectors that short are left alone.
    return l > kSmallestNormal ? v * RsqrtEstimate(l) : v;
}

Vec4 Normalize3Eps(const Vec4& v)
{
    const float l = LengthSq3(v);
    return l > kFloatEpsilon ? v * RsqrtEstimate(l) : v;
}

Vec4 TransformPoint(const Matrix4& m, const Vec4& p)
{
    return m.r[0] * p.x + m.r[1] * p.y + m.r[2] * p.z + m.r[3];
}

Vec4 TransformDirection(const Matrix4& m, const Vec4& d) { return m.r[0] * d.x + m.r[1] * d.y + m.r[2] * d.z; }

// Reads none of m's w components, so a position row with w 0, as Volume::Init leaves it, still
// picks up n's translation; Multiply would lose it.
Matrix4 Concatenate(const Matrix4& m, const Matrix4& n)
{
    Matrix4 out;
    for (int i = 0; i < 3; ++i)
        out.r[i] = TransformDirection(n, m.r[i]);
    out.r[3] = TransformPoint(n, m.r[3]);
    return out;
}

Vec4 InverseTransformPoint(const Matrix4& m, const Vec4& p)
{
    const Vec4 q = p - m.r[3];
    return V4(Dot3(q, m.r[0]), Dot3(q, m.r[1]), Dot3(q, m.r[2]), 0.0f);
}

Vec4 InverseTransformDirection(const Matrix4& m, const Vec4& d)
{
    return V4(Dot3(d, m.r[0]), Dot3(d, m.r[1]), Dot3(d, m.r[2]), 0.0f);
}

// With rows (0,1,0), (-1,0,0), (0,0,1) and position (5,0,0) the new position is (0,5,0), which
// takes (5,0,0) back to the origin. Scaled axes break this, since the transpose is then not the
// inverse.
Matrix4 InvertRigid(const Matrix4& m)
{
    Matrix4 out;
    out.r[0] = V4(m.r[0].x, m.r[1].x, m.r[2].x, 0);
    out.r[1] = V4(m.r[0].y, m.r[1].y, m.r[2].y, 0);
    out.r[2] = V4(m.r[0].z, m.r[1].z, m.r[2].z, 0);
    const Vec4 t = m.r[3];
    out.r[3] = V4(-Dot3(t, m.r[0]), -Dot3(t, m.r[1]), -Dot3(t, m.r[2]), 1);
    return out;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int i = 0; i < 4; ++i)
        out.r[i] = b.r[0] * a.r[i].x + b.r[1] * a.r[i].y + b.r[2] * a.r[i].z + b.r[3] * a.r[i].w;
    return out;
}

} // namespace tz::collision

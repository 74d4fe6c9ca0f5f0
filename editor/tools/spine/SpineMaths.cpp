/*
 * Stateless helpers whose divisions are guarded, so that degenerate input gives a fixed result.
 */
#include "editor/tools/spine/SpineMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Matrix3 KeepRotationAboutAxis(const Matrix3& matrix, int32_t axis)
{
    // The double modulo wraps any axis into 0 to 2, so -1 gives a = 2, b = 0, c = 1.
    const int a = int(((axis % 3) + 3) % 3), b = (a + 1) % 3, c = (a + 2) % 3;
    if (matrix.Row(a)[a] < 1e-6f)
        return Matrix3{};
    Matrix3 out;
    float* ra = out.Row(a);
    float* rb = out.Row(b);
    float* rc = out.Row(c);
    for (int i = 0; i < 3; ++i)
    {
        ra[i] = i == a ? 1.0f : 0.0f;
        rb[i] = matrix.Row(b)[i];
    }
    rb[a] = 0.0f;
    const float length = std::sqrt(rb[0] * rb[0] + rb[1] * rb[1] + rb[2] * rb[2]);
    // Written as a negation so that a NaN length also ends in the identity.
    if (!(length > 1e-6f))
        return Matrix3{};
    for (int i = 0; i < 3; ++i)
        rb[i] /= length;
    rc[0] = ra[1] * rb[2] - ra[2] * rb[1];
    rc[1] = ra[2] * rb[0] - ra[0] * rb[2];
    rc[2] = ra[0] * rb[1] - ra[1] * rb[0];
    return out;
}

Matrix3 RotateAboutX(const Matrix3& matrix, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix3 out;
    for (int i = 0; i < 3; ++i)
    {
        out.Row(0)[i] = matrix.Row(0)[i];
        out.Row(1)[i] = c * matrix.Row(1)[i] + s * matrix.Row(2)[i];
        out.Row(2)[i] = c * matrix.Row(2)[i] - s * matrix.Row(1)[i];
    }
    return out;
}

float GetPartRadius(float size)
{
    return std::max(0.04f, size * 0.22453699f);
}

float CosineRamp(int32_t n, int32_t length)
{
    // Widened first, as the lowest int32_t has no positive counterpart. A length of zero or less
    // returns 1 before the division; n = 1 with length 3 gives (1 - 0.5) / 2 = 0.25.
    const int64_t m = std::llabs(int64_t(n));
    if (m >= length)
        return 1.0f;
    return (1.0f - std::cos(float(m) * 3.14159265f / float(length))) * 0.5f;
}

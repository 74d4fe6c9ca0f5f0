/*
 * Checks the matrix and quaternion helpers against values worked by hand and against each other,
 * so that a wrong sign or multiplication order in one of them shows up as a disagreement.
 * Rotations are built by separate routes (axis and angle, Euler angles, quaternion) and compared
 * element by element. The shared convention is that a row vector is multiplied by the matrix, so
 * the left factor of a product acts first. Exact comparison is used where the arithmetic has no
 * rounding, and a small tolerance elsewhere.
 */
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(Matrix4, MultiplyMayWriteOverItsInput)
{
    Matrix4 a, b;
    for (int i = 0; i < 16; ++i)
    {
        a[i] = float(i + 1);
        b[i] = float(16 - i);
    }
    Matrix4 separate;
    Matrix4::Multiply(separate, a, b);
    // Row 0 of a (1 2 3 4) times column 0 of b (16 12 8 4) = 16 + 24 + 24 + 16 = 80.
    EXPECT_EQ(separate[0], 80.0f);
    // The product into a separate matrix is the reference. Writing straight into a while reading
    // it would spoil the later elements of a row. The entries are small integers, so the floats
    // compare exactly.
    Matrix4::Multiply(a, a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], separate[i]) << i;
}

TEST(Matrix4, TransposeMayWriteOverItsInput)
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    Matrix4::Transpose(m, m);
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(Vector4, ScaleByXUsesOnlyTheFirstComponent)
{
    // The 100s would show up in the results if any component of s other than the first were used.
    const float v[4] = {1, -2, 3, 0.5f}, s[4] = {2, 100, 100, 100};
    float out[4];
    Vector4ScaleByX(out, v, s);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], -4.0f);
    EXPECT_EQ(out[2], 6.0f);
    EXPECT_EQ(out[3], 1.0f);
}

TEST(Matrix3, ProductTransposeAndOrthonormalize)
{
    Matrix3 a;
    const float axis[3] = {0, 0, 1};
    Matrix3FromAngleAxis(a, axis, kPi / 2);
    EXPECT_NEAR(a[1], 1.0f, 1e-6f); // x goes to y
    Matrix3 t;
    Matrix3::Transpose(t, a);
    // A rotation times its transpose is the identity, and i % 4 == 0 picks its diagonal, elements
    // 0, 4 and 8.
    a *= t;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f);

    // Nearly parallel rows 1 and 2: row 2 becomes a perpendicular of row 1.
    Matrix3 m;
    // Row 0 keeps its default (1, 0, 0), while rows 1 and 2 become (0, 2, 0) and (0, 1, 0). Row 1
    // has length 2 so that its normalisation is tested as well; row 2 has nothing left once its
    // part along row 1 is taken out.
    m.m[3] = 0;
    m.m[4] = 2;
    m.m[5] = 0;
    m.m[6] = 0;
    m.m[7] = 1;
    m.m[8] = 0;
    Matrix3::Orthonormalize(m);
    EXPECT_NEAR(m[4], 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(Vector3Dot(m.Row(1), m.Row(2))), 0.0f, 1e-6f);
    EXPECT_NEAR(Vector3Length(m.Row(0)), 1.0f, 1e-6f);

    Matrix3 nan;
    nan.m[4] = std::nanf("");
    // Comparing a matrix with itself still reports a difference when it holds a NaN, so the
    // comparison goes by float value and not by address or bit pattern.
    EXPECT_EQ(Matrix3::NotEqual(nan, nan), 1);
    EXPECT_EQ(Matrix3::NotEqual(Matrix3(), Matrix3()), 0);
}

TEST(Matrix3, EulerAnglesMatchTurnsAboutXThenYThenZ)
{
    // Three different nonzero angles, one of them negative, so that swapped axes, a wrong order or
    // a flipped sign changes the product.
    const float angles[3] = {0.3f, -0.7f, 1.1f};
    Matrix3 e;
    Matrix3FromEulerAngles(e, angles);
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    Matrix3 rx, ry, rz;
    Matrix3FromAngleAxis(rx, x, angles[0]);
    Matrix3FromAngleAxis(ry, y, angles[1]);
    Matrix3FromAngleAxis(rz, z, angles[2]);
    rx *= ry;
    rx *= rz;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(e[i], rx[i], 1e-6f) << i;
}

TEST(Quaternion, HalfTurnAboutXTakesTheDiagonalBranch)
{
    Matrix3 m;
    m.m[4] = -1;
    m.m[8] = -1; // trace -1
    float q[4];
    // The diagonal (1, -1, -1) makes s = sqrt(1 + 2 + 1) = 2, so x = 0.5 x 2 = 1 and the rest are
    // zeros times 0.25. Every step is exact in float, which allows EXPECT_EQ.
    Matrix3ToQuaternion(q, m, 0.0f);
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], 0.0f);
}

TEST(Quaternion, MatrixRotationAndBackAgree)
{
    // 90 degrees about Z: (0, 0, sin 45, cos 45).
    const float s = std::sqrt(0.5f);
    const float q[4] = {0, 0, s, s};
    Matrix3 m;
    QuaternionToMatrix3(m, q);
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m[3], -1.0f, 1e-6f);
    const float v[3] = {1, 2, 3};
    float r[3];
    // The quarter turn takes x to y and y to -x, so (1, 2, 3) becomes (-2, 1, 3).
    QuaternionRotateVector3(r, q, v);
    EXPECT_NEAR(r[0], -2.0f, 1e-5f);
    EXPECT_NEAR(r[1], 1.0f, 1e-5f);
    EXPECT_NEAR(r[2], 3.0f, 1e-5f);
    float back[4];
    Matrix3ToQuaternion(back, m, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], q[i], 1e-6f);

    // Looking along +X with Z up: local +Y goes to +X, so 90 degrees about Z the other way.
    const float forward[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    float look[4];
    QuaternionFromLookAt(look, forward, up);
    EXPECT_NEAR(look[2], -s, 1e-6f);
    EXPECT_NEAR(look[3], s, 1e-6f);
}

TEST(Quaternion, EulerDegreesTurnAboutXThenYThenZ)
{
    float q[4];
    EulerDegreesToQuaternion(q, 0.0f, 0.0f, 90.0f);
    EXPECT_NEAR(q[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-6f);

    // The first check turns about one axis and cannot see the order. Here all three angles count,
    // and the reference is the Euler matrix compared with axis turns in an earlier test.
    EulerDegreesToQuaternion(q, 20.0f, -35.0f, 110.0f);
    const float radians[3] = {20.0f * kPi / 180, -35.0f * kPi / 180, 110.0f * kPi / 180};
    Matrix3 fromQ, fromAngles;
    QuaternionToMatrix3(fromQ, q);
    Matrix3FromEulerAngles(fromAngles, radians);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQ[i], fromAngles[i], 1e-5f) << i;
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const float s = std::sqrt(0.5f);
    const float a[4] = {0, 0, 0, 1};
    const float b[4] = {0, 0, -s, -s}; // 90 degrees about Z, written with w < 0
    float q[4];
    // The dot product is -0.7071, so b has to be negated first. Left as it is, the blend would go
    // the long way round and give z near -0.924.
    QuaternionSlerp(q, a, b, 0.5f);
    // 45 degrees about Z: (0, 0, sin 22.5, cos 22.5).
    EXPECT_NEAR(q[2], 0.38268343f, 1e-6f);
    EXPECT_NEAR(q[3], 0.92387953f, 1e-6f);
}

TEST(Vector3, Perpendicular)
{
    struct Case
    {
        float v[3];
        float expected[3];
    };
    // Results are copied or negated components, so they compare exactly. The zero vector passes no
    // strict comparison and falls to the last branch; EXPECT_EQ takes -0 and 0 as equal.
    const Case cases[] = {
        {{1, 2, 3}, {0, 3, -2}},  // |y| > |x|, |x| < |z|
        {{2, 1, 3}, {-3, 0, 2}},  // |y| <= |x|, |y| < |z|
        {{1, 2, 0.5f}, {2, -1, 0}},
        {{0, 0, 0}, {0, -0.0f, 0}},
    };
    for (const Case& c : cases)
    {
        float out[3];
        Vector3Perpendicular(out, c.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], c.expected[i]);
    }
}

TEST(Vector3, NormalizeVector3AddsASmallTermUnderTheRoot)
{
    struct Case
    {
        float v[3];
        float expected[3];
    };
    // 1e-4 along x: 1e-4 / sqrt(1e-8 + 1e-8) = 1 / sqrt(2).
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-4f, 0, 0}, {0.70710678f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[3];
        NormalizeVector3(out, c.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << i;
    }
    float inPlace[3] = {0, 5, 0};
    NormalizeVector3(inPlace, inPlace);
    EXPECT_FLOAT_EQ(inPlace[1], 1.0f);
}

} // namespace

TEST(Quaternion, SlerpIsLinearWithinCosFiveDegrees)
{
    // Half-angle 4.5 degrees apart: dot = cos 4.5 degrees (0.99692) is above cos 5 degrees, so
    // the blend is linear and normalised. At t = 0.25 that gives z = 0.0196261 where the arc
    // would give sin(1.125 degrees) = 0.0196337.
    const float h = 4.5f * 3.14159265f / 180.0f;
    const float a[4] = {0, 0, 0, 1};
    const float b[4] = {0, 0, std::sin(h), std::cos(h)};
    float q[4];
    QuaternionSlerp(q, a, b, 0.25f);
    // The tolerance is far below the 7.6e-6 between the linear and the arc value of z. The check
    // on w cannot tell them apart, as there they differ by about 1.5e-7.
    EXPECT_NEAR(q[2], 0.01962612f, 2e-7f);
    EXPECT_NEAR(q[3], 0.99980739f, 2e-7f);
}

/*
 * Checks the animation maths against reference values and hand-worked numbers, and pins down its
 * edge cases. The two Expect helpers compare whole matrices and quaternions; kQ and its matrix
 * kQMatrix are shared constants that several tests reuse. The remaining inputs are local, so the
 * tests can run in any order. Near comparisons are used where rounding enters, exact ones where a
 * branch must copy or assign a set value.
 */
#include "animation/runtime/maths/AnimMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Expected matrices and quaternions come from scipy.spatial.transform.Rotation (python3-scipy):
// from_quat / as_matrix, from_euler('xyz') / as_quat, from_rotvec. scipy's quaternions are
// (x, y, z, w) like ours; the sign of a quaternion may differ, so quaternions are compared up
// to sign.

namespace {

using namespace CreatureAnim;
constexpr float kPi = std::numbers::pi_v<float>;

// Expected values are listed row by row, matching Matrix3's index order, so a failing element n
// lies in row n / 3, column n % 3.
void ExpectMatrixNear(const Matrix3& m, const double expected[9], double tolerance = 1e-5)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], tolerance) << "element " << i;
}

// A negative dot product means the two quaternions lie on opposite hemispheres, so the expected
// one is flipped before comparing. Comparing components directly would reject a correct -q.
void ExpectQuatNearUpToSign(const float q[4], const double expected[4])
{
    const double dot = q[0] * expected[0] + q[1] * expected[1] + q[2] * expected[2] + q[3] * expected[3];
    const double sign = dot < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], sign * expected[i], 1e-5) << "component " << i;
}

// This is (1, 2, 3, 9) / sqrt(95), so the matrix can be checked by hand: its first entry is 1 - 2
// * (4 + 9) / 95 = 0.726316 and its second is 2 * (2 - 27) / 95 = -0.526316.
const float kQ[4] = {0.10259784f, 0.20519567f, 0.30779351f, 0.92338052f};
const double kQMatrix[9] = {0.72631579, -0.52631579, 0.44210526, 0.61052632, 0.78947368,
                            -0.06315789, -0.31578947, 0.31578947, 0.89473684};

TEST(AnimMathsTest, QuaternionToMatrixMatchesScipy)
{
    ExpectMatrixNear(QuaternionToMatrix(kQ), kQMatrix);
}

TEST(AnimMathsTest, MatrixToQuaternionMatchesScipyOnEveryBranch)
{
    struct Case
    {
        double matrix[9];
        double quat[4];
    };
    // Each case can be traced through the square root. The first has trace 2.410526, so w =
    // sqrt(3.410526) / 2 = 0.92338. In the second, z = sqrt(2.729979) / 2 = 0.82613, and in the
    // third, y = sqrt(3.420626) / 2 = 0.92475.
    const Case cases[] = {
        // Positive trace.
        {{0.72631579, -0.52631579, 0.44210526, 0.61052632, 0.78947368, -0.06315789, -0.31578947,
          0.31578947, 0.89473684},
         {0.10259784, 0.20519567, 0.30779351, 0.92338052}},
        // from_euler('xyz', [0.3, -0.5, 2.0]): negative trace, largest diagonal m22.
        {{-0.36520321, -0.80972535, 0.4593163, 0.79798357, -0.52638946, -0.29348998, 0.47942554,
          0.25934338, 0.83838664},
         {0.28407728, -0.01033327, 0.82613245, 0.4865167}},
        // 170 degrees about (0.2, 0.9, 0.3) normalised: negative trace, largest diagonal m11.
        {{-0.90034785, 0.32633824, 0.28788383, 0.4338009, 0.72550531, 0.53428347, -0.03450412,
          0.60592524, -0.79477297},
         {0.20549928, 0.92474674, 0.30824891, 0.08715574}},
    };
    for (const Case& c : cases)
    {
        Matrix3 m;
        for (int i = 0; i < 9; ++i)
            m[i] = float(c.matrix[i]);
        float q[4];
        MatrixToQuaternion(q, m);
        ExpectQuatNearUpToSign(q, c.quat);
    }
}

TEST(AnimMathsTest, AxisAngleMatrixMatchesScipyRotvec)
{
    // from_rotvec((0.48, 0.6, 0.64) * 1.1).
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    // The axis has unit length, as 0.2304 + 0.36 + 0.4096 = 1. The first entry is then 0.2304 +
    // 0.7696 * cos(1.1) = 0.579488.
    const double expected[9] = {0.57948758, -0.41300839, 0.70257969, 0.72773703, 0.65030152,
                                -0.21796044, -0.36686914, 0.63759862, 0.67740315};
    ExpectMatrixNear(AxisAngleMatrix(axis, std::cos(1.1f), std::sin(1.1f)), expected);
}

TEST(AnimMathsTest, QuatToAxisAngleMatchesScipyRotvec)
{
    // as_rotvec of kQ: (0.21060241, 0.42120481, 0.63180722), angle 0.78800205.
    float axis[3];
    float angle = 0;
    QuatToAxisAngle(axis, angle, kQ, nullptr);
    EXPECT_NEAR(angle, 0.78800205, 1e-5);
    // Axis times angle is compared because that product is the rotation vector; the unit axis here
    // is (1, 2, 3) / sqrt(14), and 0.267261 * 0.788002 = 0.210602.
    EXPECT_NEAR(axis[0] * angle, 0.21060241, 1e-5);
    EXPECT_NEAR(axis[1] * angle, 0.42120481, 1e-5);
    EXPECT_NEAR(axis[2] * angle, 0.63180722, 1e-5);
}

TEST(AnimMathsTest, QuatToAxisAngleEdges)
{
    const float identity[4] = {0, 0, 0, 1};
    const float defaultAxis[3] = {0, 0, 1};
    float axis[3];
    // Starts at a non-zero value so that the check below proves the function wrote the 0.
    float angle = 1;
    QuatToAxisAngle(axis, angle, identity, defaultAxis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis[2], 1.0f);
    QuatToAxisAngle(axis, angle, identity, nullptr);
    EXPECT_EQ(axis[0], 1.0f);
    // 1.9 pi about z: (0, 0, sin 0.95 pi, cos 0.95 pi) gives -0.1 pi.
    const float q[4] = {0, 0, std::sin(0.95f * kPi), std::cos(0.95f * kPi)};
    QuatToAxisAngle(axis, angle, q, nullptr);
    EXPECT_NEAR(angle, -0.1f * kPi, 1e-4);
    EXPECT_NEAR(axis[2], 1.0f, 1e-6);
    // Small rotations (s below 0.01) take 2 s, negated when w < 0.
    const float small[4] = {0.004f, 0, 0, -1};
    QuatToAxisAngle(axis, angle, small, nullptr);
    EXPECT_NEAR(angle, -0.008f, 1e-7);
}

TEST(AnimMathsTest, QuatFromTo)
{
    // The lengths 2 and 3 differ on purpose from 1, showing that the inputs need no normalising.
    const float x[3] = {2, 0, 0};
    const float y[3] = {0, 3, 0};
    float q[4];
    QuatFromTo(q, x, y, nullptr);
    // 90 degrees about z.
    const double quarter[4] = {0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    ExpectQuatNearUpToSign(q, quarter);
    // Opposite vectors without a fallback: a half turn about an axis perpendicular to from.
    const float minusX[3] = {-1, 0, 0};
    // Here r = sqrt(4 * 1) - 2 = 0 while both squared lengths are far above 1e-12, so the
    // half-turn branch runs and assigns w = 0 exactly.
    QuatFromTo(q, x, minusX, nullptr);
    EXPECT_EQ(q[3], 0.0f);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], 1.0f, 1e-6);
    EXPECT_NEAR(q[0], 0.0f, 1e-6); // perpendicular to x
    const float fallback[3] = {0, 0, 1};
    // The fallback is copied straight into the result, which permits an exact comparison.
    QuatFromTo(q, x, minusX, fallback);
    EXPECT_EQ(q[2], 1.0f);
    // A zero vector gives the identity.
    const float zero[3] = {0, 0, 0};
    QuatFromTo(q, zero, y, nullptr);
    EXPECT_EQ(q[3], 1.0f);
}

TEST(AnimMathsTest, QuatRelativeAndRotateInverse)
{
    float r[4];
    // A rotation relative to itself must be the identity, whatever the rotation.
    QuatRelative(r, kQ, kQ);
    const double identity[4] = {0, 0, 0, 1};
    ExpectQuatNearUpToSign(r, identity);
    // Rotating by conjugate(q) is carrying by the transpose of q's matrix.
    const float v[3] = {1, -2, 0.5f};
    float out[3];
    QuatRotateInverse(out, kQ, v);
    for (int i = 0; i < 3; ++i)
    {
        // Stepping the index by 3 reads a column of kQMatrix, which makes this the transposed
        // matrix times v.
        const double expected = kQMatrix[i] * v[0] + kQMatrix[3 + i] * v[1] + kQMatrix[6 + i] * v[2];
        EXPECT_NEAR(out[i], expected, 1e-5);
    }
    // 90 degrees about z from (1, 0, 0) to (0, 1, 0): relative is that rotation.
    const float a[4] = {0, 0, 0, 1};
    const float b[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    // With a as the identity, conjugate(a) * b is simply b.
    QuatRelative(r, a, b);
    ExpectQuatNearUpToSign(r, (const double[4]){0, 0, std::sqrt(0.5), std::sqrt(0.5)});
}

TEST(AnimMathsTest, QuatAddAlignedAndNormalize)
{
    // Minus kQ is the same rotation as kQ, and their dot product is -1. A plain sum would be zero;
    // the aligned one is twice kQ.
    float minusQ[4] = {-kQ[0], -kQ[1], -kQ[2], -kQ[3]};
    float sum[4];
    QuatAddAligned(sum, kQ, minusQ);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sum[i], 2 * kQ[i]);
    // A 3-4-5 triangle: the length is 5 and y becomes 3 / 5 = 0.6.
    float q[4] = {0, 3, 0, 4};
    float length = 0;
    QuatNormalize(q, &length);
    EXPECT_FLOAT_EQ(length, 5.0f);
    EXPECT_FLOAT_EQ(q[1], 0.6f);
    // No direction can be made from zero, so the array must come back unchanged rather than as NaN
    // or the identity.
    float zero[4] = {0, 0, 0, 0};
    QuatNormalize(zero, &length);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(zero[3], 0.0f);
}

TEST(AnimMathsTest, QuatSlerpHalfwayAndClose)
{
    const float a[4] = {0, 0, 0, 1};
    const float b[4] = {0, 0, 1, 0};
    float out[4];
    // The dot product is 0, so theta is 90 degrees and both weights are sin 45 / sin 90 = 0.7071.
    QuatSlerp(out, a, b, 0.5f);
    // Halfway of a quarter-circle arc: (0, 0, sin 45, cos 45).
    EXPECT_NEAR(out[2], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(out[3], std::sqrt(0.5f), 1e-6);
    // The shorter arc: against (0, 0, -0.6, -0.8) (d = -0.8) a's sign flips; halfway the
    // weights are 1 / (2 cos(theta / 2)) = 1 / (2 sqrt 0.9) = 0.527046, so the result is
    // -(0, 0, 0.6, 1.8) * 0.527046 = (0, 0, -0.316228, -0.948683).
    const float far[4] = {0, 0, -0.6f, -0.8f};
    QuatSlerp(out, a, far, 0.5f);
    EXPECT_NEAR(out[2], -0.316228f, 1e-5);
    EXPECT_NEAR(out[3], -0.948683f, 1e-5);
    // Equal quaternions blend linearly and extrapolate without normalising.
    const float c[4] = {0, 0, 0, 2};
    // The dot product of 4 is clamped to 1, which selects the linear weights. At t = -1 they are 2
    // and -1, so w = 2 * 2 - 1 * 2 = 2, and the length of 2 survives.
    QuatSlerp(out, c, c, -1.0f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
}

TEST(AnimMathsTest, NormalizeWeightedTransform)
{
    // The position divides by its weight, 6 / 2 = 3, while the rotation of length 3 becomes unit
    // length without its weight of 0.5 entering the result.
    WeightedTransform t{{2, 4, 6}, 2, {0, 0, 0, 3}, 0.5f};
    NormalizeWeightedTransform(t);
    EXPECT_EQ(t.position[2], 3.0f);
    EXPECT_EQ(t.weight, 1.0f);
    EXPECT_EQ(t.rotation[3], 1.0f);
    EXPECT_EQ(t.rotationWeight, 1.0f);
    // With both weights at 0 the position stays as it was, but the non-identity rotation is
    // replaced, so the two halves of the record behave differently.
    WeightedTransform none{{2, 4, 6}, 0, {1, 0, 0, 0}, 0};
    NormalizeWeightedTransform(none);
    EXPECT_EQ(none.position[0], 2.0f);
    EXPECT_EQ(none.rotation[0], 0.0f);
    EXPECT_EQ(none.rotation[3], 1.0f);
    EXPECT_EQ(none.rotationWeight, 0.0f);
}

TEST(AnimMathsTest, WrapAngleAndFraction)
{
    struct Case
    {
        float a, period, expected;
    };
    // The cases take in both ends of the range: -pi moves up to pi, while pi already belongs to it
    // and returns untouched. For -2.5 with period 2, trunc(-3.5 / 2) = -1, giving -2.5 + 2 = -0.5.
    const Case angles[] = {
        {1.5f * kPi, 2 * kPi, -0.5f * kPi},
        {-kPi, 2 * kPi, kPi},
        {kPi, 2 * kPi, kPi},
        {5.5f, 2.0f, -0.5f},
        {-2.5f, 2.0f, -0.5f},
        {0.3f, 2.0f, 0.3f},
    };
    for (const Case& c : angles)
        EXPECT_NEAR(WrapAngle(c.a, c.period), c.expected, 1e-5) << c.a;
    EXPECT_FLOAT_EQ(WrapFraction(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(WrapFraction(2.25f), 0.25f);
    EXPECT_EQ(WrapFraction(-3.0f), 0.0f);
    // In float, -1e-10 + 1 rounds to exactly 1, so this fails if WrapFraction drops its final
    // comparison.
    EXPECT_LT(WrapFraction(-1e-10f), 1.0f);
}

TEST(AnimMathsTest, SmoothStep)
{
    // Equal edges act as a step: x at the edge still gives 0 and only a larger x gives 1.
    EXPECT_EQ(SmoothStep(0, 0, -1), 0.0f);
    EXPECT_EQ(SmoothStep(0, 0, 0), 0.0f);
    EXPECT_EQ(SmoothStep(0, 0, 1), 1.0f);
    // An edge distance of 1e-39 is below the smallest normal float, so the middle value comes from
    // the branch without division.
    EXPECT_EQ(SmoothStep(0, 1e-39f, 5e-40f), 0.5f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 2, 0.5f), 0.15625f); // t = 0.25: 3/16 - 2/64
    EXPECT_EQ(SmoothStep(1, 2, 7), 1.0f);
    EXPECT_EQ(SmoothStep(1, 2, -7), 0.0f);
}

TEST(AnimMathsTest, FastInverseSqrtStaysWithinTwoThousandths)
{
    // The factor 1.37 is no power of two, so the samples over these twelve decades fall at varied
    // mantissas, on which the error of the bit trick depends.
    for (float x = 1e-6f; x < 1e6f; x *= 1.37f)
    {
        const double exact = 1.0 / std::sqrt(double(x));
        EXPECT_LT(std::fabs(FastInverseSqrt(x) - exact) / exact, 2e-3) << x;
    }
}

TEST(AnimMathsTest, CompressBits)
{
    // The mask 0x20007 has bits 0, 1, 2 and 17 set, with ranks 0 to 3. Bit 17 of b therefore lands
    // in result bit 3, which is the 8 expected below.
    EXPECT_EQ(CompressBits(0x20007u, 2u), 2u);
    EXPECT_EQ(CompressBits(0x20007u, 7u), 7u);
    EXPECT_EQ(CompressBits(0x20007u, 0x20000u), 8u);
    EXPECT_EQ(CompressBits(0xF0u, 0xA0u), 0xAu);
    // An empty mask selects nothing, even though b has bits set.
    EXPECT_EQ(CompressBits(0, 0xFFu), 0u);
}

TEST(AnimMathsTest, VectorsAndRotationBetween)
{
    const float zero[3] = {0, 0, 0};
    // The starting values of out and length differ from 0, so the checks show that both are
    // written for a zero vector.
    float out[3] = {9, 9, 9};
    float length = 5;
    NormalizeVector(out, zero, &length);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(out[0], 0.0f);
    const float v[3] = {3, 0, 4};
    EXPECT_EQ(LengthSquared(v), 25.0f);
    // Opposite unit vectors: a half turn about an axis perpendicular to both.
    const float a[3] = {0, 0, 1};
    const float b[3] = {0, 0, -1};
    float cosine = 0;
    // The cross product is zero and the cosine -1, so the axis comes from OrthonormalBasis: (1,
    // -1, 0) / sqrt(2).
    const Matrix3 half = RotationBetween(a, b, &cosine, nullptr);
    EXPECT_EQ(cosine, -1.0f);
    // m * a = b.
    EXPECT_NEAR(half[2], 0.0f, 1e-6);
    EXPECT_NEAR(half[5], 0.0f, 1e-6);
    EXPECT_NEAR(half[8], -1.0f, 1e-6);
    EXPECT_NEAR(half[0] + half[4], 0.0f, 1e-6); // trace -1: a half turn
    // Any lengths: x onto y is 90 degrees about z.
    const float x[3] = {5, 0, 0};
    const float y[3] = {0, 0.5f, 0};
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrixNear(RotationBetweenVectors(x, y, nullptr, nullptr), quarter);
    // Identical vectors also have a zero cross product, but the cosine of 1 leads to the identity
    // branch.
    const Matrix3 same = RotationBetween(a, a, nullptr, nullptr);
    EXPECT_EQ(same[0], 1.0f);
    EXPECT_EQ(same[1], 0.0f);
    // Basis of z: p = (1, 1, 0), u = normalise(p x z) = (1, -1, 0)/sqrt 2.
    float u[3], w[3];
    OrthonormalBasis(a, u, w);
    EXPECT_NEAR(u[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(u[1], -std::sqrt(0.5f), 1e-6);
    // w = v x u, which for v = z is (0, 0, 1) x (1, -1, 0) / sqrt(2) = (1, 1, 0) / sqrt(2).
    EXPECT_NEAR(w[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(w[1], std::sqrt(0.5f), 1e-6);
}

TEST(AnimMathsTest, MatrixToAnglesUndoesScipyEuler)
{
    Matrix3 m;
    // Built from the angles 0.3, -0.5 and 2.0. Its entry m20 is 0.479426 = sin(0.5), and the minus
    // sign in MatrixToAngles turns that into y = -0.5.
    const double matrix[9] = {-0.36520321, -0.80972535, 0.4593163, 0.79798357, -0.52638946,
                              -0.29348998, 0.47942554, 0.25934338, 0.83838664};
    for (int i = 0; i < 9; ++i)
        m[i] = float(matrix[i]);
    float angles[3];
    MatrixToAngles(angles, m);
    EXPECT_NEAR(angles[0], 0.3f, 1e-5);
    EXPECT_NEAR(angles[1], -0.5f, 1e-5);
    EXPECT_NEAR(angles[2], 2.0f, 1e-5);
    Matrix3 up; // -m20 = 1: y = pi/2, z = 0
    // Only the entries that differ from the identity are set, so the rest relies on Matrix3's
    // default values. -1 is exact, as the pole test compares for equality.
    up.m[6] = -1; up.m[0] = 0; up.m[8] = 0; up.m[2] = 1;
    MatrixToAngles(angles, up);
    EXPECT_NEAR(angles[1], kPi / 2, 1e-6);
    EXPECT_EQ(angles[2], 0.0f);
}

TEST(AnimMathsTest, ToolAnimationIds)
{
    EXPECT_TRUE(IsToolAnimationA(0x04866D8Eu));
    EXPECT_FALSE(IsToolAnimationA(0x04482911u));
    EXPECT_TRUE(IsToolAnimationB(0x04482911u));
    // This id is in the A list and not in B's own table, so it passes only through the call to
    // IsToolAnimationA.
    EXPECT_TRUE(IsToolAnimationB(0x0452B634u));
    EXPECT_TRUE(IsToolAnimationB(0x05CB2177u));
    // One above an accepted id, showing that ids are matched singly and not as ranges.
    EXPECT_FALSE(IsToolAnimationB(0x05CB2178u));
}

} // namespace

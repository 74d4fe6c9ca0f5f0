/*
 * Checks the angle, rotation, segment, polygon, ray and matrix helpers against values worked out
 * by hand or against Eigen. Matrices follow the row-vector convention, with the translation in the
 * last row, and ToEigen and ExpectNear carry them across to Eigen element by element. Many inputs
 * sit on boundaries: half turns, opposite vectors, points on an edge, rays that touch or run
 * parallel, and matrices without an inverse. The tests share no state, so they can run in any
 * order.
 */
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/GeometryHelpers.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Copied by row and column because Eigen stores matrices by columns by default, while Matrix4 is
// indexed as 4 * row + column; copying the memory straight over would transpose it.
Eigen::Matrix4f ToEigen(const Matrix4& m)
{
    Eigen::Matrix4f e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e(r, c) = m[4 * r + c];
    return e;
}

// A tolerance of 0 demands equal values, which the tests use where a helper must return exact
// zeros or an unchanged matrix.
void ExpectNear(const Matrix4& m, const Eigen::Matrix4f& e, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m[4 * r + c], e(r, c), tolerance) << r << "," << c;
}

TEST(GeometryHelpersTest, AnglesWrapAndMeasureTheShortWay)
{
    // The plain difference is about 6.08, but across zero the two angles are only 0.2 apart, in
    // either order.
    EXPECT_NEAR(AngleDifference(0.1f, kTwoPi - 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(AngleDifference(kTwoPi - 0.1f, 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(AngleDifferenceDegrees(350, 10), 20.0f, 1e-3f);
    // Wrapped angles lie around zero, between minus and plus half a turn: 4 becomes about -2.28.
    EXPECT_NEAR(WrapAngle(4.0f), 4.0f - kTwoPi, 1e-6f);
    EXPECT_NEAR(WrapAngle(-4.0f), -4.0f + kTwoPi, 1e-6f);
    // More than one whole turn has to be removed, so a single subtraction would not be enough.
    EXPECT_NEAR(WrapAngle(3 * kTwoPi + 0.5f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(StepAngleTowards(0, 3, 0.5f), WrapAngle(0.5f));
    // The step of 4 is longer than the 3 that remain, so the result stops at the target and does
    // not overshoot.
    EXPECT_FLOAT_EQ(StepAngleTowards(0, 3, 4), 3.0f);
    EXPECT_FLOAT_EQ(StepAngleTowards(0, -3, 0.5f), WrapAngle(-0.5f));
    // Across the seam: from 3 towards -3 the short way is upwards.
    EXPECT_NEAR(StepAngleTowards(3, -3, 0.1f), 3.1f, 1e-6f);
    // Half a turn away: the negative way, whichever side float rounding favours.
    const float halfTurn = 3.14159265358979f;
    EXPECT_NEAR(StepAngleTowards(0, halfTurn, 0.1f), -0.1f, 1e-6f);
    // Targets half a turn above and below 1 are the same direction, so both must step down to 0.9.
    EXPECT_NEAR(StepAngleTowards(1, 1 + halfTurn, 0.1f), 0.9f, 1e-6f);
    EXPECT_NEAR(StepAngleTowards(1, 1 - halfTurn, 0.1f), 0.9f, 1e-6f);
}

TEST(GeometryHelpersTest, FullAngleTurnsAboutTheAxis)
{
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, minusZ[3] = {0, 0, -1};
    EXPECT_NEAR(FullAngleBetween(x, y, z), kPi / 2, 1e-5f);
    // Seen about the opposite axis, the same quarter turn becomes three quarters, about 4.71: the
    // result covers a full turn and is not folded to the shorter angle.
    EXPECT_NEAR(FullAngleBetween(x, y, minusZ), kTwoPi - float(M_PI) / 2, 1e-5f);
    // Equal directions must give exactly 0, not a full turn.
    EXPECT_EQ(FullAngleBetween(x, x, z), 0.0f);
    const float longY[3] = {0, 5, 0};
    // The second vector has length 5, which must not change the angle.
    EXPECT_NEAR(FullAngleBetweenVectors(x, longY, z), kPi / 2, 1e-5f);
}

TEST(GeometryHelpersTest, QuaternionOfOppositeVectorsIsAHalfTurnAboutZ)
{
    const float px[3] = {1, 0, 0}, mx[3] = {-1, 0, 0};
    float q[4];
    // Opposite vectors have a zero cross product and so give no axis; z is the expected choice
    // here. The elements are in the order x, y, z, w, so a half turn about z is (0, 0, 1, 0).
    QuaternionFromTo(px, mx, q);
    EXPECT_EQ(std::fabs(q[0]), 0.0f);
    EXPECT_EQ(std::fabs(q[1]), 0.0f);
    EXPECT_FLOAT_EQ(q[2], 1.0f);
    EXPECT_EQ(std::fabs(q[3]), 0.0f);
    // A quarter turn agrees with Eigen's quarter turn about z, the axis x cross y. (Eigen's
    // FromTwoVectors gives the same quaternion, but its instantiation alone costs a test
    // source ten seconds of compiling.)
    const float py[3] = {0, 2, 0};
    // The target has length 2, so the lengths must cancel out: the result is about (0, 0, 0.707,
    // 0.707).
    QuaternionFromTo(px, py, q);
    const Eigen::Quaternionf e(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitZ()));
    EXPECT_NEAR(q[0], e.x(), 1e-6f);
    EXPECT_NEAR(q[1], e.y(), 1e-6f);
    EXPECT_NEAR(q[2], e.z(), 1e-6f);
    EXPECT_NEAR(q[3], e.w(), 1e-6f);
}

TEST(GeometryHelpersTest, BasesAreOrthonormal)
{
    // Both ways along z, a general direction and one in the xy plane, most of them not of unit
    // length.
    const float directions[][3] = {{0, 0, 1}, {0, 0, -3}, {1, 2, 3}, {-4, 0.5f, 0}};
    for (const auto& d : directions)
    {
        float b[9];
        BasisAroundDirection(d, b);
        const Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>> m(b);
        // A matrix times its transpose is the identity just when its rows have unit length and are
        // perpendicular to each other.
        EXPECT_TRUE((m * m.transpose()).isIdentity(1e-5f)) << d[0] << " " << d[1] << " " << d[2];
        const Eigen::Vector3f n = Eigen::Vector3f(d[0], d[1], d[2]).normalized();
        // The last row must be the direction itself, scaled to unit length.
        EXPECT_TRUE(m.row(2).transpose().isApprox(n, 1e-5f));
    }
    float b[9];
    const float up[3] = {0, 0, 1};
    BasisAroundDirection(up, b);
    EXPECT_FLOAT_EQ(b[0], 1.0f); // the second branch: row 0 = (z, 0, -x)
    EXPECT_FLOAT_EQ(b[8], 1.0f);

    const float from[3] = {1, 0, 0}, to[3] = {0, 0.6f, 0.8f}, back[3] = {-1, 0, 0};
    // The second target is opposite to the start, where no single rotation axis is given, yet a
    // proper result is still required.
    for (const float* target : {to, back})
    {
        float r[9];
        RotationBetween(from, target, r);
        const Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>> m(r);
        EXPECT_TRUE((m * m.transpose()).isIdentity(1e-5f));
        // Row vectors: from times the matrix gives to.
        const Eigen::RowVector3f turned = Eigen::RowVector3f(from[0], from[1], from[2]) * m;
        EXPECT_TRUE(turned.isApprox(Eigen::RowVector3f(target[0], target[1], target[2]), 1e-5f));
    }
}

TEST(GeometryHelpersTest, SegmentsAndBoxes)
{
    const float box[6] = {0, 0, 0, 1, 1, 1};
    struct Case
    {
        float p0[3], p1[3];
        bool hit;
        float t;
    };
    // A hit needs an entry parameter from 0 up to but not including 1, so a segment that only ends
    // on a face misses. In the third case x runs from -1 to 1 and meets the face x = 0 at t = 0.5.
    const Case cases[] = {
        {{-2, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, false, 0},     // reaches the box at t = 1
        {{0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, true, 0},    // starts inside
        {{-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, true, 0.5f},   // enters half way
        {{-1, 2, 0.5f}, {1, 2, 0.5f}, false, 0},           // parallel outside
        {{2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, false, 0},      // behind the start
    };
    for (const Case& c : cases)
    {
        float t = -1;
        EXPECT_EQ(SegmentIntersectsBox(c.p0, c.p1, box, &t), c.hit) << c.p0[0] << " " << c.p1[0];
        // On a miss nothing is asked of t.
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
    const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, p[3] = {1, 3, 0}, before[3] = {-2, 1, 0};
    float out[3];
    ClosestPointOnSegment(p, a, b, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(DistanceToSegment(p, a, b), 3.0f);
    // The point projects to x = -2, before the segment begins, so the distance is measured to the
    // end a: the root of 2 * 2 + 1 * 1.
    EXPECT_FLOAT_EQ(DistanceToSegment(before, a, b), std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(DistanceToSegment2D(before, a, b), std::sqrt(5.0f));
    float moved[3];
    MoveTowards(a, b, 1, moved);
    EXPECT_FLOAT_EQ(moved[0], 1.0f);
    // Only 4 units separate the points, so a step of 5 ends on b.
    MoveTowards(a, b, 5, moved);
    EXPECT_FLOAT_EQ(moved[0], 4.0f);
}

TEST(GeometryHelpersTest, PolygonEdgesAreHalfOpen)
{
    // Three floats per corner, although only x and y take part; the tested point has just two.
    const float square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    struct Case
    {
        float x, y;
        bool inside;
    };
    // A point on the left edge x = 0 counts as inside and one on the right edge x = 1 as outside,
    // so squares laid side by side along x do not both claim a point on their common edge.
    for (const Case& c : {Case{0.5f, 0.5f, true}, Case{0, 0.5f, true}, Case{1, 0.5f, false}, Case{1.5f, 0.5f, false},
                          Case{0.5f, -0.1f, false}})
    {
        const float point[2] = {c.x, c.y};
        EXPECT_EQ(PointInPolygon2D(square, 4, point), c.inside) << c.x << "," << c.y;
    }
}

TEST(GeometryHelpersTest, RayAgainstCylinder)
{
    const float base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    float in = 0, out = 0;
    // Across the side at height 1: enters at x = -1, leaves at x = 1.
    const float origin[3] = {-3, 0, 1}, across[3] = {1, 0, 0};
    // The last numbers are radius 1 and height 2, so the cylinder spans z from 0 to 2. The results
    // are distances along the ray from its origin.
    ASSERT_TRUE(RayIntersectsCylinder(origin, across, base, axis, 1, 2, &in, &out));
    EXPECT_FLOAT_EQ(in, 2.0f);
    EXPECT_FLOAT_EQ(out, 4.0f);
    const float above[3] = {-3, 0, 3};
    // On these misses the two result pointers are null, which the helper must accept.
    EXPECT_FALSE(RayIntersectsCylinder(above, across, base, axis, 1, 2, nullptr, nullptr));
    const float aside[3] = {-3, 2, 1};
    EXPECT_FALSE(RayIntersectsCylinder(aside, across, base, axis, 1, 2, nullptr, nullptr));
    // Down the axis from above: the caps bound it.
    const float top[3] = {0.5f, 0, 5}, down[3] = {0, 0, -1};
    // Starting at z = 5, the ray meets the top cap z = 2 after 3 and the base after 5.
    ASSERT_TRUE(RayIntersectsCylinder(top, down, base, axis, 1, 2, &in, &out));
    EXPECT_FLOAT_EQ(in, 3.0f);
    EXPECT_FLOAT_EQ(out, 5.0f);
    const float away[3] = {0, 0, 1};
    EXPECT_FALSE(RayIntersectsCylinder(top, away, base, axis, 1, 2, nullptr, nullptr));
    // A slanted ray through the top cap and out of the side.
    const float slant[3] = {0.6f, 0, -0.8f};
    const float start[3] = {0, 0, 3};
    // At distance 1.25 x is 0.75, still within the radius, so the entry is through the cap; at
    // 1.667 z is also about 1.667, between the caps, so the exit is through the side.
    ASSERT_TRUE(RayIntersectsCylinder(start, slant, base, axis, 1, 2, &in, &out));
    EXPECT_NEAR(in, 1.25f, 1e-5f);  // z = 2
    EXPECT_NEAR(out, 1.0f / 0.6f, 1e-5f); // x = 1
}

TEST(GeometryHelpersTest, InversesAgreeWithEigen)
{
    Matrix4 m;
    const float values[16] = {2, 0.5f, 0, 0, -1, 3, 0.25f, 0, 0.5f, 0, 1.5f, 0, 4, -2, 7, 1};
    std::copy(values, values + 16, m.m);
    Matrix4 inverse;
    // Kind 0 is tried on a matrix whose last column is (0, 0, 0, 1); the general inverse below
    // gets one where that column is filled.
    ExpectNear(InvertMatrixByKind(inverse, m, 0), ToEigen(m).inverse(), 1e-6f);
    const float general[16] = {2, 0.5f, 0, 0.1f, -1, 3, 0.25f, 0, 0.5f, 0, 1.5f, 0.3f, 4, -2, 7, 1};
    std::copy(general, general + 16, m.m);
    ExpectNear(InvertMatrix4(inverse, m), ToEigen(m).inverse(), 1e-6f);

    // A rotation with translation by its transpose.
    Matrix3 r;
    const float axisV[3] = {0.6f, 0, 0.8f};
    Matrix3FromAngleAxis(r, axisV, 0.7f);
    // Starts as the identity, so only the rotation and the last row need writing and the last
    // column stays (0, 0, 0, 1).
    Matrix4 rt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rt[4 * i + j] = r[3 * i + j];
    rt[12] = 1;
    rt[13] = -2;
    rt[14] = 3;
    ExpectNear(InvertMatrixByKind(inverse, rt, 3), ToEigen(rt).inverse(), 1e-6f);
    // Kind 4 must hand the matrix back unchanged.
    ExpectNear(InvertMatrixByKind(inverse, rt, 4), ToEigen(rt), 0);

    Matrix4 singular;
    // Clearing one diagonal element of the identity leaves a row of zeros and a determinant of 0;
    // both inverses must then return all zeros.
    singular[0] = 0;
    ExpectNear(InvertMatrixByKind(inverse, singular, 0), Eigen::Matrix4f::Zero(), 0);
    ExpectNear(InvertMatrix4(inverse, singular), Eigen::Matrix4f::Zero(), 0);
}

} // namespace

TEST(GeometryHelpersTest, RayPlaneIntersectMissesParallelAndBehind)
{
    struct Case
    {
        float mOrigin[3];
        float mDirection[3];
        bool mHit;
        float mPoint[3];
    };
    // The plane z = 1 (through (0, 0, 1), normal (0, 0, 1)); hits worked out by hand.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, -1}, true, {0, 0, 1}},
        {{2, 3, 3}, {0.6f, 0, -0.8f}, true, {3.5f, 3, 1}}, // s = 2 / 0.8 = 2.5
        {{0, 0, 5}, {1, 0, 0}, false, {}},                 // parallel
        {{0, 0, 5}, {0, 0, 1}, false, {}},                 // behind the origin
        {{0, 0, 1}, {0, 1, 0}, false, {}},                 // in the plane: parallel
    };
    const float point[3] = {0, 0, 1}, normal[3] = {0, 0, 1};
    for (const Case& c : cases)
    {
        // The -7 fill shows that a miss leaves the output untouched.
        float out[3] = {-7, -7, -7};
        EXPECT_EQ(RayPlaneIntersect(c.mOrigin, c.mDirection, point, normal, out), c.mHit);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], c.mHit ? c.mPoint[i] : -7.0f);
    }
}

TEST(GeometryHelpersTest, RaySphereIntersectTakesTheFirstPointAheadOfTheOrigin)
{
    struct Case
    {
        float mOrigin[3];
        float mDirection[3];
        bool mHit;
        float mPoint[3];
    };
    // The sphere of radius 1 about (0, 0, 0); hits worked out by hand.
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 2}, true, {0, 0, -1}},           // the near side, any direction length
        {{0, 0, 0}, {0, 0, 1}, true, {0, 0, 1}},             // from inside: the way out
        {{1, 0, -5}, {0, 0, 1}, true, {1, 0, 0}},            // touching
        {{0, 0.6f, -5}, {0, 0, 1}, true, {0, 0.6f, -0.8f}}, // z = -sqrt(1 - 0.36)
        {{2, 0, -5}, {0, 0, 1}, false, {}},                  // beside it
        {{0, 0, -5}, {0, 0, -1}, false, {}},                 // behind the origin
        {{0, 0, -5}, {0, 0, 0}, false, {}},                  // no direction
    };
    const float centre[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        float out[3] = {-7, -7, -7};
        EXPECT_EQ(RaySphereIntersect(c.mOrigin, c.mDirection, centre, 1.0f, out), c.mHit);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.mHit ? c.mPoint[i] : -7.0f, 1e-6f);
    }
}

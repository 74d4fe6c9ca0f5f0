#include "editor/model/placement/OrientationFrames.h"

#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Placement;

constexpr float kPi = 3.14159265358979f;

void ExpectRows(const Matrix3& m, const float expected[9], float tolerance = 1e-6f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], expected[i], tolerance) << "element " << i;
}

Eigen::Matrix3d ToEigen(const Matrix3& m)
{
    Eigen::Matrix3d e;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e(r, c) = m.m[r * 3 + c];
    return e;
}

Matrix3 FromEigen(const Eigen::Matrix3d& e)
{
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r * 3 + c] = float(e(r, c));
    return m;
}

// Orthonormal with determinant +1, by Eigen.
void ExpectRotation(const Matrix3& m, double tolerance = 1e-5)
{
    const Eigen::Matrix3d e = ToEigen(m);
    EXPECT_TRUE((e * e.transpose()).isApprox(Eigen::Matrix3d::Identity(), tolerance)) << e;
    EXPECT_NEAR(e.determinant(), 1.0, tolerance) << e;
}

// Random rotations from Eigen's random unit quaternions (fixed seed).
std::vector<Matrix3> RandomRotations(int count)
{
    std::mt19937 random(207);
    std::normal_distribution<double> normal;
    std::vector<Matrix3> out;
    for (int i = 0; i < count; ++i)
    {
        Eigen::Quaterniond q(normal(random), normal(random), normal(random), normal(random));
        q.normalize();
        out.push_back(FromEigen(q.toRotationMatrix()));
    }
    return out;
}

TEST(FrameFromNormal, ParallelAndGeneral)
{
    const float z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, minusZ[3] = {0, 0, -1};
    Matrix3 out;
    const float zz[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    ExpectRows(FrameFromNormal(out, z, z), zz);
    // a = -Z, b = Z: b . n = 1, the other fixed frame.
    const float opposite[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
    ExpectRows(FrameFromNormal(out, minusZ, z), opposite);
    // a = X, b = Z: row 1 = -X, row 0 = -X x Z = Y, row 2 = Y x -X = Z.
    const float xz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    ExpectRows(FrameFromNormal(out, x, z), xz);
    ExpectRotation(out);
}

TEST(FrameFromNormal, TriangleFrameFacesItsNormal)
{
    // Counter-clockwise seen from +Z: the normal (c1 - c0) x (c2 - c0) is +Z.
    const float c0[3] = {0, 0, 0}, c1[3] = {1, 0, 0}, c2[3] = {0, 1, 0};
    Matrix3 out;
    FrameFromTriangle(out, c0, c1, c2);
    EXPECT_NEAR(out.m[5], 1.0f, 1e-6f);
    // a = -Z, b = X: row 0 = Z x X = Y, row 2 = Y x Z = X.
    const float rows[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    ExpectRows(out, rows);
    const float s0[3] = {0.3f, -1, 2}, s1[3] = {1.5f, 0.2f, 0.1f}, s2[3] = {-0.4f, 0.9f, 1.1f};
    ExpectRotation(FrameFromTriangle(out, s0, s1, s2));
}

TEST(FrameFromUpAndSide, KeepsRowOneAndPicksTheSide)
{
    Matrix3 up; // identity: row 1 = Y
    Matrix3 out;
    // Side 0: v = -X; r = Y x -X = Z; row 2 = Z x Y = -X.
    const float side0[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    ExpectRows(FrameFromUpAndSide(out, up, 0), side0);
    // Side 1: t = 0, v = (0.9805807, 0, 0.19611613); r = Y x v = (0.19611613, 0, -0.9805807).
    FrameFromUpAndSide(out, up, 1);
    EXPECT_NEAR(out.m[0], 0.19611613f, 1e-6f);
    EXPECT_NEAR(out.m[2], -0.9805807f, 1e-6f);
    ExpectRotation(out);
    // Row 1 along X: v = Z for side 2, r = X x Z = -Y.
    Matrix3 sideways = Matrix3{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    FrameFromUpAndSide(out, sideways, 2);
    EXPECT_NEAR(out.m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(out.m[3], 1.0f, 1e-6f);
    ExpectRotation(out);
    // Row 1 along -X with side 0: r is 0, so r = -X and row 1 is rebuilt orthogonal to it.
    Matrix3 minusX = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    FrameFromUpAndSide(minusX, minusX, 0);
    EXPECT_NEAR(minusX.m[0], -1.0f, 1e-6f);
    for (const Matrix3& m : RandomRotations(20))
        for (int side : {0, 1, 2})
        {
            ExpectRotation(FrameFromUpAndSide(out, m, side));
            if (std::fabs(m.m[3]) < 0.9f) {
                for (int i = 3; i < 6; ++i)
                    EXPECT_NEAR(out.m[i], m.m[i], 1e-6f);
            }
        }
}

TEST(MirrorOrientation, MatchesTheMirrorConjugate)
{
    Matrix3 out;
    Matrix3 identity;
    ExpectRows(MirrorOrientation(out, identity), identity.m);
    // A turn about Z by 0.7 mirrors to the turn by -0.7.
    const float z[3] = {0, 0, 1};
    Matrix3 turn, back;
    Matrix3FromAngleAxis(turn, z, 0.7f);
    Matrix3FromAngleAxis(back, z, -0.7f);
    ExpectRows(MirrorOrientation(out, turn), back.m);

    const Eigen::Matrix3d s = Eigen::Vector3d(-1, 1, 1).asDiagonal();
    for (const Matrix3& m : RandomRotations(30))
    {
        const Eigen::Matrix3d expected = s * ToEigen(m) * s;
        EXPECT_TRUE(ToEigen(MirrorOrientation(out, m)).isApprox(expected, 1e-5)) << ToEigen(m);
    }
}

TEST(RotationAboutAxis, IsEigensAngleAxisTransposed)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::normal_distribution<double> normal;
    for (int i = 0; i < 30; ++i)
    {
        Eigen::Vector3d axis(normal(random), normal(random), normal(random));
        axis.normalize();
        const double a = angle(random);
        const float axisF[3] = {float(axis.x()), float(axis.y()), float(axis.z())};
        Matrix3 m;
        Matrix3FromAngleAxis(m, axisF, float(a));
        const Eigen::Matrix3d expected = Eigen::AngleAxisd(a, axis).toRotationMatrix().transpose();
        EXPECT_TRUE(ToEigen(m).isApprox(expected, 1e-5));
        // Turning a transform about an axis multiplies its rotation on the right and turns its
        // position by the same rotation.
        Transform t;
        const Matrix3 start = RandomRotations(i + 1).back();
        t.SetRotation(start);
        const float position[3] = {1, -2, 0.5f};
        t.SetPosition(position);
        t.PostRotateAxisAngle(axisF, float(a));
        EXPECT_TRUE(ToEigen(t.mRotation).isApprox(ToEigen(start) * expected, 1e-5));
        const Eigen::RowVector3d moved = Eigen::RowVector3d(1, -2, 0.5) * expected;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(t.mPosition[k], moved(k), 1e-5);
    }
}

TEST(SurfaceOrientation, VerticalNormalKeepsTheHeading)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({0});
    const float z[3] = {0, 0, 1};
    Matrix3FromAngleAxis(part->mBaseOrientation, z, 0.5f);
    const float up[3] = {0, 0, 1};
    Matrix3 out;
    SurfaceOrientation(out, part, up);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // h = (c, s, 0), a = -Z, row 2 = h x -Z = (-s, c, 0).
    const float rows[9] = {c, s, 0, 0, 0, -1, -s, c, 0};
    ExpectRows(out, rows);
    ExpectRotation(out);

    // Base row 0 vertical: the heading comes from row 2.
    part->mBaseOrientation = Matrix3{{0, 0, 1, 0, 1, 0, -1, 0, 0}};
    const float down[3] = {0, 0, -1};
    SurfaceOrientation(out, part, down);
    EXPECT_NEAR(out.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(out.m[6], -1.0f, 1e-6f);
    ExpectRotation(out);

    // A slanted normal: FrameFromNormal (n, Z).
    const float slant[3] = {0.6f, 0, 0.8f};
    SurfaceOrientation(out, part, slant);
    Matrix3 expected;
    FrameFromNormal(expected, slant, z);
    ExpectRows(out, expected.m);

    // A part that does not follow surfaces keeps its orientation; no part, the identity.
    cEditorRigblock* fixed = tree.Make();
    Matrix3FromAngleAxis(fixed->mOrientation, z, 1.0f);
    ExpectRows(SurfaceOrientation(out, fixed, up), fixed->mOrientation.m);
    ExpectRows(SurfaceOrientation(out, nullptr, up), Matrix3{}.m);
}

TEST(MirrorPlaneOrientations, SymmetricBase)
{
    PartTestTree tree;
    struct Case
    {
        std::vector<int> bits;
        float storedY;
        float rows[9];
    };
    // b = a turn about X by 0.6 (row 1 = (0, c, s)).
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    const Case cases[] = {
        {{17}, 1.0f, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        {{17}, -1.0f, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{17, 52}, 1.0f, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{17, 19}, 1.0f, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {{40}, 1.0f, {0, s, -c, 0, c, s, 1, 0, 0}},
        {{}, -1.0f, {1, 0, 0, 0, c, s, 0, -s, c}},
        {{}, 1.0f, {-1, 0, 0, 0, c, s, 0, s, -c}},
    };
    const float x[3] = {1, 0, 0};
    Matrix3 b;
    Matrix3FromAngleAxis(b, x, 0.6f);
    for (const Case& test : cases)
    {
        cEditorRigblock* part = tree.Make();
        for (int bit : test.bits)
            part->SetFlag(bit, true);
        part->mStoredPoint[1] = test.storedY;
        part->mBaseOrientation = b;
        Matrix3 out;
        SymmetricBaseOrientation(out, part);
        ExpectRows(out, test.rows);
    }
    // Row 1 of b without y and z: u = -Z.
    cEditorRigblock* part = tree.Make();
    Matrix3 out;
    SymmetricBaseOrientation(out, part, Matrix3{{0, 1, 0, 1, 0, 0, 0, 0, 1}});
    const float rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    ExpectRows(out, rows);
}

TEST(MirrorPlaneOrientations, MakeSymmetricInEachAxisOrder)
{
    PartTestTree tree;
    Matrix3 out;
    cEditorRigblock* plain = tree.Make();
    ExpectRows(MakeOrientationSymmetric(out, plain, Matrix3{{0, 1, 0, 1, 0, 0, 1, 0, 0}}), Matrix3{}.m);

    cEditorRigblock* swapped = tree.Make({19});
    cEditorRigblock* turned = tree.Make({17, 40});
    int order[3];
    GetAxisOrder(swapped, order);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[2], 0);
    GetAxisOrder(turned, order);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);

    for (const Matrix3& m : RandomRotations(20))
        for (cEditorRigblock* part : {plain, swapped, turned})
        {
            GetAxisOrder(part, order);
            MakeOrientationSymmetric(out, part, m);
            if (Matrix3::NotEqual(out, Matrix3{}) == 0)
                continue;
            ExpectRotation(out);
            // The rows other than the order's first have no component along that axis, and the
            // first row lies along it.
            const int p = order[0];
            EXPECT_NEAR(out.Row(order[1])[p], 0.0f, 1e-6f);
            EXPECT_NEAR(out.Row(order[2])[p], 0.0f, 1e-6f);
            EXPECT_NEAR(std::fabs(out.Row(p)[p]), 1.0f, 1e-5f);
        }
}

TEST(AlignFirstRowToPlane, RowZeroFollowsThePlaneNormal)
{
    // The plane of X and Y has normal Z.
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    Matrix3 out;
    // Row 0 (Y) lies in the plane: the frame turns about row 1 (X) until row 0 is along Z.
    const Matrix3 inPlane = Matrix3{{0, 1, 0, 1, 0, 0, 0, 0, -1}};
    AlignFirstRowToPlane(out, inPlane, x, y);
    ExpectRotation(out);
    for (int i = 3; i < 6; ++i)
        EXPECT_NEAR(out.m[i], inPlane.m[i], 1e-6f);
    EXPECT_NEAR(std::fabs(out.m[2]), 1.0f, 1e-5f);

    // Otherwise rows 1 and 2 lose their part along Z and row 0 is rebuilt from them.
    const float zAxis[3] = {0, 0, 1};
    Matrix3 tilted;
    const float axis[3] = {0.6f, 0.8f, 0};
    Matrix3FromAngleAxis(tilted, axis, 0.3f);
    Matrix3 spun;
    Matrix3FromAngleAxis(spun, zAxis, 0.4f);
    tilted *= spun;
    AlignFirstRowToPlane(out, tilted, x, y);
    EXPECT_NEAR(out.m[5], 0.0f, 1e-6f);
    EXPECT_NEAR(out.m[8], 0.0f, 1e-6f);
}

TEST(TransformTriangle, RotatesScalesAndMoves)
{
    Transform t;
    const float z[3] = {0, 0, 1};
    Matrix3 quarter;
    Matrix3FromAngleAxis(quarter, z, kPi / 2);
    t.SetRotation(quarter);
    t.SetScale(2.0f);
    const float position[3] = {0, 0, 1};
    t.SetPosition(position);
    float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 0};
    TransformTriangle(t, a, b, c);
    // X turns to Y, Y to -X; then x 2 and + (0, 0, 1).
    EXPECT_NEAR(a[1], 2.0f, 1e-6f);
    EXPECT_NEAR(a[2], 1.0f, 1e-6f);
    EXPECT_NEAR(b[0], -2.0f, 1e-6f);
    EXPECT_NEAR(c[2], 1.0f, 1e-6f);
}

} // namespace

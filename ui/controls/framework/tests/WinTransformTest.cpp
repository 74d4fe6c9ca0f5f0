// Products, axis rotations and inverses are checked against Eigen in the row-vector
// convention: a point is a row p, carried as p M; a column-vector rotation R of Eigen is R^T
// here.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <numbers>

#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {
namespace {

using RowMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
// Rounded to float, so its cosine is about -4e-8 and not 0; entries that a quarter turn computes
// are compared with a tolerance.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Reads the 16 floats row after row without transposing and returns a copy, so a matrix taken
// before Multiply or Invert keeps the old values.
RowMatrix ToEigen(const WinTransform& t) { return Eigen::Map<const RowMatrix>(t.m); }

// Eigen's AngleAxis expects a unit axis, hence the normalising. The result is multiplied on the
// right of a product, in the order of the calls on the record.
RowMatrix RotationRows(float radians, const Eigen::Vector3f& axis)
{
    RowMatrix r = RowMatrix::Identity();
    r.topLeftCorner<3, 3>() = Eigen::AngleAxisf(radians, axis.normalized()).toRotationMatrix().transpose();
    return r;
}

void ExpectNear(const WinTransform& t, const RowMatrix& expected, float tolerance = 1e-5f)
{
    // A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(t.At(r, c), expected(r, c), tolerance) << r << "," << c;
}

// A general record: scale, rotations about all axes and a translation.
WinTransform General()
{
    // Each call multiplies on the right, so the record is S Rx Ry Rz T. With the translation last,
    // its row is the move itself, and RotateZ runs while that row is still zero. The 3x3
    // determinant is 2 * 0.5 * 1.5 = 1.5, so the record can be inverted.
    WinTransform t;
    const float s[3] = {2.0f, 0.5f, 1.5f};
    const float move[3] = {4.0f, -3.0f, 7.0f};
    t.Scale(s);
    t.RotateX(0.3f);
    t.RotateY(-0.7f);
    t.RotateZ(1.1f);
    t.Translate(move);
    return t;
}

TEST(WinTransformTest, MultiplyWithIdentity)
{
    const WinTransform general = General();
    WinTransform identity;
    // With the identity on the left, the product takes over the kind as well as the entries of the
    // other record.
    identity.Multiply(general);
    EXPECT_EQ(identity.GetKind(), general.GetKind());
    ExpectNear(identity, ToEigen(general), 0.0f);

    WinTransform copy = general;
    copy.Multiply(WinTransform());
    EXPECT_EQ(copy.GetKind(), WinTransform::kAffine);
    ExpectNear(copy, ToEigen(general), 0.0f);
}

TEST(WinTransformTest, TranslateThenScaleScalesTheTranslationRow)
{
    WinTransform t;
    const float move[3] = {1, 2, 3};
    const float scale[3] = {2, 2, 1};
    t.Translate(move);
    EXPECT_EQ(t.GetKind(), WinTransform::kScaleTranslation);
    EXPECT_EQ(t.At(3, 0), 1.0f);
    EXPECT_EQ(t.At(3, 1), 2.0f);
    EXPECT_EQ(t.At(3, 2), 3.0f);
    EXPECT_EQ(t.At(3, 3), 1.0f);
    // Applied on the right, so each column of the translation row is multiplied by its own factor:
    // (1, 2, 3) by (2, 2, 1) gives (2, 4, 3).
    t.Scale(scale);
    EXPECT_EQ(t.At(3, 0), 2.0f);
    EXPECT_EQ(t.At(3, 1), 4.0f);
    EXPECT_EQ(t.At(3, 2), 3.0f);
    EXPECT_EQ(t.At(3, 3), 1.0f);
}

TEST(WinTransformTest, RotateZKeepsTheTranslationRowAndRotateXTurnsIt)
{
    const float move[3] = {1, 2, 3};
    WinTransform z;
    z.Translate(move);
    // A full product would turn the row (1, 2, 3) into (-2, 1, 3). RotateZ leaves it alone, which
    // is why the checks below can ask for exact values.
    z.RotateZ(kHalfPi);
    EXPECT_EQ(z.GetKind(), WinTransform::kAffine);
    EXPECT_EQ(z.At(3, 0), 1.0f);
    EXPECT_EQ(z.At(3, 1), 2.0f);
    EXPECT_EQ(z.At(3, 2), 3.0f);

    WinTransform x;
    x.Translate(move);
    x.RotateX(kHalfPi);
    // (y, z) = (2, 3) turned by 90 degrees about X: (-3, 2).
    EXPECT_NEAR(x.At(3, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(x.At(3, 1), -3.0f, 1e-6f);
    EXPECT_NEAR(x.At(3, 2), 2.0f, 1e-6f);
}

TEST(WinTransformTest, RotationsAndProductsMatchEigen)
{
    const Eigen::Vector3f xAxis = Eigen::Vector3f::UnitX(), yAxis = Eigen::Vector3f::UnitY(),
                          zAxis = Eigen::Vector3f::UnitZ();
    WinTransform t;
    const float scale[3] = {2.0f, 0.5f, 1.5f};
    t.Scale(scale);
    // Built up in step with t and compared after each rotation, so a failure points at the call
    // that caused it.
    RowMatrix expected = RowMatrix::Identity();
    expected.diagonal() << 2.0f, 0.5f, 1.5f, 1.0f;
    t.RotateX(0.3f);
    expected = expected * RotationRows(0.3f, xAxis);
    ExpectNear(t, expected);
    t.RotateY(-0.7f);
    expected = expected * RotationRows(-0.7f, yAxis);
    ExpectNear(t, expected);
    // Without a translation RotateZ is the full product too.
    t.RotateZ(1.1f);
    expected = expected * RotationRows(1.1f, zAxis);
    ExpectNear(t, expected);

    // RotationRows normalises its axis; a unit axis keeps that from making a difference between
    // the two sides.
    const float axis[3] = {0.0f, 0.6f, 0.8f}; // unit length
    t.RotateAxis(axis, 0.9f);
    expected = expected * RotationRows(0.9f, Eigen::Vector3f(0.0f, 0.6f, 0.8f));
    ExpectNear(t, expected);

    WinTransform other = General();
    other.Perspective(250.0f);
    EXPECT_EQ(other.GetKind(), WinTransform::kProjective);
    const RowMatrix otherMatrix = ToEigen(other);
    t.Multiply(other);
    EXPECT_EQ(t.GetKind(), WinTransform::kProjective);
    // The tolerance is wider because the rounding of the five earlier steps is carried into this
    // product.
    ExpectNear(t, expected * otherMatrix, 1e-4f);
}

TEST(WinTransformTest, ProductsOfScalesAndTranslationsMatchEigen)
{
    struct cCase
    {
        float mScale[3];
        float mMove[3];
        float mOtherScale[3];
        float mOtherMove[3];
    };
    const cCase cases[] = {
        {{2.0f, 0.5f, 1.0f}, {4.0f, -3.0f, 0.0f}, {0.25f, 3.0f, 1.0f}, {-10.0f, 6.5f, 0.0f}},
        {{-1.0f, 1.0f, 2.0f}, {0.0f, 100.0f, -2.0f}, {1.0f, -0.5f, 0.5f}, {12.0f, 0.0f, 1.0f}},
        {{1.0f, 1.0f, 1.0f}, {-640.0f, -360.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {640.0f, 360.0f, 0.0f}},
    };
    for (const cCase& c : cases)
    {
        // First case: t has the translation row (4 * 2, -3 * 0.5, 0) = (8, -1.5, 0), and the
        // product has (8 * 0.25 - 10, -1.5 * 3 + 6.5, 0) = (-8, 2, 0).
        WinTransform t, other;
        t.Translate(c.mMove);
        t.Scale(c.mScale);
        other.Scale(c.mOtherScale);
        other.Translate(c.mOtherMove);
        ASSERT_EQ(t.GetKind(), WinTransform::kScaleTranslation);
        ASSERT_EQ(other.GetKind(), WinTransform::kScaleTranslation);
        // Must be taken before Multiply, which overwrites t.
        const RowMatrix expected = ToEigen(t) * ToEigen(other);
        t.Multiply(other);
        EXPECT_EQ(t.GetKind(), WinTransform::kScaleTranslation);
        // Exact, because the inputs are short binary fractions whose products and sums fit a
        // float. The third case ends in the identity matrix and still keeps the scale-translation
        // kind.
        ExpectNear(t, expected, 0.0f);
    }
}

TEST(WinTransformTest, InverseOfTurnThenMoveSendsTheMovedPointHome)
{
    WinTransform t;
    const float move[3] = {10, 0, 0};
    t.RotateZ(kHalfPi);
    t.Translate(move);
    // The inverse must turn the negated move back as well. With a plain (-10, 0, 0) as its
    // translation, the point (10, 0, 0) would land at (-10, -10, 0) instead of the origin.
    EXPECT_EQ(t.Invert(), WinTransform::kAffine);
    const float p[3] = {10, 0, 0};
    float out[3];
    t.TransformPoint(out, p);
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-5f);
    EXPECT_NEAR(out[2], 0.0f, 1e-5f);
}

TEST(WinTransformTest, InversesMatchEigen)
{
    WinTransform scaleMove;
    const float translation[3] = {3, -4, 5}, scale[3] = {2, 4, 0.5f};
    scaleMove.SetScaleTranslation(translation, scale);
    WinTransform affine = General();
    WinTransform projective = General();
    projective.Perspective(-120.0f);

    for (WinTransform t : {scaleMove, affine, projective})
    {
        // Read before the call, since Invert works in place and answers the kind of the record it
        // inverted.
        const int32_t kind = t.GetKind();
        const RowMatrix expected = ToEigen(t).inverse();
        EXPECT_EQ(t.Invert(), kind);
        ExpectNear(t, expected, 1e-4f);
    }
}

TEST(WinTransformTest, SingularRecordsKeepTheirMatrix)
{
    WinTransform zeroScale;
    // The 0 on the diagonal makes the determinant 2 * 0 * 1 = 0.
    const float translation[3] = {3, 4, 5}, scale[3] = {2, 0, 1};
    zeroScale.SetScaleTranslation(translation, scale);

    WinTransform flatAffine = General();
    const float flatten[3] = {1, 1, 0}; // column 2 zero: a singular 3x3
    flatAffine.Scale(flatten);
    ASSERT_EQ(flatAffine.GetKind(), WinTransform::kAffine);

    WinTransform zeroRow = General();
    zeroRow.Perspective(100.0f);
    // Clearing all four entries of a row makes the 4x4 determinant 0 whatever the other rows hold.
    for (int c = 0; c < 4; ++c)
        zeroRow.At(2, c) = 0.0f;

    for (WinTransform t : {zeroScale, flatAffine, zeroRow})
    {
        const RowMatrix before = ToEigen(t);
        EXPECT_EQ(t.Invert(), WinTransform::kSingular);
        ExpectNear(t, before, 0.0f);
        // A failed inversion can be asked for again and gives the same answer.
        EXPECT_EQ(t.Invert(), WinTransform::kSingular);
    }
}

TEST(WinTransformTest, PointsAndVectors)
{
    const WinTransform t = General();
    const Eigen::RowVector4f p(1.5f, -2.0f, 0.25f, 1.0f);
    // The fourth component is 1, so this product adds the translation row, as TransformPoint must.
    const Eigen::RowVector4f expected = p * ToEigen(t);
    const float point[3] = {1.5f, -2.0f, 0.25f};
    float out[3];
    t.TransformPoint(out, point);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], expected(i), 1e-5f);
    t.TransformVector(out, point);
    // A vector goes through the 3x3 part alone; the translation row must not show in the result.
    const Eigen::RowVector3f v = p.head<3>() * ToEigen(t).topLeftCorner<3, 3>();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], v(i), 1e-5f);
}

} // namespace
} // namespace Zo::AxlWin

// The game graphics' maths helpers and the library functions they stand on, against Eigen
// (determinants, inverses, transform inversion, quaternion products over random inputs) and
// brute-force sampling (segments against spheres, projected boxes).

#include "graphics/objects/hub/GameGraphicsMaths.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/models/ModelWorld.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace GameGraphicsMaths;

// One generator serves all random tests here, seeded with a constant so that a full run repeats.
// Its state carries over from test to test, so running a single test through a filter gives it
// other inputs than it gets in a full run, and adding a draw in one test shifts the inputs of the
// tests after it.
std::mt19937& Random()
{
    static std::mt19937 generator(155);
    return generator;
}

// The distribution is made anew for each call and keeps nothing; the whole random state sits in
// the generator. The range is half open: low can come out, high is meant not to.
float Uniform(float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(Random());
}

// Our matrices carry row vectors (p M); Eigen's are the same numbers read row by row.
Eigen::Matrix3f ToEigen(const Matrix3& m)
{
    Eigen::Matrix3f e;
    // The nine numbers lie row after row, so row 1, column 2 is element 3 x 1 + 2 = 5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e(r, c) = m.m[3 * r + c];
    return e;
}

Eigen::Quaternionf ToEigen(const float q[4])
{
    // Our quaternions are stored x, y, z, w, but Eigen's constructor takes w first, so element 3
    // leads.
    return Eigen::Quaternionf(q[3], q[0], q[1], q[2]);
}

// Draws a point in a cube and divides it by its length. That favours the directions of the cube's
// corners, which does no harm here: the tests need unit length, not an even spread of rotations.
void RandomUnitQuaternion(float q[4])
{
    float length = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        q[i] = Uniform(-1.0f, 1.0f);
        length += q[i] * q[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 4; ++i)
        q[i] /= length;
}

class cCountedTexture final : public cTexture
{
public:
    // Sets the count directly, so that a test can start from any number of uses without taking
    // that many references.
    explicit cCountedTexture(int32_t count) { mUseCount = count; }
};

} // namespace

TEST(GameGraphicsMaths, PackColorARGBClampsAndRounds)
{
    const struct
    {
        // Input order is red, green, blue, alpha; the packed word has alpha in the top byte, then
        // red, green and blue. In the first case red 1.5 clamps to FF, green -0.2 to 00 and blue
        // rounds to 80; cutting off the fraction would give 7F. The third case shows that alpha is
        // clamped too.
        float colour[4];
        uint32_t expected;
    } cases[] = {
        {{1.5f, -0.2f, 0.5f, 1.0f}, 0xFFFF0080u}, // 0.5 x 255 = 127.5 rounds to 128
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{1.0f, 1.0f, 1.0f, 2.0f}, 0xFFFFFFFFu},
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u}, // 51, 102, 153, 204
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackColorARGB(c.colour), c.expected);
}

TEST(GameGraphicsMaths, SquareAndPositionRecord)
{
    EXPECT_EQ(Square(-3.0f), 9.0f);
    PositionRecord record;
    // Every field starts away from zero, so the zeros checked below can only come from
    // InitPositionRecord.
    record.mWords[0] = record.mWords[1] = 7;
    record.mPosition[0] = record.mPosition[1] = record.mPosition[2] = 2.0f;
    InitPositionRecord(record);
    EXPECT_EQ(record.mWords[0] + record.mWords[1], 0u);
    EXPECT_EQ(record.mPosition[0] + record.mPosition[1] + record.mPosition[2], 0.0f);
}

TEST(GameGraphicsMaths, DeterminantAndInverseMatchEigen)
{
    for (int round = 0; round < 200; ++round)
    {
        Matrix3 m;
        for (float& v : m.m)
            v = Uniform(-4.0f, 4.0f);
        const Eigen::Matrix3f e = ToEigen(m);
        const float det = Matrix3::Determinant(m);
        // The tolerance grows with the value: a determinant of 99 may be off by 0.1, one near 0 by
        // only about 0.001.
        EXPECT_NEAR(det, e.determinant(), 1e-3f * (1.0f + std::fabs(e.determinant())));
        // The elements of an inverse grow as the determinant shrinks, and float errors with them.
        // Nearly singular matrices would break the tolerance below without saying anything about
        // the code, so they are tested for their determinant only.
        if (std::fabs(e.determinant()) < 0.5f)
            continue;
        Matrix3 inverse;
        float reported = 0.0f;
        Matrix3::Inverse(inverse, m, &reported);
        // Exact on purpose: the determinant reported by Inverse must be the very number that
        // Determinant returns, not merely a close one.
        EXPECT_EQ(reported, det);
        const Eigen::Matrix3f expected = e.inverse();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(inverse.m[3 * r + c], expected(r, c), 1e-3f * (1.0f + std::fabs(expected(r, c))));
    }
}

TEST(GameGraphicsMaths, SingularInverseLeavesTheOutput)
{
    Matrix3 singular;
    // The determinant is 1 x (4 x 5 - 6 x 1) - 2 x (2 x 5 - 6 x 0) + 3 x (2 x 1 - 4 x 0) = 14 - 20
    // + 6 = 0. Small whole numbers are exact in float, so the result can be compared with 0
    // without a tolerance.
    const float rows[9] = {1, 2, 3, 2, 4, 6, 0, 1, 5}; // row 1 = 2 x row 0
    std::copy(rows, rows + 9, singular.m);
    Matrix3 out;
    // Fills the output with 10 to 18, values that neither an identity nor a zeroed matrix would
    // hold, so that any write to it shows.
    for (int i = 0; i < 9; ++i)
        out.m[i] = float(i + 10);
    const Matrix3 before = out;
    // Starts at 99 to prove that the determinant is reported even when no inverse is written.
    float det = 99.0f;
    Matrix3::Inverse(out, singular, &det);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(Matrix3::NotEqual(out, before), 0);
}

TEST(GameGraphicsMaths, TransformInvertMatchesEigen)
{
    for (int round = 0; round < 100; ++round)
    {
        float q[4];
        RandomUnitQuaternion(q);
        Transform t;
        Matrix3 rotation;
        QuaternionToMatrix3(rotation, q);
        t.SetRotation(rotation);
        t.SetScale(Uniform(0.25f, 4.0f));
        const float position[3] = {Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10)};
        t.SetPosition(position);
        // The affine map of row vectors: p' = p (s R) + t, as a 4 x 4 of Eigen's column form.
        Eigen::Matrix4f forward = Eigen::Matrix4f::Identity();
        // Transposed because Eigen multiplies column vectors from the left: the transpose of p (s
        // R) is (s R) transposed times p transposed.
        forward.topLeftCorner<3, 3>() = (ToEigen(rotation) * t.mScale).transpose();
        forward.topRightCorner<3, 1>() = Eigen::Vector3f(position[0], position[1], position[2]);
        const Eigen::Matrix4f expected = forward.inverse();
        // Invert works in place, so it gets a copy; t is needed unchanged for the round trip
        // below.
        Transform inverse = t;
        inverse.Invert();
        float p[3] = {Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)};
        // Must come before ApplyToPoint, which overwrites p with its result.
        const Eigen::Vector4f e = expected * Eigen::Vector4f(p[0], p[1], p[2], 1.0f);
        inverse.ApplyToPoint(p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], e[i], 1e-3f * (1.0f + std::fabs(e[i])));
        // InverseTransformPoint undoes the forward map.
        float back[3] = {p[0], p[1], p[2]};
        t.ApplyToPoint(back);
        float again[3] = {back[0], back[1], back[2]};
        t.InverseTransformPoint(again);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(again[i], p[i], 1e-3f);
    }
}

TEST(GameGraphicsMaths, QuaternionProductPutsTheSecondOnTheLeft)
{
    // a: a quarter turn about X, b: a quarter turn about Y; out = b a (a first, then b).
    const float s = std::sqrt(0.5f);
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5);
    // products of two such elements give the 0.5 in the expected result.
    const float a[4] = {s, 0, 0, s};
    const float b[4] = {0, s, 0, s};
    float out[4];
    GameGraphicsMaths::QuaternionMultiply(out, a, b);
    // b a = (0.5, 0.5, -0.5, 0.5) by hand: x = bw ax + aw bx + by az - bz ay = 0.5, y = 0.5,
    // z = bw az + aw bz + bx ay - by ax = -0.5, w = 0.5.
    const float expected[4] = {0.5f, 0.5f, -0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6f);
    for (int round = 0; round < 100; ++round)
    {
        float x[4], y[4], r[4];
        RandomUnitQuaternion(x);
        RandomUnitQuaternion(y);
        GameGraphicsMaths::QuaternionMultiply(r, x, y);
        // Eigen's y * x turns by x first. The check goes element by element, so a result with all
        // signs flipped fails, although it would be the same rotation.
        const Eigen::Quaternionf e = ToEigen(y) * ToEigen(x);
        EXPECT_NEAR(r[0], e.x(), 1e-5f);
        EXPECT_NEAR(r[1], e.y(), 1e-5f);
        EXPECT_NEAR(r[2], e.z(), 1e-5f);
        EXPECT_NEAR(r[3], e.w(), 1e-5f);
    }
}

TEST(GameGraphicsMaths, RotateYAppliesTheTurnFirst)
{
    for (int round = 0; round < 50; ++round)
    {
        float q[4];
        RandomUnitQuaternion(q);
        const float angle = Uniform(-3.0f, 3.0f);
        // Taken before the call below, which changes q in place. The Y turn stands on the right of
        // the product and so acts first, in the frame before q.
        const Eigen::Quaternionf expected = ToEigen(q) * Eigen::Quaternionf(Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitY()));
        QuaternionRotateY(q, angle);
        EXPECT_NEAR(q[0], expected.x(), 1e-5f);
        EXPECT_NEAR(q[1], expected.y(), 1e-5f);
        EXPECT_NEAR(q[2], expected.z(), 1e-5f);
        EXPECT_NEAR(q[3], expected.w(), 1e-5f);
    }
}

TEST(GameGraphicsMaths, SegmentHitsSphereEdgeCases)
{
    const float centre[3] = {0, 0, 0};
    float t = -1.0f;
    // The start is 0.5 from the centre of a sphere of radius 1. The hit must be reported at the
    // start, t = 0, and not where the segment leaves the sphere.
    const float inside[3] = {0.5f, 0, 0}, far[3] = {5, 0, 0};
    EXPECT_TRUE(cModelWorld::SegmentHitsSphere(inside, far, centre, 1.0f, t));
    EXPECT_EQ(t, 0.0f);
    // A segment of no length hits only when its point is inside.
    t = -1.0f;
    EXPECT_FALSE(cModelWorld::SegmentHitsSphere(far, far, centre, 1.0f, t));
    EXPECT_TRUE(cModelWorld::SegmentHitsSphere(inside, inside, centre, 1.0f, t));
    EXPECT_EQ(t, 0.0f);
    // Behind the start, beyond the end.
    const float start[3] = {2, 0, 0}, away[3] = {4, 0, 0}, short_[3] = {1.5f, 0, 0};
    EXPECT_FALSE(cModelWorld::SegmentHitsSphere(start, away, centre, 1.0f, t));
    EXPECT_FALSE(cModelWorld::SegmentHitsSphere(start, short_, centre, 1.0f, t));
}

TEST(GameGraphicsMaths, SegmentHitsSphereMatchesSampling)
{
    constexpr int kSamples = 4000;
    for (int round = 0; round < 300; ++round)
    {
        const float a[3] = {Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3)};
        const float b[3] = {Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3)};
        const float centre[3] = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        const float radius = Uniform(0.2f, 1.5f);
        // The first sample inside the sphere and the closest approach.
        int first = -1;
        float closest = 1e30f;
        for (int i = 0; i <= kSamples; ++i)
        {
            const float f = float(i) / kSamples;
            float d2 = 0.0f;
            for (int k = 0; k < 3; ++k)
            {
                const float p = a[k] + f * (b[k] - a[k]) - centre[k];
                d2 += p * p;
            }
            closest = std::fmin(closest, std::sqrt(d2));
            // Keeps the first sample only, which is the entry point. When the segment starts
            // inside, that is sample 0, in line with t = 0.
            if (first < 0 && d2 <= radius * radius)
                first = i;
        }
        if (std::fabs(closest - radius) < 2e-3f)
            continue; // grazing: sampling cannot decide
        float t = -1.0f;
        const bool hit = cModelWorld::SegmentHitsSphere(a, b, centre, radius, t);
        ASSERT_EQ(hit, first >= 0) << round;
        if (hit) {
            // Here t is a fraction of the segment, not a distance. Samples are 1 / 4000 = 0.00025
            // apart, so the tolerance spans eight of them.
            EXPECT_NEAR(t, float(first) / kSamples, 2e-3f) << round;
        }
    }
}

TEST(GameGraphicsMaths, FlagSetIgnoresBitsPastSixtyThree)
{
    FlagSet64 flags;
    flags.Set(33, true).Set(0, true);
    // Flag 33 is bit 1 of the second word (33 = 32 + 1), hence the value 2.
    EXPECT_EQ(flags.mWords[0], 1u);
    EXPECT_EQ(flags.mWords[1], 2u);
    // Neither may wrap round into the 64 flags: 200 taken modulo 64 would be flag 8 and make the
    // first word 257.
    flags.Set(64, true).Set(200, true);
    EXPECT_EQ(flags.mWords[0], 1u);
    EXPECT_EQ(flags.mWords[1], 2u);
    flags.Set(33, false);
    EXPECT_EQ(flags.mWords[1], 0u);
    EXPECT_FALSE(flags.Test(64));
}

TEST(GameGraphicsMaths, DropCachedRefsNeverGoesBelowOne)
{
    auto* one = new cCountedTexture(1);
    auto* three = new cCountedTexture(3);
    cTexture* list[3] = {one, nullptr, three};
    // The range is half open and may hold null entries, which are passed over. A count of 3 drops
    // to 2, while a count of 1 stays.
    DropCachedRefs(list, list + 3);
    EXPECT_EQ(one->GetUseCount(), 1);
    EXPECT_EQ(three->GetUseCount(), 2);
    // The textures are the test's own (only the texture manager frees shared ones).
    std::unique_ptr<cCountedTexture> a(one), b(three);
}

TEST(GameGraphicsMaths, ProjectedBoxMatchesSampling)
{
    // A perspective projection (row vectors: w = z) after a move along +z keeps w positive.
    Matrix4 m;
    const float n = 1.0f, f = 50.0f;
    // The last column gives w = z + 4. With z from -2 to about 2, w stays at 2 or more, so the
    // division is defined and the extremes of the projected box lie at its corners.
    const float rows[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, f / (f - n), 1, 0.3f, -0.2f, 4.0f - n * f / (f - n) + 1.0f, 4.0f};
    std::copy(rows, rows + 16, m.m);
    for (int round = 0; round < 40; ++round)
    {
        float min[3], max[3];
        for (int i = 0; i < 3; ++i)
        {
            const float u = Uniform(-2, 2), v = Uniform(-2, 2);
            min[i] = std::fmin(u, v);
            max[i] = std::fmax(u, v) + 0.01f;
        }
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        // Thirteen samples per axis, both ends included, so the eight corners are among the points
        // and the sampled bounds can be compared closely.
        constexpr int kSteps = 12;
        for (int x = 0; x <= kSteps; ++x)
            for (int y = 0; y <= kSteps; ++y)
                for (int z = 0; z <= kSteps; ++z)
                {
                    const Eigen::RowVector4f p(min[0] + (max[0] - min[0]) * x / kSteps,
                                               min[1] + (max[1] - min[1]) * y / kSteps,
                                               min[2] + (max[2] - min[2]) * z / kSteps, 1.0f);
                    Eigen::Matrix4f e;
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c)
                            e(r, c) = m.m[4 * r + c];
                    const Eigen::RowVector4f q = p * e;
                    for (int i = 0; i < 3; ++i)
                    {
                        low[i] = std::fmin(low[i], q[i] / q[3]);
                        high[i] = std::fmax(high[i], q[i] / q[3]);
                    }
                }
        // Replaces min and max with the projected bounds, so the sampling above has to be finished
        // first.
        Matrix4::TransformBoxProjected(m, min, max);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(min[i], low[i], 1e-4f * (1.0f + std::fabs(low[i])));
            EXPECT_NEAR(max[i], high[i], 1e-4f * (1.0f + std::fabs(high[i])));
        }
    }
}

TEST(GameGraphicsMaths, TransformBoxHoldsEveryCorner)
{
    float q[4];
    RandomUnitQuaternion(q);
    Transform t;
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, q);
    t.SetRotation(rotation);
    t.SetScale(2.0f);
    const float position[3] = {1, -2, 3};
    t.SetPosition(position);
    float min[3] = {-1, -2, -3}, max[3] = {1, 2, 3};
    float corners[8][3];
    for (int c = 0; c < 8; ++c)
    {
        // The bits of c choose the ends: c = 5 sets bits 0 and 2 and gives (max x, min y, max z) =
        // (1, -2, 3).
        corners[c][0] = (c & 1) ? max[0] : min[0];
        corners[c][1] = (c & 2) ? max[1] : min[1];
        corners[c][2] = (c & 4) ? max[2] : min[2];
        t.ApplyToPoint(corners[c]);
    }
    // Overwrites the box, which is why the corners were taken before. The checks below ask for the
    // tight box, not just for one large enough to hold the corners.
    Transform::TransformBox(t, min, max);
    for (int i = 0; i < 3; ++i)
    {
        float low = 1e30f, high = -1e30f;
        for (auto& corner : corners)
        {
            low = std::fmin(low, corner[i]);
            high = std::fmax(high, corner[i]);
        }
        EXPECT_NEAR(min[i], low, 1e-4f);
        EXPECT_NEAR(max[i], high, 1e-4f);
    }
}

/*
 * Checks the instance that each primitive volume fills in through its type's CreateGPInstance, and
 * the answers it then gives. An instance carries function pointers that project the shape on an
 * axis or pick the face, edge or corner facing a direction. Both work on the core shape, with the
 * rounding radius kept apart. The type table must be set up first, and an instance must be created
 * before its functions are called.
 */
#include "platform/src/collision/GPInstance.h"
#include "platform/src/collision/Volume.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tz::collision;

namespace {

void ExpectVec(const Vec4& v, float x, float y, float z, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

class CollisionGPInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { InitVolumeTypes(); }
    // Both start zeroed and are filled again by later calls, so an expectation always refers to
    // the latest creation or query.
    GPInstance g{};
    FeatureSet f{};
};

} // namespace

TEST_F(CollisionGPInstanceTest, IntervalsOfEachKindExcludeTheRadius)
{
    alignas(16) Volume tri, capsule, box, sphere;
    TriangleVolume::Create(&tri, V4(0, 0, 0), V4(2, 0, 0), V4(-1, 0, 0));
    tri.radius = 5;
    ASSERT_EQ(tri.Type()->CreateGPInstance(&tri, &g, nullptr), 1);
    EXPECT_EQ(g.numFaceNormals, 1u);
    EXPECT_EQ(g.numEdgeDirections, 3u);
    float pair[2];
    // The corners project to 0, 2 and -1, giving -1 to 2. Had the radius of 5 been included, it
    // would be -6 to 7.
    g.GetInterval(&g, V4(1, 0, 0), pair);
    EXPECT_FLOAT_EQ(pair[0], -1);
    EXPECT_FLOAT_EQ(pair[1], 2);

    capsule.Init(kCapsuleVolume);
    capsule.SetHalfHeight(2);
    capsule.transform.r[3] = V4(1, 0, 0, 1);
    capsule.Type()->CreateGPInstance(&capsule, &g, nullptr);
    const Vec4 axes[2] = {V4(0, 0, 1), V4(1, 0, 0)};
    Vec4 out[2];
    // Each result holds the minimum in x and the maximum in y. The capsule runs along z, so across
    // it, on the x axis, the interval shrinks to the single value 1.
    g.GetIntervals(&g, axes, 2, out);
    EXPECT_FLOAT_EQ(out[0].x, -2);
    EXPECT_FLOAT_EQ(out[0].y, 2);
    EXPECT_FLOAT_EQ(out[1].x, 1);
    EXPECT_FLOAT_EQ(out[1].y, 1);

    box.Init(kBoxVolume);
    box.SetHalfExtents(1, 2, 3);
    Matrix4 m = Matrix4::Identity();
    m.r[3] = V4(0, 10, 0, 1);
    box.Type()->CreateGPInstance(&box, &g, &m);
    EXPECT_EQ(g.numFaceNormals, 3u);
    const float k = std::sqrt(0.5f);
    g.GetInterval(&g, V4(k, k, 0), pair);
    // The centre projects to 10k and the half extents add 1k + 2k = 3k, so the interval is about
    // 4.95 to 9.19.
    EXPECT_NEAR(pair[0], 10 * k - 3 * k, 1e-4f);
    EXPECT_NEAR(pair[1], 10 * k + 3 * k, 1e-4f);

    sphere.Init(kSphereVolume);
    sphere.radius = 3;
    sphere.Type()->CreateGPInstance(&sphere, &g, nullptr);
    g.GetInterval(&g, V4(0, 1, 0), pair);
    // A sphere's core is just its centre, so the interval has no width, and the radius is reported
    // in the instance instead.
    EXPECT_EQ(pair[0], 0.0f);
    EXPECT_EQ(pair[1], 0.0f);
    EXPECT_EQ(g.radius, 3.0f);
    alignas(16) Volume agg;
    AggregateVolume::Create(&agg, nullptr);
    // An aggregate cannot be made into an instance, and the zero return is the only sign of it.
    EXPECT_EQ(agg.Type()->CreateGPInstance(&agg, &g, nullptr), 0);
}

TEST_F(CollisionGPInstanceTest, TriangleFaceFeatureFollowsTheFlipArgument)
{
    alignas(16) Volume tri;
    TriangleVolume::Create(&tri, V4(0, 0, 0), V4(1, 0, 0), V4(0, 1, 0));
    tri.Type()->CreateGPInstance(&tri, &g, nullptr);
    // Instance corners: c0 = first, c1 = third, c2 = second corner.
    ExpectVec(g.faceNormals[1], 0, 1, 0);
    g.GetFeatures(&g, 0, V4(0, 0, 1), &f);
    EXPECT_EQ(f.code, 8u);
    EXPECT_EQ(f.count, 3u);
    ExpectVec(f.faceNormal, 0, 0, 1);
    ExpectVec(f.segments[0].direction, 0, 1, 0);
    // Side normal: direction x -d without the flip.
    ExpectVec(f.segments[0].sideNormal, -1, 0, 0);
    // The flip walks the same face the other way round: c0, c2, c1. Directions reverse with it,
    // and the code becomes 0 instead of 8.
    g.GetFeatures(&g, 1, V4(0, 0, 1), &f);
    EXPECT_EQ(f.code, 0u);
    ExpectVec(f.segments[0].start, 0, 0, 0);
    ExpectVec(f.segments[0].direction, 1, 0, 0); // the third direction (c2 -> c0) negated
    ExpectVec(f.segments[1].start, 1, 0, 0);
    ExpectVec(f.segments[2].start, 0, 1, 0);
    // Along the in-plane direction perpendicular to edge c1 -> c2 (code 4): that edge wins.
    const float k = std::sqrt(0.5f);
    g.GetFeatures(&g, 0, V4(k, k, 0), &f);
    EXPECT_EQ(f.code, 4u);
    EXPECT_EQ(f.count, 1u);
    // Away from it: the opposite corner c0 (code 1).
    g.GetFeatures(&g, 0, V4(-k, -k, 0), &f);
    EXPECT_EQ(f.code, 1u);
    EXPECT_EQ(f.count, 0u);
    g.GetFeatures(&g, 0, V4(0.8f, 0.6f, 0), &f); // no edge flat enough: the farthest corner
    // Corners c0, c1 and c2 project to 0, 0.6 and 0.8, so c2 at (1, 0, 0) is farthest.
    EXPECT_EQ(f.code, 3u);
    ExpectVec(f.point, 1, 0, 0);
}

TEST_F(CollisionGPInstanceTest, CapsuleAndBoxFeatures)
{
    alignas(16) Volume capsule, box;
    capsule.Init(kCapsuleVolume);
    capsule.SetHalfHeight(2);
    capsule.Type()->CreateGPInstance(&capsule, &g, nullptr);
    g.GetFeatures(&g, 0, V4(1, 0, 0), &f);
    EXPECT_EQ(f.count, 1u);
    ExpectVec(f.segments[0].start, 0, 0, 2);
    // A tilt of 3 degrees from perpendicular is already too much for the whole side to count, so
    // the upper end alone is returned.
    const float a = 3.0f * 3.14159265f / 180;
    g.GetFeatures(&g, 0, V4(std::cos(a), 0, std::sin(a)), &f);
    EXPECT_EQ(f.count, 0u);
    ExpectVec(f.point, 0, 0, 2);

    box.Init(kBoxVolume);
    box.SetHalfExtents(1, 2, 3);
    box.Type()->CreateGPInstance(&box, &g, nullptr);
    g.GetFeatures(&g, 0, V4(1, 0, 0), &f);
    ASSERT_EQ(f.count, 4u);
    ExpectVec(f.faceNormal, -1, 0, 0);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.segments[i].start.x, 1, 1e-5f);
        const Segment& s = f.segments[i];
        const Vec4 end = s.start + s.direction * s.length;
        // Each edge must end where the next begins, and the modulo ties the fourth back to the
        // first, so the outline is closed and in order.
        ExpectVec(end, f.segments[(i + 1) % 4].start.x, f.segments[(i + 1) % 4].start.y,
                  f.segments[(i + 1) % 4].start.z);
    }
    const float k = std::sqrt(0.5f);
    g.GetFeatures(&g, 0, V4(k, k, 0), &f);
    ASSERT_EQ(f.count, 1u);
    // The direction leans equally to +x and +y and is perpendicular to z, so the feature is the
    // edge at x = 1, y = 2, running from z = -3 upwards.
    ExpectVec(f.segments[0].start, 1, 2, -3);
    ExpectVec(f.segments[0].direction, 0, 0, 1);
    const float c = 1 / std::sqrt(3.0f);
    g.GetFeatures(&g, 0, V4(c, c, c), &f);
    EXPECT_EQ(f.count, 0u);
    // A direction that is square to no face or edge leaves only the corner.
    ExpectVec(f.point, 1, 2, 3);
}

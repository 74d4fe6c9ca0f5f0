#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/PrimitiveLineTests.h"
#include "platform/src/collision/Volume.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tz::collision;

namespace {

constexpr float kTol = 1e-4f;

void ExpectVec(const Vec4& v, float x, float y, float z, float tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

int Query(Volume* v, const Vec4& s, const Vec4& e, LineIntersection* r, const Matrix4* m = nullptr)
{
    return v->Type()->LineQuery(v, s, e, m, r);
}

class CollisionLineTest : public ::testing::Test
{
protected:
    void SetUp() override { InitVolumeTypes(); }
    LineIntersection r{};
};

} // namespace

TEST_F(CollisionLineTest, SphereHitsInsideStartsAndSpheresBehind)
{
    alignas(16) Volume s;
    s.Init(kSphereVolume);
    s.radius = 1;
    ASSERT_EQ(Query(&s, V4(-3, 0, 0), V4(3, 0, 0), &r), 1);
    EXPECT_NEAR(r.t, 1.0f / 3, kTol);
    ExpectVec(r.position, -1, 0, 0);
    ExpectVec(r.normal, -1, 0, 0);
    EXPECT_EQ(r.primitive, &s);
    // Starting inside: t = 0 and the normal from the centre to the start.
    ASSERT_EQ(Query(&s, V4(0.5f, 0, 0), V4(3, 0, 0), &r), 1);
    EXPECT_EQ(r.t, 0.0f);
    ExpectVec(r.normal, 1, 0, 0);
    EXPECT_EQ(Query(&s, V4(2, 0, 0), V4(5, 0, 0), &r), 0);   // behind the start
    EXPECT_EQ(Query(&s, V4(-3, 2, 0), V4(3, 2, 0), &r), 0);  // passes by
    EXPECT_EQ(Query(&s, V4(-9, 0, 0), V4(-3, 0, 0), &r), 0); // ends before it
    Ratio f;
    EXPECT_EQ(RaySphere(&f, V4(2, 0, 0), V4(3, 0, 0), V4(0, 0, 0), 1), -1);
}

TEST_F(CollisionLineTest, CapsuleSideCapAndGrazingWalk)
{
    alignas(16) Volume c;
    c.Init(kCapsuleVolume);
    c.SetHalfHeight(2);
    c.radius = 0.5f;
    ASSERT_EQ(Query(&c, V4(-3, 0, 0), V4(3, 0, 0), &r), 1);
    EXPECT_NEAR(r.t, 2.5f / 6, kTol);
    ExpectVec(r.normal, -1, 0, 0);
    ASSERT_EQ(Query(&c, V4(0, 0, 5), V4(0, 0, -5), &r), 1);
    EXPECT_NEAR(r.t, 0.25f, kTol);
    ExpectVec(r.position, 0, 0, 2.5f);
    ExpectVec(r.normal, 0, 0, 1);
    // Misses the upper cap sphere, crosses into the middle and meets the side.
    ASSERT_EQ(Query(&c, V4(1.2f, 0, 3), V4(-0.8f, 0, -1), &r), 1);
    EXPECT_NEAR(r.t, 0.35f, kTol);
    ExpectVec(r.position, 0.5f, 0, 1.6f);
    ExpectVec(r.normal, 1, 0, 0);
    EXPECT_EQ(Query(&c, V4(-3, 1, 0), V4(3, 1, 0), &r), 0);
    // Placed by a transform: a capsule lying along x at y = 10.
    Matrix4 m = Matrix4::Identity();
    m.r[0] = V4(0, 0, -1);
    m.r[2] = V4(1, 0, 0);
    m.r[3] = V4(0, 10, 0, 1);
    ASSERT_EQ(Query(&c, V4(1.5f, 10, 5), V4(1.5f, 10, -5), &r, &m), 1);
    ExpectVec(r.position, 1.5f, 10, 0.5f);
    ExpectVec(r.normal, 0, 0, 1);
}

TEST_F(CollisionLineTest, ThinTriangleIsOneSidedAndIncludesItsCorners)
{
    alignas(16) Volume t;
    TriangleVolume::Create(&t, V4(0, 0, 0), V4(2, 0, 0), V4(0, 2, 0));
    ASSERT_EQ(Query(&t, V4(0.5f, 0.5f, 1), V4(0.5f, 0.5f, -1), &r), 1);
    EXPECT_NEAR(r.t, 0.5f, kTol);
    ExpectVec(r.normal, 0, 0, 1);
    ExpectVec(r.params, 0.25f, 0.25f, 0);
    EXPECT_EQ(Query(&t, V4(0.5f, 0.5f, -1), V4(0.5f, 0.5f, 1), &r), 0); // from the back
    EXPECT_EQ(Query(&t, V4(0, 0, 1), V4(0, 0, -1), &r), 1);             // exactly at a corner
    EXPECT_EQ(Query(&t, V4(1, 1, 1), V4(1, 1, -1), &r), 1);             // on the long edge
    EXPECT_EQ(Query(&t, V4(1.01f, 1.01f, 1), V4(1.01f, 1.01f, -1), &r), 0);
}

TEST_F(CollisionLineTest, FatTriangleFacesEdgesAndCorners)
{
    alignas(16) Volume t;
    TriangleVolume::Create(&t, V4(0, 0, 0), V4(2, 0, 0), V4(0, 2, 0));
    t.radius = 0.5f;
    struct Case
    {
        Vec4 s, e;
        float t;
        Vec4 position, normal;
    } cases[] = {
        // Through the face from the front, and from the back (both sides count).
        {V4(0.5f, 0.5f, 3), V4(0.5f, 0.5f, -3), 2.5f / 6, V4(0.5f, 0.5f, 0.5f), V4(0, 0, 1)},
        {V4(0.5f, 0.5f, -3), V4(0.5f, 0.5f, 3), 2.5f / 6, V4(0.5f, 0.5f, -0.5f), V4(0, 0, -1)},
        // In the plane towards the edge K-N: the edge's cylinder.
        {V4(1, -3, 0), V4(1, 3, 0), 2.5f / 6, V4(1, -0.5f, 0), V4(0, -1, 0)},
        // Towards corner K along the diagonal: the corner's sphere.
        {V4(-3, -3, 0), V4(3, 3, 0), (36 - std::sqrt(18.0f)) / 72, V4(-0.353553f, -0.353553f, 0),
         V4(-0.707107f, -0.707107f, 0)},
        // Beside the face, coming down past the offset plane onto the edge.
        {V4(1, -1, 2), V4(1, -1, -2), 0.5f, V4(1, -1, 0), V4(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const int hit = Query(&t, c.s, c.e, &r);
        if (c.normal.x == 0 && c.normal.y == 0 && c.normal.z == 0) {
            EXPECT_EQ(hit, 0); // one unit from the edge: farther than the radius
            continue;
        }
        ASSERT_EQ(hit, 1);
        EXPECT_NEAR(r.t, c.t, kTol);
        ExpectVec(r.position, c.position.x, c.position.y, c.position.z);
        ExpectVec(r.normal, c.normal.x, c.normal.y, c.normal.z);
    }
    // Starting within the radius of the face: contact at the start.
    ASSERT_EQ(Query(&t, V4(0.5f, 0.5f, 0.2f), V4(0.5f, 0.5f, 3), &r), 1);
    EXPECT_EQ(r.t, 0.0f);
    ExpectVec(r.normal, 0, 0, 1);
    // Running parallel to the face farther than the radius: no contact.
    EXPECT_EQ(Query(&t, V4(-1, 0.5f, 0.7f), V4(3, 0.5f, 0.7f), &r), 0);
    // Coming down beside edge K-N within the radius meets the edge's cylinder.
    ASSERT_EQ(Query(&t, V4(1, -0.3f, 2), V4(1, -0.3f, -2), &r), 1);
    EXPECT_NEAR(r.position.z, 0.4f, kTol);
    ExpectVec(r.normal, 0, -0.6f, 0.8f);
}

TEST_F(CollisionLineTest, RoundedBoxFacesEdgesCornersAndInside)
{
    alignas(16) Volume b;
    b.Init(kBoxVolume);
    b.SetHalfExtents(1, 1, 1);
    b.radius = 0.25f;
    const float k = 1 / std::sqrt(3.0f), h = std::sqrt(0.5f);
    struct Case
    {
        Vec4 s, e;
        float t;
        Vec4 normal;
    } cases[] = {
        {V4(-3, 0, 0), V4(3, 0, 0), 1.75f / 6, V4(-1, 0, 0)},
        {V4(3, 3, 0), V4(-3, -3, 0), (std::sqrt(8.0f) - 0.25f) / std::sqrt(72.0f), V4(h, h, 0)},
        {V4(3, 3, 3), V4(-3, -3, -3), (std::sqrt(12.0f) - 0.25f) / std::sqrt(108.0f), V4(k, k, k)},
        {V4(0.5f, 0, 0), V4(3, 3, 3), 0, V4(1, 0, 0)},
        // Past the +x+y edge at a height that meets its rounding off-centre.
        {V4(3, 1.2f, 0), V4(-3, 1.2f, 0), 1.85f / 6, V4(0.6f, 0.8f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ASSERT_EQ(Query(&b, c.s, c.e, &r), 1);
        EXPECT_NEAR(r.t, c.t, kTol);
        ExpectVec(r.normal, c.normal.x, c.normal.y, c.normal.z);
    }
    EXPECT_EQ(Query(&b, V4(-3, 2, 0), V4(3, 2, 0), &r), 0);
    EXPECT_EQ(Query(&b, V4(-3, 0, 0), V4(-2, 0, 0), &r), 0);
    EXPECT_EQ(Query(&b, V4(3, 3, 3), V4(6, 6, 6), &r), 0);
    // A sharp box moved by a transform.
    b.radius = 0;
    Matrix4 m = Matrix4::Identity();
    m.r[3] = V4(10, 0, 0, 1);
    ASSERT_EQ(Query(&b, V4(10, 0, 5), V4(10, 0, -5), &r, &m), 1);
    ExpectVec(r.position, 10, 0, 1);
    ExpectVec(r.normal, 0, 0, 1);
    EXPECT_NEAR(r.t, 0.4f, kTol);
}

TEST_F(CollisionLineTest, ClosestPointOnTriangleRegions)
{
    const Vec4 K = V4(0, 0, 0), N = V4(2, 0, 0), M = V4(0, 2, 0);
    struct Case
    {
        Vec4 p;
        int region;
        Vec4 closest;
    } cases[] = {
        {V4(-1, -1, 1), kRegionK, K},          {V4(3, -1, 0), kRegionN, N},
        {V4(-1, 3, 0), kRegionM, M},           {V4(1, -1, 0), kRegionKN, V4(1, 0, 0)},
        {V4(-1, 1, 0), kRegionKM, V4(0, 1, 0)}, {V4(2, 2, 0), kRegionNM, V4(1, 1, 0)},
        {V4(0.5f, 0.5f, 3), kRegionInterior, V4(0.5f, 0.5f, 0)},
    };
    for (const Case& c : cases) {
        float s, t;
        int region;
        const Vec4 q = ClosestPointOnTriangle(c.p, K, N, M, &s, &t, &region);
        EXPECT_EQ(region, c.region);
        ExpectVec(q, c.closest.x, c.closest.y, c.closest.z);
        ExpectVec(K + (N - K) * s + (M - K) * t, c.closest.x, c.closest.y, c.closest.z);
    }
}

/*
 * Checks the volume type table and what the volume kinds report through it: bounding boxes, cached
 * triangle normals and the core points and segments. A volume finds its functions through its
 * type, so the table is initialised before each test. A volume has its own transform, and queries
 * may take a further matrix that is applied after it; null means there is none. The radius widens
 * bounding boxes but is left out of the core features.
 */
#include "platform/src/collision/Volume.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tz::collision;

namespace {

void ExpectVec(const Vec4& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

class CollisionVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override { InitVolumeTypes(); }
};

} // namespace

TEST_F(CollisionVolumeTest, TypeTableNamesEveryKindAndLeavesAggregateOpsAbsent)
{
    const char* names[] = {"SphereVolume", "CapsuleVolume", "TriangleVolume", "BoxVolume", "AggregateVolume"};
    // Ids run from 1 to 5, and a lookup on either side of that range gives null instead of reading
    // outside the table.
    EXPECT_EQ(GetVolumeType(0), nullptr);
    EXPECT_EQ(GetVolumeType(6), nullptr);
    for (uint32_t id = 1; id <= 5; ++id) {
        const VolumeType* t = GetVolumeType(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id, id);
        EXPECT_STREQ(t->name, names[id - 1]);
        EXPECT_EQ(t->last, 0u);
    }
    // An aggregate has no line query of its own, so a caller must test the pointer before calling
    // through it.
    EXPECT_EQ(GetVolumeType(5)->LineQuery, nullptr);
    EXPECT_EQ(GetVolumeType(5)->IsPrimitive, nullptr);
    alignas(16) Volume v;
    v.Init(kBoxVolume);
    EXPECT_EQ(v.Type(), GetVolumeType(4));
    EXPECT_EQ(v.flags, 1u);
    EXPECT_EQ(v.radius, 0.0f);
    ExpectVec(v.transform.r[0], 1, 0, 0);
    ExpectVec(v.transform.r[3], 0, 0, 0);
}

TEST_F(CollisionVolumeTest, BoundingBoxOfEachKind)
{
    alignas(16) Volume sphere, capsule, tri, box;
    sphere.Init(kSphereVolume);
    sphere.transform.r[3] = V4(1, 2, 3, 1);
    sphere.radius = 0.5f;
    capsule.Init(kCapsuleVolume);
    capsule.SetHalfHeight(2);
    capsule.radius = 0.5f;
    TriangleVolume::Create(&tri, V4(0, 0, 0), V4(2, 0, 0), V4(0, 3, 1));
    tri.radius = 0.25f;
    box.Init(kBoxVolume);
    box.SetHalfExtents(1, 2, 3);
    box.radius = 0.1f;
    // A box turned 90 degrees about z: its x and y extents swap.
    box.transform.r[0] = V4(0, 1, 0);
    box.transform.r[1] = V4(-1, 0, 0);
    // The turned box reaches 2 along x and 1 along y. The radius of 0.1 is added after the turn,
    // so x runs from 10 - 2.1 = 7.9 to 12.1 and y from -1.1 to 1.1.
    box.transform.r[3] = V4(10, 0, 0, 1);
    struct Case
    {
        Volume* v;
        Vec4 min, max;
    } cases[] = {
        {&sphere, V4(0.5f, 1.5f, 2.5f), V4(1.5f, 2.5f, 3.5f)},
        {&capsule, V4(-0.5f, -0.5f, -2.5f), V4(0.5f, 0.5f, 2.5f)},
        {&tri, V4(-0.25f, -0.25f, -0.25f), V4(2.25f, 3.25f, 1.25f)},
        {&box, V4(7.9f, -1.1f, -3.1f), V4(12.1f, 1.1f, 3.1f)},
    };
    for (const Case& c : cases) {
        BBox out;
        EXPECT_EQ(c.v->Type()->GetBBox(c.v, nullptr, nullptr, &out), 1);
        ExpectVec(out.min, c.min.x, c.min.y, c.min.z);
        ExpectVec(out.max, c.max.x, c.max.y, c.max.z);
    }
    // With a transform the sphere's centre moves as a point.
    Matrix4 m = Matrix4::Identity();
    m.r[3] = V4(0, 0, 10, 1);
    BBox out;
    sphere.Type()->GetBBox(&sphere, &m, nullptr, &out);
    // The centre goes from z = 3 to 13, and taking off the radius of 0.5 gives 12.5.
    ExpectVec(out.min, 0.5f, 1.5f, 12.5f);
}

TEST_F(CollisionVolumeTest, AggregateBoxIsTransformedByTheVolumesOwnTransform)
{
    alignas(16) BBox aggregate{V4(-1, -1, -1), V4(1, 1, 1)};
    alignas(16) Volume v;
    ASSERT_NE(AggregateVolume::Create(&v, &aggregate), nullptr);
    // The volume keeps the caller's pointer and makes no copy, so the aggregate must live at least
    // as long as the volume.
    EXPECT_EQ(AggregateVolume::Get(&v), &aggregate);
    v.transform.r[3] = V4(5, 0, 0, 1);
    const float c = std::sqrt(0.5f);
    v.transform.r[0] = V4(c, c, 0);
    v.transform.r[1] = V4(-c, c, 0);
    BBox out;
    ASSERT_EQ(v.Type()->GetBBox(&v, nullptr, nullptr, &out), 1);
    // Turned by 45 degrees, the unit half extents add up to c + c, about 1.414, on both x and y.
    // The z extent is unchanged.
    ExpectVec(out.min, 5 - 2 * c, -2 * c, -1);
    ExpectVec(out.max, 5 + 2 * c, 2 * c, 1);
    Matrix4 up = Matrix4::Identity();
    up.r[3] = V4(0, 3, 0, 1);
    v.Type()->GetBBox(&v, &up, nullptr, &out);
    // The extra matrix comes after the volume's own transform, so the shift of 3 stays along y.
    // Applied before it, the shift would have been turned by 45 degrees as well.
    ExpectVec(out.min, 5 - 2 * c, 3 - 2 * c, -1);
}

TEST_F(CollisionVolumeTest, TriangleCreateCachesTheNormalLazily)
{
    alignas(16) Volume t;
    EXPECT_EQ(TriangleVolume::Create(nullptr, V4(0, 0, 0), V4(1, 0, 0), V4(0, 1, 0)), nullptr);
    ASSERT_NE(TriangleVolume::Create(&t, V4(0, 0, 0), V4(2, 0, 0), V4(0, 2, 0)), nullptr);
    // Bit 2 marks a normal that has not been computed yet. The first GetNormal computes it and
    // clears the bit, leaving 1.
    EXPECT_EQ(t.flags, 3u);
    EXPECT_EQ(t.EdgeFlags(), 15u);
    EXPECT_EQ(t.radius, 0.0f);
    Vec4 n;
    TriangleVolume::GetNormal(&t, &n, nullptr);
    ExpectVec(n, 0, 0, 1);
    EXPECT_EQ(t.flags, 1u);
    Matrix4 flip = Matrix4::Identity();
    flip.r[2] = V4(0, 0, -1);
    // The normal is now cached, and the matrix only affects the returned copy.
    TriangleVolume::GetNormal(&t, &n, &flip);
    ExpectVec(n, 0, 0, -1);
    // Collinear corners keep the unnormalised (zero) normal and clear the flag.
    alignas(16) Volume d;
    TriangleVolume::Create(&d, V4(0, 0, 0), V4(1, 1, 1), V4(2, 2, 2));
    // Edges (1, 1, 1) and (2, 2, 2) have a zero cross product, which cannot be normalised. With
    // the flag cleared, the zero normal counts as computed, so callers must be ready for it.
    TriangleVolume::GetNormal(&d, &n, nullptr);
    ExpectVec(n, 0, 0, 0);
    EXPECT_EQ(d.flags, 1u);
}

TEST_F(CollisionVolumeTest, CoreFeaturesAndSegments)
{
    alignas(16) Volume tri, capsule, sphere;
    TriangleVolume::Create(&tri, V4(0, 0, 0), V4(3, 0, 0), V4(0, 4, 0));
    FeatureSet f{};
    ASSERT_EQ(tri.Type()->GetCoreFeatures(&tri, nullptr, nullptr, &f), 1);
    ASSERT_EQ(f.count, 3u);
    ExpectVec(f.segments[0].direction, 1, 0, 0);
    // The second edge goes from (3, 0, 0) to (0, 4, 0), a 3-4-5 triangle: length 5 and direction
    // (-3, 4, 0) / 5.
    EXPECT_NEAR(f.segments[1].length, 5.0f, 1e-5f);
    ExpectVec(f.segments[1].direction, -0.6f, 0.8f, 0);
    ExpectVec(f.segments[2].start, 0, 4, 0);
    capsule.Init(kCapsuleVolume);
    capsule.SetHalfHeight(1.5f);
    capsule.transform.r[3] = V4(1, 1, 1, 1);
    capsule.Type()->GetCoreFeatures(&capsule, nullptr, nullptr, &f);
    ASSERT_EQ(f.count, 1u);
    // The centre is at z = 1 and the half height is 1.5, so the segment runs from -0.5 to 2.5, a
    // length of 3.
    ExpectVec(f.segments[0].start, 1, 1, -0.5f);
    EXPECT_NEAR(f.segments[0].length, 3.0f, 1e-5f);
    sphere.Init(kSphereVolume);
    sphere.transform.r[3] = V4(7, 8, 9, 1);
    sphere.Type()->GetCoreFeatures(&sphere, nullptr, nullptr, &f);
    // The set still held the capsule's segment, so the count has to be reset to zero. The point is
    // then the only part that applies.
    EXPECT_EQ(f.count, 0u);
    ExpectVec(f.point, 7, 8, 9);
    // A segment too short for a direction keeps only its start.
    const Segment s = MakeSegment(V4(1, 1, 1), V4(1, 1, 1.0001f));
    ExpectVec(s.start, 1, 1, 1);
    // At a length of 0.0001, dividing to get a direction would mostly magnify rounding error, so
    // length and direction are both zero.
    EXPECT_EQ(s.length, 0.0f);
    ExpectVec(s.direction, 0, 0, 0);
}

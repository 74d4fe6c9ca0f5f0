// The polygonizer against analytic surfaces (a ball is a sphere, two linked balls a capsule),
// its closed output, the retry on overflow, the seed and face rules and the zero-gradient
// vertex. Surface radii come from scripts/skin_chains.py.
#include "bake/skin/SkinBuild.h"
#include "bake/skin/SkinPolygonizer.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace Skinner {
namespace {

// sqrt(1 - 0.01^0.25): the surface radius of a ball of radius 1 and weight 1 at iso 0.01.
constexpr float kSphereRadius = 0.8269052f;
// The surface radius of two balls of radius 0.5 at x = 0 and x = 2 linked with blend 0.3
// (0.41373 .. 0.41432 along the chain, 0.41345 about the end balls).
constexpr float kCapsuleRadius = 0.4138f;
constexpr float kCapsuleSpread = 0.0006f;


float Length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Every directed edge once, and its reverse once: closed and consistently oriented.
void ExpectClosedAndOriented(const cSkinMesh& mesh)
{
    ASSERT_GT(mesh.TriangleCount(), 0);
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t k = 0; k < mesh.mCornerPosition.size(); k += 3)
        for (int i = 0; i < 3; ++i)
            ++directed[{mesh.mCornerPosition[k + size_t(i)], mesh.mCornerPosition[k + size_t((i + 1) % 3)]}];
    int bad = 0;
    for (const auto& [edge, count] : directed)
    {
        const auto reverse = directed.find({edge.second, edge.first});
        if (count != 1 || reverse == directed.end() || reverse->second != 1)
            ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << directed.size() << " directed edges";
}

// Outward triangles: the face normal agrees with the vertex normals.
void ExpectOutwardFaces(const cSkinMesh& mesh)
{
    int inward = 0;
    for (size_t k = 0; k < mesh.mCornerPosition.size(); k += 3)
    {
        const SkinVector3& a = mesh.mPositions[mesh.mCornerPosition[k]];
        const SkinVector3& b = mesh.mPositions[mesh.mCornerPosition[k + 1]];
        const SkinVector3& c = mesh.mPositions[mesh.mCornerPosition[k + 2]];
        const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const SkinVector3& vn = mesh.mNormals[mesh.mCornerNormal[k]];
        if (n[0] * vn.x + n[1] * vn.y + n[2] * vn.z < 0.0f)
            ++inward;
    }
    EXPECT_EQ(inward, 0);
}

// The nearest point of the segment from a to b.
void NearestOnSegment(const float* p, const float* a, const float* b, float* out)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = dd > 0.0f ? ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + t * d[i];
}

// Every vertex within half a cell of the capsule about the segment (a sphere when a = b), its
// normal within 5 degrees of the capsule's.
void ExpectOnCapsule(const cSkinMesh& mesh, const float* a, const float* b, float radius, float spread, float cell)
{
    const float cos5 = std::cos(5.0f * 3.14159265f / 180.0f);
    int far = 0, tilted = 0;
    for (size_t v = 0; v < mesh.mPositions.size(); ++v)
    {
        const float p[3] = {mesh.mPositions[v].x, mesh.mPositions[v].y, mesh.mPositions[v].z};
        float q[3];
        NearestOnSegment(p, a, b, q);
        const float r[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        const float distance = Length(r);
        if (std::fabs(distance - radius) > 0.5f * cell + spread)
            ++far;
        const SkinVector3& n = mesh.mNormals[v];
        const float dot = (r[0] * n.x + r[1] * n.y + r[2] * n.z) / (distance * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
        if (!(dot >= cos5))
            ++tilted;
    }
    EXPECT_EQ(far, 0) << "of " << mesh.mPositions.size();
    EXPECT_EQ(tilted, 0) << "of " << mesh.mPositions.size();
}

struct SurfaceCase
{
    const char* name;
    float cell;
};

class SkinPolygonizerTest : public ::testing::TestWithParam<SurfaceCase>
{
};

TEST_P(SkinPolygonizerTest, OneBallIsAClosedSphere)
{
    const float cell = GetParam().cell;
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    {
        cSkinBuildRequest request(field, mesh);
        cSkinSkeleton skeleton;
        const float centre[3] = {0.3f, -0.2f, 1.1f};
        skeleton.AddBall(centre, 1.0f, 1.0f, 7);
        skeleton.FillSkinField(*field);
        cSkinBuilder builder;
        ASSERT_TRUE(builder.PolygonizeSkin(request, cell, false));
        EXPECT_FLOAT_EQ(request.mCellSize, cell);
        ExpectClosedAndOriented(*mesh);
        ExpectOutwardFaces(*mesh);
        ExpectOnCapsule(*mesh, centre, centre, kSphereRadius, 0.0f, cell);
    }
}

TEST_P(SkinPolygonizerTest, TwoLinkedBallsAreAClosedCapsule)
{
    const float cell = GetParam().cell;
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    {
        cSkinBuildRequest request(field, mesh);
        cSkinSkeleton skeleton;
        const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
        skeleton.AddLink(skeleton.AddBall(a, 1.0f, 0.5f, 1), skeleton.AddBall(b, 1.0f, 0.5f, 2), 0.3f, 3);
        skeleton.FillSkinField(*field);
        cSkinBuilder builder;
        ASSERT_TRUE(builder.PolygonizeSkin(request, cell, false));
        ExpectClosedAndOriented(*mesh);
        ExpectOutwardFaces(*mesh);
        ExpectOnCapsule(*mesh, a, b, kCapsuleRadius, kCapsuleSpread, cell);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, SkinPolygonizerTest,
                         ::testing::Values(SurfaceCase{"coarse", 0.1f}, SurfaceCase{"editor", 0.05f},
                                           SurfaceCase{"fine", 0.035f}),
                         [](const auto& info) { return std::string(info.param.name); });


// A field of one ball (centre, radius, weight) with the field's iso level.
cSkinSurface* BallField(const float* centre, float radius, float weight = 1.0f, float iso = kSkinFieldIso)
{
    auto* field = new cSkinSurface(iso);
    cSkinSkeleton skeleton;
    skeleton.AddBall(centre, weight, radius, 0);
    skeleton.FillSkinField(*field);
    return field;
}

TEST(SkinPolygonizerRetryTest, OverflowGrowsTheCellsUntilHalfAUnit)
{
    struct Case
    {
        float first;
        std::vector<float> tried;
    } cases[] = {
        // A ball of surface radius 20.7 needs more than 16384 cells even at 0.5184.
        {0.3f, {0.3f, 0.36f, 0.432f, 0.5184f}},
        {0.5f, {0.5f}},
    };
    const float centre[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        cSkinSurface* field = BallField(centre, 25.0f);
        auto* mesh = new cSkinMesh();
        cSkinBuildRequest request(field, mesh);
        cSkinBuilder builder;
        EXPECT_FALSE(builder.PolygonizeSkin(request, c.first, false));
        EXPECT_NE(builder.Polygonizer().OverflowBits(), 0u);
        ASSERT_EQ(request.mTriedCellSizes.size(), c.tried.size());
        for (size_t i = 0; i < c.tried.size(); ++i)
            EXPECT_NEAR(request.mTriedCellSizes[i], c.tried[i], 1e-5f);
        EXPECT_NEAR(request.mCellSize, c.tried.back(), 1e-5f);
        EXPECT_FALSE(request.mSucceeded);
    }
}

TEST(SkinPolygonizerFaceTest, FacesOfOneSignAddNoNeighbour)
{
    // One grid corner inside (a ball of surface radius 0.2 on it, cells of 0.25): only the eight
    // cells around it are visited; each axis neighbour owns one vertex: an octahedron.
    const float centre[3] = {0, 0, 0};
    cSkinSurface* field = BallField(centre, 0.2f / 0.8269052f);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    ASSERT_TRUE(field->BuildCells(0.25f));
    cSkinPolygonizer polygonizer;
    ASSERT_TRUE(polygonizer.BeginPolygonize(field, mesh, 0.25f));
    ASSERT_TRUE(polygonizer.Polygonize(false));
    EXPECT_EQ(polygonizer.CellsQueued(), 8u);
    EXPECT_EQ(mesh->mPositions.size(), 6u);
    EXPECT_EQ(mesh->TriangleCount(), 8);
    ExpectClosedAndOriented(*mesh);
    ExpectOutwardFaces(*mesh);
}

TEST(SkinPolygonizerFaceTest, WalkLeavingThePackedGridFailsAsAnOverflow)
{
    // The grid starts at the ball's centre: the surface crosses its x = 0, y = 0 and z = 0
    // planes, where the walk would step to -1 and wrap into the next coordinate.
    const float centre[3] = {0.5f, 0.5f, 0.5f};
    cSkinSurface* field = BallField(centre, 1.0f);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    ASSERT_TRUE(field->BuildCells(0.1f));
    cSkinPolygonizer polygonizer;
    ASSERT_TRUE(polygonizer.BeginPolygonizeAt(field, mesh, 0.1f, centre));
    EXPECT_FALSE(polygonizer.Polygonize(false));
    EXPECT_NE(polygonizer.OverflowBits() & kPolygonizerLeftGrid, 0u);
    EXPECT_EQ(mesh->TriangleCount(), 0);
}

TEST(SkinPolygonizerVertexTest, VertexWithoutGradientIsProjectedOntoTheSurface)
{
    // Weight 1e-4 at iso 1e-5 and radius 2: the gradient near the surface (radius 1.32) is
    // below the field's 1e-4 threshold, so every vertex is placed by projection.
    const float centre[3] = {0, 0, 0};
    cSkinSurface* field = BallField(centre, 2.0f, 1e-4f, 1e-5f);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    float gradient[3];
    const float onSurface[3] = {1.3232f, 0, 0};
    ASSERT_FALSE(field->GetGradient(onSurface, gradient));
    cSkinBuilder builder;
    ASSERT_TRUE(builder.PolygonizeSkin(request, 0.1f, false));
    ExpectClosedAndOriented(*mesh);
    // On the surface, with the projection's direction as the normal (no vertex is left with
    // the zero normal of a failed gradient).
    ExpectOnCapsule(*mesh, centre, centre, 2.0f * 0.66158f, 0.0f, 0.1f);
}
} // namespace
} // namespace Skinner

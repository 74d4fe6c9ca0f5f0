/*
 * Small meshes are cut into charts and projected into texture coordinate set 1, and the result is
 * read back from the mesh and compared with hand-worked values. BuildCharts has to run before
 * ProjectCharts on the same builder, since the projection works on the charts found there.
 * ReadBack then turns the rewritten part into flat lists that the projection tests index by
 * corner. The hull tests need no mesh: they pass bare points through SortByAngle, ConvexHull,
 * ExtremePoints and MinAreaRectangle, in that order.
 */
#include "graphics/mesh/ChartBuilder.h"

#include "graphics/mesh/tests/ChartFixtures.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

using namespace MeshTest;
using ChartTest::TriangleMesh;

struct Projected
{
    // Runs parallel to vertexOf: entry k of both lists describes index k of the part.
    std::vector<uint32_t> positionOf; // per corner
    std::vector<uint32_t> vertexOf;   // per corner
    // Two floats per vertex, so vertex n has its u at 2n and its v at 2n + 1.
    std::vector<float> uv;            // per chart vertex
};

// What part 0 now reads: the corners' positions and their set-1 coordinates.
Projected ReadBack(const cMeshData& mesh)
{
    Projected out;
    const MeshPart& part = mesh.mParts[0];
    const int32_t ps = mesh.FindPartStream(0, kUsagePosition, kTypeVector3, 0);
    const int32_t ts = mesh.FindPartStream(0, kUsageTexCoord, kTypeVector2, 1);
    EXPECT_GE(ps, 0);
    EXPECT_GE(ts, 0);
    // The EXPECT lines above let the function go on, so this return keeps -1 from being used as an
    // index. The caller then gets empty lists.
    if (ps < 0 || ts < 0)
        return out;
    // Both streams must have an index array of their own here, because mSlot is used without a
    // test for kNoSlot.
    const RefCountedArray& p = part.mIndexArrays[part.mStreamRefs[size_t(ps)].mSlot];
    const RefCountedArray& t = part.mIndexArrays[part.mStreamRefs[size_t(ts)].mSlot];
    for (uint32_t k = 0; k < part.mIndices.mCount; ++k) {
        // Two lookups per corner: the part's index k gives the part vertex v, and the slot arrays
        // turn v into a position number and a chart vertex number.
        const uint32_t v = ReadMeshIndex(part.mIndices, k);
        out.positionOf.push_back(ReadMeshIndex(p, v));
        out.vertexOf.push_back(ReadMeshIndex(t, v));
    }
    out.uv = FloatValues(mesh.FindStreamArray(kUsageTexCoord, 1, kTypeVector2));
    return out;
}

TEST(ChartProjectionTest, AFlatQuadKeepsTheUnturnedBasisAndFillsTheUnitSquare)
{
    // A 2 x 1 rectangle facing +Z: e1 = (-1, 0, 0), e2 = (0, -1, 0), so (u, v) = (-dx, dy)
    // about the centre (1, 0.5), shifted to start at 0 and scaled by 1/2.
    const float scale[] = {1.0f, 0.00004f};
    // The long side is 2 at the first scale and 0.00008 at the second, which puts one case on
    // either side of the 0.0001 limit.
    for (float s : scale) {
        MeshHolder mesh;
        TriangleMesh(*mesh, {0, 0, 0, 2 * s, 0, 0, 2 * s, s, 0, 0, s, 0}, {0, 1, 2, 0, 2, 3});
        ChartBuilder builder;
        builder.BuildCharts(mesh.mMesh, -1.0f);
        builder.ProjectCharts(1, true, true);
        ASSERT_EQ(builder.Charts().size(), 1u);
        const ChartRecord& chart = builder.Charts()[0];
        EXPECT_EQ(chart.mBoundaryEnd - chart.mBoundaryStart, 4);
        EXPECT_EQ(builder.ChartVertexCount(), 4);
        // Above an extent of 0.0001 the chart is scaled to 1; below it only shifted.
        const float f = s == 1.0f ? 0.5f : 1.0f;
        // Indexed by position. At scale 1, position 0 has dx = -1 and dy = -0.5, so (u, v) = (1,
        // -0.5), shifted to (2, 0) and halved to (1, 0).
        const float expected[4][2] = {{2 * s * f, 0}, {0, 0}, {0, s * f}, {2 * s * f, s * f}};
        const Projected got = ReadBack(*mesh);
        ASSERT_EQ(got.positionOf.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            // Looking the expected value up by position leaves the builder free to number the
            // chart vertices in any order.
            const uint32_t q = got.positionOf[k];
            // The tolerance shrinks with the mesh: a fixed 1e-6 would be over one percent of the
            // small rectangle's 0.00008 width.
            EXPECT_NEAR(got.uv[2 * got.vertexOf[k]], expected[q][0], 1e-6 * s) << s << " corner " << k;
            EXPECT_NEAR(got.uv[2 * got.vertexOf[k] + 1], expected[q][1], 1e-6 * s) << s << " corner " << k;
        }
        EXPECT_NEAR(chart.mUVMax[0], 2 * s * f, 1e-6 * s);
        EXPECT_NEAR(chart.mUVMax[1], s * f, 1e-6 * s);
        EXPECT_NEAR(chart.mUVArea, 2 * s * s * f * f, 1e-6 * s * s);
        EXPECT_TRUE(mesh->IsWellFormed());
    }
}

TEST(ChartProjectionTest, SeamPositionsGetOneVertexPerChart)
{
    // The 2 x 2 grid as one chart: 8 boundary vertices and the middle one once.
    std::vector<float> p;
    std::vector<uint32_t> t;
    ChartTest::AppendGrid(p, t, 2, 0, 0);
    MeshHolder mesh;
    TriangleMesh(*mesh, p, t);
    ChartBuilder one;
    one.BuildCharts(mesh.mMesh, -1.0f);
    one.ProjectCharts(1, true, true);
    ASSERT_EQ(one.Charts().size(), 1u);
    // Three by three positions make 9, and all but the centre lie on the rim.
    EXPECT_EQ(one.ChartVertexCount(), 9);
    EXPECT_EQ(one.Charts()[0].mBoundaryEnd, 8);
    EXPECT_NEAR(one.Charts()[0].mUVArea, 1.0f, 1e-5);

    // The fold as two charts: the two shared positions get a vertex in each.
    MeshHolder fold;
    // The triangles share edge 0-1, and their normals, (0, 0, 1) and (0, 1, -1) / sqrt 2, are 135
    // degrees apart, so threshold 0 separates them.
    TriangleMesh(*fold, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1}, {0, 1, 2, 1, 0, 3});
    ChartBuilder two;
    two.BuildCharts(fold.mMesh, 0.0f);
    two.ProjectCharts(1, true, true);
    ASSERT_EQ(two.Charts().size(), 2u);
    EXPECT_EQ(two.ChartVertexCount(), 6);
    const Projected got = ReadBack(*fold);
    // The sets drop repeats, so a set's size is the number of distinct chart vertices made for
    // that position: 2 + 2 + 1, and 1 for position 3, give the 6 above.
    std::map<uint32_t, std::set<uint32_t>> vertices;
    for (size_t k = 0; k < got.positionOf.size(); ++k)
        vertices[got.positionOf[k]].insert(got.vertexOf[k]);
    EXPECT_EQ(vertices[0].size(), 2u);
    EXPECT_EQ(vertices[1].size(), 2u);
    EXPECT_EQ(vertices[2].size(), 1u);
}

TEST(ChartProjectionTest, AChartWhoseOutlineIsOnePointEnds)
{
    // Six zero-area triangles around one spot: one chart whose six boundary vertices
    // project onto a single point.
    std::vector<float> p(7 * 3, 0.0f);
    std::vector<uint32_t> t;
    // A closed fan around position 0: k = 5 gives (0, 6, 1), which joins the last rim position to
    // the first.
    for (uint32_t k = 0; k < 6; ++k)
        t.insert(t.end(), {0, 1 + k, 1 + (k + 1) % 6});
    MeshHolder mesh;
    TriangleMesh(*mesh, p, t);
    ChartBuilder builder;
    builder.BuildCharts(mesh.mMesh, -1.0f);
    builder.ProjectCharts(1, true, true);
    ASSERT_EQ(builder.Charts().size(), 1u);
    EXPECT_EQ(builder.Charts()[0].mBoundaryEnd - builder.Charts()[0].mBoundaryStart, 6);
    // The exact comparison also fails for NaN, which dividing by the chart's zero extent could
    // produce.
    for (float x : FloatValues(mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2)))
        EXPECT_EQ(x, 0.0f);
}

TEST(ChartHullTest, RectanglesAlignWithTheirNarrowSide)
{
    const double a = 30.0 * 3.14159265358979 / 180.0;
    // (ux, uy) is the long axis and (-uy, ux) the narrow one; a point is s times the first plus w
    // times the second.
    const float ux = float(std::cos(a)), uy = float(std::sin(a));
    std::vector<ChartPoint> points;
    // A 4 x 1 rectangle along u, with points along its long sides too.
    for (float s : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
        for (float w : {-0.5f, 0.5f})
            points.push_back({s * ux - w * uy, s * uy + w * ux});
    SortByAngle(points);
    ConvexHull(points);
    // The points along the long sides are collinear before rounding, but as floats some may bulge
    // outwards and stay on the hull, so more than four are accepted.
    ASSERT_GE(points.size(), 4u);
    const ChartPoint d = MinAreaRectangle(points, ExtremePoints(points));
    // The narrow direction is w = (-sin a, cos a), up to sign.
    EXPECT_NEAR(std::fabs(d[0] * -uy + d[1] * ux), 1.0f, 1e-5);

    // Five equal points have no extent in any direction, so no rectangle is narrower than another
    // and the answer is the fixed direction (1, 0).
    std::vector<ChartPoint> spot(5, ChartPoint{0.25f, 0.25f});
    const ChartPoint none = MinAreaRectangle(spot, ExtremePoints(spot));
    EXPECT_EQ(none, (ChartPoint{1, 0}));
}

TEST(ChartHullTest, HullRunsCounterClockwiseFromTheLeftmostPoint)
{
    // (0.5, 0.5), (1, 1) and (2, 2) lie at the same angle from (0, 0), so the sort has ties to
    // deal with and the hull must drop the nearer two.
    std::vector<ChartPoint> points = {{1, 1}, {2, 0}, {0.5f, 0.5f}, {0, 0}, {2, 2}, {0, 2}};
    SortByAngle(points);
    // (0, 2) is just as far left; the lower point wins.
    EXPECT_EQ(points[0], (ChartPoint{0, 0}));
    ConvexHull(points);
    EXPECT_EQ(points, (std::vector<ChartPoint>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // Indices into the hull, ties going to the lower one: (0, 0) has the smallest x and y, (2, 0)
    // is the first with the largest x, and (2, 2) the first with the largest y.
    EXPECT_EQ(ExtremePoints(points), (std::array<int32_t, 4>{0, 0, 1, 2}));
    EXPECT_EQ(ExtremePoints({{3, 3}}), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST(ChartProjectionTest, NoTwoTrianglesOfAChartOverlap)
{
    // A trough and a dome, cut loosely and tightly: every chart's triangles are checked pair
    // by pair with an exact polygon clip.
    auto trough = [](float x, float) { return 0.15f * (x - 3) * (x - 3); };
    // The trough bends along x alone and could be unrolled flat, while the dome bends both ways
    // and cannot be flattened without distortion.
    auto dome = [](float x, float y) { return -0.05f * ((x - 3) * (x - 3) + (y - 3) * (y - 3)); };
    for (int surface = 0; surface < 2; ++surface)
        for (float threshold : {-1.0f, 0.05f}) {
            std::vector<float> p;
            std::vector<uint32_t> t;
            if (surface == 0)
                ChartTest::AppendSurface(p, t, 6, 0, 0, trough);
            else
                ChartTest::AppendSurface(p, t, 6, 0, 0, dome);
            MeshHolder mesh;
            TriangleMesh(*mesh, p, t);
            ChartBuilder builder;
            builder.BuildCharts(mesh.mMesh, threshold);
            builder.ProjectCharts(1, true, true);
            const Projected got = ReadBack(*mesh);
            for (const ChartRecord& chart : builder.Charts()) {
                EXPECT_LE(chart.mUVArea, 1.0f + 1e-5f);
                // A chart owns the half-open range from mFaceStart to mFaceEnd in ChartFaces.
                // Pairs from different charts are left out, as each chart is placed on its own.
                for (int32_t i = chart.mFaceStart; i < chart.mFaceEnd; ++i)
                    for (int32_t j = i + 1; j < chart.mFaceEnd; ++j) {
                        std::array<ChartTest::Point, 3> a, b;
                        // Face f owns corners 3f to 3f + 2 in the lists from ReadBack, so face 5
                        // reads entries 15 to 17.
                        const uint32_t fa = uint32_t(builder.ChartFaces()[size_t(i)]);
                        const uint32_t fb = uint32_t(builder.ChartFaces()[size_t(j)]);
                        for (uint32_t k = 0; k < 3; ++k) {
                            const uint32_t va = got.vertexOf[3 * fa + k], vb = got.vertexOf[3 * fb + k];
                            a[k] = {got.uv[2 * va], got.uv[2 * va + 1]};
                            b[k] = {got.uv[2 * vb], got.uv[2 * vb + 1]};
                        }
                        // Neighbours share an edge, and rounding may give them a sliver of common
                        // area.
                        EXPECT_LT(ChartTest::OverlapArea(a, b), 1e-6) << surface << " faces " << fa << " " << fb;
                    }
            }
        }
}

} // namespace

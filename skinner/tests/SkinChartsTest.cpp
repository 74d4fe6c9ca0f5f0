/*
 * Checks how a skin mesh is cut into texture charts, how the charts are packed into the unit
 * square and how tangent frames follow from the result. The usual path is to fill positions,
 * normals and corners, then build adjacency and reset the charts, grow the charts, pack them, and
 * build frames or vertex lists from the finished coordinates. Corners refer to positions, normals
 * and coordinates by index, and three corners in a row are a triangle. Packing tests often skip
 * the growing and add charts that are bare boxes. One test compares the frames with a separate
 * Python model.
 */
#include "skinner/SkinMesh.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <random>
#include <vector>

using namespace Skinner;

namespace {

// Appends a quad (four position indices counter-clockwise seen from where the normal points) as
// two triangles (a, b, c), (a, c, d), every corner using the given normal index.
void AddQuad(cSkinMesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t normal)
{
    // The diagonal a-c is common to both triangles. Quad number q becomes triangles 2q and 2q + 1,
    // which the cube test uses to tell faces apart.
    for (uint32_t p : {a, b, c, a, c, d})
    {
        mesh.mCornerPosition.push_back(p);
        mesh.mCornerNormal.push_back(normal);
    }
}

// The unit cube [0, 1]^3 with one normal per face, faces outward.
void MakeCube(cSkinMesh& mesh)
{
    // The index holds the coordinates as bits, x lowest: position 6 is (0, 1, 1).
    for (int i = 0; i < 8; ++i)
        mesh.mPositions.push_back(SkinVector3{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // The order +x, -x, +y, -y, +z, -z is also that of the axis codes 0 to 5 that the charts
    // carry.
    mesh.mNormals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    AddQuad(mesh, 1, 3, 7, 5, 0); // +x
    AddQuad(mesh, 0, 4, 6, 2, 1); // -x
    AddQuad(mesh, 2, 6, 7, 3, 2); // +y
    AddQuad(mesh, 0, 1, 5, 4, 3); // -y
    AddQuad(mesh, 4, 5, 7, 6, 4); // +z
    AddQuad(mesh, 0, 2, 3, 1, 5); // -z
}

// A grid of n x m cells in the plane z = 0 with one shared normal; facing -z reverses the winding.
void MakeGrid(cSkinMesh& mesh, int n, int m, float cell, bool down)
{
    // Row by row, so the point in column i of row j has index j * (n + 1) + i.
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            mesh.mPositions.push_back(SkinVector3{float(i) * cell, float(j) * cell, 0.0f});
    mesh.mNormals = {{0.0f, 0.0f, down ? -1.0f : 1.0f}};
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            // For n = 3 and the cell i = 0, j = 1 this gives a = 4, b = 5, c = 9, d = 8,
            // counter-clockwise seen from +z.
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n) + 2, d = a + uint32_t(n) + 1;
            if (down)
                AddQuad(mesh, a, d, c, b, 0);
            else
                AddQuad(mesh, a, b, c, d, 0);
        }
}

// Growing charts needs the neighbours of the triangles and a clean chart state, so this runs once
// the geometry is complete. Reserved charts are added after it.
void Prepare(cSkinMesh& mesh)
{
    mesh.BuildAdjacency();
    mesh.ResetCharts();
}

// A reserved chart is a box of the given size without triangles. Its id is its index in mCharts,
// and charts grown later continue the numbering.
cSkinChart* AddReserved(cSkinMesh& mesh, float width, float height)
{
    auto* chart = new cSkinChart();
    chart->mId = int32_t(mesh.mCharts.size());
    chart->mUMax = width;
    chart->mVMax = height;
    mesh.mCharts.push_back(chart);
    return chart;
}

// Gives twice the area of a triangle in chart space, positive when its corners run
// counter-clockwise: (0, 0), (2, 0), (2, 1) gives 2. A changed sign means that the chart was
// mirrored. The three corners must already have coordinates.
float SignedUvArea(const cSkinMesh& mesh, int32_t t)
{
    const SkinVector2 a = mesh.mUvs[size_t(mesh.mCornerUv[size_t(3 * t)])];
    const SkinVector2 b = mesh.mUvs[size_t(mesh.mCornerUv[size_t(3 * t + 1)])];
    const SkinVector2 c = mesh.mUvs[size_t(mesh.mCornerUv[size_t(3 * t + 2)])];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

void ExpectBox(const cSkinChart& c, float u0, float v0, float u1, float v1)
{
    EXPECT_NEAR(c.mUMin, u0, 1e-5f);
    EXPECT_NEAR(c.mVMin, v0, 1e-5f);
    EXPECT_NEAR(c.mUMax, u1, 1e-5f);
    EXPECT_NEAR(c.mVMax, v1, 1e-5f);
}

} // namespace

TEST(SkinChartsTest, CubeGivesSixChartsOfTwoTriangles)
{
    cSkinMesh mesh;
    MakeCube(mesh);
    Prepare(mesh);
    mesh.GrowCharts();
    ASSERT_EQ(mesh.mCharts.size(), 6u);
    std::vector<int32_t> codes;
    for (const cSkinChart* c : mesh.mCharts)
    {
        EXPECT_EQ(c->mTriangles.size(), 2u);
        codes.push_back(c->mAxis);
    }
    // Sorted, so the test does not depend on the order in which the faces are grown.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // Every face's two triangles are one chart; each corner's coordinate is its position projected.
    for (const cSkinChart* c : mesh.mCharts)
        EXPECT_EQ(c->mTriangles[0] / 2, c->mTriangles[1] / 2);
    // Each chart has its own four coordinates of its face's four positions.
    EXPECT_EQ(mesh.mUvs.size(), 24u);
    mesh.BuildChartVertexLists();
    // The cube's 8 positions become 24 vertices, since a corner position belongs to three faces
    // and needs a separate vertex in each chart.
    EXPECT_EQ(mesh.mChartVertexTotal, 24);
}

TEST(SkinChartsTest, FlatGridProjectsByDroppingZ)
{
    for (bool down : {false, true})
    {
        cSkinMesh mesh;
        MakeGrid(mesh, 3, 2, 0.5f, down);
        Prepare(mesh);
        mesh.GrowCharts();
        ASSERT_EQ(mesh.mCharts.size(), 1u);
        EXPECT_EQ(mesh.mCharts[0]->mAxis, down ? 5 : 4);
        // 3 * 2 cells of two triangles each.
        EXPECT_EQ(mesh.mCharts[0]->mTriangles.size(), 12u);
        for (int32_t k = 0; k < mesh.CornerCount(); ++k)
        {
            const SkinVector3 p = mesh.mPositions[mesh.mCornerPosition[size_t(k)]];
            const SkinVector2 uv = mesh.mUvs[size_t(mesh.mCornerUv[size_t(k)])];
            // Facing down, u runs against x, so the chart is not mirrored when seen from its
            // front; the box then spans -1.5 to 0 in place of 0 to 1.5.
            EXPECT_FLOAT_EQ(uv.x, down ? -p.x : p.x);
            EXPECT_FLOAT_EQ(uv.y, p.y);
        }
        // One coordinate per position: the grid is one chart.
        EXPECT_EQ(mesh.mUvs.size(), 12u);
        const cSkinChart& c = *mesh.mCharts[0];
        EXPECT_FLOAT_EQ(c.mUMin, down ? -1.5f : 0.0f);
        EXPECT_FLOAT_EQ(c.mUMax, down ? 0.0f : 1.5f);
        EXPECT_FLOAT_EQ(c.mVMax, 1.0f);

        // Tangent along +u in world space, bitangent = n x tangent.
        mesh.BuildTangentFrames();
        ASSERT_EQ(mesh.mTangentFrames.size(), mesh.mUvs.size());
        const float tx = down ? -1.0f : 1.0f;
        for (const SkinTangentFrame& f : mesh.mTangentFrames)
        {
            EXPECT_NEAR(f.mTangent[0], tx, 1e-6f);
            EXPECT_NEAR(f.mTangent[1], 0.0f, 1e-6f);
            // Facing down, n x t = (0, 0, -1) x (-1, 0, 0) = (0, 1, 0), so the bitangent is +y for
            // both facings.
            EXPECT_NEAR(f.mBitangent[1], 1.0f, 1e-6f);
        }
        mesh.BuildChartVertexLists();
        EXPECT_EQ(mesh.mChartVertexTotal, 12);
        // Twelve triangles have 36 corners, which share the 12 vertices through this index list.
        EXPECT_EQ(c.mCornerVertex.size(), 36u);
        for (size_t i = 0; i < c.mCornerVertex.size(); ++i)
        {
            const SkinChartVertex& v = c.mVertices[size_t(c.mCornerVertex[i])];
            // Goes from the chart's corner number back to the mesh's: i = 4 is corner 1 of the
            // second triangle in the chart's list.
            const int32_t corner = 3 * c.mTriangles[i / 3] + int32_t(i % 3);
            EXPECT_EQ(uint32_t(v.mPosition), mesh.mCornerPosition[size_t(corner)]);
            EXPECT_EQ(v.mUv, mesh.mCornerUv[size_t(corner)]);
        }
    }
}

TEST(SkinChartsTest, NormalSeamSplitsAChart)
{
    // Two cells sharing an edge whose ends have different normals on the two sides.
    cSkinMesh mesh;
    MakeGrid(mesh, 2, 1, 1.0f, false);
    // The new normal equals the first one in value, so the seam comes from the differing index and
    // not from a change of direction.
    mesh.mNormals.push_back(SkinVector3{0, 0, 1});
    // Corners 6 to 11 are the two triangles of the second cell.
    for (size_t k = 6; k < 12; ++k)
        mesh.mCornerNormal[k] = 1;
    Prepare(mesh);
    mesh.GrowCharts();
    ASSERT_EQ(mesh.mCharts.size(), 2u);
    // The shared positions 1 and 4 have one coordinate per chart; the map names the later one.
    EXPECT_EQ(mesh.mUvs.size(), 8u);
    EXPECT_EQ(mesh.mPositionMap[1].mChart, 1);
    EXPECT_EQ(mesh.mPositionMap[4].mChart, 1);
}

TEST(SkinChartsTest, DegenerateCoordinateTriangleGetsAPerpendicularUnitTangent)
{
    cSkinMesh mesh;
    // The three points lie on one line, so the triangle has no area and no direction of its own to
    // choose an axis by.
    mesh.mPositions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    mesh.mNormals = {{0, 0, 1}};
    mesh.mCornerPosition = {0, 1, 2};
    mesh.mCornerNormal = {0, 0, 0};
    Prepare(mesh);
    mesh.GrowCharts();
    ASSERT_EQ(mesh.mCharts.size(), 1u);
    EXPECT_EQ(mesh.mCharts[0]->mAxis, 4); // zero normal: +z
    // The projected points also lie on one line, so no tangent can be solved from them; the frame
    // falls back on an edge crossed with the normal.
    mesh.BuildTangentFrames();
    ASSERT_EQ(mesh.mTangentFrames.size(), 3u);
    for (const SkinTangentFrame& f : mesh.mTangentFrames)
    {
        const float* t = f.mTangent;
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-6f);
        EXPECT_NEAR(t[2], 0.0f, 1e-6f); // perpendicular to (0, 0, 1)
    }
    // Corner 0: E2 = (2, 0, 0), E2 x n = (0, -2, 0).
    EXPECT_NEAR(mesh.mTangentFrames[0].mTangent[1], -1.0f, 1e-6f);
}

TEST(SkinChartsTest, ReservedChartsKeepTheirIds)
{
    cSkinMesh mesh;
    MakeCube(mesh);
    Prepare(mesh);
    // Added between Prepare and GrowCharts, so that they hold ids 0 and 1 and the six faces get 2
    // to 7.
    AddReserved(mesh, 1.0f, 1.0f);
    AddReserved(mesh, 1.0f, 1.0f);
    mesh.GrowCharts();
    ASSERT_EQ(mesh.mCharts.size(), 8u);
    for (size_t i = 0; i < mesh.mCharts.size(); ++i)
        EXPECT_EQ(mesh.mCharts[i]->mId, int32_t(i));
    EXPECT_TRUE(mesh.mCharts[0]->mTriangles.empty());
    EXPECT_TRUE(mesh.mCharts[1]->mTriangles.empty());
    for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        // A triangle stores the complement of its chart id: -3 stands for chart 2.
        const int32_t id = ~mesh.mTriangleChart[size_t(t)];
        ASSERT_GE(id, 2);
        ASSERT_LT(id, 8);
        const auto& tris = mesh.mCharts[size_t(id)]->mTriangles;
        EXPECT_NE(std::find(tris.begin(), tris.end(), t), tris.end());
    }
    // A negative index would be a corner that was given no coordinate.
    for (int32_t uv : mesh.mCornerUv)
        EXPECT_GE(uv, 0);
}

TEST(SkinPackingTest, OneChartIsScaledToHeightOne)
{
    cSkinMesh mesh;
    mesh.mPositions = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    mesh.mNormals = {{0, 0, 1}};
    AddQuad(mesh, 0, 1, 2, 3, 0);
    Prepare(mesh);
    mesh.GrowCharts();
    // The padding of 0.5 goes on all four sides of the 1 x 2 chart.
    mesh.PackCharts(0.5f);
    // Padded box 2 x 3, moved by (0.5, 0.5) and scaled by 1/3.
    ExpectBox(*mesh.mCharts[0], 0.0f, 0.0f, 2.0f / 3.0f, 1.0f);
    for (int32_t k = 0; k < mesh.CornerCount(); ++k)
    {
        const SkinVector3 p = mesh.mPositions[mesh.mCornerPosition[size_t(k)]];
        const SkinVector2 uv = mesh.mUvs[size_t(mesh.mCornerUv[size_t(k)])];
        // The box includes the padding but the coordinates stay inside it: u runs from 1/6 to 1/2
        // while the box reaches from 0 to 2/3.
        EXPECT_NEAR(uv.x, (p.x + 0.5f) / 3.0f, 1e-6f);
        EXPECT_NEAR(uv.y, (p.y + 0.5f) / 3.0f, 1e-6f);
    }
}

TEST(SkinPackingTest, TwoShelvesNestWithTheFirstReversed)
{
    // Area 13, limit 1.1 * sqrt(13) = 3.97: the 1 x 4 and 2 x 3 charts share a shelf, the
    // 1.5 x 2 chart opens the second, which hangs one unit into the gap over the 2 x 3 chart.
    cSkinMesh mesh;
    cSkinChart* a1 = AddReserved(mesh, 1.0f, 4.0f);
    cSkinChart* a2 = AddReserved(mesh, 2.0f, 3.0f);
    cSkinChart* b1 = AddReserved(mesh, 1.5f, 2.0f);
    // The first two widths add up to 3, and 1.5 more would pass the limit. Reversing that shelf
    // puts its tallest chart at the right, which leaves the one-unit gap at the left, under the
    // second shelf: 4 + 2 - 1 = 5.
    mesh.PackCharts(0.0f);
    // Atlas 3 x 5, scale 0.2.
    ExpectBox(*a2, 0.0f, 0.0f, 0.4f, 0.6f);
    ExpectBox(*a1, 0.4f, 0.0f, 0.6f, 0.8f);
    ExpectBox(*b1, 0.0f, 0.6f, 0.3f, 1.0f);
}

TEST(SkinPackingTest, ThirdShelfSitsOnTheFirstPair)
{
    // Squares of sides 3, 2.9 and 2.8: no two fit one shelf (limit 1.1 * sqrt(25.25) = 5.53).
    cSkinMesh mesh;
    cSkinChart* a = AddReserved(mesh, 3.0f, 3.0f);
    cSkinChart* b = AddReserved(mesh, 2.9f, 2.9f);
    cSkinChart* c = AddReserved(mesh, 2.8f, 2.8f);
    // Even the two smallest do not fit side by side: 2.9 + 2.8 = 5.7 is over the limit. The
    // shelves stack at 0, 3 and 5.9, and 5.9 + 2.8 = 8.7.
    mesh.PackCharts(0.0f);
    // Pair height 5.9 (no nesting: the two overlap fully), atlas 3 x 8.7.
    const float s = 1.0f / 8.7f;
    ExpectBox(*a, 0.0f, 0.0f, 3.0f * s, 3.0f * s);
    ExpectBox(*b, 0.0f, 3.0f * s, 2.9f * s, 5.9f * s);
    ExpectBox(*c, 0.0f, 5.9f * s, 2.8f * s, 1.0f);
}

TEST(SkinPackingTest, WideChartIsTurnedWithoutMirroring)
{
    cSkinMesh mesh;
    mesh.mPositions = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    mesh.mNormals = {{0, 0, 1}};
    AddQuad(mesh, 0, 1, 2, 3, 0);
    Prepare(mesh);
    mesh.GrowCharts();
    std::vector<float> before;
    // Taken before packing, as packing rewrites the coordinates in place.
    for (int32_t t = 0; t < 2; ++t)
        before.push_back(SignedUvArea(mesh, t));
    cSkinChart& chart = *mesh.mCharts[0];
    // An extra coordinate kept on the chart itself; it has to make the same turn as the corners'
    // coordinates or it would point at the wrong texel.
    chart.mExtraUvs.push_back(SkinChartExtraUv{{0, 0, 0}, 2.0f, 0.0f});
    mesh.PackCharts(0.0f);
    ExpectBox(chart, 0.0f, 0.0f, 0.5f, 1.0f);
    // The flag is clear once packing has turned the coordinates and the box.
    EXPECT_EQ(chart.mFlags & cSkinChart::kFlagQuarterTurn, 0);
    // (u, v) -> ((1 - v) / 2, u / 2).
    const float expected[4][2] = {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    for (int32_t k = 0; k < mesh.CornerCount(); ++k)
    {
        const uint32_t p = mesh.mCornerPosition[size_t(k)];
        const SkinVector2 uv = mesh.mUvs[size_t(mesh.mCornerUv[size_t(k)])];
        EXPECT_NEAR(uv.x, expected[p][0], 1e-6f);
        EXPECT_NEAR(uv.y, expected[p][1], 1e-6f);
    }
    // (2, 0) goes to ((1 - 0) / 2, 2 / 2) = (0.5, 1).
    EXPECT_NEAR(chart.mExtraUvs[0].mU, 0.5f, 1e-6f);
    EXPECT_NEAR(chart.mExtraUvs[0].mV, 1.0f, 1e-6f);
    for (int32_t t = 0; t < 2; ++t)
        EXPECT_GT(SignedUvArea(mesh, t) * before[size_t(t)], 0.0f);
}

TEST(SkinPackingTest, ReservedChartMovesNoCoordinate)
{
    cSkinMesh mesh;
    // The mesh has no triangles, so this coordinate belongs to no corner; packing must rescale the
    // reserved box and leave it alone.
    mesh.mUvs = {{7.0f, 9.0f}};
    mesh.mUvOwners = {{-1, 0}};
    AddReserved(mesh, 1.0f, 1.0f);
    mesh.PackCharts(0.006f);
    EXPECT_FLOAT_EQ(mesh.mUvs[0].x, 7.0f);
    EXPECT_FLOAT_EQ(mesh.mUvs[0].y, 9.0f);
    // The padded side 1.012 is what gets scaled to 1, so the box fills the square exactly.
    ExpectBox(*mesh.mCharts[0], 0.0f, 0.0f, 1.0f, 1.0f);
}

TEST(SkinPackingTest, RandomChartsFillTheUnitSquareWithoutOverlap)
{
    // A fixed seed, so a failure can be repeated.
    std::mt19937 rng(223);
    std::uniform_real_distribution<float> side(0.01f, 1.0f);
    cSkinMesh mesh;
    for (int i = 0; i < 200; ++i)
        AddReserved(mesh, side(rng), side(rng));
    mesh.PackCharts(0.006f);
    float longest = 0.0f;
    const float eps = 1e-5f;
    for (const cSkinChart* c : mesh.mCharts)
    {
        EXPECT_GE(c->mUMin, -eps);
        EXPECT_GE(c->mVMin, -eps);
        EXPECT_LE(c->mUMax, 1.0f + eps);
        EXPECT_LE(c->mVMax, 1.0f + eps);
        // Wide charts are turned upright, so no box is wider than it is high.
        EXPECT_GE(c->mVMax - c->mVMin, c->mUMax - c->mUMin - eps);
        longest = std::max({longest, c->mUMax, c->mVMax});
    }
    // At least one direction fills the square; a smaller scale would waste texture space and still
    // pass the range checks above.
    EXPECT_NEAR(longest, 1.0f, 1e-5f);
    for (size_t i = 0; i < mesh.mCharts.size(); ++i)
        for (size_t j = i + 1; j < mesh.mCharts.size(); ++j)
        {
            const cSkinChart& a = *mesh.mCharts[i];
            const cSkinChart& b = *mesh.mCharts[j];
            // Two boxes are apart when one ends before the other begins in u or in v; eps lets
            // neighbours touch despite rounding.
            const bool apart = a.mUMax <= b.mUMin + eps || b.mUMax <= a.mUMin + eps || a.mVMax <= b.mVMin + eps ||
                               b.mVMax <= a.mVMin + eps;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

// A bumpy 8 x 6 grid (heights and normals varying per position) grown and packed, its frames
// compared with the model.
TEST(SkinChartsTest, TangentFramesMatchTheModel)
{
    cSkinMesh mesh;
    const int n = 8, m = 6;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
        {
            const float x = 0.3f * float(i) + 0.05f * float(j), y = 0.25f * float(j);
            // The heights and normals are independent formulas, as the frames are computed from
            // whatever normals the mesh holds.
            const float z = 0.4f * std::sin(float(i) * 0.9f) * std::cos(float(j) * 0.7f);
            mesh.mPositions.push_back(SkinVector3{x, y, z});
            const float nx = -0.3f * std::cos(float(i) * 0.9f), ny = 0.2f * std::sin(float(j) * 0.7f);
            const float len = std::sqrt(nx * nx + ny * ny + 1.0f);
            mesh.mNormals.push_back(SkinVector3{nx / len, ny / len, 1.0f / len});
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n) + 2, d = a + uint32_t(n) + 1;
            for (uint32_t p : {a, b, c, a, c, d})
            {
                // A corner uses one index for position and normal, so neighbouring cells agree
                // along their common edges and no normal seam arises.
                mesh.mCornerPosition.push_back(p);
                mesh.mCornerNormal.push_back(p);
            }
        }
    Prepare(mesh);
    mesh.GrowCharts();
    mesh.PackCharts(0.006f);
    mesh.BuildTangentFrames();
    ASSERT_EQ(mesh.mTangentFrames.size(), mesh.mUvs.size());

    const Zo::Test::ScratchDirectory folder; // the model's files, removed however the test ends
    ASSERT_FALSE(folder.Path().empty());
    const std::string input = folder / "in.txt", output = folder / "out.txt";
    {
        // The block closes the stream, so the whole input is on disk before the script starts.
        std::ofstream in(input);
        // Nine significant digits carry a float through text without loss, so the model works on
        // the same values.
        in.precision(9);
        for (const SkinVector3& p : mesh.mPositions)
            in << "position " << p.x << " " << p.y << " " << p.z << "\n";
        for (const SkinVector3& q : mesh.mNormals)
            in << "normal " << q.x << " " << q.y << " " << q.z << "\n";
        for (size_t i = 0; i < mesh.mUvs.size(); ++i)
            in << "uv " << mesh.mUvs[i].x << " " << mesh.mUvs[i].y << " " << mesh.mUvOwners[i].mChart << " "
               << mesh.mUvOwners[i].mCorner << "\n";
        for (int32_t k = 0; k < mesh.CornerCount(); ++k)
            in << "corner " << mesh.mCornerPosition[size_t(k)] << " " << mesh.mCornerNormal[size_t(k)] << " "
               << mesh.mCornerUv[size_t(k)] << "\n";
    }
    const std::string script = QmTest::TestPath("QM_SOURCE_DIR") + "/skinner/tests/support/tangent_model.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + input + "' '" + output + "'";
    // A missing interpreter or a script that exits with an error stops the test here, before its
    // output is read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream model(output);
    for (size_t i = 0; i < mesh.mTangentFrames.size(); ++i)
    {
        std::string line;
        // The output is read as one line of six numbers per coordinate, in the order of mUvs: the
        // tangent, then the bitangent. A line too few fails.
        ASSERT_TRUE(std::getline(model, line));
        std::istringstream fields(line);
        const SkinTangentFrame& f = mesh.mTangentFrames[i];
        const float mine[6] = {f.mTangent[0], f.mTangent[1], f.mTangent[2], f.mBitangent[0], f.mBitangent[1], f.mBitangent[2]};
        for (float value : mine)
        {
            double expected = 0.0;
            ASSERT_TRUE(fields >> expected) << "uv " << i;
            EXPECT_NEAR(value, expected, 2e-5) << "uv " << i;
        }
    }
}

// A corner that names a position, normal or coordinate the mesh does not have is refused by
// every step that walks the corners, before any list is read past its end.
TEST(SkinChartsTest, CornersNamingMissingEntriesAreRefusedBeforeAnyWalk)
{
    // One way to spoil an otherwise valid cube; the lambdas capture nothing and so convert to
    // plain function pointers. The bad values are the first ones out of range: the cube has
    // positions 0 to 7 and normals 0 to 5, and before growing it has no coordinates, so even index
    // 0 is past the end. The last case leaves 35 corners, which do not divide by three.
    struct Case
    {
        const char* what;
        void (*spoil)(cSkinMesh&);
    } cases[] = {
        {"position", [](cSkinMesh& m) { m.mCornerPosition[4] = 8; }},
        {"normal", [](cSkinMesh& m) { m.mCornerNormal[7] = 6; }},
        {"coordinate", [](cSkinMesh& m) { m.mCornerUv.assign(m.mCornerPosition.size(), -1), m.mCornerUv[2] = 0; }},
        {"a corner short of a triangle", [](cSkinMesh& m) { m.mCornerPosition.pop_back(); }},
    };
    for (const Case& c : cases) {
        cSkinMesh mesh;
        MakeCube(mesh);
        // The untouched cube has to pass first, so that the refusal below can be put down to the
        // spoiled entry.
        ASSERT_TRUE(mesh.CornersInRange()) << c.what;
        c.spoil(mesh);
        EXPECT_FALSE(mesh.CornersInRange()) << c.what;
        // The refusal shows in the lists, which stay empty.
        mesh.BuildAdjacency();
        EXPECT_TRUE(mesh.mCornerTwin.empty()) << c.what;
        EXPECT_TRUE(mesh.mPositionCorner.empty()) << c.what;
        // Called although no adjacency exists: growing has to refuse by itself and not rely on the
        // step before it.
        mesh.GrowCharts();
        EXPECT_TRUE(mesh.mCharts.empty()) << c.what;
    }
}

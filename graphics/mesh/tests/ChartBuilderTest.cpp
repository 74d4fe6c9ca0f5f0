/*
 * Checks how triangles that share edges are merged into charts. ClusterCost prices the merge of
 * two clusters, BuildCharts merges across shared edges while the cost is below the threshold, and
 * ProjectCharts then writes texture coordinates for the resulting charts. BuildCharts takes the
 * cost mode from the application property list, which the tests share, so a mode has to be set
 * before the call. BuildAdjacency, which pairs opposite edges, is tested on its own.
 */
#include "graphics/mesh/ChartBuilder.h"

#include "graphics/mesh/tests/ChartFixtures.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace MeshTest;
using ChartTest::TriangleMesh;

// Removes the cost mode after each test, since a value left in the shared property list would
// change the merges of later tests that rely on the default.
class ChartBuilderTest : public ::testing::Test
{
protected:
    void SetMode(int32_t mode) { AppPropertyList().SetInt32(kPropChartCostMode, mode); }
    void TearDown() override { AppPropertyList().RemoveProperty(kPropChartCostMode); }
};

// Two triangles folded along x by more than a right angle: their normals face apart.
const std::vector<float> kFold = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1};
// The second triangle runs along edge 0-1 in the opposite direction, which is what makes it a
// shared edge.
const std::vector<uint32_t> kFoldTriangles = {0, 1, 2, 1, 0, 3};

TEST(ClusterCostTest, FormulasByMode)
{
    struct Case
    {
        float na[3];
        float areaA;
        float nb[3];
        float areaB;
        int32_t mode;
        float cost;
    };
    // Mode 2 uses the cosine between the normals, so clusters facing apart cost less than zero:
    // the last case gives -0.8. A small total area scales the cosine down.
    const Case cases[] = {
        {{0, 0, 1}, 1, {0, 0, -1}, 1, 0, 1000.0f},   // cancelling area vectors
        {{0, 0, 0}, 0, {0, 0, 1}, 1, 0, 0.0f},       // a zero-area cluster merges freely
        {{0, 0, 0}, 0, {0, 0, 0}, 0, 1, 1000.0f},    // two zero-area clusters
        {{0, 0, 1}, 1, {0, 0, 1}, 1, 0, 0.0f},       // coplanar
        {{0, 0, 1}, 1, {1, 0, 0}, 1, 0, 0.8284271f}, // (2 - 2/sqrt 2) * 2 / sqrt 2
        {{0, 0, 1}, 1, {1, 0, 0}, 1, 1, 1.0f},
        {{0, 0, 1}, 1, {1, 0, 0}, 1, 2, 0.0f},
        {{0, 0, 1}, 0.02f, {0, 0, 1}, 0.03f, 2, 0.5f}, // c = 1 scaled by 0.05 / 0.1
        {{0, 0, 1}, 1, {0, 0.6f, -0.8f}, 1, 2, -0.8f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ChartBuilder::ClusterCost(c.na, c.areaA, c.nb, c.areaB, c.mode), c.cost, 1e-6)
            << "mode " << c.mode << " cost " << c.cost;
}

TEST_F(ChartBuilderTest, ThresholdAndModeDecideTheMerges)
{
    struct Case
    {
        int32_t mode;
        float threshold;
        size_t charts;
    };
    // The normals (0, 0, 1) and (0, 1, -1) / sqrt 2 have the cosine -0.71. Mode 2 costs that much,
    // which is below 0, and merges. Modes 0 and 1 give a positive cost, so they need the negative
    // threshold, which lifts the limit.
    for (const Case& c : {Case{0, 0.0f, 2}, Case{1, 0.0f, 2}, Case{2, 0.0f, 1}, Case{0, -1.0f, 1}, Case{1, -1.0f, 1}}) {
        SetMode(c.mode);
        MeshHolder mesh;
        TriangleMesh(*mesh, kFold, kFoldTriangles);
        ChartBuilder builder;
        builder.BuildCharts(mesh.mMesh, c.threshold);
        EXPECT_EQ(builder.Charts().size(), c.charts) << c.mode << " " << c.threshold;
    }
}

TEST_F(ChartBuilderTest, ANegativeThresholdMakesOneChartPerConnectedSet)
{
    // A unit cube (12 triangles) and, apart from it, a flat 2 x 2 grid (8 triangles).
    std::vector<float> positions;
    std::vector<uint32_t> triangles;
    ChartTest::AppendCube(positions, triangles, 0, 0, 0);
    ChartTest::AppendGrid(positions, triangles, 2, 10, 0);
    MeshHolder mesh;
    TriangleMesh(*mesh, positions, triangles);
    ChartBuilder builder;
    builder.BuildCharts(mesh.mMesh, -1.0f);
    ASSERT_EQ(builder.Charts().size(), 2u);
    EXPECT_EQ(builder.Charts()[0].mFaceCount, 12);
    EXPECT_EQ(builder.Charts()[1].mFaceCount, 8);
    // Charts store their faces back to back, so the grid's chart starts after the cube's 12.
    EXPECT_EQ(builder.Charts()[1].mFaceStart, 12);
    // The grid's chart: its normal is +Z and its centre the grid's middle.
    EXPECT_NEAR(builder.Charts()[1].mNormal[2], 1.0f, 1e-6);
    EXPECT_NEAR(builder.Charts()[1].mCentre[0], 11.0f, 1e-5);
    EXPECT_NEAR(builder.Charts()[1].mArea, 4.0f, 1e-5);

    // With 0 nothing merges, not even the coplanar grid triangles.
    ChartBuilder none;
    none.BuildCharts(mesh.mMesh, 0.0f);
    // Coplanar triangles cost exactly 0, which is not below the threshold 0, so 12 + 8 charts are
    // left.
    EXPECT_EQ(none.Charts().size(), 20u);
}

TEST_F(ChartBuilderTest, CancellingClustersMergeOnlyAboveAThousand)
{
    // One triangle and its mirror share all three edges.
    const std::vector<float> p = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case
    {
        float threshold;
        size_t charts;
    };
    // The cost is exactly 1000 and must be below the threshold, so 1000 keeps two charts and 1001
    // merges them.
    for (const Case& c : {Case{1000.0f, 2}, Case{1001.0f, 1}, Case{-1.0f, 1}}) {
        MeshHolder mesh;
        TriangleMesh(*mesh, p, {0, 1, 2, 1, 0, 2});
        ChartBuilder builder;
        builder.BuildCharts(mesh.mMesh, c.threshold);
        EXPECT_EQ(builder.Charts().size(), c.charts) << c.threshold;
    }
}

TEST_F(ChartBuilderTest, AZeroAreaTriangleMergesFirst)
{
    // Triangle 1 is a sliver on triangle 0's edge; triangle 2 is folded up from triangle 0.
    const std::vector<float> p = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0, 0, 0, 0.5f, 1};
    MeshHolder mesh;
    TriangleMesh(*mesh, p, {0, 1, 2, 1, 0, 3, 0, 2, 4});
    ChartBuilder builder;
    // Vertex 3 lies on edge 0-1, so triangle 1 has no area and merges at cost 0. Triangle 2 stands
    // at a right angle to triangle 0, which costs more than 1e-6 and keeps it apart.
    builder.BuildCharts(mesh.mMesh, 1e-6f);
    ASSERT_EQ(builder.Charts().size(), 2u);
    EXPECT_EQ(builder.Charts()[0].mFaceCount, 2);
    EXPECT_EQ(builder.ChartFaces(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ChartBuilderTest, NoPartsOrNoPositionIndexArrayGiveNoCharts)
{
    MeshHolder empty;
    ChartBuilder a;
    a.BuildCharts(empty.mMesh, -1.0f);
    EXPECT_TRUE(a.Charts().empty());

    // Part 0 draws from a normal stream only; the positions belong to part 1.
    MeshHolder mesh;
    TriangleMesh(*mesh, kFold, kFoldTriangles);
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
    // Inserting at the front moves the position part to number 1, so its groups have to be
    // renumbered before part 0 gets a group of its own.
    mesh->mParts.insert(mesh->mParts.begin(), Part({1}, 4, Indices({0, 1, 2, 1, 0, 3}, 4)));
    for (MeshPrimitiveGroup& g : mesh->mPrimitiveGroups)
        ++g.mPart;
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 6, 0});
    ChartBuilder b;
    b.BuildCharts(mesh.mMesh, -1.0f);
    EXPECT_TRUE(b.Charts().empty());
    b.ProjectCharts(1, true, true);
    EXPECT_LT(mesh->FindStream(kUsageTexCoord, 1), 0);
}

TEST_F(ChartBuilderTest, TrianglesWithoutNeighboursAreChartsOfTheirOwn)
{
    // No edge is shared, so nothing is ever merged; each triangle still needs its place.
    MeshHolder mesh;
    TriangleMesh(*mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0}, {0, 1, 2, 3, 4, 5});
    ChartBuilder builder;
    builder.BuildCharts(mesh.mMesh, -1.0f);
    ASSERT_EQ(builder.Charts().size(), 2u);
    builder.ProjectCharts(1, true, true);
    EXPECT_EQ(builder.ChartVertexCount(), 6);
    EXPECT_GE(mesh->FindStream(kUsageTexCoord, 1, kTypeVector2), 0);
    EXPECT_TRUE(mesh->IsWellFormed());
}

TEST(ChartAdjacencyTest, AThirdTriangleOnAnEdgeStaysABoundary)
{
    const std::vector<float> p = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1};
    MeshHolder mesh;
    // Corners 0, 3 and 6 start the edges 0-1, 1-0 and 1-0. The first opposite pair, 0 and 3,
    // become twins; corner 6 finds its partner taken and keeps -1.
    TriangleMesh(*mesh, p, {0, 1, 2, 1, 0, 3, 1, 0, 4});
    BuildAdjacency(*mesh);
    std::vector<int32_t> twins;
    const RefCountedArray& a = mesh->FindStreamArray(kUsageAdjacencyInfo, 0, kTypeEdgeInfo);
    ASSERT_EQ(a.mCount, 9u);
    for (uint32_t k = 0; k < a.mCount; ++k) {
        int32_t r[2];
        // A record is two 32-bit integers, the second being the twin's corner number or -1.
        std::memcpy(r, a.At(k), 8);
        EXPECT_EQ(r[0], r[1] < 0 ? -1 : 0);
        twins.push_back(r[1]);
    }
    EXPECT_EQ(twins, (std::vector<int32_t>{3, -1, -1, 0, -1, -1, -1, -1, -1}));
}

} // namespace

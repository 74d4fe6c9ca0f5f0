/*
 * Checks a skin mesh made of a few hand-written triangles: interpolation, queries, bounds,
 * appending, copying and clearing. Fill lays down positions, normals and corner indices, and tests
 * then set whatever else they need directly on the mesh's public arrays. Three corners in a row
 * form a triangle, so triangle t has corners 3t to 3t + 2, and the per-corner arrays run parallel
 * to mCornerPosition. Twins come from BuildAdjacency, which has to run after the corners are
 * filled and before an append or copy that should carry them.
 */
#include "skinner/SkinMesh.h"
#include "skinner/SkinTriangleTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Skinner;

namespace {

// A mesh of the given triangles over the given positions, one normal per position.
void Fill(cSkinMesh& mesh, const std::vector<SkinVector3>& positions, const std::vector<uint32_t>& corners)
{
    mesh.mPositions = positions;
    mesh.mCornerPosition = corners;
    // The normal points up for z of 0 or more and down below that, so a query on triangles at z =
    // 0 and z = -1 shows by its normal which one it found.
    for (const SkinVector3& p : positions)
        mesh.mNormals.push_back({0, 0, p.z >= 0 ? 1.0f : -1.0f});
    mesh.mCornerNormal = corners;
}

// Returns a bare heap pointer: one test wraps it in a unique_ptr, the others push it into a mesh's
// mCharts and never delete it themselves.
cSkinChart* Chart(int32_t id, std::vector<int32_t> triangles)
{
    auto* chart = new cSkinChart;
    chart->mId = id;
    chart->mAxis = 4;
    chart->mTriangles = std::move(triangles);
    chart->mUserList0 = {7};
    chart->mExtraUvs.push_back({{1, 2, 3}, 0.25f, 0.5f});
    chart->mUMax = 1.0f;
    chart->mVertices.push_back({1, 2, 3});
    chart->mCornerVertex = {0, 0, 0};
    return chart;
}

} // namespace

TEST(SkinMeshTest, CornerSteps)
{
    EXPECT_EQ(NextCorner(0), 1);
    EXPECT_EQ(NextCorner(1), 2);
    EXPECT_EQ(NextCorner(2), 0);
    EXPECT_EQ(PrevCorner(0), 2);
    EXPECT_EQ(PrevCorner(4), 3);
    EXPECT_EQ(PrevCorner(5), 4);
    EXPECT_EQ(NextCorner(5), 3);
}

TEST(SkinMeshTest, NewMeshIsEmptyWithEmptyBounds)
{
    cSkinMesh mesh;
    EXPECT_EQ(mesh.GetRefCount(), 0);
    EXPECT_EQ(mesh.TriangleCount(), 0);
    // An empty box is inverted: the minimum starts at the largest float and the maximum at the
    // lowest, so the first position taken in replaces both.
    EXPECT_EQ(mesh.mBoundsMin[0], 3.4028235e38f);
    EXPECT_EQ(mesh.mBoundsMax[1], -3.4028235e38f);
    EXPECT_EQ(mesh.TriangleTree(), nullptr);
}

TEST(SkinMeshTest, InterpolatePositionAndNormal)
{
    cSkinMesh mesh;
    Fill(mesh, {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, {0, 1, 2});
    mesh.mNormals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const SkinVector3 a = mesh.InterpolatePosition(0, 0, 0), b = mesh.InterpolatePosition(0, 1, 0);
    // The three corners weigh 1 - u - v, u and v. With u = 0.25 and v = 0.5 the first corner keeps
    // 0.25, so m.x = 0.25 + 1 + 3.5 = 4.75 and m.z = 0.75 + 1.5 + 5 = 7.25.
    const SkinVector3 c = mesh.InterpolatePosition(0, 0, 1), m = mesh.InterpolatePosition(0, 0.25f, 0.5f);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 3.0f);
    EXPECT_EQ(b.x, 4.0f);
    EXPECT_EQ(b.y, 5.0f);
    EXPECT_EQ(c.z, 10.0f);
    EXPECT_FLOAT_EQ(m.x, 0.25f * 1 + 0.25f * 4 + 0.5f * 7);
    EXPECT_FLOAT_EQ(m.z, 0.25f * 3 + 0.25f * 6 + 0.5f * 10);
    const SkinVector3 n = mesh.InterpolateNormal(0, 0.5f, 0.5f); // (0, 1, 1) / sqrt 2
    EXPECT_FLOAT_EQ(n.x, 0.70710677f);
    EXPECT_FLOAT_EQ(n.y, 0.70710677f);
    EXPECT_EQ(n.z, 0.0f);
}

TEST(SkinMeshTest, RayHitOnAMeshWithoutNormalsGivesAZeroNormal)
{
    cSkinMesh mesh;
    mesh.mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.mCornerPosition = {0, 1, 2};
    const float origin[3] = {0.2f, 0.2f, 1}, down[3] = {0, 0, -1};
    // The fives are there to be overwritten: a zero shows that the hit wrote the normal. The null
    // pointers show that outputs the caller does not want may be left out.
    float normal[3] = {5, 5, 5};
    ASSERT_TRUE(mesh.RayHit(origin, down, true, nullptr, nullptr, nullptr, nullptr, normal));
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 0.0f);
}

// The axis is the largest part of the face normal in size, numbered 0 to 5 as +x, -x, +y, -y, +z,
// -z. On a tie the later axis wins: y over x, and z over both.
TEST(SkinMeshTest, TriangleAxis)
{
    struct Case
    {
        std::vector<SkinVector3> p;
        int32_t axis;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 4},       // z = 0, counter-clockwise from +z
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 5},       // the other way
        {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},       // +x
        {{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, 1},       // -x
        {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 2},       // +y
        {{{0, 0, 0}, {1, -1, 0}, {0, 0, 1}}, 3},      // n = (-1, -1, 0): |n.x| = |n.y| gives y
        {{{0, 0, 0}, {-1, 1, 0.2f}, {0, 0, 1}}, 2},   // n = (1, 1, 0): y again
        {{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}, 4},       // n = (-1, -1, 1): all equal gives z
    };
    for (const Case& c : cases)
    {
        cSkinMesh mesh;
        Fill(mesh, c.p, {0, 1, 2});
        EXPECT_EQ(mesh.GetTriangleAxis(0), c.axis) << (&c - cases);
    }
}

TEST(SkinMeshTest, BoundsAndClear)
{
    cSkinMesh mesh;
    Fill(mesh, {{1, -2, 3}, {-4, 5, 0}, {2, 2, 9}}, {0, 1, 2});
    const float* lo = mesh.UpdateBounds();
    EXPECT_EQ(lo, mesh.mBoundsMin);
    EXPECT_EQ(mesh.mBoundsMin[0], -4.0f);
    EXPECT_EQ(mesh.mBoundsMin[1], -2.0f);
    EXPECT_EQ(mesh.mBoundsMin[2], 0.0f);
    EXPECT_EQ(mesh.mBoundsMax[0], 2.0f);
    EXPECT_EQ(mesh.mBoundsMax[1], 5.0f);
    EXPECT_EQ(mesh.mBoundsMax[2], 9.0f);
    mesh.mCharts.push_back(Chart(0, {0}));
    mesh.mChartVertexTotal = 3;
    mesh.mBuildStage = 2;
    mesh.mPositionAttributes = {1, 2, 3};
    mesh.mUserList0 = {1};
    mesh.BuildAdjacency();
    const size_t hashSlots = mesh.mEdgeHash.size();
    // The tree is built from raw pointers to the mesh's arrays, so both must be filled first;
    // taking the address of mPositions[0] needs at least one position.
    mesh.SetTriangleTree(std::make_unique<SkinTriangleTree>(&mesh.mPositions[0].x, mesh.mCornerPosition.data()));
    mesh.Clear();
    EXPECT_TRUE(mesh.mPositions.empty());
    EXPECT_TRUE(mesh.mCornerPosition.empty());
    EXPECT_TRUE(mesh.mCornerTwin.empty());
    EXPECT_TRUE(mesh.mCharts.empty());
    EXPECT_TRUE(mesh.mPositionAttributes.empty());
    EXPECT_TRUE(mesh.mUserList0.empty());
    EXPECT_EQ(mesh.mChartVertexTotal, 0);
    EXPECT_EQ(mesh.mBuildStage, 0);
    EXPECT_EQ(mesh.TriangleTree(), nullptr);
    EXPECT_EQ(mesh.mEdgeHash.size(), hashSlots); // the edge hash keeps its storage
    mesh.UpdateBounds();
    EXPECT_EQ(mesh.mBoundsMin[0], 3.4028235e38f);
    EXPECT_EQ(mesh.mBoundsMin[2], 3.4028235e38f);
    EXPECT_EQ(mesh.mBoundsMax[0], -3.4028235e38f);
    EXPECT_EQ(mesh.mBoundsMax[2], -3.4028235e38f);
}

TEST(SkinMeshTest, QueriesOnAnEmptyMesh)
{
    cSkinMesh mesh;
    const float origin[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    int32_t triangle = 77;
    float t = 5, uv[2] = {5, 5}, position[3] = {5, 5, 5}, normal[3] = {5, 5, 5};
    // A miss leaves the outputs alone: the 77 and the fives put in beforehand are still there.
    EXPECT_FALSE(mesh.RayHit(origin, down, false, &triangle, &t, uv, position, normal));
    EXPECT_EQ(triangle, 77);
    EXPECT_EQ(t, 5.0f);
    EXPECT_EQ(uv[0], 5.0f);
    EXPECT_EQ(position[0], 5.0f);
    EXPECT_EQ(normal[0], 5.0f);
    float distance = 0;
    mesh.ClosestPoint(origin, &distance, &triangle, uv, position, normal);
    // Unlike a missed ray, ClosestPoint does write distance and triangle when it finds nothing.
    // The distance is then the square root of the largest float, so a triangle of -1 is the clear
    // sign of no result.
    EXPECT_EQ(distance, 1.8446743e19f);
    EXPECT_EQ(triangle, -1);
    EXPECT_EQ(uv[0], 5.0f);
    EXPECT_EQ(position[0], 5.0f);
    EXPECT_EQ(normal[0], 5.0f);
}

TEST(SkinMeshTest, RayHitAndClosestPointOutputs)
{
    cSkinMesh mesh;
    // Two squares' worth: a triangle at z = 0 and one at z = -1 under it.
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {3, 4, 5, 0, 1, 2});
    // The direction has length 0.5 and t counts multiples of it, so going from z = 2 to z = 0
    // gives t = 2 / 0.5 = 4, not the distance 2.
    const float origin[3] = {0.25f, 0.5f, 2}, down[3] = {0, 0, -0.5f};
    int32_t triangle = -1;
    float t = 0, uv[2], position[3], normal[3];
    ASSERT_TRUE(mesh.RayHit(origin, down, true, &triangle, &t, uv, position, normal));
    EXPECT_EQ(triangle, 1); // the nearer one, though listed second
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_FLOAT_EQ(position[0], 0.25f);
    EXPECT_FLOAT_EQ(position[1], 0.5f);
    EXPECT_FLOAT_EQ(position[2], 0.0f);
    EXPECT_FLOAT_EQ(normal[2], 1.0f);
    float distance = 0;
    // The point lies 0.5 under the z = -1 triangle and 1.5 under the other, so triangle 0 wins.
    // The result is the plain distance; its square would read 0.25.
    const float p[3] = {0.25f, 0.25f, -1.5f};
    mesh.ClosestPoint(p, &distance, &triangle, uv, position, normal);
    EXPECT_EQ(triangle, 0);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    EXPECT_FLOAT_EQ(position[2], -1.0f);
    EXPECT_FLOAT_EQ(normal[2], -1.0f);
}

TEST(SkinMeshTest, AppendToAnEmptyMeshReproducesTheIndices)
{
    cSkinMesh other;
    Fill(other, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    other.BuildAdjacency();
    other.mUvs = {{0, 0}, {1, 1}};
    other.mCornerUv = {0, 1, 0, 1, 1, 0};
    other.mTriangleRegions = {5, 6};
    cSkinMesh mesh;
    // An empty target shifts the indices by nothing. It also takes over the incoming twins
    // although it has none, unlike a filled mesh without twins.
    mesh.Append(other);
    EXPECT_EQ(mesh.mCornerPosition, other.mCornerPosition);
    EXPECT_EQ(mesh.mCornerNormal, other.mCornerNormal);
    EXPECT_EQ(mesh.mCornerUv, other.mCornerUv);
    EXPECT_EQ(mesh.mCornerTwin, other.mCornerTwin);
    EXPECT_EQ(mesh.mPositionCorner, other.mPositionCorner);
    EXPECT_EQ(mesh.mTriangleRegions, other.mTriangleRegions);
    EXPECT_EQ(mesh.mPositions.size(), 4u);
}

// The second mesh's indices move up by what the first one holds: positions by 4, corners by 6,
// triangles by 2, uvs by 3 and charts by 1. Entries of -1 mean none and must stay -1.
TEST(SkinMeshTest, AppendOffsetsIndicesChartsAndMarks)
{
    cSkinMesh mesh; // A: 4 positions, 2 triangles (Q = 6), 3 uvs, 1 chart
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    mesh.BuildAdjacency();
    mesh.mUvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.mUvOwners = {{0, 0}, {0, 1}, {0, 2}};
    mesh.mCornerUv = {0, 1, 2, 2, 1, 0};
    mesh.mCharts.push_back(Chart(0, {0, 1}));
    // Entries hold the bitwise complement of a chart index, so ~0 is stored as -1. Append has to
    // shift the index under the complement: ~1 must become ~2, while adding 1 to the stored -2
    // would give -1, which is chart 0.
    mesh.mTriangleChart = {~0, ~0};

    cSkinMesh m; // M: 3 positions, 1 triangle, 2 charts
    Fill(m, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {0, 1, 2});
    m.BuildAdjacency();
    m.mUvs = {{0.5f, 0.5f}, {0.25f, 0.25f}};
    m.mUvOwners = {{1, 2}, {-1, -1}};
    m.mCornerUv = {0, 1, -1};
    m.mCharts.push_back(Chart(0, {}));
    m.mCharts.push_back(Chart(1, {0}));
    m.mTriangleChart = {~1};
    m.mPositionAttributes = {9, 9, 9};
    m.mTriangleRegions = {0x42};

    mesh.Append(m);
    ASSERT_EQ(mesh.CornerCount(), 9);
    EXPECT_EQ(mesh.mCornerPosition, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
    EXPECT_EQ(mesh.mCornerNormal[8], 6u);
    EXPECT_EQ(mesh.mCornerUv, (std::vector<int32_t>{0, 1, 2, 2, 1, 0, 3, 4, -1}));
    // A corner whose edge has no neighbour is its own twin. The lone triangle's corners 0 to 2
    // pointed at themselves and still do as 6 to 8.
    EXPECT_EQ(mesh.mCornerTwin[6], 6);
    EXPECT_EQ(mesh.mCornerTwin[8], 8);
    EXPECT_EQ(mesh.mPositionCorner[4], m.mPositionCorner[0] + 6);
    ASSERT_EQ(mesh.mUvOwners.size(), 5u);
    EXPECT_EQ(mesh.mUvOwners[3].mChart, 2);
    EXPECT_EQ(mesh.mUvOwners[3].mCorner, 8);
    EXPECT_EQ(mesh.mUvOwners[4].mChart, -1); // no owner stays no owner
    ASSERT_EQ(mesh.mCharts.size(), 3u);
    // A copied chart's mId is its new slot in mCharts, so ids 0 and 1 become 1 and 2 and stay
    // unique.
    EXPECT_EQ(mesh.mCharts[1]->mId, 1);
    EXPECT_EQ(mesh.mCharts[2]->mId, 2);
    EXPECT_EQ(mesh.mCharts[2]->mTriangles, (std::vector<int32_t>{2}));
    EXPECT_EQ(mesh.mCharts[2]->mUserList0, (std::vector<int32_t>{7}));
    EXPECT_EQ(mesh.mCharts[2]->mExtraUvs[0].mV, 0.5f);
    EXPECT_NE(mesh.mCharts[2], m.mCharts[1]); // a copy
    EXPECT_EQ(mesh.mTriangleChart, (std::vector<int32_t>{~0, ~0, ~2}));
    EXPECT_EQ(mesh.mCornerMarks, (std::vector<int32_t>(9, -1)));
    // These lists are joined end to end with no filler for the first mesh, which has none, so the
    // three values do not line up with positions 4 to 6.
    EXPECT_EQ(mesh.mPositionAttributes, (std::vector<uint32_t>{9, 9, 9}));
    EXPECT_EQ(mesh.mTriangleRegions, (std::vector<uint32_t>{0x42}));
}

TEST(SkinMeshTest, AppendWithoutTwinsOnOneSideLeavesNoTwins)
{
    cSkinMesh mesh, m;
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mesh.BuildAdjacency();
    Fill(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // BuildAdjacency never ran on m, so it has no twins to shift. The joined mesh drops the ones
    // it had instead of keeping half a table, and needs a fresh BuildAdjacency.
    mesh.Append(m);
    EXPECT_TRUE(mesh.mCornerTwin.empty());
    mesh.BuildAdjacency();
    EXPECT_EQ(mesh.mCornerTwin.size(), 6u);
}

TEST(SkinMeshTest, CopyLeavesTheHashTreeAndAttributesEmpty)
{
    cSkinMesh mesh;
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mesh.BuildAdjacency();
    mesh.mUvs = {{0, 0}};
    mesh.mTangentFrames = {{{1, 0, 0}, {0, 1, 0}}};
    mesh.mCornerUv = {0, 0, 0};
    mesh.mUvOwners = {{0, 1}};
    mesh.mCharts.push_back(Chart(0, {0}));
    mesh.mTriangleChart = {~0};
    mesh.mCornerMarks = {1, 2, 3};
    mesh.mChartVertexTotal = 3;
    mesh.mPositionMap = {{0, 0}, {0, 1}, {0, 2}};
    mesh.mBuildStage = 3;
    mesh.mTriangleRegions = {4};
    mesh.mPositionAttributes = {1, 2, 3};
    mesh.mAuxiliaryList = {1};
    mesh.mUserList0 = {2};
    mesh.mUserList1 = {3};
    mesh.AddRef();
    mesh.SetTriangleTree(std::make_unique<SkinTriangleTree>(&mesh.mPositions[0].x, mesh.mCornerPosition.data()));

    const cSkinMesh copy(mesh);
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_EQ(copy.mPositions.size(), 3u);
    EXPECT_EQ(copy.mCornerTwin, mesh.mCornerTwin);
    EXPECT_EQ(copy.mPositionCorner, mesh.mPositionCorner);
    EXPECT_EQ(copy.mTangentFrames.size(), 1u);
    EXPECT_EQ(copy.mCornerMarks, mesh.mCornerMarks);
    EXPECT_EQ(copy.mUvOwners[0].mCorner, 1);
    EXPECT_EQ(copy.mTriangleChart, mesh.mTriangleChart);
    EXPECT_EQ(copy.mChartVertexTotal, 3);
    EXPECT_EQ(copy.mPositionMap.size(), 3u);
    EXPECT_EQ(copy.mBuildStage, 3);
    EXPECT_EQ(copy.mTriangleRegions, mesh.mTriangleRegions);
    ASSERT_EQ(copy.mCharts.size(), 1u);
    EXPECT_NE(copy.mCharts[0], mesh.mCharts[0]);
    EXPECT_EQ(copy.mCharts[0]->mVertices[0].mNormal, 2);
    EXPECT_TRUE(copy.mEdgeHash.empty());
    EXPECT_EQ(copy.TriangleTree(), nullptr);
    EXPECT_TRUE(copy.mPositionAttributes.empty());
    EXPECT_TRUE(copy.mAuxiliaryList.empty());
    EXPECT_TRUE(copy.mUserList0.empty());
    EXPECT_TRUE(copy.mUserList1.empty());
    // The mesh lives on the stack, so its reference is given back by the call that does not delete
    // at zero.
    mesh.ReleaseRefNoDelete();
}

TEST(SkinMeshTest, ChartRecordCopiesAndAssigns)
{
    std::unique_ptr<cSkinChart> chart(Chart(3, {1, 2}));
    cSkinChart copy(*chart);
    EXPECT_EQ(copy.mId, 3);
    EXPECT_EQ(copy.mTriangles, chart->mTriangles);
    cSkinChart assigned;
    assigned = copy;
    EXPECT_EQ(assigned.mExtraUvs[0].mWord[2], 3);
    EXPECT_EQ(assigned.mAxis, 4);
    // Growing the source's list afterwards leaves the assigned chart at two triangles, so the
    // vectors are held separately.
    chart->mTriangles.push_back(9);
    EXPECT_EQ(assigned.mTriangles.size(), 2u);
}

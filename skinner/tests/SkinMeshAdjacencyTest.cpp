#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Skinner;

namespace {

// A mesh of triangles over positions that need not exist (the adjacency reads only indices),
// with positions enough for positionCorner.
cSkinMesh MakeMesh(const std::vector<uint32_t>& corners)
{
    cSkinMesh mesh;
    uint32_t top = 0;
    for (uint32_t p : corners)
        top = std::max(top, p + 1);
    mesh.mPositions.resize(top, SkinVector3{0, 0, 0});
    mesh.mCornerPosition = corners;
    return mesh;
}

// The corner of triangle t that owns the edge between positions a and b.
int32_t EdgeCorner(const cSkinMesh& mesh, int32_t t, uint32_t a, uint32_t b)
{
    for (int32_t k = 3 * t; k < 3 * t + 3; ++k)
    {
        const uint32_t from = mesh.mCornerPosition[size_t(k)], to = mesh.mCornerPosition[size_t(NextCorner(k))];
        if ((from == a && to == b) || (from == b && to == a))
            return k;
    }
    return -1;
}

} // namespace

TEST(SkinMeshAdjacencyTest, OneTriangleHasThreeSelfTwins)
{
    cSkinMesh mesh = MakeMesh({0, 1, 2});
    mesh.BuildAdjacency();
    EXPECT_EQ(mesh.mCornerTwin, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(mesh.mNonManifoldEdges.empty());
    // Corners are visited 2, 0, 1: each position keeps the last corner seen there.
    EXPECT_EQ(mesh.mPositionCorner, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.mEdgeHash.size(), 32768u);
}

TEST(SkinMeshAdjacencyTest, TwoTrianglesLinkTheirSharedEdgeOnly)
{
    cSkinMesh mesh = MakeMesh({0, 1, 2, 2, 1, 3});
    mesh.BuildAdjacency();
    // Corner 1 owns 1 -> 2, corner 3 owns 2 -> 1.
    EXPECT_EQ(mesh.mCornerTwin, (std::vector<int32_t>{0, 3, 2, 1, 4, 5}));
    EXPECT_TRUE(mesh.mNonManifoldEdges.empty());
}

TEST(SkinMeshAdjacencyTest, SameWayTrianglesSharingPositionsAreTwins)
{
    cSkinMesh mesh = MakeMesh({0, 1, 2, 1, 2, 3}); // both run 1 -> 2
    mesh.BuildAdjacency();
    EXPECT_EQ(mesh.mCornerTwin[1], 3);
    EXPECT_EQ(mesh.mCornerTwin[3], 1);
}

TEST(SkinMeshAdjacencyTest, ThreeTrianglesOnOneEdge)
{
    struct Case
    {
        std::vector<uint32_t> corners;
        int paired[2];  // triangles paired by the resolution
        int boundary;   // the triangle left a boundary
    };
    // Edge 0-1. T1 runs 0 -> 1 in every case.
    const Case cases[] = {
        {{0, 1, 2, 1, 0, 3, 0, 1, 4}, {1, 0}, 2}, // T2 opposite T1, T3 like T1: T2 with T1
        {{0, 1, 2, 0, 1, 3, 1, 0, 4}, {1, 2}, 0}, // T2 and T3 opposite, T1 like T2: T2 with T3
    };
    for (const Case& c : cases)
    {
        cSkinMesh mesh = MakeMesh(c.corners);
        mesh.BuildAdjacency();
        const int32_t k1 = EdgeCorner(mesh, 0, 0, 1), k2 = EdgeCorner(mesh, 1, 0, 1), k3 = EdgeCorner(mesh, 2, 0, 1);
        // The ring T1 -> T3 -> T2 -> T1, listed once by T2's corner.
        EXPECT_EQ(mesh.mCornerTwin[size_t(k1)], k3);
        EXPECT_EQ(mesh.mCornerTwin[size_t(k3)], k2);
        EXPECT_EQ(mesh.mCornerTwin[size_t(k2)], k1);
        EXPECT_EQ(mesh.mNonManifoldEdges, (std::vector<int32_t>{k2}));
        mesh.ResolveNonManifoldEdges();
        EXPECT_TRUE(mesh.mNonManifoldEdges.empty());
        const int32_t corner[3] = {k1, k2, k3};
        const int32_t a = corner[c.paired[0]], b = corner[c.paired[1]], left = corner[c.boundary];
        EXPECT_EQ(mesh.mCornerTwin[size_t(a)], b) << (&c - cases);
        EXPECT_EQ(mesh.mCornerTwin[size_t(b)], a) << (&c - cases);
        EXPECT_EQ(mesh.mCornerTwin[size_t(left)], left) << (&c - cases);
    }
}

TEST(SkinMeshAdjacencyTest, ThreeSameWayTrianglesAllBecomeBoundaries)
{
    cSkinMesh mesh = MakeMesh({0, 1, 2, 0, 1, 3, 0, 1, 4});
    mesh.BuildAdjacency();
    ASSERT_EQ(mesh.mNonManifoldEdges.size(), 1u);
    mesh.ResolveNonManifoldEdges();
    for (int32_t t = 0; t < 3; ++t)
    {
        const int32_t k = EdgeCorner(mesh, t, 0, 1);
        EXPECT_EQ(mesh.mCornerTwin[size_t(k)], k);
    }
}

TEST(SkinMeshAdjacencyTest, FourTrianglesOnOneEdgePairUp)
{
    // T1 0 -> 1, T2 0 -> 1, T3 1 -> 0, T4 1 -> 0: the ring from T2 is T2, T1, T4, T3; T2 pairs
    // with T4, then T1 with T3.
    cSkinMesh mesh = MakeMesh({0, 1, 2, 0, 1, 3, 1, 0, 4, 1, 0, 5});
    mesh.BuildAdjacency();
    ASSERT_EQ(mesh.mNonManifoldEdges.size(), 1u);
    mesh.ResolveNonManifoldEdges();
    const int32_t k1 = EdgeCorner(mesh, 0, 0, 1), k2 = EdgeCorner(mesh, 1, 0, 1);
    const int32_t k3 = EdgeCorner(mesh, 2, 0, 1), k4 = EdgeCorner(mesh, 3, 0, 1);
    EXPECT_EQ(mesh.mCornerTwin[size_t(k2)], k4);
    EXPECT_EQ(mesh.mCornerTwin[size_t(k4)], k2);
    EXPECT_EQ(mesh.mCornerTwin[size_t(k1)], k3);
    EXPECT_EQ(mesh.mCornerTwin[size_t(k3)], k1);
}

TEST(SkinMeshAdjacencyTest, EdgeHashProbe)
{
    std::vector<SkinEdgeSlot> table(32768);
    std::memset(table.data(), 0xFF, table.size() * sizeof(SkinEdgeSlot));
    // FNV-1 of the bytes 0, 0, 0, 1 is 0x4B95F514; XOR 2 gives 0x4B95F516: slot 0x7516 = 29974,
    // step ((0x4B95 & 0x7FFE) | 1) = 19349.
    EXPECT_EQ(EdgeHashFind(table.data(), 1, 2), 29974);
    EXPECT_EQ(EdgeHashFind(table.data(), 0x123456, 0x789ABC), 20305);
    table[29974] = SkinEdgeSlot{7, 7, 0};
    EXPECT_EQ(EdgeHashFind(table.data(), 1, 2), (29974 + 19349) & 0x7FFF);
    table[29974] = SkinEdgeSlot{1, 2, 5};
    EXPECT_EQ(EdgeHashFind(table.data(), 1, 2), 29974);
    // A full table without the edge answers -1; with it somewhere, its slot.
    for (uint32_t i = 0; i < table.size(); ++i)
        table[i] = SkinEdgeSlot{1000000 + i, 2000000 + i, i};
    EXPECT_EQ(EdgeHashFind(table.data(), 1, 2), -1);
    table[12345] = SkinEdgeSlot{1, 2, 9};
    EXPECT_EQ(EdgeHashFind(table.data(), 1, 2), 12345);
}

TEST(SkinMeshAdjacencyTest, LargeClosedMeshBuildsCorrectTwins)
{
    // A torus of 150 x 100 quads: 30,000 triangles, 45,000 edges, more than the 32768 slots.
    const uint32_t columns = 150, rows = 100;
    std::vector<uint32_t> corners;
    auto at = [&](uint32_t x, uint32_t y) { return (y % rows) * columns + (x % columns); };
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
        {
            const uint32_t quad[6] = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)};
            corners.insert(corners.end(), quad, quad + 6);
        }
    cSkinMesh mesh = MakeMesh(corners);
    ASSERT_EQ(mesh.TriangleCount(), 30000);
    mesh.BuildAdjacency();
    EXPECT_TRUE(mesh.mNonManifoldEdges.empty());
    EXPECT_GT(mesh.mEdgeHash.size(), 32768u);
    for (int32_t k = 0; k < mesh.CornerCount(); ++k)
    {
        const int32_t twin = mesh.mCornerTwin[size_t(k)];
        ASSERT_NE(twin, k) << k; // closed: no boundary
        ASSERT_EQ(mesh.mCornerTwin[size_t(twin)], k) << k;
        // Consistently oriented: the twin runs the edge the other way.
        ASSERT_EQ(mesh.mCornerPosition[size_t(twin)], mesh.mCornerPosition[size_t(NextCorner(k))]) << k;
        ASSERT_EQ(mesh.mCornerPosition[size_t(NextCorner(twin))], mesh.mCornerPosition[size_t(k)]) << k;
    }
    for (uint32_t p = 0; p < mesh.mPositions.size(); ++p)
        ASSERT_EQ(mesh.mCornerPosition[size_t(mesh.mPositionCorner[p])], p);
    // Built again on the same (larger) table, the twins are the same.
    const std::vector<int32_t> twins = mesh.mCornerTwin;
    mesh.BuildAdjacency();
    EXPECT_EQ(mesh.mCornerTwin, twins);
}

TEST(SkinMeshAdjacencyTest, TwinsDoNotDependOnTheTableSize)
{
    // A small closed mesh (a tetrahedron pair sharing a face's edges) on the fixed table, against
    // the same mesh built after a large one left a larger table behind.
    const std::vector<uint32_t> corners = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    cSkinMesh small = MakeMesh(corners);
    small.BuildAdjacency();
    EXPECT_EQ(small.mEdgeHash.size(), 32768u);
    for (int32_t k = 0; k < 12; ++k)
        EXPECT_NE(small.mCornerTwin[size_t(k)], k);
    std::vector<uint32_t> big;
    for (uint32_t i = 0; i < 20000; ++i)
        big.insert(big.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    cSkinMesh reused = MakeMesh(big);
    reused.BuildAdjacency();
    EXPECT_GT(reused.mEdgeHash.size(), 32768u);
    reused.mPositions.resize(4);
    reused.mCornerPosition = corners;
    reused.BuildAdjacency();
    EXPECT_EQ(reused.mCornerTwin, small.mCornerTwin);
}

TEST(SkinMeshAdjacencyTest, ResetCharts)
{
    cSkinMesh mesh = MakeMesh({0, 1, 2, 2, 1, 3});
    mesh.mCornerUv = {4, 4};
    mesh.mCharts.push_back(new cSkinChart);
    mesh.mTriangleChart = {~0};
    mesh.ResetCharts();
    EXPECT_EQ(mesh.mCornerUv, (std::vector<int32_t>(6, -1)));
    EXPECT_TRUE(mesh.mCharts.empty());
    EXPECT_EQ(mesh.mTriangleChart, (std::vector<int32_t>{0, 0}));
}

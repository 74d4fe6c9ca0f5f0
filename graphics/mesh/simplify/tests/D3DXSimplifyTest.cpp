#include "graphics/mesh/simplify/D3DXSimplify.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "graphics/mesh/tests/MeshFixtures.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <gtest/gtest.h>

#include <meshoptimizer.h>

namespace {

using namespace MeshTest;
using compat::d3dx9::MeshCall;

constexpr uint32_t kGrid = 8; // quads per side: 128 faces

// Stream numbers of the grid mesh.
enum : uint16_t
{
    kPositions,
    kTexCoords,
    kMaterialIds,   // int32: never carried
    kWideTexCoords, // vector2 in 12-byte elements: left out
};

// An 8 x 8 grid of unit quads in one part with a 16-bit triangle list; its two groups cover
// the right half (subset 7) and then the left half (subset 5). The halves' face lists, in
// the order the grid's list holds them, come back through halves.
void MakeGrid(cMeshData& mesh, std::vector<uint32_t>* halves = nullptr, std::vector<float>* positions = nullptr)
{
    std::vector<float> xyz, uv, wide;
    for (uint32_t y = 0; y <= kGrid; ++y)
        for (uint32_t x = 0; x <= kGrid; ++x) {
            xyz.insert(xyz.end(), {float(x), float(y), 0.0f});
            uv.insert(uv.end(), {float(x) / kGrid, float(y) / kGrid});
            wide.insert(wide.end(), {0, 0, 0});
        }
    std::vector<uint32_t> right, left;
    for (uint32_t y = 0; y < kGrid; ++y)
        for (uint32_t x = 0; x < kGrid; ++x) {
            const uint32_t a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
            (x < kGrid / 2 ? left : right).insert((x < kGrid / 2 ? left : right).end(), {a, b, c, b, d, c});
        }
    std::vector<uint32_t> list = right;
    list.insert(list.end(), left.begin(), left.end());
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(xyz, 3));
    mesh.AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainSurface, Floats(uv, 2));
    mesh.AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({11, 12, 13, 14, 15, 16, 17, 18}));
    RefCountedArray wideArray = Floats(wide, 3);
    mesh.AddOrReplaceStream(kUsageTexCoord, 1, kTypeVector2, kDomainSurface, wideArray);
    const uint32_t vertices = (kGrid + 1) * (kGrid + 1);
    // Multi-indexed: the vertex streams through slot 0 (the vertex itself), the material
    // ids through slot 1 (material 0 everywhere).
    std::vector<uint32_t> identity(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        identity[v] = v;
    MeshPart part = Part({kPositions, kTexCoords, kMaterialIds, kWideTexCoords}, int32_t(vertices), Indices(list, 2),
                         {Indices(identity, 2), Indices(std::vector<uint32_t>(vertices, 0), 2)});
    for (MeshStreamRef& ref : part.mStreamRefs)
        ref.mSlot = ref.mStream == kMaterialIds ? 1 : 0;
    mesh.mParts.push_back(part);
    mesh.mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(right.size()), 7});
    mesh.mPrimitiveGroups.push_back({kMeshTriangleList, 0, int32_t(right.size()), int32_t(list.size()), 5});
    ASSERT_TRUE(mesh.IsWellFormed());
    if (halves) {
        halves[0] = right;
        halves[1] = left;
    }
    if (positions)
        *positions = xyz;
}

// What identifies the mesh's arrays and records: equal snapshots mean nothing was replaced.
std::vector<uintptr_t> Snapshot(const cMeshData& mesh)
{
    std::vector<uintptr_t> out;
    for (const RefSlot32& s : mesh.mStreams)
        out.insert(out.end(), {uintptr_t(s.mData.mData), s.mData.mCount, s.mData.mItemSize});
    for (const MeshPart& p : mesh.mParts) {
        out.insert(out.end(), {uintptr_t(p.mIndices.mData), p.mIndices.mCount, uintptr_t(p.mVertexCount)});
        for (const MeshStreamRef& r : p.mStreamRefs)
            out.insert(out.end(), {r.mStream, r.mSlot});
        for (const RefCountedArray& a : p.mIndexArrays)
            out.push_back(uintptr_t(a.mData));
    }
    for (const MeshPrimitiveGroup& g : mesh.mPrimitiveGroups)
        out.insert(out.end(), {uintptr_t(g.mPrimitiveType), uintptr_t(g.mFirst), uintptr_t(g.mEnd),
                               uintptr_t(g.mSubset)});
    return out;
}

std::vector<uint16_t> ReferencedStreams(const cMeshData& mesh)
{
    std::vector<uint16_t> out;
    for (const MeshStreamRef& r : mesh.mParts[0].mStreamRefs)
        out.push_back(r.mStream);
    return out;
}

class D3DXSimplifyTest : public GraphicsDeviceFixture
{
};

TEST_F(D3DXSimplifyTest, NoShareRemovedKeepsEveryFaceInGroupsOfTheAttributeTable)
{
    MeshHolder mesh;
    MakeGrid(*mesh);
    ASSERT_TRUE(SimplifyWithD3DX(*mesh, 0.0f));
    EXPECT_EQ(mesh->CountPrimitives(), 2 * kGrid * kGrid);
    // Attribute 0 (the first group, subset 7) first; triangle lists only.
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 2u);
    const int32_t half = int32_t(3 * kGrid * kGrid);
    const MeshPrimitiveGroup& a = mesh->mPrimitiveGroups[0];
    const MeshPrimitiveGroup& b = mesh->mPrimitiveGroups[1];
    EXPECT_EQ((std::vector<int32_t>{a.mPrimitiveType, a.mFirst, a.mEnd, a.mSubset}),
              (std::vector<int32_t>{kMeshTriangleList, 0, half, 7}));
    EXPECT_EQ((std::vector<int32_t>{b.mPrimitiveType, b.mFirst, b.mEnd, b.mSubset}),
              (std::vector<int32_t>{kMeshTriangleList, half, 2 * half, 5}));
    // The int32 stream and the stream of the wrong element size are no longer referenced,
    // though the streams themselves stay.
    EXPECT_EQ(ReferencedStreams(*mesh), (std::vector<uint16_t>{kPositions, kTexCoords}));
    EXPECT_EQ(mesh->mStreams[kMaterialIds].mData.mCount, 8u);
    EXPECT_EQ(mesh->mStreams[kPositions].mData.mCount, (kGrid + 1) * (kGrid + 1)); // welded back
    EXPECT_TRUE(mesh->IsWellFormed());
    EXPECT_EQ(compat::d3dx9::LiveObjectCount(), 0u);
}

TEST_F(D3DXSimplifyTest, TheWholeShareAsksForNoFace)
{
    // Each group simplified on its own towards zero faces with its border fixed: the face
    // counts meshoptimizer reaches for the two halves are the outside reference.
    MeshHolder mesh;
    std::vector<uint32_t> halves[2];
    std::vector<float> positions;
    MakeGrid(*mesh, halves, &positions);
    uint32_t expected = 0;
    for (const std::vector<uint32_t>& half : halves) {
        std::vector<uint32_t> out(half.size());
        expected += uint32_t(meshopt_simplify(out.data(), half.data(), half.size(), positions.data(),
                                              positions.size() / 3, 12, 0, 1e30f, meshopt_SimplifyLockBorder,
                                              nullptr) /
                             3);
    }
    ASSERT_LT(expected, 2 * kGrid * kGrid);
    ASSERT_TRUE(SimplifyWithD3DX(*mesh, 1.0f));
    EXPECT_EQ(mesh->CountPrimitives(), expected);
    EXPECT_TRUE(mesh->IsWellFormed());
}

TEST_F(D3DXSimplifyTest, PartsThatCannotBeCarriedAreRefusedUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(cMeshData&)> change;
    };
    const Case cases[] = {
        {"two parts", [](cMeshData& m) { m.mParts.push_back(m.mParts[0]); }},
        {"no part", [](cMeshData& m) { m.mParts.clear(); }},
        {"a line group", [](cMeshData& m) { m.mPrimitiveGroups.push_back({kMeshLineList, 0, 0, 6, 0}); }},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        MakeGrid(*mesh);
        c.change(*mesh);
        const std::vector<uintptr_t> before = Snapshot(*mesh);
        compat::d3dx9::Reset();
        EXPECT_FALSE(SimplifyWithD3DX(*mesh, 0.5f)) << c.name;
        EXPECT_EQ(Snapshot(*mesh), before) << c.name;
        EXPECT_TRUE(compat::d3dx9::MeshCalls().empty()) << c.name;
    }
}

TEST_F(D3DXSimplifyTest, AStripOnlyPartSimplifiesAfterConversion)
{
    // One row of four quads as a strip of ten vertices: eight triangles.
    MeshHolder mesh;
    std::vector<float> xyz;
    std::vector<uint32_t> strip;
    for (uint32_t x = 0; x <= 4; ++x) {
        xyz.insert(xyz.end(), {float(x), 0, 0, float(x), 1, 0});
        strip.insert(strip.end(), {2 * x, 2 * x + 1});
    }
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(xyz, 3));
    mesh->mParts.push_back(Part({0}, 10, Indices(strip, 2)));
    mesh->mPrimitiveGroups.push_back({kMeshTriangleStrip, 0, 0, 10, 3});
    ASSERT_TRUE(SimplifyWithD3DX(*mesh, 0.0f));
    EXPECT_EQ(mesh->CountPrimitives(), 8u);
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleList);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mSubset, 3);
    EXPECT_TRUE(mesh->IsWellFormed());
}

TEST_F(D3DXSimplifyTest, AFailureAtAnyD3DXCallLeavesTheMeshAndReleasesEverything)
{
    std::vector<MeshCall> calls;
    {
        MeshHolder mesh;
        MakeGrid(*mesh);
        compat::d3dx9::Reset();
        ASSERT_TRUE(SimplifyWithD3DX(*mesh, 0.5f));
        calls = compat::d3dx9::MeshCalls();
    }
    ASSERT_GE(calls.size(), 9u); // create, three locks, adjacency, clean, simplify, two locks, table
    for (size_t i = 0; i < calls.size(); ++i) {
        const uint32_t skip = uint32_t(std::count(calls.begin(), calls.begin() + ptrdiff_t(i), calls[i]));
        MeshHolder mesh;
        MakeGrid(*mesh);
        const std::vector<uintptr_t> before = Snapshot(*mesh);
        compat::d3dx9::Reset();
        compat::d3dx9::FailMeshCall(calls[i], skip);
        EXPECT_FALSE(SimplifyWithD3DX(*mesh, 0.5f)) << "call " << i;
        EXPECT_EQ(Snapshot(*mesh), before) << "call " << i;
        EXPECT_EQ(compat::d3dx9::LiveObjectCount(), 0u) << "call " << i;
    }
}

} // namespace

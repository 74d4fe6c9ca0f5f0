#include "graphics/mesh/cut/MeshCutter.h"

#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace MeshTest;
using OV::MeshCutter;
using OV::MeshList;

// Releases a cutter at the end of the scope.
struct CutterHolder
{
    MeshCutter* mCutter;
    explicit CutterHolder(MeshCutter* cutter) : mCutter(cutter) {}
    CutterHolder(const CutterHolder&) = delete;
    CutterHolder& operator=(const CutterHolder&) = delete;
    ~CutterHolder()
    {
        if (mCutter)
            mCutter->Release();
    }
    MeshCutter* operator->() const { return mCutter; }
};

// The mesh lists of a cut, released at the end of the scope.
struct Lists
{
    std::vector<MeshList> mLists;
    Lists() = default;
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;
    ~Lists() { OV::ReleaseMeshLists(mLists); }
};

// One part of triangles over the positions (16-bit list), one triangle-list group.
cMeshData* Triangles(const std::vector<float>& xyz, const std::vector<uint32_t>& indices)
{
    cMeshData* mesh = cMeshData::Create();
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(xyz, 3));
    const int32_t vertices = int32_t(xyz.size() / 3);
    mesh->mParts.push_back(Part({0}, vertices, Indices(indices, vertices > 65536 ? 4 : 2)));
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(indices.size()), 5});
    return mesh;
}

const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

std::vector<MeshList> Cut(MeshCutter* cutter, cMeshData* mesh)
{
    std::vector<MeshList> lists;
    cutter->CutMeshes({mesh}, lists);
    return lists;
}

std::vector<float> Positions(const cMeshData* mesh)
{
    return FloatValues(mesh->FindStreamArray(kUsagePosition, 0, kTypeVector3));
}

void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " at " << i;
}

TEST(MeshCutter, OneKeptCornerGivesOnlyACutTriangle)
{
    // Keeps x > 0.5: only corner 1 at (1, 0, 0).
    const float plane[4] = {1, 0, 0, 0.5f};
    CutterHolder cutter(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 3));
    cMeshData* mesh = Triangles(kTriangle, {0, 1, 2});
    Lists result;
    result.mLists = Cut(cutter.mCutter, mesh);
    ASSERT_EQ(result.mLists.size(), 1u);
    ASSERT_EQ(result.mLists[0].size(), 1u) << "no kept mesh, one cut mesh";
    const cMeshData* cut = result.mLists[0][0].first;
    EXPECT_EQ(result.mLists[0][0].second, 0u);
    // Edge 1 -> 0, copy of 1, edge 1 -> 2, each edge crossed half way.
    ExpectFloats(Positions(cut), {0.5f, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0}, "cut vertices");
    ASSERT_EQ(cut->mParts.size(), 1u);
    EXPECT_EQ(cut->mParts[0].mVertexCount, 3);
    EXPECT_EQ(cut->mParts[0].mIndices.mItemSize, 2);
    EXPECT_EQ(IndexValues(cut->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(cut->mPrimitiveGroups.size(), 1u);
    const MeshPrimitiveGroup& g = cut->mPrimitiveGroups[0];
    EXPECT_EQ(std::vector<int32_t>({g.mPrimitiveType, g.mPart, g.mFirst, g.mEnd, g.mSubset}),
              std::vector<int32_t>({kMeshTriangleList, 0, 0, 3, 5}));
    EXPECT_TRUE(cut->IsWellFormed());
    // The source is untouched.
    EXPECT_EQ(IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh->mParts[0].mIndices.mItemSize, 2);
    mesh->Release();
}

// A triangle with colour, normal and texture coordinates, and streams the cut mesh must not
// carry: a radiosity stream (no interpolation), a blend-index stream of the bone domain and
// a per-subset material id, which it shares.
cMeshData* AttributedTriangle()
{
    cMeshData* mesh = Triangles(kTriangle, {0, 1, 2});
    auto add = [&](int32_t usage, int32_t type, int32_t domain, RefCountedArray data, bool reference) {
        mesh->mStreams.push_back({usage, 0, type, domain, data});
        if (reference)
            mesh->mParts[0].mStreamRefs.push_back({uint16_t(mesh->mStreams.size() - 1), MeshStreamRef::kNoSlot});
    };
    add(kUsageRadiosity, kTypeVector3, kDomainPosition, Floats({1, 1, 1, 2, 2, 2, 3, 3, 3}, 3), true); // 1
    add(kUsageColor, kTypeColorU32, kDomainSurface, Words({0x000000FF, 0x0000FF00, 0x00FF0000}), true); // 2
    add(kUsageBlendIndex, kTypeUbyte4, kDomainBone, Words({1, 2}), false);                            // 3
    add(kUsageNormal, kTypeVector3, kDomainSurface, Floats({1, 0, 0, 0, 1, 0, 0, 0, 1}, 3), true);   // 4
    add(kUsageMaterialId, kTypeInt32, kDomainSubset, Words({0x1234}), false);                         // 5
    return mesh;
}

TEST(MeshCutter, TwoKeptCornersGiveTwoTrianglesWithTheirAttributes)
{
    // Keeps x < 0.5 (outside of -x > -0.5): corners 0 and 2.
    const float plane[4] = {-1, 0, 0, -0.5f};
    CutterHolder cutter(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 3));
    cMeshData* mesh = AttributedTriangle();
    ASSERT_TRUE(mesh->IsWellFormed());
    Lists result;
    result.mLists = Cut(cutter.mCutter, mesh);
    ASSERT_EQ(result.mLists.size(), 1u);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    const cMeshData* cut = result.mLists[0][0].first;
    // Copy 0, edge 0 -> 1, edge 2 -> 1, copy 2; triangles (0, 1, 2) and (0, 2, 3) turn the
    // same way as the source.
    ExpectFloats(Positions(cut), {0, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0}, "cut vertices");
    EXPECT_EQ(IndexValues(cut->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(cut->mParts[0].mVertexCount, 4);

    // Carried: position, colour, normal (interpolated) and the material id (shared), in
    // source order; the radiosity and the bone stream stay behind.
    ASSERT_EQ(cut->mStreams.size(), 4u);
    const int32_t usages[4] = {kUsagePosition, kUsageColor, kUsageNormal, kUsageMaterialId};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cut->mStreams[size_t(i)].mUsage, usages[i]);
    // Colours blend as one number: 0xFF, (0xFF + 0xFF00) / 2 = 32767.5, (0xFF0000 + 0xFF00) / 2,
    // 0xFF0000.
    EXPECT_EQ(IndexValues(cut->mStreams[1].mData), (std::vector<uint32_t>{0xFF, 0x7FFF, 0x7FFF80, 0xFF0000}));
    ExpectFloats(FloatValues(cut->mStreams[2].mData),
                 {1, 0, 0, 0.70710677f, 0.70710677f, 0, 0, 0.70710677f, 0.70710677f, 0, 0, 1}, "normals");
    EXPECT_EQ(cut->mStreams[3].mData.GetBlock(), mesh->mStreams[5].mData.GetBlock());
    EXPECT_EQ(cut->mStreams[3].mDomain, kDomainSubset);

    // Every reference names a carried stream, numbered directly.
    ASSERT_EQ(cut->mParts[0].mStreamRefs.size(), 3u);
    const uint16_t refs[3] = {0, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cut->mParts[0].mStreamRefs[i].mStream, refs[i]);
        EXPECT_EQ(cut->mParts[0].mStreamRefs[i].mSlot, MeshStreamRef::kNoSlot);
    }
    EXPECT_TRUE(cut->IsWellFormed());
    mesh->Release();
}

// Four triangles side by side along x, each its own corners: T1 with one corner at
// x > 0, T2 with two, T3 with all three, T4 with none.
cMeshData* FourTriangles()
{
    return Triangles({1, 0, 0, -1, 0, 0, -1, 1, 0,  //
                      1, 0, 0, 1, 1, 0, -1, 0, 0,   //
                      1, 0, 0, 2, 0, 0, 1, 1, 0,    //
                      -1, 0, 0, -2, 0, 0, -1, 1, 0},
                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

struct Side
{
    std::vector<uint32_t> kept; // the kept mesh's list (empty: no kept mesh)
    int32_t cutVertices;        // 0: no cut mesh
    int32_t cutIndices;
};

// What a cut of FourTriangles gives on one side.
Side Describe(const MeshList& list)
{
    Side side{{}, 0, 0};
    for (const auto& [mesh, tag] : list) {
        EXPECT_EQ(tag, 0u);
        if (mesh->mParts[0].mVertexCount == 12)
            side.kept = IndexValues(mesh->mParts[0].mIndices);
        else {
            side.cutVertices = mesh->mParts[0].mVertexCount;
            side.cutIndices = int32_t(mesh->mParts[0].mIndices.mCount);
        }
    }
    return side;
}

TEST(MeshCutter, ModesDecideStraddlingTriangles)
{
    const float plane[4] = {1, 0, 0, 0};
    const std::vector<uint32_t> t1 = {0, 1, 2}, t2 = {3, 4, 5}, t3 = {6, 7, 8}, t4 = {9, 10, 11};
    auto join = [](std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct ModeCase
    {
        int32_t mode;
        Side clipped, a, b;
    };
    const ModeCase cases[] = {
        {0, {join({t1, t2, t3}), 0, 0}, {join({t1, t2, t3}), 0, 0}, {t4, 0, 0}},
        {1, {t3, 0, 0}, {t3, 0, 0}, {join({t1, t2, t4}), 0, 0}},
        {2, {join({t2, t3}), 0, 0}, {join({t2, t3}), 0, 0}, {join({t1, t4}), 0, 0}},
        // T1 gives its kept corner's triangle (3 vertices) and T2 a quad (4 vertices, two
        // triangles); side B gets the other halves: T1's quad and T2's triangle.
        {3, {t3, 7, 9}, {t3, 7, 9}, {t4, 7, 9}},
        {4, {t3, 0, 0}, {t3, 0, 0}, {t4, 0, 0}},
        {9, {t3, 0, 0}, {t3, 0, 0}, {t4, 0, 0}},
    };
    for (const ModeCase& c : cases) {
        CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, c.mode));
        CutterHolder splitter(OV::CreateMeshCutter(OV::kSplit, OV::kCutPlane, plane, c.mode));
        cMeshData* mesh = FourTriangles();
        Lists clipped, split;
        clipped.mLists = Cut(clipper.mCutter, mesh);
        split.mLists = Cut(splitter.mCutter, mesh);
        ASSERT_EQ(clipped.mLists.size(), 1u);
        ASSERT_EQ(split.mLists.size(), 2u);
        const Side sides[3] = {Describe(clipped.mLists[0]), Describe(split.mLists[0]), Describe(split.mLists[1])};
        const Side* want[3] = {&c.clipped, &c.a, &c.b};
        const char* names[3] = {"clipper", "side A", "side B"};
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(sides[s].kept, want[s]->kept) << "mode " << c.mode << " " << names[s];
            EXPECT_EQ(sides[s].cutVertices, want[s]->cutVertices) << "mode " << c.mode << " " << names[s];
            EXPECT_EQ(sides[s].cutIndices, want[s]->cutIndices) << "mode " << c.mode << " " << names[s];
        }
        mesh->Release();
    }
}

TEST(MeshCutter, ACornerOnThePlaneIsInside)
{
    // Corners 0 and 2 lie on x = 0: with them inside only one corner is outside, so mode 2
    // sends the triangle to side B; counted outside they would make it side A's.
    const float plane[4] = {1, 0, 0, 0};
    CutterHolder splitter(OV::CreateMeshCutter(OV::kSplit, OV::kCutPlane, plane, 2));
    cMeshData* mesh = Triangles(kTriangle, {0, 1, 2});
    Lists result;
    result.mLists = Cut(splitter.mCutter, mesh);
    ASSERT_EQ(result.mLists.size(), 2u);
    EXPECT_TRUE(result.mLists[0].empty());
    ASSERT_EQ(result.mLists[1].size(), 1u);
    EXPECT_EQ(IndexValues(result.mLists[1][0].first->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2}));
    mesh->Release();
}

TEST(MeshCutter, SplittersDoubleTheListsWithTheInsideHalvesSecond)
{
    // A sphere of radius 1 at the origin; the triangle's corner 0 is inside.
    const float sphere[4] = {0, 0, 0, 1};
    CutterHolder splitter(OV::CreateMeshCutter(OV::kSplit, OV::kCutSphere, sphere, 3));
    cMeshData* first = Triangles({0, 0, 0, 4, 0, 0, 0, 2, 0}, {0, 1, 2});
    cMeshData* second = Triangles({5, 5, 5, 6, 5, 5, 5, 6, 5}, {0, 1, 2}); // all outside
    Lists lists;
    lists.mLists.resize(2);
    first->AddRef();
    second->AddRef();
    lists.mLists[0].emplace_back(first, 7u);
    lists.mLists[1].emplace_back(second, 8u);
    splitter->CutLists(lists.mLists);
    ASSERT_EQ(lists.mLists.size(), 4u);
    ASSERT_EQ(lists.mLists[0].size(), 1u);
    ASSERT_EQ(lists.mLists[1].size(), 1u);
    ASSERT_EQ(lists.mLists[2].size(), 1u);
    EXPECT_TRUE(lists.mLists[3].empty());
    EXPECT_EQ(lists.mLists[0][0].second, 7u);
    EXPECT_EQ(lists.mLists[1][0].second, 7u);
    EXPECT_EQ(lists.mLists[2][0].second, 8u);
    // The sphere meets edge 1 -> 0 at (1, 0, 0) (t = 3/4 from corner 1) and edge 2 -> 0 at
    // (0, 1, 0); the inside half meets them at the same points.
    ExpectFloats(Positions(lists.mLists[0][0].first), {1, 0, 0, 4, 0, 0, 0, 2, 0, 0, 1, 0}, "outside half");
    ExpectFloats(Positions(lists.mLists[1][0].first), {0, 0, 0, 1, 0, 0, 0, 1, 0}, "inside half");
    EXPECT_EQ(IndexValues(lists.mLists[2][0].first->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2}));
    first->Release();
    second->Release();
}

TEST(MeshCutter, AnInsideKeepingCylinderClipperCutsByDistanceFromTheAxis)
{
    // The z axis, radius 1; corner 1 at distance 3 is the only one outside.
    const float cylinder[7] = {0, 0, 0, 0, 0, 1, 1};
    CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepInside, OV::kCutCylinder, cylinder, 3));
    cMeshData* mesh = Triangles({0, 0, 0, 3, 0, 0, 0, 0, 5}, {0, 1, 2});
    Lists result;
    result.mLists = Cut(clipper.mCutter, mesh);
    ASSERT_EQ(result.mLists.size(), 1u);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    // Both edges toward corner 1 cross at a third: surface distances 1 and 2.
    ExpectFloats(Positions(result.mLists[0][0].first), {0, 0, 0, 1, 0, 0, 1, 0, 5.0f * 2 / 3, 0, 0, 5}, "cut");
    mesh->Release();
}

TEST(MeshCutter, MultiIndexedPartsReadPositionsAndAttributesThroughTheirIndexArrays)
{
    cMeshData* mesh = cMeshData::Create();
    // Position element 0 is never used; vertex v takes position slot0[v], colour slot1[v].
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                             Floats({9, 9, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
    mesh->AddOrReplaceStream(kUsageColor, 0, kTypeColorU32, kDomainSurface, Words({0, 100, 200}));
    mesh->mParts.push_back(Part({0, 1}, 3, Indices({0, 1, 2}, 2), {Indices({1, 2, 3}, 2), Indices({1, 2, 0}, 2)}));
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    ASSERT_TRUE(mesh->IsWellFormed());
    const float plane[4] = {1, 0, 0, 0.5f};
    CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 3));
    Lists result;
    result.mLists = Cut(clipper.mCutter, mesh);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    const cMeshData* cut = result.mLists[0][0].first;
    ExpectFloats(Positions(cut), {0.5f, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0}, "cut vertices");
    // Vertex 1 has colour 200, vertex 0 100 and vertex 2 0: halfway 150, 200, halfway 100.
    EXPECT_EQ(IndexValues(cut->FindStreamArray(kUsageColor)), (std::vector<uint32_t>{150, 200, 100}));
    EXPECT_TRUE(cut->IsWellFormed());
    mesh->Release();
}

TEST(MeshCutter, PartsAndCutMeshesPastShortIndicesGetWideLists)
{
    const float plane[4] = {0, 1, 0, 0.5f}; // keeps y > 0.5
    CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 3));
    {
        // 70,000 vertices: a kept triangle on the last three, a cut one on the first three.
        std::vector<float> xyz(70000 * 3, 0.0f);
        const float last[9] = {0, 1, 0, 1, 1, 0, 0, 2, 0};
        std::memcpy(&xyz[69997 * 3], last, sizeof last);
        const float first[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        std::memcpy(&xyz[0], first, sizeof first);
        cMeshData* mesh = Triangles(xyz, {69997, 69998, 69999, 0, 1, 2});
        Lists result;
        result.mLists = Cut(clipper.mCutter, mesh);
        ASSERT_EQ(result.mLists[0].size(), 2u);
        const MeshPart& kept = result.mLists[0][0].first->mParts[0];
        EXPECT_EQ(kept.mIndices.mItemSize, 4);
        EXPECT_EQ(IndexValues(kept.mIndices), (std::vector<uint32_t>{69997, 69998, 69999}));
        const MeshPart& cut = result.mLists[0][1].first->mParts[0];
        EXPECT_EQ(cut.mIndices.mItemSize, 2) << "three cut vertices fit 16 bits";
        mesh->Release();
    }
    {
        // 21,846 triangles with one corner kept each: 65,538 cut vertices.
        const int32_t triangles = 21846;
        std::vector<float> xyz;
        std::vector<uint32_t> indices;
        for (int32_t i = 0; i < triangles; ++i) {
            const float x = float(i);
            xyz.insert(xyz.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
            indices.insert(indices.end(), {uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)});
        }
        cMeshData* mesh = Triangles(xyz, indices);
        Lists result;
        result.mLists = Cut(clipper.mCutter, mesh);
        ASSERT_EQ(result.mLists[0].size(), 1u);
        const MeshPart& cut = result.mLists[0][0].first->mParts[0];
        EXPECT_EQ(cut.mVertexCount, 65538);
        EXPECT_EQ(cut.mIndices.mItemSize, 4);
        ASSERT_EQ(cut.mIndices.mCount, 65538u);
        EXPECT_EQ(ReadMeshIndex(cut.mIndices, 65537), 65537u);
        mesh->Release();
    }
}

TEST(MeshCutter, MeshesThatCannotBeClassifiedGiveNothing)
{
    const float plane[4] = {1, 0, 0, 0.5f};
    CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 0));
    cMeshData* noPositions = cMeshData::Create();
    noPositions->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, Floats(kTriangle, 3));
    noPositions->mParts.push_back(Part({0}, 3, Indices({0, 1, 2}, 2)));
    noPositions->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    cMeshData* pastTheEnd = Triangles(kTriangle, {0, 1, 2});
    pastTheEnd->mPrimitiveGroups[0].mEnd = 6; // beyond the part's list
    cMeshData* partial = Triangles({2, 0, 0, 3, 0, 0, 2, 1, 0, 2, 2, 0}, {0, 1, 2, 3}); // one whole triangle
    partial->mPrimitiveGroups[0].mEnd = 4;
    Lists result;
    clipper->CutMeshes({noPositions, pastTheEnd, nullptr, partial}, result.mLists);
    ASSERT_EQ(result.mLists.size(), 1u);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    EXPECT_EQ(result.mLists[0][0].second, 3u);
    EXPECT_EQ(IndexValues(result.mLists[0][0].first->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2}));
    noPositions->Release();
    pastTheEnd->Release();
    partial->Release();
    EXPECT_EQ(OV::CreateMeshCutter(3, OV::kCutPlane, plane, 0), nullptr);
    EXPECT_EQ(OV::CreateMeshClipper(3, plane), nullptr);
    EXPECT_EQ(OV::CreateMeshSplitter(OV::kCutSphere, nullptr), nullptr);
}

TEST(MeshCutter, SelectorsAndChainsWorkOnTheListsInOrder)
{
    const float plane[4] = {1, 0, 0, 0};
    const float across[4] = {0, 1, 0, 0.5f};
    cMeshData* mesh = FourTriangles();
    CutterHolder split(OV::CreateMeshCutter(OV::kSplit, OV::kCutPlane, plane, 0));
    CutterHolder clip(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, across, 1));
    CutterHolder select(new OV::MeshListSelector({1}));
    select->AddRef();
    // Split (A: T1, T2, T3; B: T4), clip both halves to y > 0.5 (no triangle lies wholly
    // there), then keep list 1 only.
    CutterHolder chain(new OV::MeshCutterChain({split.mCutter, clip.mCutter, select.mCutter}));
    chain->AddRef();
    Lists result;
    chain->CutMeshes({mesh}, result.mLists);
    ASSERT_EQ(result.mLists.size(), 1u);
    EXPECT_TRUE(result.mLists[0].empty());

    CutterHolder keepB(new OV::MeshCutterChain({split.mCutter, select.mCutter}));
    keepB->AddRef();
    keepB->CutMeshes({mesh}, result.mLists);
    ASSERT_EQ(result.mLists.size(), 1u);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    EXPECT_EQ(IndexValues(result.mLists[0][0].first->mParts[0].mIndices), (std::vector<uint32_t>{9, 10, 11}));
    mesh->Release();
}

} // namespace

namespace {

TEST(MeshCutter, StripsAreCutAsTheirTrianglesAndLinesAreLeftOut)
{
    // A strip of two triangles and a line list over the same four vertices, all kept whole.
    cMeshData* mesh = Triangles({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 3, 0, 1});
    mesh->mPrimitiveGroups = {{kMeshTriangleStrip, 0, 0, 4, 1}, {kMeshLineList, 0, 4, 6, 2}};
    const float plane[4] = {0, 0, 1, -1};
    CutterHolder clipper(OV::CreateMeshCutter(OV::kClipKeepOutside, OV::kCutPlane, plane, 0));
    Lists result;
    result.mLists = Cut(clipper.mCutter, mesh);
    ASSERT_EQ(result.mLists[0].size(), 1u);
    const cMeshData* kept = result.mLists[0][0].first;
    // The strip's second triangle turns the first one's way: (1, 3, 2).
    EXPECT_EQ(IndexValues(kept->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    ASSERT_EQ(kept->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(kept->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleList);
    EXPECT_EQ(kept->mPrimitiveGroups[0].mSubset, 1);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, kMeshTriangleStrip) << "the source stays a strip";
    EXPECT_EQ(IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 3, 0, 1}));
    mesh->Release();
}

} // namespace

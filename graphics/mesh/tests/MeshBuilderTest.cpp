#include "graphics/mesh/MeshBuilder.h"

#include "graphics/mesh/tests/MeshFixtures.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Vec3 = cMeshBuilder::Vec3;

struct BuilderHolder
{
    cMeshBuilder* b = CreateMeshBuilder();
    ~BuilderHolder() { b->Release(); }
    cMeshBuilder* operator->() const { return b; }
};

// A run of position indices (and the same indices for the other channels in mask).
void AddRun(cMeshBuilder& b, int32_t type, uint32_t mask, std::initializer_list<int32_t> indices)
{
    b.BeginPrimitive(type);
    for (int32_t i : indices)
        b.AddVertexIndex(mask, i);
    b.EndPrimitive();
}

void Positions(cMeshBuilder& b, int n)
{
    for (int i = 0; i < n; ++i)
        b.AddPosition({float(i), float(i * i), 0});
}

TEST(MeshBuilderTest, AFanOfFiveEmitsThreeTrianglesAroundItsFirstVertex)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 5);
    AddRun(*b.b, cMeshBuilder::kTriangleFan, cMeshBuilder::kChannelPosition, {0, 1, 2, 3, 4});
    b->End();
    ASSERT_EQ(b->Primitives().size(), 1u);
    EXPECT_EQ(b->Primitives()[0].mTriangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    ASSERT_EQ(b->Ranges().size(), 1u);
    EXPECT_EQ(b->Ranges()[0].mType, 4);
    EXPECT_EQ(b->Ranges()[0].mEnd, 9);
}

TEST(MeshBuilderTest, ListRunsExtendOneRangeUntilTheSubsetChanges)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 9);
    b->SetMaterialKey(0x11);
    b->SelectSubset(0);
    AddRun(*b.b, 4, 1, {0, 1, 2});
    AddRun(*b.b, 4, 1, {3, 4, 5});
    ASSERT_EQ(b->Ranges().size(), 1u);
    EXPECT_EQ(b->Ranges()[0].mEnd, -1); // still open
    b->SetMaterialKey(0x22);
    b->SelectSubset(5);
    AddRun(*b.b, 4, 1, {6, 7, 8});
    ASSERT_EQ(b->Ranges().size(), 2u);
    EXPECT_EQ(b->Ranges()[0].mFirst, 0);
    EXPECT_EQ(b->Ranges()[0].mEnd, 6);
    EXPECT_EQ(b->Ranges()[1].mFirst, 6);
    EXPECT_EQ(b->Ranges()[1].mSubset, 1);
    EXPECT_EQ(b->Subsets()[1].mMaterial, 0x22u);
}

TEST(MeshBuilderTest, RunsFillRecordsByTheirChannels)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 4);
    b->AddNormal({0, 0, 1});
    b->AddUV({0.5f, 0.5f}, 0);
    b->SelectSubset(0);
    // One normal index serves all three vertices.
    b->BeginPrimitive(4);
    b->AddPositionIndex(0);
    b->AddPositionIndex(1);
    b->AddPositionIndex(2);
    b->AddNormalIndex(0);
    b->EndPrimitive();
    // Another mask: another record.
    b->BeginPrimitive(4);
    const int32_t indices[3] = {0, 1, 2};
    b->AddPositionIndices(3, indices, 1);
    b->AddUVIndex(0, 0);
    const cMeshBuilder::RunResult second = b->EndPrimitive();
    EXPECT_EQ(second.mPrimitive, 1);
    ASSERT_EQ(b->Primitives().size(), 2u);
    EXPECT_EQ(b->Primitives()[0].mNormals, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(b->Primitives()[0].mFlags, 0x3u);
    EXPECT_EQ(b->Primitives()[1].mFlags, 0x5u);
    EXPECT_EQ(b->Primitives()[1].mPositions, (std::vector<int32_t>{1, 2, 3}));
    // A run without positions adds neither vertices nor indices.
    b->BeginPrimitive(4);
    b->AddNormalIndex(0);
    b->AddNormalIndex(0);
    const cMeshBuilder::RunResult empty = b->EndPrimitive();
    EXPECT_EQ(b->Primitives()[size_t(empty.mPrimitive)].mVertexCount, 0);
    EXPECT_TRUE(b->Primitives()[size_t(empty.mPrimitive)].mTriangles.empty());
    EXPECT_EQ(b->Primitives()[0].mVertexCount, 3);
    EXPECT_EQ(b->Primitives()[1].mVertexCount, 3);
}

TEST(MeshBuilderTest, RunsOfIndicesTakeTheirOffsetWhateverTheirCount)
{
    // Runs of one to eight indices a channel (four, a fan's, among them), each entry its index
    // plus the run's offset: positions at offset 1, texture entries at offset -2.
    const int32_t indices[8] = {5, 2, 4, 3, 7, 6, 8, 2};
    const struct
    {
        uint32_t n;
        std::vector<int32_t> positions, uvs;
    } cases[] = {
        {1, {6}, {3}},
        {3, {6, 3, 5}, {3, 0, 2}},
        {4, {6, 3, 5, 4}, {3, 0, 2, 1}},
        {5, {6, 3, 5, 4, 8}, {3, 0, 2, 1, 5}},
        {8, {6, 3, 5, 4, 8, 7, 9, 3}, {3, 0, 2, 1, 5, 4, 6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        BuilderHolder b;
        b->Begin();
        Positions(*b.b, 10);
        for (int i = 0; i < 10; ++i)
            b->AddUV({float(i), 0}, 0);
        b->SelectSubset(0);
        b->BeginPrimitive(cMeshBuilder::kTriangleList);
        b->AddPositionIndices(c.n, indices, 1);
        b->AddUVIndices(c.n, indices, 0, -2);
        b->EndPrimitive();
        ASSERT_EQ(b->Primitives().size(), 1u);
        EXPECT_EQ(b->Primitives()[0].mPositions, c.positions);
        EXPECT_EQ(b->Primitives()[0].mUVs[0], c.uvs);
    }
}

TEST(MeshBuilderTest, ARunLeftOpenAcrossEndOrBeginKeepsItsIndices)
{
    {
        // Open across End: the finishing leaves the run as it was.
        BuilderHolder b;
        b->Begin();
        Positions(*b.b, 3);
        AddRun(*b.b, 4, 1, {0, 1, 2});
        b->BeginPrimitive(4);
        b->AddPositionIndex(2);
        b->AddPositionIndex(1);
        b->End();
        b->AddPositionIndex(0);
        b->EndPrimitive();
        ASSERT_EQ(b->Primitives().size(), 1u);
        EXPECT_EQ(b->Primitives()[0].mPositions, (std::vector<int32_t>{0, 1, 2, 2, 1, 0}));
        EXPECT_EQ(b->Primitives()[0].mTriangles, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(b->Primitives()[0].mVertexCount, 6);
    }
    {
        // Open across a Begin that keeps two positions added after the last mesh: the run's
        // indices are relative to the new base, 2.
        BuilderHolder b;
        b->Begin();
        Positions(*b.b, 1);
        AddRun(*b.b, 4, 1, {0, 0, 0});
        b->End();
        ASSERT_NE(b->GetMesh(), nullptr);
        Positions(*b.b, 2);
        b->BeginPrimitive(4);
        b->AddPositionIndex(0);
        b->Begin();
        EXPECT_EQ(b->PositionBase(), 2);
        Positions(*b.b, 1);
        b->BeginPrimitive(4);
        b->AddPositionIndex(0);
        b->AddPositionIndex(0);
        b->EndPrimitive();
        ASSERT_EQ(b->Primitives().size(), 1u);
        EXPECT_EQ(b->Primitives()[0].mPositions, (std::vector<int32_t>{2, 2, 2}));
    }
}

TEST(MeshBuilderTest, ABuildLikeTheOneBeforeHandsItsPoolAndTrianglesToTheMeshAsTheyAre)
{
    BuilderHolder b;
    const auto build = [&b](int positions) {
        b->Begin();
        Positions(*b.b, positions);
        std::vector<int32_t> fan;
        for (int32_t i = 0; i < positions; ++i)
            fan.push_back(i);
        b->BeginPrimitive(cMeshBuilder::kTriangleFan);
        b->AddPositionIndices(uint32_t(positions), fan.data(), 0);
        b->EndPrimitive();
        b->End();
    };
    build(5);
    ASSERT_NE(b->GetMesh(), nullptr);
    build(5);
    const void* pool = b->Positions().data();
    const void* triangles = b->Primitives()[0].mTriangles.data();
    cMeshData* mesh = b->GetMesh();
    ASSERT_NE(mesh, nullptr);
    mesh->AddRef();
    const int32_t stream = mesh->FindStream(kUsagePosition, 0, kTypeVector3);
    ASSERT_GE(stream, 0);
    EXPECT_EQ(mesh->mStreams[size_t(stream)].mData.mData, pool);
    ASSERT_EQ(mesh->mParts.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mIndices.mData, triangles);

    // The mesh keeps them through the builder's next build and its end.
    build(7);
    ASSERT_NE(b->GetMesh(), nullptr);
    b->Begin();
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    ASSERT_EQ(mesh->mStreams[size_t(stream)].mData.mCount, 5u);
    Vec3 last;
    std::memcpy(last.data(), mesh->mStreams[size_t(stream)].mData.At(4), sizeof last);
    EXPECT_EQ(last, (Vec3{4, 16, 0}));
    EXPECT_TRUE(mesh->IsWellFormed());
    mesh->Release();
}

TEST(MeshBuilderTest, ColoursAreClampedRoundedHalfToEvenAndStoredBlueFirst)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{1.2f, 255}, Case{0.5f, 128}, Case{-1.0f, 0}, Case{1.0f, 255}, Case{0.0f, 0},
                          Case{nan, 0}, Case{inf, 255}, Case{-inf, 0}, Case{0.25f, 64} /* 63.75 */})
        EXPECT_EQ(PackColourChannel(c.in), c.out) << c.in;

    BuilderHolder b;
    b->Begin();
    b->AddColour(1.2f, 0.5f, -1.0f, 1.0f, 0);
    ASSERT_EQ(b->Colours(0).size(), 1u);
    uint8_t bytes[4];
    std::memcpy(bytes, &b->Colours(0)[0], 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 255);
}

TEST(MeshBuilderTest, MorphDeltasBonesAndMatrices)
{
    BuilderHolder b;
    b->Begin();
    b->AddPosition({1, 2, 3});
    b->AddPosition({4, 5, 6});
    b->SetMorphTargetCount(1);
    b->AddMorphPosition(0, 0, {1, 2, 3});
    b->AddMorphPosition(0, 1, {4, 5, 7});
    ASSERT_EQ(b->Morphs()[0].mPositionDeltas.size(), 2u);
    EXPECT_EQ(b->Morphs()[0].mPositionDeltas[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(b->Morphs()[0].mPositionDeltas[1], (Vec3{0, 0, 1}));

    b->SetBoneCount(2);
    ASSERT_EQ(b->BoneMatrices().size(), 2u);
    const cMeshBuilder::Matrix34 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(b->BoneMatrices()[0], identity);
    EXPECT_EQ(b->BoneMatrices()[1], identity);
    // A row-vector matrix with translation (7, 8, 9): the rows hold its columns.
    Matrix4 m;
    m[12] = 7;
    m[13] = 8;
    m[14] = 9;
    m[1] = 0.5f; // row 0, column 1
    b->SetBoneMatrix(1, m);
    EXPECT_EQ(b->BoneMatrices()[1], (cMeshBuilder::Matrix34{1, 0, 0, 7, 0.5f, 1, 0, 8, 0, 0, 1, 9}));
}

TEST(MeshBuilderTest, VerticesMergeOnlyWhenEveryChannelAgrees)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 3);
    b->AddNormal({0, 0, 1});
    b->AddUV({0, 0}, 0);
    b->AddColour(1, 0, 0, 1, 0);
    b->AddColour(0, 1, 0, 1, 0);
    b->SelectSubset(0);
    const uint32_t mask = 0x1 | 0x2 | 0x4 | 0x40;
    auto vertex = [&](int32_t p, int32_t c) {
        b->AddPositionIndex(p);
        b->AddNormalIndex(0);
        b->AddUVIndex(0, 0);
        b->AddColourIndex(c, 0);
    };
    b->BeginPrimitive(4);
    vertex(2, 0);
    vertex(1, 0);
    vertex(0, 0);
    b->EndPrimitive();
    b->BeginPrimitive(4);
    vertex(2, 0); // equal in all channels to the first vertex: merged
    vertex(1, 1); // another colour: kept apart
    vertex(0, 0);
    b->EndPrimitive();
    b->End();
    ASSERT_EQ(b->Primitives().size(), 1u);
    const cMeshBuilder::Primitive& p = b->Primitives()[0];
    EXPECT_EQ(p.mFlags & 0xFF, mask);
    ASSERT_EQ(p.mVertexCount, 4);
    // Sorted by position, then normal, then attribute: (0,a0) (1,a0) (1,a1) (2,a0).
    EXPECT_EQ(p.mPositions, (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(p.mAttributes, (std::vector<int32_t>{0, 0, 1, 0}));
    EXPECT_EQ(p.mTriangles, (std::vector<int32_t>{3, 1, 0, 3, 2, 0}));
    // Two distinct (UV, colour) pairs: the pools are rebuilt per pair.
    EXPECT_EQ(b->UVs(0).size(), 2u);
    ASSERT_EQ(b->Colours(0).size(), 2u);
    EXPECT_EQ(b->Colours(0)[0], 0xFFFF0000u);
    EXPECT_EQ(b->Colours(0)[1], 0xFF00FF00u);
}

TEST(MeshBuilderTest, RecordsShareAttributeEntriesAndPlainRecordsMergeOnPositionAndNormal)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 3);
    b->AddNormal({0, 0, 1});
    b->AddUV({0.25f, 0.75f}, 0);
    b->AddUV({0.5f, 0.5f}, 0);
    b->AddColour(0, 0, 1, 1, 0);
    b->SelectSubset(0);
    // Record 0 (positions, UV, colour) and record 1 (positions, normals, UV, colour) use the
    // same pair (UV 1, colour 0).
    b->BeginPrimitive(4);
    for (int32_t i : {0, 1, 2}) {
        b->AddPositionIndex(i);
        b->AddUVIndex(1, 0);
        b->AddColourIndex(0, 0);
    }
    b->EndPrimitive();
    b->BeginPrimitive(4);
    for (int32_t i : {0, 1, 2}) {
        b->AddPositionIndex(i);
        b->AddNormalIndex(0);
        b->AddUVIndex(1, 0);
        b->AddColourIndex(0, 0);
    }
    b->EndPrimitive();
    // Record 2: positions and normals only; the repeated vertex merges.
    AddRun(*b.b, 4, 0x3, {0, 0, 0});
    b->End();
    ASSERT_EQ(b->Primitives().size(), 3u);
    ASSERT_EQ(b->UVs(0).size(), 1u);
    EXPECT_EQ(b->UVs(0)[0], (cMeshBuilder::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(b->Primitives()[0].mAttributes, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(b->Primitives()[1].mAttributes, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(b->Primitives()[2].mAttributes.empty());
    EXPECT_EQ(b->Primitives()[2].mVertexCount, 1);
    EXPECT_EQ(b->Primitives()[2].mTriangles, (std::vector<int32_t>{0, 0, 0}));
}

TEST(MeshBuilderTest, ABuilderUsedAgainStartsEachBuildFromNothing)
{
    BuilderHolder b;
    // First build: a record of positions and normals, then one of positions, UVs and colours
    // (the builder keeps both records' lists for the builds after).
    b->Begin();
    Positions(*b.b, 3);
    b->AddNormal({0, 0, 1});
    b->AddUV({0.5f, 0.5f}, 0);
    b->AddColour(0, 0, 1, 1, 0);
    AddRun(*b.b, 4, 0x3, {0, 0, 0});
    b->BeginPrimitive(4);
    for (int32_t i : {0, 1, 2}) {
        b->AddPositionIndex(i);
        b->AddUVIndex(0, 0);
        b->AddColourIndex(0, 0);
    }
    b->EndPrimitive();
    b->End();
    ASSERT_EQ(b->Primitives().size(), 2u);
    ASSERT_NE(b->GetMesh(), nullptr);

    // Second build: a fan of five over positions alone.
    b->Begin();
    Positions(*b.b, 5);
    AddRun(*b.b, cMeshBuilder::kTriangleFan, cMeshBuilder::kChannelPosition, {0, 1, 2, 3, 4});
    b->End();
    ASSERT_EQ(b->Primitives().size(), 1u);
    const cMeshBuilder::Primitive& fan = b->Primitives()[0];
    EXPECT_EQ(fan.mFlags, cMeshBuilder::kChannelPosition);
    EXPECT_EQ(fan.mVertexCount, 5);
    EXPECT_EQ(fan.mPositions, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(fan.mNormals.empty());
    EXPECT_TRUE(fan.mAttributes.empty());
    for (uint32_t s = 0; s < 4; ++s)
        EXPECT_TRUE(fan.mUVs[s].empty());
    EXPECT_EQ(fan.mTriangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_TRUE(b->UVs(0).empty());
    EXPECT_TRUE(b->Colours(0).empty());
    EXPECT_TRUE(b->Normals().empty());
    ASSERT_EQ(b->Ranges().size(), 1u);
    EXPECT_EQ(b->Ranges()[0].mEnd, 9);
    const cMeshData* mesh = b->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mParts.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mVertexCount, 5);
    EXPECT_EQ(mesh->mParts[0].mIndexArrays.size(), 1u); // the positions' alone
    EXPECT_EQ(mesh->mParts[0].mIndices.mCount, 9u);

    // Third build, begun again before any mesh was made of the one ended before it.
    b->Begin();
    Positions(*b.b, 2);
    AddRun(*b.b, 4, 0x1, {1, 0, 1});
    b->End();
    b->Begin();
    Positions(*b.b, 1);
    b->AddNormal({1, 0, 0});
    AddRun(*b.b, 4, 0x3, {0, 0, 0});
    b->End();
    ASSERT_EQ(b->Primitives().size(), 1u);
    EXPECT_EQ(b->Primitives()[0].mFlags, 0x3u);
    EXPECT_EQ(b->Primitives()[0].mVertexCount, 1);
    EXPECT_EQ(b->Primitives()[0].mPositions, (std::vector<int32_t>{0}));
    EXPECT_EQ(b->Primitives()[0].mNormals, (std::vector<int32_t>{0}));
    EXPECT_EQ(b->Primitives()[0].mTriangles, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(b->Positions().size(), 1u);
}

TEST(MeshBuilderTest, WithOneTextureSetEntriesAndVerticesAreNumberedInAscendingOrder)
{
    // Two list runs of (position, UV) pairs over one normal; in the second case position 1
    // comes with two UV entries and so makes two vertices, in the last position 0. Worked by
    // hand.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> vertices;
        std::vector<float> uvs; // the rebuilt pool's first coordinates
        std::vector<int32_t> positions, attributes, triangles;
    };
    const Case cases[] = {
        {"each position one UV",
         {{3, 4}, {1, 2}, {2, 0}, {1, 2}, {3, 4}, {0, 2}},
         {0.0f, 0.2f, 0.4f},
         {0, 1, 2, 3},
         {1, 1, 0, 2},
         {3, 1, 2, 1, 3, 0}},
        {"position 1 with two UVs",
         {{3, 4}, {1, 2}, {2, 0}, {1, 3}, {3, 4}, {0, 2}},
         {0.0f, 0.2f, 0.3f, 0.4f},
         {0, 1, 1, 2, 3},
         {1, 1, 2, 0, 3},
         {4, 1, 3, 2, 4, 0}},
        {"entries 0 to 2 in use: the pool keeps its first three",
         {{3, 1}, {1, 2}, {2, 0}, {1, 2}, {3, 1}, {0, 2}},
         {0.0f, 0.1f, 0.2f},
         {0, 1, 2, 3},
         {2, 2, 0, 1},
         {3, 1, 2, 1, 3, 0}},
        {"entries 0 to 5 in use, 5 past the pool's end: zero",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 4}, {1, 5}},
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.0f},
         {0, 0, 1, 1, 2, 3},
         {0, 4, 1, 5, 2, 3},
         {0, 2, 4, 5, 1, 3}},
        {"position 2 unused",
         {{3, 4}, {1, 2}, {0, 0}, {1, 2}, {3, 4}, {0, 0}},
         {0.0f, 0.2f, 0.4f},
         {0, 1, 3},
         {0, 1, 2},
         {2, 1, 0, 1, 2, 0}},
        {"position 4 past the pool's end",
         {{4, 1}, {1, 2}, {2, 0}, {1, 2}, {4, 1}, {0, 2}},
         {0.0f, 0.1f, 0.2f},
         {0, 1, 2, 4},
         {2, 2, 0, 1},
         {3, 1, 2, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuilderHolder b;
        b->Begin();
        Positions(*b.b, 4);
        b->AddNormal({0, 0, 1});
        for (int i = 0; i < 5; ++i)
            b->AddUV({0.1f * float(i), 0}, 0);
        b->SelectSubset(0);
        for (size_t run = 0; run < 2; ++run) {
            b->BeginPrimitive(4);
            for (size_t k = 0; k < 3; ++k) {
                b->AddPositionIndex(c.vertices[3 * run + k].first);
                b->AddNormalIndex(0);
                b->AddUVIndex(c.vertices[3 * run + k].second, 0);
            }
            b->EndPrimitive();
        }
        b->End();
        ASSERT_EQ(b->Primitives().size(), 1u);
        const cMeshBuilder::Primitive& p = b->Primitives()[0];
        ASSERT_EQ(b->UVs(0).size(), c.uvs.size());
        for (size_t u = 0; u < c.uvs.size(); ++u)
            EXPECT_FLOAT_EQ(b->UVs(0)[u][0], c.uvs[u]) << u;
        EXPECT_EQ(p.mVertexCount, int32_t(c.positions.size()));
        EXPECT_EQ(p.mPositions, c.positions);
        EXPECT_EQ(p.mNormals, std::vector<int32_t>(c.positions.size(), 0));
        EXPECT_EQ(p.mAttributes, c.attributes);
        EXPECT_EQ(p.mTriangles, c.triangles);
    }
}

TEST(MeshBuilderTest, OnlyWeightsAboveTheThresholdMarkAPrimitiveSkinned)
{
    struct Case
    {
        float weight;
        bool skinned;
    };
    for (const Case& c : {Case{0.00005f, false}, Case{0.0002f, true}}) {
        BuilderHolder b;
        b->Begin();
        Positions(*b.b, 3);
        b->SetBoneCount(1);
        b->AddBoneWeight(0, 1, c.weight);
        b->SelectSubset(0);
        AddRun(*b.b, 4, 1, {0, 1, 2});
        b->End();
        EXPECT_EQ((b->Primitives()[0].mFlags & cMeshBuilder::kFlagSkinned) != 0, c.skinned) << c.weight;
        EXPECT_EQ(b->Primitives()[0].mFlags & cMeshBuilder::kFlagPositionMorph, 0u);
    }
}

TEST(MeshBuilderTest, RangesOfOneSubsetEndUpTogether)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 9);
    b->SelectSubset(10); // A
    AddRun(*b.b, 4, 1, {0, 1, 2});
    b->SelectSubset(20); // B
    AddRun(*b.b, 4, 1, {3, 4, 5});
    b->SelectSubset(10); // A again
    AddRun(*b.b, 4, 1, {6, 7, 8});
    ASSERT_EQ(b->Ranges().size(), 3u);
    b->End();
    ASSERT_EQ(b->Ranges().size(), 2u);
    EXPECT_EQ(b->Ranges()[0].mSubset, 0);
    EXPECT_EQ(b->Ranges()[0].mFirst, 0);
    EXPECT_EQ(b->Ranges()[0].mEnd, 6);
    EXPECT_EQ(b->Ranges()[1].mSubset, 1);
    EXPECT_EQ(b->Ranges()[1].mEnd, 9);
    EXPECT_EQ(b->Primitives()[0].mTriangles, (std::vector<int32_t>{0, 1, 2, 6, 7, 8, 3, 4, 5}));
}

TEST(MeshBuilderTest, WithoutAttributeChannelsThePoolsStayAsTheyAre)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 3);
    b->AddUV({0.1f, 0.2f}, 0);
    b->AddUV({0.1f, 0.2f}, 0);
    b->AddColour(1, 1, 1, 1, 1);
    b->SelectSubset(0);
    AddRun(*b.b, 4, 1, {0, 1, 2});
    b->End();
    EXPECT_EQ(b->UVs(0).size(), 2u);
    EXPECT_EQ(b->Colours(1).size(), 1u);
}

TEST(MeshBuilderTest, GetMeshBuildsOnceAWellFormedMesh)
{
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 4);
    b->AddNormal({0, 0, 1});
    b->AddUV({0, 0}, 0);
    b->AddUV({1, 0}, 0);
    b->AddUV({1, 1}, 0);
    b->AddUV({0, 1}, 0);
    b->SetMaterialKey(0xABCD);
    b->SelectSubset(3);
    b->BeginPrimitive(9);
    for (int32_t i : {0, 1, 2, 3}) {
        b->AddPositionIndex(i);
        b->AddUVIndex(i, 0);
    }
    b->AddNormalIndex(0);
    b->EndPrimitive();
    b->SetBoneCount(1);
    b->AddBoneWeight(0, 2, 1.0f);
    b->End();
    cMeshData* mesh = b->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(b->GetMesh(), mesh);
    EXPECT_TRUE(b->Positions().empty()); // the build empties the lists
    EXPECT_TRUE(mesh->IsWellFormed());

    const int32_t pos = mesh->FindStream(kUsagePosition, 0, kTypeVector3);
    ASSERT_GE(pos, 0);
    EXPECT_EQ(mesh->mStreams[size_t(pos)].mData.mCount, 4u);
    EXPECT_GE(mesh->FindStream(kUsageNormal, 0, kTypeVector3), 0);
    EXPECT_GE(mesh->FindStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial), 0);
    EXPECT_GE(mesh->FindStream(kUsageBlendWeight, 0, kMeshTypeSparseFloat), 0);
    EXPECT_GE(mesh->FindStream(kUsageBlendIndex, 0, kTypeInt32), 0);
    EXPECT_GE(mesh->FindStream(kUsagePose, 0, kTypeBoneTransform), 0);
    EXPECT_EQ(MeshTest::IndexValues(mesh->FindStreamArray(kUsageSubsetId, 0, kTypeInt32)), (std::vector<uint32_t>{3}));
    EXPECT_EQ(MeshTest::IndexValues(mesh->FindStreamArray(kUsageMaterialId, 0, kTypeInt32)),
              (std::vector<uint32_t>{0xABCD}));
    ASSERT_EQ(mesh->mParts.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mVertexCount, 4);
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPrimitiveType, 4);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mEnd, 6);
    EXPECT_EQ(mesh->CountPrimitives(), 2u);

    // A new pass drops the mesh and starts empty.
    mesh->AddRef();
    b->Begin();
    b->End();
    cMeshData* next = b->GetMesh();
    EXPECT_NE(next, nullptr);
    EXPECT_TRUE(next->mParts.empty());
    mesh->Release();
}

} // namespace

TEST(MeshBuilderTest, OneRecordOfPositionsNormalsAndOneTextureSetWeldsAlikeWhetherReadOrNotWhileBuilt)
{
    // Runs of (position, normal, UV) entries into one record; a channel with one entry gives it
    // to every vertex of the run. Each case is built twice: once untouched, once with the
    // records read while the last run is open (after its first vertex), which must show the
    // runs before it vertex by vertex and leave the result alike; then all of them in turn on
    // one builder, each build after the one before. Worked by hand.
    struct Run
    {
        int32_t type;
        std::vector<int32_t> positions, normals, uvs;
    };
    struct Case
    {
        const char* what;
        int positionPool, normalPool, uvPool;
        std::vector<Run> runs;
        // Read while the last run is open (none: not read).
        std::vector<int32_t> readPositions, readNormals, readUVs, readTriangles;
        // After End.
        std::vector<int32_t> positions, normals, attributes, triangles;
        std::vector<float> pool; // the rebuilt texture pool's first coordinates
    };
    const Case cases[] = {
        {"position 1 with a second normal: two vertices",
         4,
         2,
         3,
         {{4, {0, 1, 2}, {0, 0, 0}, {0, 1, 2}}, {4, {2, 1, 3}, {0, 1, 0}, {2, 1, 0}}},
         {0, 1, 2},
         {0, 0, 0},
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 1, 2, 3},
         {0, 0, 1, 0, 0},
         {0, 1, 1, 2, 0},
         {0, 1, 3, 3, 2, 4},
         {0.0f, 0.1f, 0.2f}},
        {"fans with one normal each, the last of two vertices",
         5,
         1,
         5,
         {{9, {0, 1, 2, 3}, {0}, {0, 1, 2, 3}}, {9, {0, 3, 4}, {0}, {0, 3, 4}}, {9, {1, 2}, {0}, {1, 2}}},
         {0, 1, 2, 3, 0, 3, 4},
         {0, 0, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 0, 3, 4},
         {0, 1, 2, 0, 2, 3, 4, 5, 6},
         {0, 1, 2, 3, 4},
         {0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4},
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}},
        {"positions 1, 3 and 6 (past the pool's end) with UV entries 1 and 2",
         4,
         1,
         3,
         {{4, {1, 3, 6}, {0}, {2, 2, 1}}, {4, {6, 3, 1}, {0}, {1, 2, 2}}},
         {},
         {},
         {},
         {},
         {1, 3, 6},
         {0, 0, 0},
         {1, 1, 0},
         {0, 1, 2, 2, 1, 0},
         {0.1f, 0.2f}},
        // Every position of the pool in use: with the texture entry of its own number and a
        // normal other than the first, with one entry not its own, with the entries reversed.
        {"every position with its own texture entry and normal 1",
         4,
         2,
         4,
         {{9, {0, 1, 2, 3}, {1}, {0, 1, 2, 3}}},
         {},
         {},
         {},
         {},
         {0, 1, 2, 3},
         {1, 1, 1, 1},
         {0, 1, 2, 3},
         {0, 1, 2, 0, 2, 3},
         {0.0f, 0.1f, 0.2f, 0.3f}},
        {"every position in use, position 3 with texture entry 2",
         4,
         1,
         3,
         {{9, {0, 1, 2, 3}, {0}, {0, 1, 2, 2}}},
         {},
         {},
         {},
         {},
         {0, 1, 2, 3},
         {0, 0, 0, 0},
         {0, 1, 2, 2},
         {0, 1, 2, 0, 2, 3},
         {0.0f, 0.1f, 0.2f}},
        {"every position in use, the texture entries reversed",
         4,
         1,
         4,
         {{9, {0, 1, 2, 3}, {0}, {3, 2, 1, 0}}},
         {},
         {},
         {},
         {},
         {0, 1, 2, 3},
         {0, 0, 0, 0},
         {3, 2, 1, 0},
         {0, 1, 2, 0, 2, 3},
         {0.0f, 0.1f, 0.2f, 0.3f}},
        {"positions -1 and 1000000",
         4,
         1,
         3,
         {{4, {0, 1000000, -1}, {0}, {0, 1, 0}}},
         {},
         {},
         {},
         {},
         {-1, 0, 1000000},
         {0, 0, 0},
         {0, 0, 1},
         {1, 2, 0},
         {0.0f, 0.1f}},
    };
    BuilderHolder reused;
    for (const Case& c : cases) {
        for (const int mode : {0, 1, 2}) {
            const bool read = mode == 1;
            if (read && c.readPositions.empty())
                continue;
            SCOPED_TRACE(std::string(c.what) + (read ? ", read while built" : mode == 2 ? ", on a builder used before" : ""));
            BuilderHolder fresh;
            BuilderHolder& b = mode == 2 ? reused : fresh;
            b->Begin();
            Positions(*b.b, c.positionPool);
            for (int i = 0; i < c.normalPool; ++i)
                b->AddNormal({0, 0, float(i)});
            for (int i = 0; i < c.uvPool; ++i)
                b->AddUV({0.1f * float(i), 0}, 0);
            b->SelectSubset(0);
            for (size_t r = 0; r < c.runs.size(); ++r) {
                const Run& run = c.runs[r];
                b->BeginPrimitive(run.type);
                for (size_t k = 0; k < run.positions.size(); ++k) {
                    b->AddPositionIndex(run.positions[k]);
                    if (k < run.normals.size())
                        b->AddNormalIndex(run.normals[k]);
                    if (k < run.uvs.size())
                        b->AddUVIndex(run.uvs[k], 0);
                    if (read && k == 0 && r + 1 == c.runs.size()) {
                        ASSERT_EQ(b->Primitives().size(), 1u);
                        const cMeshBuilder::Primitive& p = b->Primitives()[0];
                        EXPECT_EQ(p.mVertexCount, int32_t(c.readPositions.size()));
                        EXPECT_EQ(p.mPositions, c.readPositions);
                        EXPECT_EQ(p.mNormals, c.readNormals);
                        EXPECT_EQ(p.mUVs[0], c.readUVs);
                        EXPECT_EQ(p.mTriangles, c.readTriangles);
                    }
                }
                b->EndPrimitive();
            }
            b->End();
            ASSERT_EQ(b->Primitives().size(), 1u);
            const cMeshBuilder::Primitive& p = b->Primitives()[0];
            EXPECT_EQ(p.mFlags, 0x7u);
            EXPECT_EQ(p.mVertexCount, int32_t(c.positions.size()));
            EXPECT_EQ(p.mPositions, c.positions);
            EXPECT_EQ(p.mNormals, c.normals);
            EXPECT_EQ(p.mAttributes, c.attributes);
            EXPECT_EQ(p.mTriangles, c.triangles);
            EXPECT_TRUE(p.mUVs[0].empty());
            ASSERT_EQ(b->UVs(0).size(), c.pool.size());
            for (size_t u = 0; u < c.pool.size(); ++u)
                EXPECT_FLOAT_EQ(b->UVs(0)[u][0], c.pool[u]) << u;
            ASSERT_EQ(b->Ranges().size(), 1u);
            EXPECT_EQ(b->Ranges()[0].mEnd, int32_t(c.triangles.size()));
            cMeshData* mesh = b->GetMesh();
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->mParts.size(), 1u);
            EXPECT_EQ(mesh->mParts[0].mVertexCount, int32_t(c.positions.size()));
            EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndices),
                      std::vector<uint32_t>(c.triangles.begin(), c.triangles.end()));
        }
    }
}

TEST(MeshBuilderTest, AMeshAskedForBeforeEndHoldsTheRunsVertexByVertex)
{
    // Without End nothing is welded: the part has a vertex per run entry.
    BuilderHolder b;
    b->Begin();
    Positions(*b.b, 3);
    b->AddNormal({0, 0, 1});
    b->AddUV({0, 0}, 0);
    b->SelectSubset(0);
    for (int run = 0; run < 2; ++run) {
        b->BeginPrimitive(4);
        for (int32_t i : {0, 1, 2}) {
            b->AddPositionIndex(i);
            b->AddUVIndex(0, 0);
        }
        b->AddNormalIndex(0);
        b->EndPrimitive();
    }
    cMeshData* mesh = b->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mParts.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mVertexCount, 6);
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(mesh->mParts[0].mIndexArrays.size(), 2u); // positions and normals: attributes come with End
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndexArrays[0]), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndexArrays[1]), (std::vector<uint32_t>(6, 0)));
}

TEST(MeshBuilderTest, AMeshAskedForBeforeEndAfterFansOfFourHasAVertexPerCorner)
{
    // Two fans of four over a grid of 3 x 2 positions, each corner with the texture entry of its
    // position and the run with normal 0: the runs the builder holds together. Without End the
    // part has a vertex per corner, the fans' triangles (a, b, c) and (a, c, d) over them.
    BuilderHolder b;
    b->Begin();
    for (int32_t v = 0; v < 6; ++v) {
        b->AddPosition({float(v % 3), float(v / 3), 0});
        b->AddUV({float(v), 0}, 0);
    }
    b->AddNormal({0, 0, 1});
    b->SelectSubset(0);
    const int32_t fans[2][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    for (const auto& fan : fans) {
        b->BeginPrimitive(cMeshBuilder::kTriangleFan);
        b->AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, 4, fan, 0);
        b->AddNormalIndex(0);
        b->EndPrimitive();
    }
    cMeshData* mesh = b->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mParts.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mVertexCount, 8);
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndices),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(mesh->mParts[0].mIndexArrays.size(), 2u);
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndexArrays[0]), (std::vector<uint32_t>{0, 1, 4, 3, 1, 2, 5, 4}));
    EXPECT_EQ(MeshTest::IndexValues(mesh->mParts[0].mIndexArrays[1]), (std::vector<uint32_t>(8, 0)));
}

TEST(MeshBuilderTest, AGridOfFansWeldsByPositionNormalAndTextureEntryHoweverItsRunsArrive)
{
    // A grid of 20 x 20 quads (441 positions, texture entry k for position k, after some that no
    // run uses; 24 x 24 where a run past the first 512 is at stake) as fans of four with one
    // normal each, the way a model's quads arrive: run r
    // gives its corners' positions and texture entries together, then its normal. One run may
    // take normal 1 where the others
    // take 0; its corners then make more vertices (four, but three at the grid's corner). The
    // vertices are the distinct (position, normal) pairs in ascending order, worked out here
    // from the runs; each case is also read back while the runs are described, and built with
    // the last run under another subset. One run may instead give its corners the texture
    // entries of their next corners (the fourth the first's), and the position pool may have
    // positions before the grid's that have no texture entries (so that no texture entry is its
    // position's number); the vertices are then the distinct (position, normal, texture entry)
    // triples in ascending order, the texture entries in use renumbered from 0 in ascending order.
    struct Case
    {
        const char* what;
        int32_t odd; // the run with normal 1 (-1: none)
        int mode;    // 0 as is, 1 read while run readAt is open, 2 the last run under subset 1,
                     // 3 read after run readAt has ended
        int32_t unused = 0; // positions and texture entries before the grid's, in no run
        int32_t readAt = 200;
        int32_t side = 20; // quads a row
        int32_t each = -1; // the run that gives its normal once per corner rather than once
        bool lateRow = false; // the last row of positions and texture entries added only
                              // before the runs that use it, past what the held entries covered
        int32_t shifted = -1; // the run whose corners take their next corners' texture entries
        int32_t positionsOnly = 0; // positions before the grid's (and the unused) without texture entries
    };
    const Case cases[] = {
        {"one normal", -1, 0},         {"run 10 with normal 1", 10, 0},
        {"run 300 with normal 1", 300, 0}, {"run 399 with normal 1", 399, 0},
        {"one normal, read", -1, 1},   {"run 10 with normal 1, read", 10, 1},
        {"run 300 with normal 1, read", 300, 1}, {"one normal, two subsets", -1, 2},
        {"run 10 with normal 1, two subsets", 10, 2}, {"run 300 with normal 1, two subsets", 300, 2},
        {"one normal, three entries unused", -1, 0, 3}, {"run 300 with normal 1, three entries unused", 300, 0, 3},
        // Read past the first 256 runs, and so after they were held together.
        {"one normal, read at run 300", -1, 1, 0, 300}, {"run 350 with normal 1, read at run 300", 350, 1, 0, 300},
        {"run 399 with normal 1, three entries unused, read at run 270", 399, 1, 3, 270},
        // Runs 256 to 511 are held together as run 511 ends, after the first 256 were; one of
        // them meets other entries.
        {"run 400 with normal 1 of 576", 400, 0, 0, 200, 24}, {"run 511 with normal 1 of 576", 511, 0, 0, 200, 24},
        {"run 400 with normal 1 of 576, read at run 520", 400, 1, 0, 520, 24},
        // A run with a normal per corner is not one of the common runs, whatever its normals.
        {"run 300 with a normal per corner", -1, 0, 0, 200, 20, 300},
        {"run 300 with normal 1 per corner", 300, 0, 0, 200, 20, 300},
        {"run 10 with a normal per corner, read at run 300", -1, 1, 0, 300, 20, 10},
        {"run 299 with a normal per corner, two subsets", -1, 2, 0, 200, 20, 299},
        {"one normal, the last row late", -1, 0, 0, 200, 20, -1, true},
        {"run 390 with normal 1, the last row late", 390, 0, 0, 200, 20, -1, true},
        {"one normal, three entries unused, the last row late, of 576", -1, 0, 3, 200, 24, -1, true},
        // The texture entries not their positions' numbers: in the first batch, in the second
        // (whose corners met the first's with their own entries), in the last, read after it,
        // with a normal per corner, beside the odd normal; and from the first run on.
        {"run 10 shifted", -1, 0, 0, 200, 20, -1, false, 10},
        {"run 300 shifted", -1, 0, 0, 200, 20, -1, false, 300},
        {"run 399 shifted", -1, 0, 0, 200, 20, -1, false, 399},
        {"run 0 shifted, read at run 300", -1, 1, 0, 300, 20, -1, false, 0},
        {"run 260 shifted, read at run 300", -1, 1, 0, 300, 20, -1, false, 260},
        {"run 300 shifted with a normal per corner", -1, 0, 0, 200, 20, 300, false, 300},
        {"run 300 shifted, run 100 with normal 1", 100, 0, 0, 200, 20, -1, false, 300},
        {"run 511 shifted of 576, two subsets", -1, 2, 0, 200, 24, -1, false, 511},
        {"two positions without texture entries", -1, 0, 0, 200, 20, -1, false, -1, 2},
        {"two positions without texture entries, three entries unused, read", -1, 1, 3, 270, 20, -1, false, -1, 2},
        {"two positions without texture entries, run 300 with normal 1", 300, 0, 0, 200, 20, -1, false, -1, 2},
        // Read between runs: after the first of a batch, the last before a batch is held, the
        // one that fills it, and run 300 on a builder whose lists grow as the runs arrive.
        {"one normal, read after run 0", -1, 3, 0, 0}, {"one normal, read after run 254", -1, 3, 0, 254},
        {"run 10 with normal 1, read after run 255", 10, 3, 0, 255},
        {"run 350 with normal 1, read after run 300", 350, 3, 0, 300},
        {"one normal, read after run 511 of 576", -1, 3, 0, 511, 24},
        // Read between runs with a run whose texture entries are not its positions' numbers
        // before the read, after it, and in the batch the read ends.
        {"run 100 shifted, read after run 255", -1, 3, 0, 255, 20, -1, false, 100},
        {"run 260 shifted, read after run 255", -1, 3, 0, 255, 20, -1, false, 260},
        {"run 300 shifted, read after run 300", -1, 3, 0, 300, 20, -1, false, 300},
        {"two positions without texture entries, read after run 300", -1, 3, 0, 300, 20, -1, false, -1, 2},
    };
    BuilderHolder reused;
    for (const Case& c : cases) {
        for (const bool again : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (again ? ", on a builder used before" : ""));
            const int32_t kSide = c.side, kRow = kSide + 1, kRuns = kSide * kSide;
            const auto corners = [kSide, kRow](int32_t run) {
                const int32_t a = run / kSide * kRow + run % kSide;
                return std::array<int32_t, 4>{a, a + 1, a + kRow + 1, a + kRow};
            };
            // The grid's texture entries of run r's corners.
            const auto uvs = [&c, &corners](int32_t run) {
                const auto q = corners(run);
                return run == c.shifted ? std::array<int32_t, 4>{q[1], q[2], q[3], q[0]} : q;
            };
            // What the welds must give: the (position, normal, texture entry) triples in use,
            // ascending.
            using Key = std::tuple<int32_t, int32_t, int32_t>;
            std::set<Key> keys;
            std::set<int32_t> uvsInUse;
            for (int32_t r = 0; r < kRuns; ++r)
                for (size_t k = 0; k < 4; ++k) {
                    keys.insert({corners(r)[k], r == c.odd ? 1 : 0, uvs(r)[k]});
                    uvsInUse.insert(uvs(r)[k]);
                }
            std::map<int32_t, int32_t> uvRank;
            for (int32_t uv : uvsInUse)
                uvRank.emplace(uv, int32_t(uvRank.size()));
            std::map<Key, int32_t> number;
            std::vector<int32_t> positions, normals, triangles;
            std::vector<int32_t> attributes; // the texture entries in use, renumbered from 0
            for (const auto& [v, n, uv] : keys) {
                number[{v, n, uv}] = int32_t(positions.size());
                positions.push_back(c.positionsOnly + c.unused + v);
                normals.push_back(n);
                attributes.push_back(uvRank[uv]);
            }
            for (int32_t r = 0; r < kRuns; ++r) {
                const auto q = corners(r), t = uvs(r);
                const int32_t n = r == c.odd ? 1 : 0;
                for (size_t k : {0, 1, 2, 0, 2, 3})
                    triangles.push_back(number[{q[k], n, t[k]}]);
            }

            BuilderHolder fresh;
            BuilderHolder& b = again ? reused : fresh;
            b->Begin();
            const auto addPool = [&b, kRow](int32_t from, int32_t end) {
                for (int32_t v = from; v < end; ++v) {
                    b->AddPosition({float(v % kRow), float(v / kRow), 0});
                    b->AddUV({float(v), 0}, 0);
                }
            };
            const int32_t lastRow = kRow * (kRow - 1);
            for (int32_t v = 0; v < c.positionsOnly; ++v)
                b->AddPosition({-1, float(v), 0});
            addPool(-c.unused, c.lateRow ? lastRow : kRow * kRow);
            b->AddNormal({0, 0, 1});
            b->AddNormal({0, 1, 0});
            b->SelectSubset(0);
            for (int32_t r = 0; r < kRuns; ++r) {
                if (c.lateRow && r == kSide * (kSide - 1))
                    addPool(lastRow, kRow * kRow);
                if (c.mode == 2 && r + 1 == kRuns)
                    b->SelectSubset(1);
                const auto q = corners(r), t = uvs(r);
                b->BeginPrimitive(cMeshBuilder::kTriangleFan);
                if (c.positionsOnly == 0 && r != c.shifted) {
                    b->AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, 4, q.data(), c.unused);
                } else {
                    b->AddPositionIndices(4, q.data(), c.positionsOnly + c.unused);
                    b->AddUVIndices(4, t.data(), 0, c.unused);
                }
                for (int k = 0; k < (r == c.each ? 4 : 1); ++k)
                    b->AddNormalIndex(r == c.odd ? 1 : 0);
                const auto readBack = [&](int32_t ended) {
                    // Vertex by vertex: the runs ended, each corner with its run's normal.
                    std::vector<int32_t> read, readNormals, readUVs, readTriangles;
                    for (int32_t before = 0; before < ended; ++before) {
                        for (size_t k = 0; k < 4; ++k) {
                            read.push_back(c.positionsOnly + c.unused + corners(before)[k]);
                            readNormals.push_back(before == c.odd ? 1 : 0);
                            readUVs.push_back(c.unused + uvs(before)[k]);
                        }
                        for (int32_t k : {0, 1, 2, 0, 2, 3})
                            readTriangles.push_back(4 * before + k);
                    }
                    ASSERT_EQ(b->Primitives().size(), 1u);
                    const cMeshBuilder::Primitive& p = b->Primitives()[0];
                    EXPECT_EQ(p.mVertexCount, 4 * ended);
                    EXPECT_EQ(p.mPositions, read);
                    EXPECT_EQ(p.mNormals, readNormals);
                    EXPECT_EQ(p.mUVs[0], readUVs);
                    EXPECT_EQ(p.mTriangles, readTriangles);
                };
                if (c.mode == 1 && r == c.readAt)
                    readBack(r);
                b->EndPrimitive();
                if (c.mode == 3 && r == c.readAt)
                    readBack(r + 1);
            }
            b->End();
            ASSERT_EQ(b->Primitives().size(), 1u);
            const cMeshBuilder::Primitive& p = b->Primitives()[0];
            EXPECT_EQ(p.mVertexCount, int32_t(positions.size()));
            EXPECT_EQ(p.mPositions, positions);
            EXPECT_EQ(p.mNormals, normals);
            EXPECT_EQ(p.mAttributes, attributes); // texture entry k comes with position k
            EXPECT_EQ(p.mTriangles, triangles);
            EXPECT_EQ(b->Ranges().size(), c.mode == 2 ? 2u : 1u);
            EXPECT_EQ(b->Ranges().back().mEnd, 6 * kRuns);
        }
    }
}

TEST(MeshBuilderTest, AListRunThatEndsTheHoldingAfterManyFansKeepsItsOwnCorners)
{
    // 300 fans of four over a 20-wide grid (more runs than are held together at once), each
    // with normal 0 and texture entry k for position k, then a list of one triangle over
    // positions 0, 1 and 2 with normal 1, which meets those positions with other entries and
    // so ends the holding. The vertices are the distinct (position, normal) pairs in ascending
    // order: the fans use rows 0 to 15 of the grid, 16 x 21 = 336 positions, and the list adds
    // three, 339 in all; the list's triangle must name the three pairs with normal 1.
    constexpr int32_t kSide = 20, kRow = kSide + 1, kFans = 300;
    const auto corners = [](int32_t run) {
        const int32_t a = run / kSide * kRow + run % kSide;
        return std::array<int32_t, 4>{a, a + 1, a + kRow + 1, a + kRow};
    };
    for (const bool ownSubset : {false, true}) {
        SCOPED_TRACE(ownSubset ? "the list under another subset" : "the list under the fans' subset");
        std::set<std::pair<int32_t, int32_t>> keys;
        for (int32_t r = 0; r < kFans; ++r)
            for (int32_t v : corners(r))
                keys.insert({v, 0});
        for (int32_t v : {0, 1, 2})
            keys.insert({v, 1});
        std::map<std::pair<int32_t, int32_t>, int32_t> number;
        std::vector<int32_t> positions, normals, triangles;
        for (const auto& key : keys) {
            number[key] = int32_t(positions.size());
            positions.push_back(key.first);
            normals.push_back(key.second);
        }
        for (int32_t r = 0; r < kFans; ++r) {
            const auto q = corners(r);
            for (int32_t k : {0, 1, 2, 0, 2, 3})
                triangles.push_back(number[{q[size_t(k)], 0}]);
        }
        for (int32_t v : {0, 1, 2})
            triangles.push_back(number[{v, 1}]);
        ASSERT_EQ(positions.size(), 339u);

        BuilderHolder b;
        b->Begin();
        for (int32_t v = 0; v < kRow * kRow; ++v) {
            b->AddPosition({float(v % kRow), float(v / kRow), 0});
            b->AddUV({float(v), 0}, 0);
        }
        b->AddNormal({0, 0, 1});
        b->AddNormal({0, 1, 0});
        b->SelectSubset(0);
        for (int32_t r = 0; r < kFans; ++r) {
            const auto q = corners(r);
            b->BeginPrimitive(cMeshBuilder::kTriangleFan);
            b->AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, 4, q.data(), 0);
            b->AddNormalIndex(0);
            b->EndPrimitive();
        }
        if (ownSubset)
            b->SelectSubset(1);
        const int32_t list[3] = {0, 1, 2};
        b->BeginPrimitive(cMeshBuilder::kTriangleList);
        b->AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, 3, list, 0);
        b->AddNormalIndex(1);
        b->EndPrimitive();
        b->End();
        ASSERT_EQ(b->Primitives().size(), 1u);
        const cMeshBuilder::Primitive& p = b->Primitives()[0];
        EXPECT_EQ(p.mVertexCount, int32_t(positions.size()));
        EXPECT_EQ(p.mPositions, positions);
        EXPECT_EQ(p.mNormals, normals);
        EXPECT_EQ(p.mAttributes, positions); // texture entry k comes with position k
        EXPECT_EQ(p.mTriangles, triangles);
    }
}

TEST(MeshBuilderTest, RandomRunsWeldByPositionNormalAndTextureEntry)
{
    // Builds of random runs over one record (positions, normals and texture set 0 on every
    // run), checked against the weld worked out here: the vertices are the distinct (position,
    // normal, texture entry) triples in ascending order, the texture entries in use renumbered
    // from 0 in ascending order, the positions and normals keeping their pool entries; a fan of
    // n corners makes the triangles (0, j - 1, j), a list its corners in threes. The runs are
    // mostly fans of four whose texture entries are their positions' and whose normal is 0 (the
    // builder's common case), mixed with other fans, lists, runs whose texture entries are not
    // their positions', normals 1 and 2, normals once a corner, and the several ways of giving
    // a run's entries; some builds are read back between runs, where a record holds each corner
    // as given (a normal given once a run repeated for its corners).
    struct Run
    {
        int32_t type;
        std::vector<int32_t> positions, uvs, normals; // normals: one for all, or one a corner
        int style;                                    // how the entries are given
    };
    BuilderHolder reused;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto below = [&random](int32_t n) { return int32_t(random() % uint32_t(n)); };
        const int32_t pool = 8 + below(300);
        const int32_t runCount = 1 + below(seed % 4 == 0 ? 1500 : 400);
        const int odd = below(4); // how often a run leaves the common case (0: never)
        std::vector<Run> runs;
        for (int32_t r = 0; r < runCount; ++r) {
            Run run;
            const bool common = odd == 0 || below(20) >= odd;
            int32_t n = 4;
            run.type = cMeshBuilder::kTriangleFan;
            if (!common && below(2)) {
                if (below(2)) {
                    run.type = cMeshBuilder::kTriangleList;
                    n = 3 * (1 + below(2));
                } else {
                    n = 3 + below(4);
                }
            }
            const int32_t a = below(pool);
            for (int32_t k = 0; k < n; ++k)
                run.positions.push_back(below(8) == 0 ? below(pool) : (a + k) % pool);
            run.uvs = run.positions;
            if (!common && below(3) == 0)
                run.uvs[size_t(below(n))] = below(pool);
            run.normals = {!common && below(3) == 0 ? 1 + below(2) : 0};
            if (!common && below(4) == 0)
                run.normals.assign(size_t(n), run.normals[0]);
            run.style = common ? 0 : below(4);
            runs.push_back(std::move(run));
        }
        // The run to read back after (-1: none), and whether while the next run is open.
        const int32_t readAfter = seed % 3 == 0 ? below(runCount) : -1;
        const bool readOpen = below(2) == 1;

        using Key = std::tuple<int32_t, int32_t, int32_t>;
        std::set<Key> keys;
        std::set<int32_t> uvsInUse;
        const auto normalOf = [](const Run& run, size_t k) { return run.normals[run.normals.size() == 1 ? 0 : k]; };
        for (const Run& run : runs)
            for (size_t k = 0; k < run.positions.size(); ++k) {
                keys.insert({run.positions[k], normalOf(run, k), run.uvs[k]});
                uvsInUse.insert(run.uvs[k]);
            }
        std::map<int32_t, int32_t> uvRank;
        for (int32_t uv : uvsInUse)
            uvRank.emplace(uv, int32_t(uvRank.size()));
        std::map<Key, int32_t> number;
        std::vector<int32_t> positions, normals, attributes;
        for (const auto& [v, n, uv] : keys) {
            number[{v, n, uv}] = int32_t(positions.size());
            positions.push_back(v);
            normals.push_back(n);
            attributes.push_back(uvRank[uv]);
        }
        // The triangles of a run over its corners' numbers.
        const auto triangles = [](const Run& run, auto cornerNumber, std::vector<int32_t>& out) {
            const int32_t n = int32_t(run.positions.size());
            if (run.type == cMeshBuilder::kTriangleFan) {
                for (int32_t j = 2; j < n; ++j)
                    for (int32_t k : {0, j - 1, j})
                        out.push_back(cornerNumber(k));
            } else {
                for (int32_t k = 0; k < n; ++k)
                    out.push_back(cornerNumber(k));
            }
        };
        std::vector<int32_t> welded;
        for (const Run& run : runs)
            triangles(
                run,
                [&](int32_t k) { return number[{run.positions[size_t(k)], normalOf(run, size_t(k)), run.uvs[size_t(k)]}]; },
                welded);

        BuilderHolder fresh;
        BuilderHolder& b = seed % 2 ? reused : fresh;
        b->Begin();
        for (int32_t v = 0; v < pool; ++v) {
            b->AddPosition({float(v), 0, 0});
            b->AddUV({float(v), 1}, 0);
        }
        for (int k = 0; k < 3; ++k)
            b->AddNormal({0, 0, float(k + 1)});
        b->SelectSubset(0);
        const auto readBack = [&](size_t ended) {
            std::vector<int32_t> read, readNormals, readUVs, readTriangles;
            for (size_t r = 0; r < ended; ++r) {
                const Run& run = runs[r];
                const int32_t first = int32_t(read.size());
                triangles(run, [first](int32_t k) { return first + k; }, readTriangles);
                for (size_t k = 0; k < run.positions.size(); ++k) {
                    read.push_back(run.positions[k]);
                    readNormals.push_back(normalOf(run, k));
                    readUVs.push_back(run.uvs[k]);
                }
            }
            ASSERT_EQ(b->Primitives().size(), 1u);
            const cMeshBuilder::Primitive& p = b->Primitives()[0];
            EXPECT_EQ(p.mVertexCount, int32_t(read.size()));
            EXPECT_EQ(p.mPositions, read);
            EXPECT_EQ(p.mNormals, readNormals);
            EXPECT_EQ(p.mUVs[0], readUVs);
            EXPECT_EQ(p.mTriangles, readTriangles);
        };
        for (size_t r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            const uint32_t n = uint32_t(run.positions.size());
            b->BeginPrimitive(run.type);
            const auto addNormals = [&] {
                for (int32_t normal : run.normals)
                    b->AddNormalIndex(normal);
            };
            const bool together = run.uvs == run.positions;
            if (run.style == 3)
                addNormals();
            if (run.style == 0 && together) {
                b->AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, n, run.positions.data(), 0);
            } else if (run.style == 1 && together) {
                for (int32_t v : run.positions)
                    b->AddVertexIndex(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, v);
            } else if (run.style == 2) {
                for (size_t k = 0; k < n; ++k) {
                    b->AddPositionIndex(run.positions[k]);
                    b->AddUVIndex(run.uvs[k], 0);
                }
            } else {
                b->AddPositionIndices(n, run.positions.data(), 0);
                b->AddUVIndices(n, run.uvs.data(), 0, 0);
            }
            if (run.style != 3)
                addNormals();
            if (readAfter >= 0 && readOpen && int32_t(r) == readAfter + 1)
                readBack(r);
            b->EndPrimitive();
            if (!readOpen && int32_t(r) == readAfter)
                readBack(r + 1);
        }
        b->End();
        ASSERT_EQ(b->Primitives().size(), 1u);
        const cMeshBuilder::Primitive& p = b->Primitives()[0];
        EXPECT_EQ(p.mVertexCount, int32_t(positions.size()));
        EXPECT_EQ(p.mPositions, positions);
        EXPECT_EQ(p.mNormals, normals);
        EXPECT_EQ(p.mAttributes, attributes);
        EXPECT_EQ(p.mTriangles, welded);
    }
}

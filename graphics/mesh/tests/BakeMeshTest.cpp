// The bake mesh's stream description.
#include "graphics/mesh/BakeMesh.h"

#include <gtest/gtest.h>

namespace {

TEST(BakeMeshTest, PositionsAndNormalsAloneGiveTwoStreams)
{
    cBakeMesh mesh;
    // Three floats make one vertex: nine floats give the count of 3 with the 12-byte stride
    // checked below.
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    cMeshData* streams = mesh.GetStreams();
    ASSERT_NE(streams, nullptr);
    ASSERT_EQ(streams->mStreams.size(), 2u);
    EXPECT_EQ(streams->mStreams[0].mUsage, kUsagePosition);
    EXPECT_EQ(streams->mStreams[0].mType, kTypeVector3);
    EXPECT_EQ(streams->mStreams[0].mData.mCount, 3u);
    EXPECT_EQ(streams->mStreams[0].mData.mStride, 12);
    EXPECT_EQ(streams->mStreams[1].mUsage, kUsageNormal);
    EXPECT_EQ(streams->mStreams[1].mDomain, 1);
    // Built once: the same description, the source arrays emptied.
    EXPECT_TRUE(mesh.positions.empty());
    // A second call returns the same object, and the count of 1 shows that neither call adds a
    // reference for the caller.
    EXPECT_EQ(mesh.GetStreams(), streams);
    EXPECT_EQ(streams->GetRefCount(), 1);
}

// Empty sets get no stream, so stream numbers stay consecutive while mUsageIndex keeps the set
// number: texture sets 0 and 2 become streams 2 and 3, and colour set 1 becomes stream 4.
TEST(BakeMeshTest, AnEmptyTextureSetKeepsTheOthersSetNumbers)
{
    cBakeMesh mesh;
    mesh.positions = {0, 0, 0};
    mesh.normals = {0, 0, 1};
    mesh.textureSets[0] = {0.5f, 0.5f};
    mesh.textureSets[2] = {0.25f, 0.75f};
    mesh.colourSets[1] = {0xFF00FF00u};
    BakeSubMesh sub;
    sub.flags = 0x1 | 0x2 | 0x4 | 0x10 | 0x80;
    sub.positionIndices = {0};
    sub.textureIndices = {0};
    mesh.subMeshes.push_back(sub);
    cMeshData* streams = mesh.GetStreams();
    ASSERT_EQ(streams->mStreams.size(), 5u);
    EXPECT_EQ(streams->mStreams[2].mUsage, kUsageTexCoord);
    EXPECT_EQ(streams->mStreams[2].mUsageIndex, 0);
    EXPECT_EQ(streams->mStreams[3].mUsageIndex, 2);
    EXPECT_EQ(streams->mStreams[4].mUsage, kUsageColor);
    EXPECT_EQ(streams->mStreams[4].mUsageIndex, 1);
    // These are numbers in mStreams, not set numbers: the first colour stream is 4 although its
    // set is 1.
    EXPECT_EQ(mesh.GetFirstStreams().texture, 2);
    EXPECT_EQ(mesh.GetFirstStreams().colour, 4);
    // The part: positions with list 0, no normal list (so no normal stream), textures 0 and
    // 2 and colour 1 with the texture list (list 1).
    ASSERT_EQ(streams->mParts.size(), 1u);
    const MeshPart& part = streams->mParts[0];
    // The missing normal list takes up no slot, so the texture list moves up to slot 1.
    ASSERT_EQ(part.mIndexArrays.size(), 2u);
    ASSERT_EQ(part.mStreamRefs.size(), 4u);
    EXPECT_EQ(part.mStreamRefs[0].mStream, 0);
    EXPECT_EQ(part.mStreamRefs[0].mSlot, 0);
    EXPECT_EQ(part.mStreamRefs[1].mStream, 2);
    EXPECT_EQ(part.mStreamRefs[1].mSlot, 1);
    EXPECT_EQ(part.mStreamRefs[2].mStream, 3);
    EXPECT_EQ(part.mStreamRefs[3].mStream, 4);
}

TEST(BakeMeshTest, SkinsMorphsRecordsAndPairsInTheirOrder)
{
    cBakeMesh mesh;
    mesh.positions = {0, 0, 0};
    mesh.normals = {0, 0, 1};
    mesh.skins.push_back({{1}, {2}});
    mesh.morphs.push_back({{1, 2, 3}, {0}, {}, {}});
    mesh.morphs.push_back({{1, 2, 3}, {0}, {4, 5, 6}, {0}});
    mesh.records.assign(48, 0);
    mesh.pairs = {10, 20, 11, 21};
    cMeshData* streams = mesh.GetStreams();
    std::vector<std::pair<int32_t, int32_t>> kinds;
    for (const RefSlot32& s : streams->mStreams)
        kinds.push_back({s.mUsage, s.mType});
    // Usage and type in stream order: positions, normals, two streams for the skin, two for the
    // morph with empty last arrays, four for the full morph, one for the records and two for the
    // pairs, 13 in all.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {1, 3}, {2, 3}, {10, 129}, {9, 6}, {12, 131}, {12, 6}, {12, 131}, {12, 6}, {13, 131}, {13, 6}, {18, 14},
        {20, 6}, {21, 6}};
    EXPECT_EQ(kinds, expected);
    const RefSlot32& seconds = streams->mStreams.back();
    // The pairs stay interleaved, so the stream steps 8 bytes: from 20 that leads to 21, where a
    // 4-byte step would read 11.
    EXPECT_EQ(seconds.mData.mStride, 8);
    EXPECT_EQ(ReadMeshIndex(seconds.mData, 1), 21u);
    EXPECT_EQ(ReadMeshIndex(streams->mStreams[streams->mStreams.size() - 2].mData, 1), 11u);
}

} // namespace

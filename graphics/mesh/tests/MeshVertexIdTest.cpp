// The per-vertex id of a mesh: one value for every vertex, numbered like the positions, with
// each part that reads the positions reading it through the same index slot.
#include "graphics/mesh/MeshVertexId.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

using namespace MeshTest;

namespace {

TEST(MeshVertexIdTest, EveryVertexTakesTheIdAndEachPositionedPartReadsItThroughThePositionsSlot)
{
    MeshHolder mesh;
    AddGrid(*mesh, 2); // 9 vertices in part 0, positions unslotted
    // The second part reads the positions through its index array 0 (slot 0).
    const uint16_t positions = 0;
    mesh->mParts.push_back(Part({positions}, 3, {}, {Indices({0, 4, 8}, 2)}));
    ASSERT_TRUE(SetMeshVertexId(*mesh, 0x09CFF27Cu));
    for (uint32_t i = 0; i < 9; ++i)
    {
        uint32_t id = 0;
        ASSERT_TRUE(GetMeshVertexId(*mesh, i, id));
        EXPECT_EQ(id, 0x09CFF27Cu);
    }
    uint32_t past = 0;
    EXPECT_FALSE(GetMeshVertexId(*mesh, 9, past));
    ASSERT_EQ(mesh->mStreams.size(), 2u);
    EXPECT_EQ(mesh->mStreams[1].mUsage, kMeshVertexIdUsage);
    EXPECT_EQ(mesh->mStreams[1].mType, kTypeInt32);
    EXPECT_EQ(mesh->mStreams[1].mDomain, kDomainPosition);
    const uint16_t slots[2] = {MeshStreamRef::kNoSlot, 0};
    for (size_t p = 0; p < 2; ++p)
    {
        const MeshPart& part = mesh->mParts[p];
        ASSERT_EQ(part.mStreamRefs.size(), 2u);
        EXPECT_EQ(part.mStreamRefs[1].mStream, 1);
        EXPECT_EQ(part.mStreamRefs[1].mSlot, slots[p]);
    }
    EXPECT_TRUE(mesh->IsWellFormed());
    // A second id replaces the values and adds no reference.
    ASSERT_TRUE(SetMeshVertexId(*mesh, 0x407DFDDBu));
    uint32_t id = 0;
    ASSERT_TRUE(GetMeshVertexId(*mesh, 4, id));
    EXPECT_EQ(id, 0x407DFDDBu);
    EXPECT_EQ(mesh->mStreams.size(), 2u);
    EXPECT_EQ(mesh->mParts[0].mStreamRefs.size(), 2u);
}

TEST(MeshVertexIdTest, AMeshWithoutPositionsOrWithAFullPartIsLeftUnchanged)
{
    MeshHolder bare;
    bare->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, Floats({0, 0, 1}, 3));
    EXPECT_FALSE(SetMeshVertexId(*bare, 1));
    EXPECT_EQ(bare->mStreams.size(), 1u);

    MeshHolder full;
    AddGrid(*full, 1);
    for (int32_t usage : {kUsageNormal, kUsageTangent, kUsageColor, kUsageTexCoord, kUsageBlendWeight})
    {
        const int32_t s = full->AddOrReplaceStream(usage, 0, kTypeVector3, kDomainSurface,
                                                   Floats(std::vector<float>(12, 0.0f), 3));
        cMeshData::InsertStreamRefs(full->mParts[0].mStreamRefs, 1, &s);
    }
    ASSERT_EQ(full->mParts[0].mStreamRefs.size(), full->mParts[0].mStreamRefs.capacity());
    EXPECT_FALSE(SetMeshVertexId(*full, 1));
    EXPECT_EQ(full->mStreams.size(), 6u);
    uint32_t id = 0;
    EXPECT_FALSE(GetMeshVertexId(*full, 0, id));
}

} // namespace

/*
 * Runs the mesh edits on small hand-made meshes and looks at which streams remain and what they
 * hold. The cases cover the level flags alone and combined, the three ways a material id stream
 * gets its length, and moving a texture-coordinate set with and without an existing target.
 */
#include "graphics/mesh/build/ModelBuildMeshes.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

TEST(ModelBuildMeshesTest, LevelFlagsStripWhatTheySay)
{
    struct Case
    {
        uint32_t flags;
        bool indices, weights, tangents;
    };
    // Flag 4 keeps the blend indices but drops the weight stream, as one weight per vertex needs
    // no stored value. The last case, 10, is 2 and 8 together and leaves none of the three
    // streams.
    const Case cases[] = {
        {0, true, true, true},  {2, false, false, true}, {4, true, false, true},
        {8, true, true, false}, {10, false, false, false},
    };
    for (const Case& c : cases) {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0, 1, 0, 0}, 3));
        // Each word holds the four byte indices of one vertex: two words for two vertices.
        mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, Words({0, 3}));
        // The second vertex is split evenly between two bones, so flag 4 has a real second weight
        // to remove.
        mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeVector2, kDomainPosition, Floats({1, 0, 0.5f, 0.5f}, 2));
        mesh->AddOrReplaceStream(kUsageTangent, 0, kTypeVector3, kDomainSurface, Floats({1, 0, 0, 1, 0, 0}, 3));
        mesh->mParts.push_back(Part({0, 1, 2, 3}, 2));
        ApplyMeshLoadFlags(*mesh, c.flags);
        EXPECT_EQ(mesh->FindStream(kUsageBlendIndex) >= 0, c.indices) << c.flags;
        EXPECT_EQ(mesh->FindStream(kUsageBlendWeight) >= 0, c.weights) << c.flags;
        EXPECT_EQ(mesh->FindStream(kUsageTangent) >= 0, c.tangents) << c.flags;
        // The positions must survive whatever the flags are.
        EXPECT_GE(mesh->FindStream(kUsagePosition), 0);
    }
}

TEST(ModelBuildMeshesTest, MaterialIdFillsTheStreamOrOneEntryPerSubset)
{
    {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({1, 2, 3}));
        // The stream exists with three elements, so its length is kept and only the values change.
        SetMeshMaterialId(*mesh, 0x77);
        EXPECT_EQ(IndexValues(mesh->FindStreamArray(kUsageMaterialId)), (std::vector<uint32_t>{0x77, 0x77, 0x77}));
    }
    {
        MeshHolder mesh;
        // There is no material id stream here, but another stream of the subset domain has four
        // elements, and that count sets the length of the new one.
        mesh->AddOrReplaceStream(kUsageSubsetId, 0, kTypeInt32, kDomainSubset, Words({0, 1, 2, 3}));
        SetMeshMaterialId(*mesh, 5);
        EXPECT_EQ(IndexValues(mesh->FindStreamArray(kUsageMaterialId, 0, kTypeInt32, kDomainSubset)),
                  (std::vector<uint32_t>(4, 5)));
    }
    {
        MeshHolder mesh;
        // Without any subset stream the groups decide. The highest subset is 5, hence six
        // elements, although only subsets 0 and 5 are in use.
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 0, 0});
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 0, 5});
        SetMeshMaterialId(*mesh, 9);
        EXPECT_EQ(IndexValues(mesh->FindStreamArray(kUsageMaterialId, 0, kTypeInt32, kDomainSubset)),
                  (std::vector<uint32_t>(6, 9)));
    }
}

TEST(ModelBuildMeshesTest, MovingATexCoordSetReplacesTheTarget)
{
    for (const bool targetExists : {true, false}) {
        MeshHolder mesh;
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0}, 3));
        if (targetExists)
            mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainSurface, Floats({1, 1}, 2));
        mesh->AddOrReplaceStream(kUsageTexCoord, 1, kTypeVector2, kDomainSurface, Floats({2, 2}, 2));
        // The part's list has one entry per stream added above: three with the target, two
        // without.
        mesh->mParts.push_back(Part(targetExists ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 1}, 1));
        // Set 1 moves onto set 0. The values 2, 2 tell the moved stream from the old target with
        // 1, 1.
        MoveTexCoordSet(*mesh, 0, 1);
        EXPECT_LT(mesh->FindStream(kUsageTexCoord, 1), 0) << targetExists;
        EXPECT_EQ(FloatValues(mesh->FindStreamArray(kUsageTexCoord, 0)), (std::vector<float>{2, 2})) << targetExists;
        // Removing a stream must leave the part consistent with the streams that remain, which the
        // value checks alone would not show.
        EXPECT_TRUE(mesh->IsWellFormed()) << targetExists;
    }
}

} // namespace

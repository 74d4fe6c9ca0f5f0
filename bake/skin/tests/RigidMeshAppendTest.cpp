// The rigid part mesh appended to the skin mesh: offsets of the appended indices, unit normals,
// tangent frames (tangents made when missing), first corners of the coordinates, and the
// meshes that are refused with the skin left as it was.
#include "bake/skin/RigidMeshAppend.h"
#include "bake/skin/tests/QuadMesh.h"

#include "app/kernel/render/MeshData.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Skinner {
namespace {

// A skin with something in it already: one position, normal and coordinate, one triangle.
void SeedSkin(cSkinMesh& skin)
{
    skin.mPositions = {{5, 5, 5}};
    skin.mNormals = {{0, 1, 0}};
    skin.mUvs = {{0.5f, 0.5f}};
    skin.mTangentFrames.resize(1);
    skin.mUvOwners = {{3, 0}};
    skin.mCornerPosition = {0, 0, 0};
    skin.mCornerNormal = {0, 0, 0};
    skin.mCornerUv = {0, 0, 0};
}

TEST(RigidMeshAppendTest, MeshJoinsTheSkinAfterWhatItHolds)
{
    cMeshData* mesh = QuadMesh(true);
    auto* skin = new cSkinMesh();
    skin->AddRef();
    SeedSkin(*skin);
    ASSERT_TRUE(AppendRigidMeshToSkin(*mesh, *skin));
    ASSERT_EQ(skin->mPositions.size(), 5u);
    ASSERT_EQ(skin->mNormals.size(), 5u);
    ASSERT_EQ(skin->mUvs.size(), 5u);
    ASSERT_EQ(skin->mTangentFrames.size(), 5u);
    EXPECT_FLOAT_EQ(skin->mNormals[1].z, 1.0f); // 2 / sqrt(4 + 1e-8)
    // Tangent along u (+x), bitangent normal x tangent = (0, 2, 0) x... = z x x = +y, unscaled.
    EXPECT_NEAR(skin->mTangentFrames[1].mTangent[0], 1.0f, 1e-5f);
    EXPECT_NEAR(skin->mTangentFrames[1].mBitangent[1], 2.0f, 1e-5f);
    const std::vector<uint32_t> positions = {0, 0, 0, 1, 2, 3, 1, 3, 4};
    EXPECT_EQ(skin->mCornerPosition, positions);
    EXPECT_EQ(skin->mCornerNormal, positions);
    const std::vector<int32_t> uvs = {0, 0, 0, 1, 2, 3, 1, 3, 4};
    EXPECT_EQ(skin->mCornerUv, uvs);
    // Each new coordinate's first corner; the old one keeps its owner.
    ASSERT_EQ(skin->mUvOwners.size(), 5u);
    EXPECT_EQ(skin->mUvOwners[0].mChart, 3);
    const int32_t firstCorners[4] = {3, 4, 5, 8};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(skin->mUvOwners[size_t(i) + 1].mChart, 0);
        EXPECT_EQ(skin->mUvOwners[size_t(i) + 1].mCorner, firstCorners[i]);
    }
    skin->Release();
    mesh->Release();
}

TEST(RigidMeshAppendTest, RefusedMeshesLeaveTheSkinUnchanged)
{
    cMeshData* multi = QuadMesh(true);
    RefCountedArray slot;
    ASSERT_TRUE(slot.Allocate(4, 4));
    ASSERT_TRUE(multi->AddStreamToPart(0, 0, slot)); // the positions get an index array of their own
    cMeshData* noUvs = QuadMesh(false);
    for (cMeshData* mesh : {multi, noUvs})
    {
        auto* skin = new cSkinMesh();
        skin->AddRef();
        SeedSkin(*skin);
        EXPECT_FALSE(AppendRigidMeshToSkin(*mesh, *skin));
        EXPECT_EQ(skin->mPositions.size(), 1u);
        EXPECT_EQ(skin->mNormals.size(), 1u);
        EXPECT_EQ(skin->mUvs.size(), 1u);
        EXPECT_EQ(skin->mTangentFrames.size(), 1u);
        EXPECT_EQ(skin->mUvOwners.size(), 1u);
        EXPECT_EQ(skin->mCornerPosition.size(), 3u);
        EXPECT_EQ(skin->mCornerUv.size(), 3u);
        skin->Release();
        mesh->Release();
    }
}

} // namespace
} // namespace Skinner

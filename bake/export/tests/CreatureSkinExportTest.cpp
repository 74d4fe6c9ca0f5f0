#include "bake/export/CreatureSkinExport.h"
#include "bake/export/tests/ExportTestSupport.h"

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace BakeExport;

namespace {

// Two records (a body and a leg under it) on the joints 0 - 1 - 2, one triangle of skin.
Skinner::cCreatureSkin* MakeSkin()
{
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    auto* data = new Skinner::cSkinPartData;
    data->AddRef();
    for (int i = 0; i < 2; ++i)
    {
        Skinner::SkinPartRecord record;
        std::memset(&record, 0, sizeof record);
        record.mIndex = int16_t(i);
        record.mJointIndex = int16_t(i);
        record.mParent = int16_t(i - 1);
        record.mTwin = -1;
        record.mScale = 1;
        record.mRotation[0] = record.mRotation[4] = record.mRotation[8] = 1;
        record.mPosition[0] = float(i);
        record.mKeyInstance = 0x100u + uint32_t(i);
        record.mKeyGroup = 0x40626000u;
        data->mRecords.push_back(record);
    }
    data->mRecords[1].mCapabilityFirst = 0;
    data->mRecords[1].mCapabilityCount = 1;
    data->mCapabilityCodes = {0x00657965u}; // "eye"
    data->mCapabilityLevels = {2};
    skin->mPartData = data;
    auto* mesh = new Skinner::cSkinMesh;
    mesh->AddRef();
    mesh->mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->mUvs = {{0.25f, 0.5f}};
    mesh->mCornerPosition = {0, 1, 2};
    mesh->mCornerUv = {0, 0, 0};
    skin->mSkinMesh = mesh;
    skin->mJoints.resize(3);
    for (int j = 0; j < 3; ++j)
        skin->mJoints[size_t(j)].mPosition[1] = float(j);
    skin->mJoints[0].mBones.push_back(0);
    skin->mJoints[1].mBones.push_back(0);
    skin->mJoints[1].mBones.push_back(1);
    skin->mJoints[2].mBones.push_back(1);
    skin->mBones = {{0, 1}, {1, 2}};
    skin->mBoneTransforms.resize(2);
    skin->mVertexWeights = {{{0, 0, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}};
    return skin;
}

} // namespace

TEST(CreatureSkinExportTest, TheSkinsRecordsMeshAndGraphReachTheExport)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    XmlSkinResult result;
    ASSERT_TRUE(SkinResultFromCreatureSkin(*skin, result));
    ASSERT_EQ(result.mRecords.size(), 2u);
    EXPECT_EQ(result.mRecords[1].mParent, 0);
    EXPECT_EQ(result.mParts[1].mInstanceId, 0x101u);
    ASSERT_EQ(result.mParts[1].mCapabilities.size(), 1u);
    EXPECT_EQ(result.mParts[1].mCapabilities[0].first, 0xB00F0FE9u);
    EXPECT_EQ(result.mSkin.mVertexCount, 3);

    Zo::Test::ScratchDirectory scratch;
    ExportXmlModel(u"Beast", {}, &result, scratch.Wide());
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\r\n"), 0u);
    EXPECT_NE(mesh.find("<TEXCOORD>0.250000 0.500000</TEXCOORD>"), std::string::npos);
    // Record 1's bone hangs on the joint made for bone 1 (the chain's root is joint 1, so
    // bone 0 is joint 1 and bone 1 joint 3).
    EXPECT_NE(mesh.find("<INFLUENCE ID=\"3\">1.000000</INFLUENCE>"), std::string::npos);
    EXPECT_NE(scratch.ReadFile("Beast.xsf").find("NUMBONES=\"5\""), std::string::npos);
    const std::string blocks = scratch.ReadFile("Beast.blocks");
    EXPECT_NE(blocks.find("numBlocks 2\r\n"), std::string::npos);
    EXPECT_NE(blocks.find("\tcap eye 2\r\n"), std::string::npos);
    EXPECT_NE(blocks.find("\tinstanceId 257\r\n"), std::string::npos);
    skin->Release();
}

TEST(CreatureSkinExportTest, WithoutRecordsThereIsNoResult)
{
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    XmlSkinResult result;
    EXPECT_FALSE(SkinResultFromCreatureSkin(*skin, result));
    skin->Release();
}

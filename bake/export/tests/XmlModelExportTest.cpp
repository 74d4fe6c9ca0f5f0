/*
 * Checks the export from a hand-made XmlSkinResult, without a creature skin behind it. ChainSkin
 * gives a three-node chain with one skinned and two rigid records, and the tests change its fields
 * to reach a certain rule. Two tests run ExportXmlModel and search the files it writes, with Crlf
 * giving the expected texts their line ends. The other two call FillBlocksDescription and read the
 * blocks directly. In the skin result, records and parts go by the same index, so a change to one
 * record often needs its part changed too.
 */
#include "bake/export/XmlModelExport.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace BakeExport;
using BakeExportTest::Crlf;

namespace {

// The search goes on one character after the last match, so overlapping matches would count as
// well.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The box spans x from -1 to 1 and keeps its defaults in y and z. The position along x is what
// tells the parts apart.
XmlExportPart BoxPart(float x)
{
    XmlExportPart part;
    part.mGeometry.mBoxMin[0] = -1, part.mGeometry.mBoxMax[0] = 1;
    part.mGeometry.mPosition[0] = x;
    return part;
}

// The chain a - b - c with two part bones; record 0 is skinned, records 1 and 2 rigid on
// nodes 0 and 2 (joints 2 and 4: the end-effectors).
XmlSkinResult ChainSkin()
{
    XmlSkinResult skin;
    skin.mNodes.resize(3);
    for (int i = 0; i < 3; ++i)
        skin.mNodes[size_t(i)].mPosition[0] = float(i);
    skin.mNodes[0].mBones.push_back(0);
    skin.mNodes[1].mBones.push_back(0);
    skin.mNodes[1].mBones.push_back(1);
    skin.mNodes[2].mBones.push_back(1);
    skin.mBones = {{0, 1}, {1, 2}};
    skin.mBoneTransforms.resize(2);
    skin.mRecords.resize(3);
    skin.mParts = {BoxPart(0), BoxPart(1), BoxPart(2)};
    for (int i = 0; i < 3; ++i)
    {
        skin.mRecords[size_t(i)].mBlockIndex = int16_t(i);
        // The value is the submesh number: 0 keeps record 0 in the skin, while 1 and 2 give the
        // other records a submesh of their own.
        skin.mRecords[size_t(i)].mRigidSubmesh = uint8_t(i);
        skin.mParts[size_t(i)].mName = u"part" + std::u16string(1, char16_t(u'0' + i));
    }
    skin.mRecords[1].mNodeIndex = 0;
    skin.mRecords[2].mNodeIndex = 2;
    ExportSkinPatch patch;
    patch.mVertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    patch.mTriangles = {0, 1, 2};
    skin.mSkin.mPatches.push_back(patch);
    skin.mSkin.mTriangleIndices = {0, 1, 2};
    // The flat arrays have to match the vertex count: 3 vertices take 9 floats for positions, 9
    // for normals, and 3 influence entries.
    skin.mSkin.mVertexCount = 3;
    skin.mSkin.mPositions.assign(9, 0.0f);
    skin.mSkin.mNormals.assign(9, 0.0f);
    // The three vertices hang on bone 1 with full weight, so their influence in the file names
    // joint 3.
    skin.mInfluences.assign(3, Skinner::SkinVertexWeights{{1, 0, 0, 0}, {1, 0, 0, 0}});
    return skin;
}

} // namespace

TEST(XmlModelExportTest, WithoutSkinResultOneBoneSkeletonAndOneSubmeshPerPart)
{
    Zo::Test::ScratchDirectory scratch;
    // The output name loses its folder and extension, so Creatures/Beast.crt gives Beast.xsf and
    // Beast.xmf.
    ExportXmlModel(u"Creatures/Beast.crt", {BoxPart(0), BoxPart(3)}, nullptr, scratch.Wide());
    const std::string skeleton = scratch.ReadFile("Beast.xsf");
    // 40 characters are the whole first line: 38 of text, then CR and LF.
    EXPECT_EQ(skeleton.substr(0, 40), Crlf("<SKELETON VERSION=\"1000\" NUMBONES=\"1\">\n").substr(0, 40));
    EXPECT_NE(skeleton.find("NAME=\"root\""), std::string::npos);
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find(Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"2\">\n")), 0u);
    EXPECT_NE(mesh.find("MATERIAL=\"1\" NUMVERTICES=\"24\" NUMFACES=\"12\""), std::string::npos);
    // Two boxes of 24 vertices hang on joint 0, the one joint there is, which makes 48. Without a
    // skin result no blocks file is written.
    EXPECT_EQ(Count(mesh, "<INFLUENCE ID=\"0\">1.0</INFLUENCE>"), 48u);
    EXPECT_FALSE(scratch.Exists("Beast.blocks"));
}

TEST(XmlModelExportTest, SkinnedCreatureWithTwoRigidPartsAnnouncesThreeSubmeshes)
{
    Zo::Test::ScratchDirectory scratch;
    const XmlSkinResult skin = ChainSkin();
    ExportXmlModel(u"Beast", {}, &skin, scratch.Wide());
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find(Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"3\">\n")), 0u);
    const size_t body = mesh.find("MATERIAL=\"0\" NUMVERTICES=\"3\"");
    const size_t first = mesh.find("MATERIAL=\"1\" NUMVERTICES=\"24\"");
    const size_t second = mesh.find("MATERIAL=\"2\" NUMVERTICES=\"24\"");
    // This check has to end the test on failure, because substr throws if it is given npos as its
    // start.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(body, first);
    // Cutting the text at the submesh starts ties the influences to their own submesh: joint 2
    // belongs to the first rigid part and joint 4 to the second.
    EXPECT_EQ(Count(mesh.substr(first, second - first), "<INFLUENCE ID=\"2\">1.0"), 24u);
    EXPECT_EQ(Count(mesh.substr(second), "<INFLUENCE ID=\"4\">1.0"), 24u);
    EXPECT_EQ(Count(mesh.substr(0, first), "<INFLUENCE ID=\"3\">1.000000"), 3u); // bone 1's joint
    EXPECT_NE(scratch.ReadFile("Beast.xsf").find("NUMBONES=\"5\""), std::string::npos);

    const std::string blocks = scratch.ReadFile("Beast.blocks");
    // The name is the output path without an extension. No part has mFlag7 set, and the root block
    // index is 0.
    EXPECT_EQ(blocks.find(Crlf("version 5\nname \"" + scratch.Path() + "/Beast\"\nisPlant 0\nignoreGait 0\n"
                               "cal3DRootBlockIndex 0\nnumBlocks 3\n\nblock 0\n")),
              0u);
    EXPECT_NE(blocks.find(Crlf("\tname part0\n")), std::string::npos);
    EXPECT_NE(blocks.find(Crlf("\tsubmeshIndex -1\n")), std::string::npos);
    EXPECT_NE(blocks.find(Crlf("\tcal3DBoneName joint_bone_0\n")), std::string::npos);
    // The rigid parts are named by their node's joint; the origin is the node less the part.
    EXPECT_NE(blocks.find(Crlf("\tsubmeshIndex 1\n")), std::string::npos);
    // Node 0 has x 0 and part 1 has x 1, which gives -1. Node 2 and part 2 both have x 2, which
    // gives 0.
    EXPECT_NE(blocks.find(Crlf("\tcal3DBoneName joint_eenode_0\n\tcal3DOrigin -1.000000 0.000000 0.000000\n")),
              std::string::npos);
    EXPECT_NE(blocks.find(Crlf("\tcal3DBoneName joint_eenode_2\n\tcal3DOrigin 0.000000 0.000000 0.000000\n")),
              std::string::npos);
}

TEST(XmlModelExportTest, KindFourFirstParentBecomesBlockZeroOfAPlant)
{
    XmlSkinResult skin = ChainSkin();
    for (int i = 0; i < 3; ++i)
        skin.mRecords[size_t(i)].mBlockIndex = int16_t(10 + i);
    // The rule looks at the parent of the first record. Record 2 is that parent and gets the root
    // kind, so its block moves to the front and the others keep their order: 12, 10, 11.
    skin.mRecords[0].mParent = 2;
    skin.mRecords[2].mKind = XmlRigRecord::kKindRoot;
    cBlocksDescription description;
    FillBlocksDescription(skin, u"x", description, nullptr, true);
    EXPECT_TRUE(description.mIsPlant);
    EXPECT_EQ(description.mRootBlockIndex, 2);
    ASSERT_EQ(description.mBlocks.size(), 3u);
    EXPECT_EQ(description.mBlocks[0].mBlockIndex, 12);
    EXPECT_EQ(description.mBlocks[1].mBlockIndex, 10);
    EXPECT_EQ(description.mBlocks[2].mBlockIndex, 11);
    // In a plant the bone name carries the block index, here 12, instead of the joint_eenode form
    // that a rigid part otherwise gets.
    EXPECT_STREQ(description.mBlocks[0].mBoneName, "joint_b12_n2");

    // A parent that is not of kind 4 leaves the order alone.
    skin.mRecords[2].mKind = 0;
    // The same description is filled again, so the call has to replace the blocks and the plant
    // flag of the first one.
    FillBlocksDescription(skin, u"x", description, nullptr, true);
    EXPECT_FALSE(description.mIsPlant);
    EXPECT_EQ(description.mBlocks[0].mBlockIndex, 10);
}

TEST(XmlModelExportTest, RecordFieldsAndCapabilitiesFillTheBlock)
{
    XmlSkinResult skin = ChainSkin();
    XmlRigRecord& record = skin.mRecords[1];
    record.mFlags = XmlRigRecord::kFlagNotJigglable | XmlRigRecord::kFlagExtraJiggly | XmlRigRecord::kFlagNoSymmetry;
    // A real partner is set so that the flag has something to override: the block must still
    // report -1.
    record.mSymmetric = 2;
    record.mScale = 2;
    record.mBoxMin[1] = -0.5f;
    XmlExportPart& part = skin.mParts[1];
    part.mFlag7 = true;
    part.mHasParent = true;
    part.mParentPosition[0] = 3; // joint at the midpoint of 1 and 3
    part.mSoundWeapon = 26;
    part.mCapabilities.push_back({0xB00F0FE9u, 3});
    part.mCapabilities.push_back({0x12345678u, 1});
    for (int i = 0; i < 40; ++i)
        part.mCapabilities.push_back({0xB00F0FE9u, i});
    // The list now has 2 + 40 = 42 entries. Entry 31, the last one kept, comes from the loop with
    // i = 29, which is the level expected below.
    cBlocksDescription description;
    FillBlocksDescription(skin, u"x", description, nullptr, true);
    const cBlockDescription& block = description.mBlocks[1];
    EXPECT_EQ(block.mSymmetricIndex, -1);
    EXPECT_EQ(block.mJigglable, 0);
    EXPECT_EQ(block.mExtraJiggly, 1);
    // The box is scaled by the record: -0.5 * 2 = -1. The position is not, and stays at 1.
    EXPECT_FLOAT_EQ(block.mBoxMin[1], -1.0f);
    EXPECT_FLOAT_EQ(block.mJointPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(block.mPosition[0], 1.0f);
    EXPECT_EQ(block.mSoundIdWeapon, 26u);
    // 42 capabilities: the first 32 are kept.
    EXPECT_EQ(block.mCapabilityCount, 32);
    EXPECT_STREQ(block.mCapabilities[0].mName, "eye");
    // An id that the name table does not know is kept under this name and not dropped.
    EXPECT_STREQ(block.mCapabilities[1].mName, "unknown");
    EXPECT_EQ(block.mCapabilities[31].mLevel, 29);
    EXPECT_EQ(block.mDeformChannelCount, 0);
}

/*
 * Builds small creature skins in memory, converts them with SkinResultFromCreatureSkin and checks
 * what comes out. MakeSkin gives the common starting point, and a test changes the records it
 * cares about before it converts, since later changes would not be part of what the conversion
 * read. Some tests look at the result or at the blocks description filled from it. Others run
 * ExportXmlModel into a scratch directory and search the text of Beast.xmf, Beast.xsf and
 * Beast.blocks.
 */
#include "bake/export/CreatureSkinExport.h"
#include "bake/export/tests/ExportTestSupport.h"

#include "app/kernel/render/MeshData.h"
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
    // The skin starts without a reference, so the AddRef here makes the one that the caller ends
    // with Release. The part data and the skin mesh are made the same way and handed to the skin;
    // the tests release the skin and not these two.
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    auto* data = new Skinner::cSkinPartData;
    data->AddRef();
    for (int i = 0; i < 2; ++i)
    {
        Skinner::SkinPartRecord record;
        // Zeroing matters for the fields that are not set below. Handle and kind become 0, and so
        // does the sequence, which keeps a record in the skin instead of making it a rigid part.
        std::memset(&record, 0, sizeof record);
        record.mIndex = int16_t(i);
        record.mJointIndex = int16_t(i);
        // Record 0 gets parent -1, which stands for no parent, and record 1 gets parent 0.
        record.mParent = int16_t(i - 1);
        record.mTwin = -1;
        record.mScale = 1;
        record.mRotation[0] = record.mRotation[4] = record.mRotation[8] = 1;
        record.mPosition[0] = float(i);
        // The instances are 0x100 and 0x101; the blocks file prints them in decimal, as 256 and
        // 257.
        record.mKeyInstance = 0x100u + uint32_t(i);
        record.mKeyGroup = 0x40626000u;
        data->mRecords.push_back(record);
    }
    // A record names its capabilities as a range in the shared code and level arrays. Record 1
    // takes one entry from entry 0; record 0 keeps a count of 0.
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
    // The three corners share the single texture coordinate, so its index 0 stands here three
    // times.
    mesh->mCornerUv = {0, 0, 0};
    skin->mSkinMesh = mesh;
    skin->mJoints.resize(3);
    for (int j = 0; j < 3; ++j)
        skin->mJoints[size_t(j)].mPosition[1] = float(j);
    // The bone lists of the joints have to agree with the joint pairs in mBones. Joint 1 ends bone
    // 0 - 1 and starts bone 1 - 2, so it lists both, while the two chain ends list one bone.
    skin->mJoints[0].mBones.push_back(0);
    skin->mJoints[1].mBones.push_back(0);
    skin->mJoints[1].mBones.push_back(1);
    skin->mJoints[2].mBones.push_back(1);
    skin->mBones = {{0, 1}, {1, 2}};
    skin->mBoneTransforms.resize(2);
    // An entry holds four bone indices, then their four weights. Vertex 0 follows bone 0, vertex 1
    // follows bone 1, and vertex 2 takes half of both. Unused places have weight 0.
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
    // The stored code turns into this id in the result, and the writer turns the id back into the
    // name eye in the blocks file.
    EXPECT_EQ(result.mParts[1].mCapabilities[0].first, 0xB00F0FE9u);
    EXPECT_EQ(result.mSkin.mVertexCount, 3);

    Zo::Test::ScratchDirectory scratch;
    ExportXmlModel(u"Beast", {}, &result, scratch.Wide());
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    // A find position of 0 means that the file starts with this header. Both records have sequence
    // 0, so the skin is the one submesh.
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\r\n"), 0u);
    EXPECT_NE(mesh.find("<TEXCOORD>0.250000 0.500000</TEXCOORD>"), std::string::npos);
    // Record 1's bone hangs on the joint made for bone 1 (the chain's root is joint 1, so
    // bone 0 is joint 1 and bone 1 joint 3).
    EXPECT_NE(mesh.find("<INFLUENCE ID=\"3\">1.000000</INFLUENCE>"), std::string::npos);
    // The five joints are joint 0, joints 1 and 3 for the two bones, and joints 2 and 4 for the
    // end-effectors at the ends of the chain.
    EXPECT_NE(scratch.ReadFile("Beast.xsf").find("NUMBONES=\"5\""), std::string::npos);
    const std::string blocks = scratch.ReadFile("Beast.blocks");
    EXPECT_NE(blocks.find("numBlocks 2\r\n"), std::string::npos);
    EXPECT_NE(blocks.find("\tcap eye 2\r\n"), std::string::npos);
    EXPECT_NE(blocks.find("\tinstanceId 257\r\n"), std::string::npos);
    skin->Release();
}

// The skinner keeps one handle value in a record (a part with foot handle 0x1A, mouth 0x2B and
// weapon 0x3C keeps 0x1A; a part without handles 0): that word is the block's joint value.
TEST(CreatureSkinExportTest, ABlocksJointValueIsItsRecordsHandleWord)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    skin->mPartData->mRecords[1].mHandle = 0x1A;
    XmlSkinResult result;
    ASSERT_TRUE(SkinResultFromCreatureSkin(*skin, result));
    cBlocksDescription description;
    FillBlocksDescription(result, u"x", description, nullptr, true);
    ASSERT_EQ(description.mBlocks.size(), 2u);
    EXPECT_EQ(description.mBlocks[0].mJointValue, 0u);
    EXPECT_EQ(description.mBlocks[1].mJointValue, 0x1Au);
    skin->Release();
}

// Record 0 (a leg at z 0.25, sequence 1) is a rigid part; record 1 (the torso kind, flag bit 7)
// belongs to the skin. Names come from the lookup, sounds from the handle values.
TEST(CreatureSkinExportTest, RigidPartsNamesAndSoundsReachTheFiles)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    Skinner::SkinPartRecord* records = skin->mPartData->mRecords.data();
    records[0].mSequence = 1;
    records[0].mPosition[2] = 0.25f;
    records[1].mKind = Skinner::kPartKindTorso;
    // The handle values are listed by record. Record 0 has none; those of record 1 stand in the
    // order foot, mouth, weapon and come out as its three soundID lines.
    skin->mPartHandleValues = {{}, {0x1A, 0x2B, 0x3C}};
    XmlSkinResult result;
    ASSERT_TRUE(SkinResultFromCreatureSkin(*skin, result, [](uint32_t instance, uint32_t group) {
        EXPECT_EQ(group, 0x40626000u);
        return std::u16string(instance == 0x100u ? u"Leg" : u"Body");
    }));
    Zo::Test::ScratchDirectory scratch;
    ExportXmlModel(u"Beast", {}, &result, scratch.Wide());

    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"2\">\r\n"), 0u);
    // A box has 4 vertices for a side, so 6 sides give 24 vertices, and 2 triangles for a side
    // give 12 faces.
    EXPECT_NE(mesh.find("\t<SUBMESH MATERIAL=\"1\" NUMVERTICES=\"24\" NUMFACES=\"12\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
                        "NUMTEXCOORDS=\"1\">\r\n"),
              std::string::npos);
    // The leg's box hangs whole on node 0's end-effector joint (joint 2 of the chain).
    size_t bound = 0;
    // A rigid submesh prints its weight as 1.0 and the skin prints 1.000000, so with the closing
    // tag in the search no skin vertex is counted.
    for (size_t at = mesh.find("<INFLUENCE ID=\"2\">1.0</INFLUENCE>"); at != std::string::npos;
         at = mesh.find("<INFLUENCE ID=\"2\">1.0</INFLUENCE>", at + 1))
        ++bound;
    EXPECT_EQ(bound, 24u);

    const std::string blocks = scratch.ReadFile("Beast.blocks");
    // The root node's bones are 0 and 1; bone 1's part has flag bit 7.
    EXPECT_NE(blocks.find("cal3DRootBlockIndex 1\r\nnumBlocks 2\r\n\r\n"), std::string::npos);
    // The leg has no parent, so its joint lies at its own position. The origin is node 0 less the
    // part: (0, 0, 0) - (0, 0, 0.25) gives z -0.25.
    const char* leg = "block 0\r\n\tversion 5\r\n\tname Leg\r\n\tinstanceId 256\r\n\tparentIndex -1\r\n"
                      "\tsymmetricIndex -1\r\n\tjointPosition 0.000000 0.000000 0.250000\r\n\tsubmeshIndex 1\r\n"
                      "\tleftHanded 0\r\n\tcal3DBoneName joint_eenode_0\r\n\tcal3DOrigin 0.000000 0.000000 -0.250000\r\n";
    EXPECT_NE(blocks.find(leg), std::string::npos) << blocks;
    // The joint lies halfway between the part and its parent: (1, 0, 0) and (0, 0, 0.25) give
    // (0.5, 0, 0.125). The submesh index is -1 because the part belongs to the skin.
    const char* body =
        "block 1\r\n\tversion 5\r\n\tname Body\r\n\tinstanceId 257\r\n\tparentIndex 0\r\n\tsymmetricIndex -1\r\n"
        "\tjointPosition 0.500000 0.000000 0.125000\r\n\tsubmeshIndex -1\r\n\tleftHanded 0\r\n"
        "\tcal3DBoneName joint_bone_1\r\n\tcal3DOrigin 0.000000 1.000000 0.000000\r\n"
        "\teffectsOrigin 0.000000 0.000000 0.000000\r\n\tposition 1.000000 0.000000 0.000000\r\n"
        "\torientation 0.000000 0.000000 0.000000 1.000000\r\n\tbBoxMin 0.000000 0.000000 0.000000\r\n"
        "\tbBoxMax 0.000000 0.000000 0.000000\r\n\tjigglable 1\r\n\textraJiggly 0\r\n\tscale 1.000000\r\n"
        "\tsoundIDFoot 0x0000001a\r\n\tsoundIDMouth 0x0000002b\r\n\tsoundIDWeapon 0x0000003c\r\n"
        "\tcap eye 2\r\nend\r\n\r\n";
    EXPECT_NE(blocks.find(body), std::string::npos) << blocks;
    skin->Release();
}

// A rigid record given its render mesh writes that mesh, not its box: normals stored as bytes b
// read b / 127 - 1, texture coordinates as normalised 16-bit values s read s / 32767 (the
// writer prints 1 - v). The given mesh keeps its packed form.
TEST(CreatureSkinExportTest, ARigidRecordsPackedMeshIsWrittenUnpacked)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    skin->mPartData->mRecords[0].mSequence = 1;
    cMeshData* mesh = cMeshData::Create();
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Four bytes a vertex, the fourth being padding. The three normals read (0, 0, 1), (-1, 0, 0)
    // and (0, 1, 0).
    const uint8_t normals[12] = {127, 127, 254, 0, 0, 127, 127, 0, 127, 254, 127, 0};
    // Vertex 0 has v 16384 / 32767 = 0.500015, printed as 0.499985. Vertex 1 reads (1, 0) and is
    // printed as 1 1.
    const int16_t texCoords[6] = {0, 16384, 32767, 0, 0, 0};
    const struct
    {
        int32_t usage, type;
        uint16_t size;
        const void* values;
    } streams[] = {{kUsagePosition, kTypeVector3, 12, positions},
                   {kUsageNormal, kTypeUbyte4, 4, normals},
                   {kUsageTexCoord, kTypeShort2N, 4, texCoords}};
    for (const auto& stream : streams)
    {
        RefSlot32 slot;
        slot.mUsage = stream.usage;
        slot.mType = stream.type;
        slot.mData.Allocate(3, stream.size);
        std::memcpy(slot.mData.At(0), stream.values, size_t(3) * stream.size);
        mesh->mStreams.push_back(slot);
    }
    // The part gets a vertex count but no indices. Its vertices are then taken in order, which
    // gives the one face 0 1 2 expected below.
    mesh->mParts.resize(1);
    mesh->mParts[0].mVertexCount = 3;
    XmlSkinResult result;
    // The meshes are listed by record, so this one belongs to record 0. Record 1 has no entry and
    // stays in the skin.
    ASSERT_TRUE(SkinResultFromCreatureSkin(*skin, result, {}, {mesh}));
    EXPECT_EQ(mesh->mStreams[1].mType, kTypeUbyte4);
    // The test gives up its reference before the export, so the export has to work from what the
    // result itself holds.
    mesh->Release();
    Zo::Test::ScratchDirectory scratch;
    ExportXmlModel(u"Beast", {}, &result, scratch.Wide());
    const std::string text = scratch.ReadFile("Beast.xmf");
    // The later searches start at this offset, so that a match in the skin's submesh, which comes
    // first, does not count.
    const size_t rigid = text.find("\t<SUBMESH MATERIAL=\"1\" NUMVERTICES=\"3\" NUMFACES=\"1\"");
    ASSERT_NE(rigid, std::string::npos) << text;
    const char* vertex1 = "\t\t<VERTEX ID=\"1\" NUMINFLUENCES=\"1\">\r\n\t\t\t<POS>1.000000 0.000000 0.000000</POS>\r\n"
                          "\t\t\t<NORM>-1.000000 0.000000 0.000000</NORM>\r\n\t\t\t<TEXCOORD>1.000000 1.000000</TEXCOORD>\r\n"
                          "\t\t\t<INFLUENCE ID=\"2\">1.0</INFLUENCE>\r\n";
    EXPECT_NE(text.find(vertex1, rigid), std::string::npos) << text.substr(rigid);
    EXPECT_NE(text.find("<NORM>0.000000 0.000000 1.000000</NORM>\r\n\t\t\t<TEXCOORD>0.000000 0.499985</TEXCOORD>", rigid),
              std::string::npos);
    EXPECT_NE(text.find("<FACE VERTEXID=\"0 1 2\"/>", rigid), std::string::npos);
    skin->Release();
}

// A new skin has no part data set, and the conversion reports that by returning false.
TEST(CreatureSkinExportTest, WithoutRecordsThereIsNoResult)
{
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    XmlSkinResult result;
    EXPECT_FALSE(SkinResultFromCreatureSkin(*skin, result));
    skin->Release();
}

// Debian's Cal3D reads the skeleton and mesh files our exporter writes: bones and parents,
// submeshes, and the vertex, face and influence counts; xmllint finds them well formed.

#include "bake/export/Cal3DExporter.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <cal3d/cal3d.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using namespace BakeExport;

namespace {

// GTEST_SKIP returns from this helper alone, so the calling test runs on and its Cal3D checks
// still count. A missing program needs both the shell's words and a nonzero status, so a
// successful run is not taken for one.
void ExpectWellFormed(const std::string& path)
{
    int status = 0;
    const std::string out = BakeExportTest::RunCommand("xmllint --noout '" + path + "'", &status);
    if (out.find("not found") != std::string::npos && status != 0)
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    EXPECT_EQ(status, 0) << out;
}

// mSubmesh stays -1 when the block has no submeshIndex line, which marks it as part of the body
// rather than a rigid part.
struct BlockLines
{
    std::string mName;
    int mSubmesh = -1;
    std::string mBone;
};

// The name, submesh index and bone name of every block of a ".blocks" file.
std::vector<BlockLines> ReadBlocks(const std::string& path)
{
    // A block line opens a new entry, and the keys after it fill the last one opened. Keys before
    // the first block and unknown keys are passed over; a file that cannot be opened gives an
    // empty list.
    std::vector<BlockLines> blocks;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // getline cuts at the line feed, so a CR LF file leaves a carriage return. The name is
        // taken to the end of the line, spaces included, and would keep it; the other values stop
        // at white space.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "block")
            blocks.emplace_back();
        else if (blocks.empty())
            continue;
        else if (word == "name")
            std::getline(words >> std::ws, blocks.back().mName);
        else if (word == "submeshIndex")
            words >> blocks.back().mSubmesh;
        else if (word == "cal3DBoneName")
            words >> blocks.back().mBone;
    }
    return blocks;
}

} // namespace

TEST(Cal3DReadTest, LoadsTheSkinnedSkeletonAndMesh)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    // a - b - c: root b, joints 0 root, 1 bone 0, 2 end-effector a, 3 bone 1, 4 end-effector c.
    Skinner::SkinJoint nodes[3];
    for (int i = 0; i < 3; ++i)
        nodes[i].mPosition[0] = float(i);
    // Each node lists the bones that meet at it: the outer nodes have one, the middle node both.
    // The root is passed below as node 1, so the skeleton branches there.
    nodes[0].mBones.push_back(0);
    nodes[1].mBones.push_back(0);
    nodes[1].mBones.push_back(1);
    nodes[2].mBones.push_back(1);
    const Skinner::SkinBone bones[] = {{0, 1}, {1, 2}};
    const Transform transforms[2];
    ASSERT_EQ(exporter.BuildSkeleton(scratch.Wide("chain"), nodes, 3, bones, transforms, 2, 1, false), 5);

    ExportSkinMesh mesh;
    // Vertices 0 and 1 go to patch 0, 2 and 3 to patch 1; the two added after the loop repeat 0
    // and 3. The triangle lists count within their own patch, so both read 0, 1, 2.
    mesh.mPatches.resize(2);
    for (uint32_t v = 0; v < 4; ++v)
        mesh.mPatches[v / 2 == 0 ? 0 : 1].mVertices.push_back({v, 0, 0});
    mesh.mPatches[0].mVertices.push_back({0, 0, 0});
    mesh.mPatches[0].mTriangles = {0, 1, 2};
    mesh.mPatches[1].mVertices.push_back({3, 0, 0});
    mesh.mPatches[1].mTriangles = {0, 1, 2};
    mesh.mTriangleIndices.assign(6, 0);
    mesh.mVertexCount = 6;
    mesh.mPositions.assign(12, 1.0f);
    mesh.mNormals.assign(12, 0.0f);
    // Four bone indices, then their weights. Slots of weight zero are expected to be left out of
    // the file: record 0 keeps two influences, record 2 none.
    const Skinner::SkinVertexWeights influences[] = {{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}},
                                                     {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                                     {{0, 0, 0, 0}, {0, 0, 0, 0}},
                                                     {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2};
    exporter.BeginMesh(2);
    exporter.WriteSkinnedSubmesh(mesh, influences, 4);
    // The position array doubles as the normals, since the test reads neither back. The last three
    // numbers are strides in bytes: 12 for three floats, 12 again, and 8 for two.
    exporter.WriteRigidSubmesh(2, -1, positions, positions, uvs, indices, 3, 1, 12, 12, 8);
    exporter.EndMesh();
    exporter.WriteSkeleton();

    CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton(scratch / "chain.xsf");
    ASSERT_TRUE(skeleton) << CalError::getLastErrorText();
    auto& coreBones = skeleton->getVectorCoreBone();
    ASSERT_EQ(coreBones.size(), 5u);
    // Both bones hang on the root joint, and each end joint on its bone. The numbers in the names
    // are node or bone indices, not joint indices: joint 3 is joint_connbone_1.
    const int parents[] = {-1, 0, 1, 0, 3};
    const char* names[] = {"joint_rootnode_1", "joint_bone_0", "joint_eenode_0", "joint_connbone_1", "joint_eenode_2"};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(coreBones[i]->getParentId(), parents[i]) << i;
        EXPECT_EQ(coreBones[i]->getName(), names[i]);
    }
    EXPECT_EQ(coreBones[0]->getListChildId().size(), 2u);

    CalCoreMeshPtr coreMesh = CalLoader::loadCoreMesh(scratch / "chain.xmf");
    ASSERT_TRUE(coreMesh) << CalError::getLastErrorText();
    auto& submeshes = coreMesh->getVectorCoreSubmesh();
    ASSERT_EQ(submeshes.size(), 2u);
    EXPECT_EQ(submeshes[0]->getVertexCount(), 6);
    EXPECT_EQ(submeshes[0]->getFaceCount(), 2);
    // A vertex takes its influences from the record it names, not from its own place: vertex 2 has
    // two because it uses record 0 again.
    const size_t influenceCounts[] = {2, 1, 2, 0, 1, 1}; // records 0, 1, 0, 2, 3, 3
    for (size_t v = 0; v < 6; ++v)
        EXPECT_EQ(submeshes[0]->getVectorVertex()[v].vectorInfluence.size(), influenceCounts[v]) << v;
    EXPECT_EQ(submeshes[0]->getVectorVertex()[1].vectorInfluence[0].boneId, 3); // bone 1's joint
    EXPECT_EQ(submeshes[1]->getVertexCount(), 3);
    EXPECT_EQ(submeshes[1]->getFaceCount(), 1);
    EXPECT_EQ(submeshes[1]->getVectorVertex()[0].vectorInfluence[0].boneId, 4); // node 2's end-effector

    ExpectWellFormed(scratch / "chain.xsf");
    ExpectWellFormed(scratch / "chain.xmf");
}

TEST(Cal3DReadTest, LoadsTheOneBoneSkeletonAndARigidMesh)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    // BuildSkeleton, which takes the path in the test above, is not called here, so the path is
    // set by itself before the first file is written.
    exporter.SetPath(scratch.Wide("single"));
    exporter.WriteSingleBoneSkeleton();
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2};
    exporter.BeginMesh(1);
    exporter.WriteRigidSubmesh(0, -1, positions, positions, uvs, indices, 3, 1, 12, 12, 8);
    exporter.EndMesh();
    CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton(scratch / "single.xsf");
    ASSERT_TRUE(skeleton) << CalError::getLastErrorText();
    ASSERT_EQ(skeleton->getVectorCoreBone().size(), 1u);
    EXPECT_EQ(skeleton->getVectorCoreBone()[0]->getName(), "root");
    CalCoreMeshPtr coreMesh = CalLoader::loadCoreMesh(scratch / "single.xmf");
    ASSERT_TRUE(coreMesh) << CalError::getLastErrorText();
    ASSERT_EQ(coreMesh->getVectorCoreSubmesh().size(), 1u);
    EXPECT_EQ(coreMesh->getVectorCoreSubmesh()[0]->getVertexCount(), 3);
    ExpectWellFormed(scratch / "single.xsf");
    ExpectWellFormed(scratch / "single.xmf");
}

// Files written elsewhere (a run of the program): QM_CAL3D_FILES names base paths separated by
// ':'; each <base>.xsf and <base>.xmf must load.
TEST(Cal3DReadTest, LoadsTheNamedFiles)
{
    const char* list = std::getenv("QM_CAL3D_FILES");
    if (!list || !list[0])
        GTEST_SKIP() << "QM_CAL3D_FILES names no exported files";
    std::string rest = list;
    while (!rest.empty())
    {
        const size_t colon = rest.find(':');
        const std::string base = rest.substr(0, colon);
        // The rest is shortened before the empty check, so an empty entry still moves the loop on:
        // a::b gives a, nothing, then b.
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        if (base.empty())
            continue;
        CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton(base + ".xsf");
        // A missing skeleton is recorded and the mesh is still read. A missing mesh ends the test,
        // because it is used directly below; later base paths are then not tried.
        EXPECT_TRUE(skeleton) << base << ".xsf: " << CalError::getLastErrorText();
        CalCoreMeshPtr mesh = CalLoader::loadCoreMesh(base + ".xmf");
        ASSERT_TRUE(mesh) << base << ".xmf: " << CalError::getLastErrorText();
        EXPECT_FALSE(mesh->getVectorCoreSubmesh().empty()) << base;
        // The cast turns a negative bone id into a huge number, so it fails the bound as well.
        // Without a skeleton the bound is 0 and no id passes.
        for (CalCoreSubmesh* submesh : mesh->getVectorCoreSubmesh())
            for (const CalCoreSubmesh::Vertex& vertex : submesh->getVectorVertex())
                for (const CalCoreSubmesh::Influence& influence : vertex.vectorInfluence)
                    EXPECT_LT(size_t(influence.boneId), skeleton ? skeleton->getVectorCoreBone().size() : 0u);
        ExpectWellFormed(base + ".xsf");
        ExpectWellFormed(base + ".xmf");

        // With a part description beside them: every block is named, the mesh holds the body
        // and one submesh for each rigid block, and that submesh hangs whole on the bone the
        // block names.
        std::ifstream described(base + ".blocks");
        if (!described || !skeleton)
            continue;
        const std::vector<BlockLines> blocks = ReadBlocks(base + ".blocks");
        EXPECT_FALSE(blocks.empty()) << base;
        size_t rigid = 0;
        for (const BlockLines& block : blocks)
        {
            EXPECT_FALSE(block.mName.empty()) << base << ": a block without a name";
            if (block.mSubmesh < 0)
                continue;
            ++rigid;
            ASSERT_LT(size_t(block.mSubmesh), mesh->getVectorCoreSubmesh().size()) << block.mName;
            const int bone = skeleton->getCoreBoneId(block.mBone);
            EXPECT_GE(bone, 0) << block.mBone;
            CalCoreSubmesh* submesh = mesh->getVectorCoreSubmesh()[size_t(block.mSubmesh)];
            EXPECT_GT(submesh->getVertexCount(), 0) << block.mName;
            for (const CalCoreSubmesh::Vertex& vertex : submesh->getVectorVertex())
            {
                // An ASSERT, because the next line reads the first influence.
                ASSERT_EQ(vertex.vectorInfluence.size(), 1u) << block.mName;
                EXPECT_EQ(vertex.vectorInfluence[0].boneId, bone) << block.mName;
            }
        }
        // The body counts for one submesh: blocks with the indices -1, 1 and 2 ask for three
        // submeshes.
        EXPECT_EQ(mesh->getVectorCoreSubmesh().size(), 1 + rigid) << base;
    }
}

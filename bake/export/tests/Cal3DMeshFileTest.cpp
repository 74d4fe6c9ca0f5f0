/*
 * Checks the .xmf mesh text that cCal3DExporter writes for rigid and for skinned submeshes. A path
 * comes first, through SetPath or BuildSkeleton, then BeginMesh with the submesh count, the
 * submesh writers, and EndMesh before the file is read. A skeleton built beforehand supplies the
 * joints that influences refer to; where none matches, the tests expect joint 0.
 */
#include "bake/export/Cal3DExporter.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace BakeExport;
using BakeExportTest::Crlf;

namespace {

// Two nodes and one part bone: joints 0 root, 1 the bone's joint, 2 the end-effector.
void BuildPair(cCal3DExporter& exporter, const std::u16string& path)
{
    // Both nodes are leaves and the later one becomes the root, so joint 0 stands at node 1 and
    // the end-effector at node 0.
    Skinner::SkinJoint nodes[2];
    nodes[1].mPosition[1] = 1;
    nodes[0].mBones.push_back(0);
    nodes[1].mBones.push_back(0);
    const Skinner::SkinBone bones[] = {{0, 1}};
    const Transform transforms[1];
    // The path given here also names the later .xmf file, so callers need no SetPath.
    exporter.BuildSkeleton(path, nodes, 2, bones, transforms, 1, 1, false);
}

// Makes one patch per size, with vertex numbers running on across patches but triangle indices
// starting again at 0 in each. Sizes {5, 7} give vertices 0 to 4 and 5 to 11, and mVertexCount 12.
// A size below 3 would leave the triangle 0 1 2 pointing past its patch. mTexCoords stays empty.
ExportSkinMesh Patches(std::initializer_list<int> sizes)
{
    ExportSkinMesh mesh;
    uint32_t vertex = 0;
    for (int size : sizes)
    {
        ExportSkinPatch patch;
        for (int i = 0; i < size; ++i)
            patch.mVertices.push_back({vertex++, 0, 0});
        patch.mTriangles = {0, 1, 2};
        mesh.mPatches.push_back(patch);
        mesh.mTriangleIndices.insert(mesh.mTriangleIndices.end(), {0, 1, 2});
    }
    mesh.mVertexCount = int32_t(vertex);
    mesh.mPositions.assign(3 * vertex, 0.5f);
    mesh.mNormals.assign(3 * vertex, 0.0f);
    return mesh;
}

} // namespace

TEST(Cal3DMeshFileTest, RigidSubmeshOfAnEmptyExporterIsBoundToJointZero)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    // SetPath without BuildSkeleton leaves the exporter with no joints, so node 0 cannot be
    // matched and the influence falls to joint 0.
    exporter.SetPath(scratch.Wide("rigid"));
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2};
    exporter.BeginMesh(1);
    // The closing numbers are 3 vertices, 1 triangle and the byte strides of the three streams: 12
    // for three floats, 8 for two.
    exporter.WriteRigidSubmesh(0, -1, positions, normals, uvs, indices, 3, 1, 12, 12, 8);
    exporter.EndMesh();
    std::string vertices;
    const char* pos[] = {"0.000000 0.000000 0.000000", "1.000000 0.000000 0.000000", "0.000000 1.000000 0.000000"};
    // v is written as 1 - v: the input (0, 0) comes out as (0, 1), and (0, 1) as (0, 0).
    const char* tex[] = {"0.000000 1.000000", "1.000000 1.000000", "0.000000 0.000000"};
    for (int i = 0; i < 3; ++i)
        vertices += std::string("\t\t<VERTEX ID=\"") + char('0' + i) + "\" NUMINFLUENCES=\"1\">\n" +
                    "\t\t\t<POS>" + pos[i] + "</POS>\n" + "\t\t\t<NORM>0.000000 0.000000 1.000000</NORM>\n" +
                    "\t\t\t<TEXCOORD>" + tex[i] + "</TEXCOORD>\n" + "\t\t\t<INFLUENCE ID=\"0\">1.0</INFLUENCE>\n" +
                    "\t\t</VERTEX>\n";
    EXPECT_EQ(scratch.ReadFile("rigid.xmf"),
              Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\n"
                   "\t<SUBMESH MATERIAL=\"0\" NUMVERTICES=\"3\" NUMFACES=\"1\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
                   "NUMTEXCOORDS=\"1\">\n" +
                   vertices +
                   "\t\t<FACE VERTEXID=\"0 1 2\"/>\n"
                   "\t</SUBMESH>\n"
                   "</MESH>\n"));
}

TEST(Cal3DMeshFileTest, RigidSubmeshesHangOnTheirNodesJointAndCountMaterials)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    BuildPair(exporter, scratch.Wide("parts"));
    // One vertex and a degenerate triangle are enough, as this test looks at joints and materials,
    // not geometry; the same zeros serve as position, normal and UV.
    const float data[] = {0, 0, 0, 0, 0, 0};
    const uint32_t indices[] = {0, 0, 0};
    exporter.BeginMesh(3);
    exporter.WriteRigidSubmesh(0, -1, data, data, data, indices, 1, 1, 0, 0, 0);  // node 0: end-effector joint 2
    exporter.WriteRigidSubmesh(-1, 0, data, data, data, indices, 1, 1, 0, 0, 0);  // bone 0: joint 1
    exporter.WriteRigidSubmesh(-1, 7, data, data, data, indices, 1, 1, 0, 0, 0);  // no such bone: joint 0
    exporter.EndMesh();
    const std::string text = scratch.ReadFile("parts.xmf");
    const size_t first = text.find("MATERIAL=\"0\"");
    const size_t second = text.find("MATERIAL=\"1\"");
    const size_t third = text.find("MATERIAL=\"2\"");
    // Materials are numbered in the order of writing, so the three offsets mark the submesh
    // headers for the checks below.
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("<INFLUENCE ID=\"2\">1.0</INFLUENCE>", first), std::string::npos);
    EXPECT_LT(text.find("<INFLUENCE ID=\"2\">"), second);
    // The search starts at the top of the file, so joint 1 turning up in the first submesh would
    // fail here.
    EXPECT_GT(text.find("<INFLUENCE ID=\"1\">"), second);
    EXPECT_GT(text.find("<INFLUENCE ID=\"0\">"), third);
    const std::string header = Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"3\">\n");
    EXPECT_EQ(text.substr(0, header.size()), header);
}

TEST(Cal3DMeshFileTest, SkinnedSubmeshCountsLeadingPositiveWeights)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    BuildPair(exporter, scratch.Wide("skin"));
    ExportSkinMesh mesh = Patches({3});
    // Vertex 0: a zero first weight hides the later ones; vertex 1: two of bone 0; vertex 2:
    // bone 9, which the skeleton does not have, hangs on joint 0.
    const Skinner::SkinVertexWeights influences[] = {
        {{0, 0, 0, 0}, {0.0f, 0.5f, 0.5f, 0.0f}},
        {{0, 0, 0, 0}, {0.75f, 0.25f, -1.0f, 1.0f}},
        {{9, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    exporter.BeginMesh(1);
    // Influences are counted up to the first weight that is not positive: 0.75, 0.25, -1, 1 gives
    // two, and the final 1 is dropped. Two entries for the same bone stay separate lines; they are
    // not summed.
    exporter.WriteSkinnedSubmesh(mesh, influences, 3);
    exporter.EndMesh();
    // With mTexCoords empty the UV counts as (0, 0), and flipping v makes it 0 1.
    const std::string vertex = "\t\t\t<POS>0.500000 0.500000 0.500000</POS>\n"
                               "\t\t\t<NORM>0.000000 0.000000 0.000000</NORM>\n"
                               "\t\t\t<TEXCOORD>0.000000 1.000000</TEXCOORD>\n";
    EXPECT_EQ(scratch.ReadFile("skin.xmf"),
              Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\n"
                   "\t<SUBMESH MATERIAL=\"0\" NUMVERTICES=\"3\" NUMFACES=\"1\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
                   "NUMTEXCOORDS=\"1\">\n"
                   "\t\t<VERTEX ID=\"0\" NUMINFLUENCES=\"0\">\n" +
                   vertex +
                   "\t\t</VERTEX>\n"
                   "\t\t<VERTEX ID=\"1\" NUMINFLUENCES=\"2\">\n" +
                   vertex +
                   "\t\t\t<INFLUENCE ID=\"1\">0.750000</INFLUENCE>\n"
                   "\t\t\t<INFLUENCE ID=\"1\">0.250000</INFLUENCE>\n"
                   "\t\t</VERTEX>\n"
                   "\t\t<VERTEX ID=\"2\" NUMINFLUENCES=\"1\">\n" +
                   vertex +
                   "\t\t\t<INFLUENCE ID=\"0\">1.000000</INFLUENCE>\n"
                   "\t\t</VERTEX>\n"
                   "\t\t<FACE VERTEXID=\"0 1 2\"/>\n"
                   "\t</SUBMESH>\n"
                   "</MESH>\n"));
}

TEST(Cal3DMeshFileTest, SecondPatchShiftsItsIndicesAndRunsTheIdentifiersOn)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    exporter.SetPath(scratch.Wide("patches"));
    ExportSkinMesh mesh = Patches({5, 7});
    // The first vertex's v is flipped to 1 - 0.75 = 0.25, hence the equal pair in the last check.
    mesh.mTexCoords = {0.25f, 0.75f};
    std::vector<Skinner::SkinVertexWeights> influences(12, Skinner::SkinVertexWeights{{0, 0, 0, 0}, {0, 0, 0, 0}});
    exporter.BeginMesh(1);
    exporter.WriteSkinnedSubmesh(mesh, influences.data(), influences.size());
    exporter.EndMesh();
    const std::string text = scratch.ReadFile("patches.xmf");
    EXPECT_NE(text.find("NUMVERTICES=\"12\" NUMFACES=\"2\""), std::string::npos);
    // The closing quote in the pattern keeps ID 1 from matching 10 or 11.
    for (int id = 0; id < 12; ++id)
        EXPECT_NE(text.find("<VERTEX ID=\"" + std::to_string(id) + "\" "), std::string::npos) << id;
    EXPECT_EQ(text.find("<VERTEX ID=\"12\" "), std::string::npos);
    // Patch 0 has 5 vertices, so the local 0 1 2 of patch 1 becomes 5 6 7.
    EXPECT_NE(text.find(Crlf("\t\t<FACE VERTEXID=\"0 1 2\"/>\n\t\t<FACE VERTEXID=\"5 6 7\"/>\n")), std::string::npos);
    EXPECT_NE(text.find("<TEXCOORD>0.250000 0.250000</TEXCOORD>"), std::string::npos);
}

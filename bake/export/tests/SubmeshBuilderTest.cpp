/*
 * Checks the vertex and index lists that cSubmeshBuilder makes along its two paths. BuildFromPart
 * takes one part, keeps its vertices as they are shared and maps texture coordinates into a
 * rectangle, or writes a box if the part has no meshes. BuildFromMeshes writes three new vertices
 * for a triangle and reads the second texture set. The helpers build small cMeshData objects,
 * which a MeshList releases. Where the file text is checked too, the exporter needs a path first,
 * and the build has to stand between BeginMesh and EndMesh.
 */
#include "bake/export/SubmeshBuilder.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/Cal3DExporter.h"
#include "bake/export/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace BakeExport;

namespace {

// Appends a stream of floats, three to an element for kTypeVector3 and two otherwise. Six floats
// with kTypeVector2 make 3 elements of 8 bytes. The order of the calls fixes the stream numbers
// that a part can refer to.
void AddStream(cMeshData& mesh, int32_t usage, int32_t type, const std::vector<float>& values)
{
    const int width = type == kTypeVector3 ? 3 : 2;
    RefSlot32 slot;
    slot.mUsage = usage;
    slot.mType = type;
    slot.mDomain = kDomainPosition;
    slot.mData.Allocate(int64_t(values.size() / size_t(width)), uint16_t(4 * width));
    // An empty vector may give a null data pointer, which memcpy must not get even for 0 bytes.
    if (!values.empty())
        std::memcpy(slot.mData.mData, values.data(), values.size() * sizeof(float));
    mesh.mStreams.push_back(slot);
}

// The width is the size of one index in bytes; the tests use 1, 2 and 4. WriteMeshIndex stores a
// value at the width the array was allocated with, so Allocate has to come first.
void SetIndices(MeshPart& part, const std::vector<uint32_t>& indices, uint16_t width)
{
    part.mIndices.Allocate(int64_t(indices.size()), width);
    for (size_t i = 0; i < indices.size(); ++i)
        WriteMeshIndex(part.mIndices, i, indices[i]);
}

// A mesh of the given corners (3 floats each), normals (0, 0, 1) and optional texture sets.
cMeshData* Mesh(const std::vector<float>& positions, std::initializer_list<std::vector<float>> texSets,
                const std::vector<uint32_t>& indices, uint16_t width = 2)
{
    cMeshData* mesh = cMeshData::Create();
    const size_t n = positions.size() / 3;
    // Positions become stream 0 and normals stream 1, so the texture sets follow as streams 2 and
    // 3.
    AddStream(*mesh, kUsagePosition, kTypeVector3, positions);
    std::vector<float> normals;
    for (size_t i = 0; i < n; ++i)
        normals.insert(normals.end(), {0, 0, 1});
    AddStream(*mesh, kUsageNormal, kTypeVector3, normals);
    for (const auto& set : texSets)
        AddStream(*mesh, kUsageTexCoord, kTypeVector2, set);
    mesh->mParts.resize(1);
    mesh->mParts[0].mVertexCount = int32_t(n);
    SetIndices(mesh->mParts[0], indices, width);
    MeshPrimitiveGroup group;
    // One group covers the whole index list. Its primitive type stays at the default, which the
    // builder reads as separate triangles.
    group.mEnd = int32_t(indices.size());
    mesh->mPrimitiveGroups.push_back(group);
    return mesh;
}

// Holds the reference that Create gave for a mesh and drops it when the test ends, also when a
// failed ASSERT leaves the test early.
struct MeshList
{
    std::vector<cMeshData*> meshes;
    ~MeshList()
    {
        for (cMeshData* m : meshes)
            m->Release();
    }
};

// The order is u minimum, v minimum, u maximum, v maximum; this one maps the unit square onto
// itself.
const float kWhole[4] = {0, 0, 1, 1};

} // namespace

// The part has no mesh list, so the builder falls back to the box. The half sizes 1, 2, 3 differ,
// which makes a turn that swaps x and y show up in the positions.
TEST(SubmeshBuilderTest, PartWithoutMeshesIsItsTransformedBox)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    exporter.SetPath(scratch.Wide("box"));
    ExportPartGeometry part;
    const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
    std::memcpy(part.mBoxMin, lo, sizeof lo);
    std::memcpy(part.mBoxMax, hi, sizeof hi);
    // A quarter turn about z (x -> y) and a move to (10, 0, 0).
    part.mOrientation.m[0] = 0, part.mOrientation.m[1] = 1, part.mOrientation.m[3] = -1, part.mOrientation.m[4] = 0;
    part.mPosition[0] = 10;
    cSubmeshBuilder builder;
    exporter.BeginMesh(1);
    builder.BuildFromPart(exporter, part, kWhole, 0);
    exporter.EndMesh();
    ASSERT_EQ(builder.GetPositions().size(), 24u * 3);
    ASSERT_EQ(builder.GetIndices().size(), 36u);
    for (float t : builder.GetTexCoords())
        EXPECT_EQ(t, 0.0f);
    // The box spans x 10 +- 2 and y +- 1 once turned; every normal points away from the centre.
    for (size_t v = 0; v < 24; ++v)
    {
        const float* p = &builder.GetPositions()[3 * v];
        const float* n = &builder.GetNormals()[3 * v];
        EXPECT_FLOAT_EQ(std::fabs(p[0] - 10), 2.0f);
        EXPECT_FLOAT_EQ(std::fabs(p[1]), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(p[2]), 3.0f);
        // The normals have to be turned with the box but not moved with it; adding the position
        // would break the unit length.
        EXPECT_FLOAT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f);
        EXPECT_GT(n[0] * (p[0] - 10) + n[1] * p[1] + n[2] * p[2], 0.0f) << v;
    }
    // The two triangles of a side share its four vertices. The sixth side starts at vertex 5 * 4 =
    // 20, so its last index is 20 + 3 = 23.
    const uint32_t firstFace[] = {2, 1, 0, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(builder.GetIndices()[size_t(i)], firstFace[i]);
    EXPECT_EQ(builder.GetIndices()[35], 23u);
    const std::string text = scratch.ReadFile("box.xmf");
    EXPECT_NE(text.find("NUMVERTICES=\"24\" NUMFACES=\"12\""), std::string::npos);
    // The lists hold v as 0 and the writer prints 1 - v, hence the 1 in the file.
    EXPECT_NE(text.find("<TEXCOORD>0.000000 1.000000</TEXCOORD>"), std::string::npos);
}

// One case for the first vertex of a triangle: its input, the target rectangle and the coordinates
// expected after wrapping and mapping.
struct PartTexCase
{
    const char* name;
    bool withTexCoords;
    float u, v;    // of the one vertex (or its position's x, y)
    float rect[4];
    float expectU, expectV;
};

class SubmeshPartTexTest : public ::testing::TestWithParam<PartTexCase>
{
};

TEST_P(SubmeshPartTexTest, WrapsThenMapsIntoTheRectangle)
{
    const PartTexCase& c = GetParam();
    cCal3DExporter exporter; // no file: the lists are what is checked
    MeshList list;
    // With a texture set the first position is (7, 7). A builder that wrongly read the position
    // would wrap a whole number and could not reach the expected u of 0.25 or 0.75.
    const std::vector<float> positions = {c.withTexCoords ? 7.0f : c.u, c.withTexCoords ? 7.0f : c.v, 0, 1, 1, 0, 2, 2, 0};
    if (c.withTexCoords)
        list.meshes.push_back(Mesh(positions, {{c.u, c.v, 0.5f, 0.5f, 0.5f, 0.5f}}, {0, 1, 2}));
    else
        list.meshes.push_back(Mesh(positions, {}, {0, 1, 2}));
    ExportPartGeometry part;
    part.mMeshes = &list.meshes;
    cSubmeshBuilder builder;
    builder.BuildFromPart(exporter, part, c.rect, 0);
    ASSERT_EQ(builder.GetTexCoords().size(), 6u);
    EXPECT_FLOAT_EQ(builder.GetTexCoords()[0], c.expectU);
    EXPECT_FLOAT_EQ(builder.GetTexCoords()[1], c.expectV);
    // Positions are copied as stored.
    EXPECT_EQ(builder.GetPositions(), positions);
}

// Mapping is minimum + value * (maximum - minimum). For MappedIntoTheRectangle u is 0.5 + 0.5 *
// 0.5 = 0.75 and v is 0.25 + 0.5 * 0.5 = 0.5. For PositionXY v wraps from -0.25 to 0.75 and
// becomes 0.75 * 0.5 = 0.375. The case names become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmeshPartTexTest,
    ::testing::Values(PartTexCase{"WholeRectangleChangesNothing", true, 0.25f, 0.75f, {0, 0, 1, 1}, 0.25f, 0.75f},
                      PartTexCase{"NegativeVWraps", true, 0.25f, -0.25f, {0, 0, 1, 1}, 0.25f, 0.75f},
                      PartTexCase{"ZeroVStays", true, 0.25f, 0.0f, {0, 0, 1, 1}, 0.25f, 0.0f},
                      PartTexCase{"MappedIntoTheRectangle", true, 0.5f, 0.5f, {0.5f, 0.25f, 1, 0.75f}, 0.75f, 0.5f},
                      // No texture coordinates: x and y of the position, wrapped and mapped.
                      PartTexCase{"PositionXY", false, 0.5f, -0.25f, {0, 0, 0.5f, 0.5f}, 0.25f, 0.375f}),
    [](const ::testing::TestParamInfo<PartTexCase>& info) { return std::string(info.param.name); });

TEST(SubmeshBuilderTest, PartIndicesAreReadAtTheirWidthAndMissingVerticesSkipped)
{
    cCal3DExporter exporter;
    MeshList list;
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // 32-bit indices: 0 1 2, then a triangle naming vertex 70000, then 1 3 2.
    list.meshes.push_back(Mesh(positions, {{0, 0, 0, 0, 0, 0, 0, 0}}, {0, 1, 2, 0, 70000, 2, 1, 3, 2}, 4));
    list.meshes.push_back(Mesh(positions, {{0, 0, 0, 0, 0, 0, 0, 0}}, {3, 2, 1}, 1));
    ExportPartGeometry part;
    part.mMeshes = &list.meshes;
    cSubmeshBuilder builder;
    builder.BuildFromPart(exporter, part, kWhole, 0);
    // The triangle with vertex 70000 is dropped whole, because the mesh has 4 vertices. The second
    // mesh is numbered after those 4, so its 3 2 1 becomes 7 6 5.
    const std::vector<uint32_t> expected = {0, 1, 2, 1, 3, 2, 7, 6, 5};
    EXPECT_EQ(builder.GetIndices(), expected);
    // Dropping a triangle removes no vertices: both meshes still give their 4.
    EXPECT_EQ(builder.GetPositions().size(), 8u * 3);
}

TEST(SubmeshBuilderTest, MeshesWriteThreeVerticesPerTriangleFromTheSecondSet)
{
    Zo::Test::ScratchDirectory scratch;
    cCal3DExporter exporter;
    exporter.SetPath(scratch.Wide("baked"));
    MeshList list;
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // The first set is filled with 9, a value that would stand out in the result if the builder
    // read that set.
    list.meshes.push_back(Mesh(positions, {{9, 9, 9, 9, 9, 9, 9, 9}, {0, 0, 1, 0.5f, 0.25f, -0.5f, 1, 1}},
                               {0, 1, 2, 2, 1, 3}));
    cSubmeshBuilder builder;
    exporter.BeginMesh(1);
    builder.BuildFromMeshes(exporter, list.meshes);
    exporter.EndMesh();
    ASSERT_EQ(builder.GetPositions().size(), 6u * 3);
    // Vertices 1 and 2 are used by both triangles and are written twice, so the indices simply
    // count up.
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(builder.GetIndices(), indices);
    // Corners 0 1 2 2 1 3; v of 0 or below gains 1.
    const std::vector<float> uvs = {0, 1, 1, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 1, 0.5f, 1, 1};
    EXPECT_EQ(builder.GetTexCoords(), uvs);
    EXPECT_FLOAT_EQ(builder.GetPositions()[3 * 5], 1.0f);
    EXPECT_FLOAT_EQ(builder.GetPositions()[3 * 5 + 1], 1.0f);
    EXPECT_NE(scratch.ReadFile("baked.xmf").find("NUMVERTICES=\"6\" NUMFACES=\"2\""), std::string::npos);
}

TEST(SubmeshBuilderTest, MeshesThroughPerStreamIndexArrays)
{
    cCal3DExporter exporter;
    MeshList list;
    // The second texture set has two entries for three vertices, so it cannot be read with the
    // vertex numbers themselves.
    cMeshData* mesh = Mesh({0, 0, 0, 5, 0, 0, 0, 5, 0}, {{0, 0, 0, 0, 0, 0}, {0.5f, 0.5f, 0.75f, 0.75f}}, {0, 1, 2});
    // The second texture set is numbered through an index array: every vertex takes entry 1.
    MeshPart& part = mesh->mParts[0];
    // A reference names a stream and then a place in mIndexArrays. With kNoSlot the stream goes by
    // the part's own indices. Stream 3, the second texture set, goes through array 0, which is
    // added below.
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({1, MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({3, 0});
    RefCountedArray slot;
    slot.Allocate(3, 2);
    for (size_t i = 0; i < 3; ++i)
        WriteMeshIndex(slot, i, 1);
    part.mIndexArrays.push_back(slot);
    list.meshes.push_back(mesh);
    cSubmeshBuilder builder;
    builder.BuildFromMeshes(exporter, list.meshes);
    const std::vector<float> uvs = {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f};
    EXPECT_EQ(builder.GetTexCoords(), uvs);
    // Positions still follow the part's indices, so the second corner is vertex 1 with x 5.
    EXPECT_FLOAT_EQ(builder.GetPositions()[3], 5.0f);
}

TEST(SubmeshBuilderTest, StripsAndFansContributeNothing)
{
    cCal3DExporter exporter;
    MeshList list;
    // Three indices would make one triangle as a strip or as a fan, and both texture sets are
    // there, so the primitive type alone decides that nothing is written.
    cMeshData* mesh = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}, {0, 1, 2});
    mesh->mPrimitiveGroups[0].mPrimitiveType = kMeshTriangleStrip;
    MeshPrimitiveGroup fan = mesh->mPrimitiveGroups[0];
    fan.mPrimitiveType = kMeshTriangleFan;
    mesh->mPrimitiveGroups.push_back(fan);
    list.meshes.push_back(mesh);
    cSubmeshBuilder builder;
    builder.BuildFromMeshes(exporter, list.meshes);
    EXPECT_TRUE(builder.GetPositions().empty());
    EXPECT_TRUE(builder.GetIndices().empty());
}

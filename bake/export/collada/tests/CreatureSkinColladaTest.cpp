// The creature skin as the COLLADA export reads it, into a document the validators and
// pycollada accept.

#include "ColladaTestSupport.h"

#include "bake/export/collada/ColladaExport.h"
#include "bake/export/collada/ColladaPartMeshes.h"
#include "bake/export/collada/CreatureSkinCollada.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/Material.h"

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <cstring>

using namespace BakeExport;
using namespace ColladaTest;

namespace {

// Records 0 (root, kind 4) and 1 (a part under it); two triangles, the second naming a
// position the mesh lacks; tangent frames for the first coordinate only.
Skinner::SkinPartRecord Record(uint8_t kind, int16_t parent)
{
    Skinner::SkinPartRecord record;
    std::memset(&record, 0, sizeof record);
    record.mKind = kind;
    record.mParent = parent;
    record.mScale = 1;
    return record;
}

Skinner::cCreatureSkin* MakeSkin()
{
    auto* data = new Skinner::cSkinPartData;
    data->AddRef();
    data->mRecords = {Record(4, -1), Record(1, 0)};
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    skin->mPartData = data;
    auto* mesh = new Skinner::cSkinMesh;
    mesh->AddRef();
    mesh->mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNormals = {{0, 0, 1}};
    mesh->mUvs = {{0.25f, 0.5f}, {0.75f, 0.5f}};
    mesh->mTangentFrames = {{{1, 0, 0}, {0, 1, 0}}};
    mesh->mCornerPosition = {0, 1, 2, 0, 2, 7};
    mesh->mCornerNormal = {0, 0, 0, 0, 0, 0};
    mesh->mCornerUv = {0, 1, -1, 0, 0, 0};
    skin->mSkinMesh = mesh;
    Transform second;
    const float at[3] = {0, 0, 2};
    second.SetPosition(at);
    skin->mBoneTransforms = {Transform(), second, Transform()};
    skin->mVertexWeights = {{{0, 0, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}};
    return skin;
}

void AddStream(cMeshData& mesh, int32_t usage, int32_t type, uint16_t size, const void* values)
{
    RefSlot32 slot;
    slot.mUsage = usage;
    slot.mType = type;
    slot.mData.Allocate(3, size);
    std::memcpy(slot.mData.At(0), values, size_t(3) * size);
    mesh.mStreams.push_back(slot);
}

// A triangle as a part's render mesh keeps it: float positions, normals and tangents as four
// bytes, texture coordinates as two normalised 16-bit values, a 16-bit index list.
cMeshData* PackedTriangle(bool withTangents)
{
    cMeshData* mesh = cMeshData::Create();
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint8_t normals[12] = {127, 127, 254, 0, 127, 127, 254, 0, 127, 127, 254, 0};
    const int16_t texCoords[6] = {0, 0, 32767, 0, 0, 16384};
    const uint8_t tangents[12] = {254, 127, 127, 0, 254, 127, 127, 0, 254, 127, 127, 0};
    AddStream(*mesh, kUsagePosition, kTypeVector3, 12, positions);
    AddStream(*mesh, kUsageNormal, kTypeUbyte4, 4, normals);
    AddStream(*mesh, kUsageTexCoord, kTypeShort2N, 4, texCoords);
    if (withTangents)
        AddStream(*mesh, kUsageTangent, kTypeUbyte4, 4, tangents);
    mesh->mParts.resize(1);
    mesh->mParts[0].mVertexCount = 3;
    mesh->mParts[0].mIndices.Allocate(3, 2);
    for (uint32_t i = 0; i < 3; ++i)
        WriteMeshIndex(mesh->mParts[0].mIndices, i, 2 - i);
    MeshPrimitiveGroup group;
    group.mEnd = 3;
    mesh->mPrimitiveGroups.push_back(group);
    return mesh;
}

} // namespace

// Bytes b unpack to b / 127 - 1, normalised 16-bit values s to s / 32767.
TEST(CreatureSkinCollada, APackedPartMeshIsReadAsFloats)
{
    cMeshData* mesh = PackedTriangle(true);
    ColladaPartMesh read;
    ASSERT_TRUE(ColladaPartMeshFromMeshData(*mesh, read));
    ASSERT_EQ(read.mPositions.size(), 3u);
    EXPECT_EQ(read.mPositions[1], (std::array<float, 3>{1, 0, 0}));
    const float expectedTexCoords[3][2] = {{0, 0}, {1, 0}, {0, 0.500015f}};
    for (size_t v = 0; v < 3; ++v)
    {
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(read.mNormals[v][k], k == 2 ? 1.0f : 0.0f, 1e-6f) << v;
            EXPECT_NEAR(read.mTangents[v][k], k == 0 ? 1.0f : 0.0f, 1e-6f) << v;
        }
        EXPECT_NEAR(read.mTexCoords[v][0], expectedTexCoords[v][0], 1e-6f) << v;
        EXPECT_NEAR(read.mTexCoords[v][1], expectedTexCoords[v][1], 1e-6f) << v;
    }
    EXPECT_EQ(read.mIndices, (std::vector<uint32_t>{2, 1, 0}));
    ASSERT_EQ(read.mBatches.size(), 1u);
    EXPECT_EQ(read.mBatches[0].mPositionIndices, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_TRUE(read.mBlendIndices.empty());
    // The mesh itself keeps its packed elements.
    EXPECT_EQ(mesh->mStreams[1].mType, kTypeUbyte4);
    mesh->Release();

    cMeshData* untangented = PackedTriangle(false);
    EXPECT_FALSE(ColladaPartMeshFromMeshData(*untangented, read));
    untangented->Release();
}

// Record 1 numbered 1 is a rigid part: its mesh joins the body's triangles, hung on joint 1;
// record 0 (sequence 0) keeps to the skin, whatever mesh it is given.
TEST(CreatureSkinCollada, ARigidRecordsMeshJoinsTheDocument)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    skin->mPartData->mRecords[1].mSequence = 1;
    cMeshData* mesh = PackedTriangle(true);
    ColladaSkinInput input;
    ASSERT_TRUE(ColladaSkinFromCreatureSkin(*skin, input, {mesh, mesh}));
    mesh->Release();
    EXPECT_EQ(input.mRecords[1].mRigidSubmesh, 1);
    EXPECT_EQ(input.mParts[0].mMesh, nullptr);
    ASSERT_NE(input.mParts[1].mMesh, nullptr);

    const std::string folder = MakeFolder("rigidskin");
    ASSERT_TRUE(ExportCollada(u"Beast", {}, &input, std::u16string(folder.begin(), folder.end()), nullptr));
    const std::string path = folder + "/Beast.dae";
    ExpectValidDocument(path);
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["triangles"], "2");
    EXPECT_EQ(read["influences"],
              "0:1.0000 1:1.0000,0:0.0000 0:0.5000,1:0.5000 1:1.0000 1:1.0000 1:1.0000");
    skin->Release();
}

TEST(CreatureSkinCollada, TheSkinsRecordsMeshAndWeightsMakeTheDocument)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    ColladaSkinInput input;
    ASSERT_TRUE(ColladaSkinFromCreatureSkin(*skin, input));
    EXPECT_EQ(input.mRecords.size(), 2u);
    EXPECT_EQ(input.mRecords[1].mParent, 0);
    EXPECT_EQ(input.mRecords[0].mKind, 4);
    // The second triangle names position 7: left out. A corner without a coordinate takes 0.
    EXPECT_EQ(input.mPositionIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(input.mTexCoordIndices, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(input.mTangents.size(), 2u);
    EXPECT_EQ(input.mBitangents[1], (std::array<float, 3>{0, 1, 0}));

    const std::string folder = MakeFolder("skin");
    ASSERT_TRUE(ExportCollada(u"Beast", {}, &input, std::u16string(folder.begin(), folder.end()), nullptr));
    const std::string path = folder + "/Beast.dae";
    ExpectValidDocument(path);
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["joints"], "root0 part1");
    EXPECT_EQ(read["nodes"], "root0 part1");
    EXPECT_EQ(read["triangles"], "1");
    // Record 1 names bone 0 with weight 0 in its empty slots: they merge into one zero slot.
    EXPECT_EQ(read["influences"], "0:1.0000 1:1.0000,0:0.0000 0:0.5000,1:0.5000");
    // Record 1's bind matrix is its bone at (0, 0, 2): the inverse moves back by 2.
    EXPECT_NE(ReadFile(path).find("1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
                                  "0.000000 1.000000 -2.000000 0.000000 0.000000 0.000000 1.000000 "),
              std::string::npos);
    skin->Release();
}

TEST(CreatureSkinCollada, ASkinWithoutRecordsOrMeshIsRefused)
{
    Skinner::cCreatureSkin empty;
    ColladaSkinInput input;
    EXPECT_FALSE(ColladaSkinFromCreatureSkin(empty, input));
    EXPECT_TRUE(input.mRecords.empty());
}

namespace {

// Materials 5 (type 7) and 9 (no type); the part's paint of type 7 is 0x222 in red and blue.
class cFakeBatchMaterials final : public IColladaBatchMaterials
{
public:
    const Materials::cMaterial* GetMaterial(uint32_t id) override
    {
        return id == 5 ? &mTyped : id == 9 ? &mUntyped : nullptr;
    }
    int32_t GetTypeCode(const Materials::cMaterial* material) override { return material == &mTyped ? 7 : -1; }
    bool GetPartPaint(int32_t type, uint32_t& paint, float colour1[3], float colour2[3]) override
    {
        if (type != 7)
            return false;
        paint = 0x222;
        const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
        std::memcpy(colour1, red, sizeof red);
        std::memcpy(colour2, blue, sizeof blue);
        return true;
    }
    Materials::cMaterial mTyped, mUntyped;
};

// The packed triangle twice over, as two subsets whose material ids are the given ones.
cMeshData* TwoSubsetTriangles(const std::vector<int32_t>& ids)
{
    cMeshData* mesh = PackedTriangle(true);
    RefSlot32 slot;
    slot.mUsage = kUsageMaterialId;
    slot.mType = kTypeInt32;
    slot.mDomain = kDomainSubset;
    slot.mData.Allocate(int64_t(ids.size()), 4);
    std::memcpy(slot.mData.mData, ids.data(), 4 * ids.size());
    mesh->mStreams.push_back(slot);
    MeshPrimitiveGroup second;
    second.mEnd = 3;
    second.mSubset = 1;
    mesh->mPrimitiveGroups.push_back(second);
    return mesh;
}

} // namespace

// A batch takes the render material of its subset's material id: a typed one the part's paint
// of that type, an untyped one (or none) the grey material.
TEST(CreatureSkinCollada, ABatchIsPaintedByItsSubsetsRenderMaterial)
{
    cFakeBatchMaterials materials;
    cMeshData* mesh = TwoSubsetTriangles({5, 9});
    ColladaPartMesh read;
    ASSERT_TRUE(ColladaPartMeshFromMeshData(*mesh, read, &materials));
    ASSERT_EQ(read.mBatches.size(), 2u);
    EXPECT_EQ(read.mBatches[0].mMaterial, &materials.mTyped);
    EXPECT_EQ(read.mBatches[0].mTypeCode, 7);
    EXPECT_EQ(read.mBatches[0].mPaint, 0x222u);
    EXPECT_EQ(read.mBatches[0].mColour1[0], 1.0f);
    EXPECT_EQ(read.mBatches[0].mColour2[2], 1.0f);
    EXPECT_EQ(read.mBatches[1].mMaterial, &materials.mUntyped);
    EXPECT_EQ(read.mBatches[1].mTypeCode, -1);

    // In the document: the paint's material and the grey one, one triangle each.
    std::vector<ColladaExportPart> parts(1);
    parts[0].mMesh = &read;
    cColladaExporter e;
    e.mTimeStamp = Stamp();
    const std::string folder = MakeFolder("batchpaint");
    ASSERT_TRUE(BuildColladaExport(e, u"Beast", parts, nullptr, std::u16string(folder.begin(), folder.end()), nullptr));
    ASSERT_EQ(e.mMaterials.size(), 2u);
    EXPECT_EQ(e.mMaterials[0].mPaint, 0x222u);
    EXPECT_EQ(e.mMaterials[1].mPaint, 0x010B5B15u);
    ASSERT_TRUE(ExportCollada(u"Beast", parts, nullptr, std::u16string(folder.begin(), folder.end()), nullptr));
    ExpectSchemaValid(folder + "/Beast.dae");
    EXPECT_EQ(PyColladaSummary(folder + "/Beast.dae")["triangles"], "1 1");

    // Without materials, or with an id naming none, every batch is untyped.
    ColladaPartMesh plain;
    ASSERT_TRUE(ColladaPartMeshFromMeshData(*mesh, plain));
    EXPECT_EQ(plain.mBatches[0].mTypeCode, -1);
    EXPECT_EQ(plain.mBatches[0].mMaterial, nullptr);
    mesh->Release();
    cMeshData* unnamed = TwoSubsetTriangles({77});
    ASSERT_TRUE(ColladaPartMeshFromMeshData(*unnamed, plain, &materials));
    EXPECT_EQ(plain.mBatches[0].mMaterial, nullptr);
    EXPECT_EQ(plain.mBatches[0].mTypeCode, -1);
    EXPECT_EQ(plain.mBatches[1].mMaterial, nullptr); // its subset has no id
    unnamed->Release();
}

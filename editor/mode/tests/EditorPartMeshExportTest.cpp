// The editor's model world lists each part's meshes to the resource store's exports: the
// COLLADA document and the XML model files hold the parts' own geometry, checked by the outside
// validators (opencolladavalidator, xmllint, pycollada and Debian's Cal3D).

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/ExportPartMeshes.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/collada/tests/ColladaTestSupport.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/materials/Material.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"
#include "graphics/mesh/upload/tests/StreamTestSupport.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace editormodetest;

namespace {

constexpr uint32_t kPartBlock = 0x5100;
constexpr uint32_t kPartGroup = 0x40606000u;
constexpr uint32_t kPartMesh = 0x5102;
constexpr uint32_t kFirstLevelKey = 0x00F9EFBB;

template <size_t N>
void AddFloats(cMeshData& mesh, int32_t usage, int32_t type, int32_t domain, const float (&values)[N], uint32_t width)
{
    RefCountedArray data;
    EXPECT_TRUE(data.Allocate(int64_t(N / width), uint16_t(4 * width)));
    std::memcpy(data.mData, values, sizeof values);
    mesh.AddOrReplaceStream(usage, 0, type, domain, data);
}

// A unit quad in the part's own space facing +z, two triangles in two subsets (material ids 5
// and 9), texture coordinates at the corners.
cMeshData* QuadMesh()
{
    cMeshData* mesh = cMeshData::Create();
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float tangents[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    AddFloats(*mesh, kUsagePosition, kTypeVector3, kDomainPosition, positions, 3);
    AddFloats(*mesh, kUsageNormal, kTypeVector3, kDomainPosition, normals, 3);
    AddFloats(*mesh, kUsageTexCoord, kTypeVector2, kDomainPosition, texCoords, 2);
    AddFloats(*mesh, kUsageTangent, kTypeVector3, kDomainPosition, tangents, 3);
    RefCountedArray ids;
    EXPECT_TRUE(ids.Allocate(2, 4));
    const int32_t materialIds[2] = {5, 9};
    std::memcpy(ids.mData, materialIds, sizeof materialIds);
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, ids);
    MeshPart part;
    part.mVertexCount = 4;
    EXPECT_TRUE(part.mIndices.Allocate(6, 2));
    const uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
    for (uint32_t i = 0; i < 6; ++i)
        WriteMeshIndex(part.mIndices, i, corners[i]);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 3, 6, 1});
    return mesh;
}

// Loads the part model's mesh instance: it draws (and lists) the quad.
instance_test::DrawableFactory& QuadDrawables()
{
    static instance_test::DrawableFactory factory;
    return factory;
}

bool LoadQuad(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t)
{
    if (instance != kPartMesh || group != kPartGroup)
        return false;
    out = new cModelInstance;
    out->AddRef();
    out->SetCustomDrawable(&QuadDrawables(), false);
    return true;
}

class cExportStore final : public cEditorResourceStore
{
};

// Two parts of the quad's model at x = 0 and x = 2, each an instance of the editor's view of a
// real model world.
class PartMeshExport : public EditorModeFixture
{
protected:
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mpQuad = QuadMesh();
        QuadDrawables().mMeshes = {mpQuad};
        mPreviousLoaders = SetModelInstanceLoaders({&LoadQuad, nullptr});
        ZoVariant level;
        level.SetKey(ZoVariant::Key{{kPartMesh, 0, kPartGroup}});
        properties.List(kPartBlock, kPartGroup).SetProperty(kFirstLevelKey, level);
        mpWorlds = new cModelWorldManager;
        mpWorlds->AddRef();
        mpEditorWorld = new cEditorModelWorld(mpWorlds->CreateWorld(0x51, "parts", false));
        mpEditorWorld->AddRef();

        cEditorModel* model = mode->GetModel();
        for (float x : {0.0f, 2.0f})
        {
            cEditorRigblock* part = new cEditorRigblock;
            part->AddRef(), part->mBlockInstanceId = kPartBlock, part->mBlockGroupId = kPartGroup, part->mPosition[0] = x;
            model->AddRigblock(part);
            part->Release();
        }
        model->SetupRigblocks(nullptr, nullptr, true, false);
        for (cEditorRigblock* part : model->GetRigblocks())
        {
            part->mpModelWorld = mpEditorWorld;
            mpEditorWorld->AddRef();
            part->mpModelInstance = mpEditorWorld->CreateInstance(kPartBlock, kPartGroup, 2);
            ASSERT_NE(part->mpModelInstance, nullptr);
        }
    }
    void TearDown() override
    {
        mode->GetModel()->ClearRigblocks();
        mpEditorWorld->Release();
        mpWorlds->Shutdown();
        mpWorlds->Release();
        SetModelInstanceLoaders(mPreviousLoaders);
        QuadDrawables().mMeshes.clear();
        mpQuad->Release();
        EditorModeFixture::TearDown();
    }

    Zo::Test::ScratchDirectory scratch;
    cExportStore store;
    cMeshData* mpQuad = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
    cModelWorldManager* mpWorlds = nullptr;
    cEditorModelWorld* mpEditorWorld = nullptr;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(PartMeshExport, TheColladaDocumentHoldsEachPartsMeshOnItsJoint)
{
    ASSERT_TRUE(store.ExportCollada(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    const std::string path = scratch / "Beast.dae";
    ColladaTest::ExpectValidDocument(path);
    std::map<std::string, std::string> read = ColladaTest::PyColladaSummary(path);
    EXPECT_EQ(read["nodes"], "part0 part1");
    // Without a material manager both batches are grey: one material, four triangles.
    EXPECT_EQ(read["triangles"], "4");
    EXPECT_EQ(read["influences"], "0:1.0000 0:1.0000 0:1.0000 0:1.0000 1:1.0000 1:1.0000 1:1.0000 1:1.0000");
}

TEST_F(PartMeshExport, TheXmlMeshFileHoldsEachPartsMeshAndCal3DLoadsIt)
{
    ASSERT_TRUE(store.ExportXsf(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"2\">\r\n"), 0u);
    // The quad's four vertices and two faces, not a box of 24 and 12.
    EXPECT_EQ(Count(mesh, "NUMVERTICES=\"4\" NUMFACES=\"2\""), 2u);
    EXPECT_EQ(Count(mesh, "<FACE VERTEXID=\"0 1 2\"/>"), 2u);
    EXPECT_EQ(Count(mesh, "<FACE VERTEXID=\"0 2 3\"/>"), 2u);
    EXPECT_EQ(Count(mesh, "<POS>1.000000 1.000000 0.000000</POS>"), 2u);
#ifdef QM_CAL3D_READER
    const ColladaTest::CommandResult loaded =
        ColladaTest::Run("QM_CAL3D_FILES=" + ColladaTest::Quoted(scratch / "Beast") + " " QM_CAL3D_READER
                         " --gtest_filter=Cal3DReadTest.LoadsTheNamedFiles");
    EXPECT_EQ(loaded.mCode, 0) << loaded.mOutput;
    EXPECT_NE(loaded.mOutput.find("[  PASSED  ] 1 test."), std::string::npos) << loaded.mOutput;
#endif
}

// A part the skin covers is never a rigid piece though its model lists meshes: without a skin
// the XML file has its box (24 vertices, 12 faces) and the COLLADA document its joint alone.
TEST_F(PartMeshExport, APartTheSkinCoversGivesTheExportsNoMeshes)
{
    cEditorRigblock* covered = mode->GetModel()->GetRigblocks()[1];
    covered->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    {
        cExportPartMeshes meshes;
        EXPECT_EQ(meshes.MeshesOf(covered), nullptr);
        EXPECT_NE(meshes.MeshesOf(mode->GetModel()->GetRigblocks()[0]), nullptr);
        EXPECT_EQ(meshes.GetAskedCount(), 2u);
        EXPECT_EQ(meshes.GetListedCount(), 1u);
    }
    ASSERT_TRUE(store.ExportXsf(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"2\">\r\n"), 0u);
    EXPECT_EQ(Count(mesh, "NUMVERTICES=\"4\" NUMFACES=\"2\""), 1u);
    EXPECT_EQ(Count(mesh, "NUMVERTICES=\"24\" NUMFACES=\"12\""), 1u);

    ASSERT_TRUE(store.ExportCollada(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    std::map<std::string, std::string> read = ColladaTest::PyColladaSummary(scratch / "Beast.dae");
    EXPECT_EQ(read["nodes"], "part0 part1");
    EXPECT_EQ(read["triangles"], "2");
}

// Batches take the render material their subset's material id names and, with a type code,
// the part's paint of that region.
TEST_F(PartMeshExport, ABatchIsPaintedWithThePartsPaintOfItsMaterialsType)
{
    cEditorRigblock* part = mode->GetModel()->GetRigblocks()[1];
    RigblockPaint paint;
    paint.mPaintId = 0x777;
    paint.mColor1[1] = 0;
    part->SetPaint(paint, 42);
    cPartBatchMaterials materials(part);
    uint32_t paintId = 0;
    float first[3], second[3];
    ASSERT_TRUE(materials.GetPartPaint(42, paintId, first, second));
    EXPECT_EQ(paintId, 0x777u);
    EXPECT_EQ(first[1], 0.0f);
    ASSERT_TRUE(materials.GetPartPaint(43, paintId, first, second)); // no paint: the default one
    EXPECT_EQ(paintId, 0u);
    EXPECT_EQ(first[1], 1.0f);
    // A material's type code is its key item; one without has none.
    stream_test::Blocks blocks;
    const int32_t typeCode = 42;
    Materials::cMaterial keyed, plain;
    keyed.mPasses[0] = plain.mPasses[0] = {0, 1};
    keyed.mStates[0] = blocks.Make(2, {{527, &typeCode, 4}});
    plain.mStates[0] = blocks.Make(2);
    EXPECT_EQ(materials.GetTypeCode(&keyed), 42);
    EXPECT_EQ(materials.GetTypeCode(&plain), -1);
    EXPECT_EQ(materials.GetTypeCode(nullptr), -1);
    EXPECT_EQ(materials.GetMaterial(5), nullptr); // no material manager
}

// The morphable model's image as the writer makes it, read by the model loader on the headless
// Vulkan device: the arena's mesh carries the source's vertices, triangles and morph targets, and
// the sample head drawn through a model world widens with its deform channel where its shape puts
// its outline.
#include "tools/morph_model/MorphModelWriter.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "graphics/world/Viewer.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/ModelWorldParts.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "tools/make_default_data/SamplePartModels.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelDataRecords.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/XmlModelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0xFF203040u;
constexpr uint32_t kHeadInstance = 0x7B1C0002u, kHeadGroup = 0x40616000u;
constexpr uint32_t kHeadWidth = 0x68945B85u; // the head's deform channel

cObjectArenaResource* gArena = nullptr;

// The model loader's own conversion of the image's arena.
bool LoadFromArena(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    out = MakeInstanceFromResource(gArena, {instance, kObjectArenaType, group}, flags);
    return out != nullptr;
}

cMorphModelSource::Vertex At(float x, float y, float z)
{
    return {{x, y, z}, {0, 0, 1}, {1, 0, 0}, x, y};
}

std::vector<float> Floats(const RefCountedArray& array, uint32_t components)
{
    std::vector<float> out;
    for (uint32_t i = 0; i < array.mCount; ++i) {
        float v[4];
        std::memcpy(v, array.At(i), 4 * components);
        out.insert(out.end(), v, v + components);
    }
    return out;
}

class MorphModelWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartFlatColourScene(mHeadless, "float4(1, 0, 1, 1)", mFlat)) << compat::d3d9::RendererLine();
        mStarted = true;
        ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
        mManager = new Materials::cMaterialManager();
        SetMaterialManager(mManager);
    }
    void TearDown() override
    {
        if (mWorld)
            for (ModelHandle handle : mPlaced)
                mWorld->DestroyModel(handle, false);
        if (mModels) {
            mModels->Shutdown();
            mModels->Release();
            SetModelInstanceLoaders(mPreviousLoaders);
        }
        mViewer.Shutdown();
        if (gArena)
            gArena->Release();
        gArena = nullptr;
        SetMaterialManager(nullptr);
        if (mManager)
            mManager->Release();
        if (mStarted)
            StopFlatColourScene(mHeadless);
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // The image read back as the program reads its records.
    void Read(const std::vector<uint8_t>& image)
    {
        gArena = new cObjectArenaResource;
        gArena->AddRef();
        ASSERT_TRUE(gArena->ReadImage(image.data(), image.size()));
        gArena->SetResourceKey({kHeadInstance, kObjectArenaType, kHeadGroup});
    }
    // The sample head as the default data's tool writes it, read back, with its description as
    // the default data ships it, loaded by the model loader into a model world of its own.
    void StartHeadWorld()
    {
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(WriteMorphModelImage(SampleHeadMorphModel(), image, error)) << error;
        Read(image);

        // The head's description as the default data ships it.
        std::ifstream file(QM_SAMPLE_HEAD_DESCRIPTION);
        ASSERT_TRUE(file) << QM_SAMPLE_HEAD_DESCRIPTION;
        std::stringstream text;
        text << file.rdbuf();
        auto* description = new cPropertyList;
        description->SetResourceKey({kHeadInstance, kPropertyListTypeId, kHeadGroup});
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &mProperties);
        reader.ReadText(text.str(), *parser, *description);
        parser->Release();
        mProperties.Add(description);

        mPreviousLoaders = SetModelInstanceLoaders({&LoadFromArena, nullptr});
        mModels = new cModelWorldManager;
        mModels->AddRef();
        mWorld = mModels->CreateWorld(3, "head", false);
        ASSERT_NE(mWorld, nullptr);
        mWorld->SetEnabled(true);
    }
    // The largest |x| of the model's posed meshes.
    float HalfWidth(ModelHandle handle)
    {
        std::vector<cMeshData*> meshes;
        EXPECT_TRUE(mWorld->GetPosedMeshes(handle, meshes));
        float widest = 0;
        for (cMeshData* mesh : meshes) {
            const std::vector<float> xyz = Floats(mesh->FindStreamArray(kUsagePosition, -1, kTypeVector3), 3);
            for (size_t i = 0; i < xyz.size(); i += 3)
                widest = std::max(widest, std::fabs(xyz[i]));
            mesh->Release();
        }
        return widest;
    }
    std::vector<uint32_t> Draw()
    {
        IViewer* viewers[4] = {&mViewer};
        EXPECT_EQ(mHeadless.device->BeginScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
        mWorld->Render(0, viewers, nullptr);
        EXPECT_EQ(mHeadless.device->EndScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return ReadBackBufferPixels(mHeadless.device, kWidth, kHeight);
    }

    bool mStarted = false;
    HeadlessDevice mHeadless;
    Materials::cMaterial mFlat;
    Materials::cMaterialManager* mManager = nullptr;
    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mModels = nullptr;
    cModelWorld* mWorld = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
    std::vector<ModelHandle> mPlaced;
    cViewer mViewer;
};

TEST_F(MorphModelWriterTest, TheLoaderReadsTheSourcesVerticesTrianglesAndTargetsBack)
{
    // A quad of two triangles; the one target lifts vertex 2 by 2 and turns its normal along x.
    cMorphModelSource source;
    source.mVertices = {At(0, 0, 0), At(1, 0, 0), At(1, 1, 0), At(0, 1, 0)};
    source.mIndices = {0, 1, 2, 0, 2, 3};
    source.mRenderStates = {{D3DRS_ZENABLE, 1}, {D3DRS_CULLMODE, 1}};
    cMorphModelSource::Target target;
    target.mChanges.assign(4, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0});
    target.mChanges[2] = {{0, 0, 2}, {1, 0, -1}, {0, 0, 0}, 0, 0};
    source.mTargets.push_back(target);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(WriteMorphModelImage(source, image, error)) << error;
    Read(image);

    std::vector<cMeshData*> meshes;
    OV::ReadArenaMeshes(gArena, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    const cMeshData& mesh = *meshes[0];
    EXPECT_EQ(Floats(mesh.FindStreamArray(kUsagePosition), 3),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Floats(mesh.FindStreamArray(kUsageTexCoord), 2), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Floats(mesh.FindStreamArray(kUsagePositionDelta, 0), 3),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(Floats(mesh.FindStreamArray(kUsageNormalDelta, 0), 3),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0}));
    EXPECT_EQ(mesh.FindStream(kUsagePositionDelta, 1), -1) << "one target";
    ASSERT_EQ(mesh.mParts.size(), 1u);
    std::vector<uint16_t> indices(mesh.mParts[0].mIndices.mCount);
    for (size_t i = 0; i < indices.size(); ++i)
        std::memcpy(&indices[i], mesh.mParts[0].mIndices.At(i), 2);
    EXPECT_EQ(indices, source.mIndices);
    ASSERT_EQ(mesh.mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(mesh.mPrimitiveGroups[0].mEnd - mesh.mPrimitiveGroups[0].mFirst, 6);
    // The material is the arena's own compiled state, numbered by the manager.
    uint32_t id = 0;
    std::memcpy(&id, mesh.FindStreamArray(kUsageMaterialId).At(0), 4);
    const Materials::cMaterial* material = mManager->GetMaterial(id);
    ASSERT_NE(material, nullptr) << std::hex << id;
    EXPECT_NE(material->mStates[0], nullptr);
    for (cMeshData* m : meshes)
        m->Release();

    // The loader makes the arena a morphing model: its first target at 0.5 lifts vertex 2 by 1.
    cModelInstance* instance = MakeInstanceFromResource(gArena, gArena->GetResourceKey(), 0);
    ASSERT_NE(instance, nullptr);
    ICustomDrawable* drawable = instance->GetCustomDrawable();
    ASSERT_NE(drawable, nullptr);
    const float half = 0.5f;
    ASSERT_TRUE(drawable->SetOwnMorphWeights(&half, 1));
    std::vector<cMeshData*> morphed;
    ASSERT_TRUE(drawable->CollectMeshes(morphed));
    ASSERT_EQ(morphed.size(), 1u);
    EXPECT_EQ(Floats(morphed[0]->FindStreamArray(kUsagePosition), 3),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0}));
    for (cMeshData* m : morphed)
        m->Release();
    instance->Release();
}

TEST_F(MorphModelWriterTest, ASourceTheFormCannotHoldIsRefusedWithItsReason)
{
    cMorphModelSource good;
    good.mVertices = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
    good.mIndices = {0, 1, 2};
    const struct
    {
        const char* what;
        void (*spoil)(cMorphModelSource&);
        const char* reason;
    } cases[] = {
        {"no vertices", [](cMorphModelSource& s) { s.mVertices.clear(); }, "1 to 65536 vertices, not 0"},
        {"a broken triangle", [](cMorphModelSource& s) { s.mIndices.push_back(0); }, "has 4 indices"},
        {"an index past the vertices", [](cMorphModelSource& s) { s.mIndices[1] = 3; }, "index 3 is past"},
        {"a target of other vertices",
         [](cMorphModelSource& s) { s.mTargets.push_back({{s.mVertices[0]}}); }, "morph target 0 has another"},
        {"too many vertices", [](cMorphModelSource& s) { s.mVertices.resize(0x10001, s.mVertices[0]); },
         "not 65537"},
    };
    for (const auto& c : cases) {
        cMorphModelSource source = good;
        c.spoil(source);
        std::vector<uint8_t> image{1, 2, 3};
        std::string error;
        EXPECT_FALSE(WriteMorphModelImage(source, image, error)) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(WriteMorphModelImage(good, image, error)) << error;
}

// The sample head, as the default data's tool writes it, with its description's deform channel,
// drawn in a model world at (0, 1.3, 0) by the test camera (at the origin along +y, z up, 90
// degrees vertically over 640 x 480: a point (x, y, z) lands at column 320 + 240 x / y, row
// 240 - 240 z / y).
TEST_F(MorphModelWriterTest, TheSampleHeadsOutlineWidensWithItsDeformChannel)
{
    ASSERT_NO_FATAL_FAILURE(StartHeadWorld());
    ASSERT_TRUE(StartTestViewer(mViewer, kWidth, kHeight));
    const ModelHandle handle = mWorld->CreateModel(kHeadInstance, kHeadGroup, 0);
    ASSERT_NE(handle, kNoModel);
    mPlaced.push_back(handle);
    ModelRecord* record = mWorld->GetModel(handle);
    ASSERT_NE(record, nullptr);
    Transform placed;
    const float position[3] = {0, 1.3f, 0};
    placed.SetPosition(position);
    record->transform.Copy(placed);
    record->state |= kModelVisible;
    record->radius = 0.5f;
    mWorld->PumpLoads();
    ASSERT_EQ(mWorld->FindMorphChannel(handle, kHeadWidth), 0);

    // Worked by hand. Row 240 cuts the head's ellipsoid (half-width a, half-depth b = 0.2, centre
    // c = 1.36 ahead) through its middle; the lines from the eye touching it have slope
    // a / sqrt(c^2 - b^2) = a / 1.3452, so its outline reaches 240 a / 1.3452 columns either side
    // of 320: at a = 0.17 (weight 0) 30.3, at 0.255 (weight 1: 1 + 0.5 wider) 45.5, at 0.1275
    // (weight -0.5) 22.7. The 18-sided rings lie inside the ellipsoid by at most 1 - cos 10
    // degrees (1.5 %). The height (half 0.16: 28.5 rows) stays at every weight; the eyes lie
    // within the outline.
    const struct
    {
        float value;
        int innerEdge; // columns from 320 covered on both sides
        int outerEdge; // columns from 320 left clear on both sides
    } cases[] = {{0.0f, 28, 33}, {1.0f, 43, 48}, {-0.5f, 20, 25}};
    for (const auto& c : cases) {
        ASSERT_TRUE(mWorld->SetMorphChannel(handle, kHeadWidth, 3, c.value, 1.0f));
        const std::vector<uint32_t> pixels = Draw();
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        // The head draws with its own material's state (no shaders of its own): whatever it
        // covers is no longer the clear colour.
        auto head = [&](int x, int y) { return (pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu) != (kClear & 0xFFFFFFu); };
        for (int side : {-1, 1}) {
            EXPECT_TRUE(head(320 + side * c.innerEdge, 240)) << "weight " << c.value << ", side " << side;
            EXPECT_FALSE(head(320 + side * c.outerEdge, 240)) << "weight " << c.value << ", side " << side;
        }
        EXPECT_TRUE(head(320, 240 - 26)) << "weight " << c.value << ": the top stays";
        EXPECT_FALSE(head(320, 240 - 31)) << "weight " << c.value << ": above the top";
    }
}

// Worked by hand: the head's widest points are its ring at mid-length, 0.17 out along x; its
// target moves every x by half of it, so at a channel value v the head reaches 0.17 (1 + v / 2)
// either side (the eyes stop at 0.12 (1 + v / 2)).
float HeadHalfWidth(float value) { return 0.17f * (1.0f + 0.5f * value); }

// The editor's deform handle: a handle at weight w puts its channel at low + (high - low) w
// (-0.5 to 1 for the head), in mode 3, through the editor's model world.
TEST_F(MorphModelWriterTest, TheEditorsDeformHandleMovesTheHeadsVertices)
{
    ASSERT_NO_FATAL_FAILURE(StartHeadWorld());
    auto* editor = new cEditorModelWorld(mWorld);
    editor->AddRef();
    EditorInstance* instance = editor->CreateInstance(kHeadInstance, kHeadGroup, 0);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(editor->GetChannelCount(instance), 1);
    EXPECT_EQ(editor->GetChannelId(instance, 0), kHeadWidth);
    float low = 0, high = 0;
    ASSERT_TRUE(editor->GetChannelRange(instance, 0, low, high));
    EXPECT_EQ(low, -0.5f);
    EXPECT_EQ(high, 1.0f);
    // The bounds reach as far along x as the model reaches from its vertical axis (it may turn
    // about it): at a value up to 0 the head's front pole, 0.06 + 0.2 = 0.26 out, is farthest (a
    // point at height 0 of the widened ring, (a cos t, 0.06 + 0.2 sin t), is nearer as long as
    // 2 a^2 < 0.104); wider, an eye is: its middle section, centred at (0.075 s, 0.2) with radii
    // (0.045 s, 0.045), s = 1 + v / 2, reaches 0.2818 at s = 1.5 and 0.2733 at 1.35, its
    // 10-sided rings up to 0.0022 less.
    const struct
    {
        float weight;
        float reach, within;
    } cases[] = {{1.0f, 0.2807f, 0.0012f}, {0.0f, 0.26f, 1e-5f}, {1.0f / 3.0f, 0.26f, 1e-5f}, {0.8f, 0.2722f, 0.0012f}};
    for (const auto& [weight, reach, within] : cases) {
        editor->SetChannelMode(instance, 0, 3, 0.0f);
        editor->SetChannelValue(instance, 0, low + (high - low) * weight, 0.0f);
        const float expected = HeadHalfWidth(-0.5f + 1.5f * weight);
        // The instance's meshes as the editor reads them (its paint, its handles' surface), at once.
        std::vector<Zo::COM::IRefCount*> objects;
        ASSERT_TRUE(editor->GetInstanceObjects(instance, objects));
        float widest = 0;
        for (Zo::COM::IRefCount* object : objects) {
            if (auto* mesh = dynamic_cast<IEditorInstanceMesh*>(object)) {
                const std::vector<float> xyz =
                    Floats(mesh->GetMesh()->FindStreamArray(kUsagePosition, -1, kTypeVector3), 3);
                for (size_t i = 0; i < xyz.size(); i += 3)
                    widest = std::max(widest, std::fabs(xyz[i]));
            }
            object->Release();
        }
        EXPECT_NEAR(widest, expected, 1e-5f) << "handle at " << weight;
        // Its bounds, which place the part, and the vertices the world poses and draws.
        float box[6] = {};
        editor->ComputeBounds(instance, box);
        EXPECT_NEAR(box[3], reach, within) << "handle at " << weight;
        EXPECT_NEAR(box[0], -reach, within) << "handle at " << weight;
        EXPECT_NEAR(HalfWidth(editor->GetModelOf(instance)), expected, 1e-5f) << "handle at " << weight;
    }
    editor->FreeInstance(instance);
    editor->Release();
}

// The bake's part world: a part instanced with its saved handle value is posed with its model's
// channel at that share of the range.
TEST_F(MorphModelWriterTest, TheBakesPartWorldPosesTheHeadWithItsSavedHandle)
{
    ASSERT_NO_FATAL_FAILURE(StartHeadWorld());
    BlockData::cModelWorldParts parts(mWorld);
    std::vector<BlockData::sInstancePart> records(2);
    for (BlockData::sInstancePart& record : records)
        record.mKey = {kHeadInstance, BlockData::kGraphicsModelType, kHeadGroup};
    records[0].mHandles = {1.0f};  // value 1
    records[1].mHandles = {0.2f};  // value -0.5 + 1.5 x 0.2 = -0.2
    BlockData::cPartInstancer instancer;
    while (!instancer.Step(records, parts)) {
    }
    ASSERT_EQ(instancer.GetSlots().size(), 2u);
    const float values[2] = {1.0f, -0.2f};
    for (size_t i = 0; i < 2; ++i) {
        const auto handle = ModelHandle(reinterpret_cast<uintptr_t>(instancer.GetSlots()[i]));
        EXPECT_NEAR(HalfWidth(handle), HeadHalfWidth(values[i]), 1e-5f) << "part " << i;
    }
}

// The sample creature as the default data ships it saves its head's width handle at 0.8: its
// channel at -0.5 + 1.5 x 0.8 = 0.7, so the bake poses the head 1 + 0.7 / 2 = 1.35 times as wide
// as the model stands, 0.17 x 1.35 = 0.2295 either side of its middle.
TEST_F(MorphModelWriterTest, TheSampleCreatureSavesItsHeadWidenedAndTheBakePosesItSo)
{
    std::ifstream file(QM_SAMPLE_CREATURE, std::ios::binary);
    ASSERT_TRUE(file) << QM_SAMPLE_CREATURE;
    std::stringstream text;
    text << file.rdbuf();
    std::string xml = text.str();
    auto* data = new cEditorModelData;
    data->AddRef();
    auto* stream = new Zo::IO::MemoryStream(xml.data(), uint32_t(xml.size()), true, false);
    stream->AddRef();
    const bool read = ReadXmlModel(stream, data, ModelKind::kCreature);
    stream->Release();
    BlockData::sInstancePart head;
    head.mKey = {kHeadInstance, BlockData::kGraphicsModelType, kHeadGroup};
    int heads = 0;
    for (const ModelBlockRecord& block : data->mBlocks) {
        using namespace ModelRecordField;
        if (block.GetU32(kBlockInstanceId) != kHeadInstance || block.GetU32(kBlockGroupId) != kHeadGroup)
            continue;
        ++heads;
        ASSERT_EQ(block.GetU32(kHandleCount), 1u);
        EXPECT_EQ(block.GetU32(kHandleChannels), kHeadWidth);
        EXPECT_EQ(block.GetF32(kHandleWeights), 0.8f);
        head.mHandles = {block.GetF32(kHandleWeights)};
    }
    data->Release();
    ASSERT_TRUE(read);
    ASSERT_EQ(heads, 1);

    ASSERT_NO_FATAL_FAILURE(StartHeadWorld());
    BlockData::cModelWorldParts parts(mWorld);
    const std::vector<BlockData::sInstancePart> records = {head};
    BlockData::cPartInstancer instancer;
    while (!instancer.Step(records, parts)) {
    }
    ASSERT_EQ(instancer.GetSlots().size(), 1u);
    const auto handle = ModelHandle(reinterpret_cast<uintptr_t>(instancer.GetSlots()[0]));
    EXPECT_NEAR(HalfWidth(handle), 0.2295f, 1e-5f);
}

} // namespace

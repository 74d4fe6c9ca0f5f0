// Drawing a model world on the headless device: which models reach a draw, in which order,
// with which per-model shader data, and what culls them.

#include "ModelWorldTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace ModelWorldTest;
namespace g = tz::graphics;

// Key of the float array in the description that holds the distances at which the level of detail
// changes.
constexpr uint32_t kLodDistances = 0x02E33A81;

// What the shaders would see at each draw: the model's colour (its red names the model),
// the distance band and the colour-kind record.
struct DrawSeen
{
    // It is -1 when the draw had no colour set, a value no model in these tests uses.
    float red;
    uint8_t band;
    bool hasKind;
    uint8_t kind[20]; // the colour-kind record: kind, then (r, g, b, a)
    uint32_t blending; // the device's alpha blending, source and destination factors
    uint32_t source;
    uint32_t destination;
};
// Filled by RecordingPrepare in draw order and emptied before each frame under test, so its order
// is the order of the draws.
std::vector<DrawSeen> gSeen;
// RecordingPrepare is a plain function pointer without a context argument, so it reaches the
// device through this global.
IDirect3DDevice9* gDevice = nullptr;

// Stands in for the pipeline's prepare step and takes its sample at that moment, because a model's
// shader data is gone once its scope ends. Returning 1 lets the draw go on to the device, where
// Draws counts it.
int RecordingPrepare(g::Geometry*)
{
    const auto* colour = static_cast<const float*>(GetShaderData(524));
    const auto* band = static_cast<const uint8_t*>(GetShaderData(567));
    const compat::d3d9::DeviceMirror& device = compat::d3d9::Mirror(gDevice);
    DrawSeen seen{colour ? colour[0] : -1.0f,
                  band ? *band : uint8_t(0xFF),
                  GetShaderData(514) != nullptr,
                  {},
                  device.renderStates[D3DRS_ALPHABLENDENABLE],
                  device.renderStates[D3DRS_SRCBLEND],
                  device.renderStates[D3DRS_DESTBLEND]};
    // The bytes are copied because the record does not outlast the model's scope. Without a
    // record, kind stays zeroed and hasKind tells the two cases apart.
    if (seen.hasKind)
        std::memcpy(seen.kind, GetShaderData(514), sizeof seen.kind);
    gSeen.push_back(seen);
    return 1;
}

cGameModel* gModel = nullptr;

// Every key gives a one-triangle instance of the shared model (radius 1, box ±1).
bool DrawableLoad(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = new cModelInstance;
    out->AddRef();
    out->InitFromModel(gModel);
    // Set after InitFromModel, so the radius is 1 whatever the model brought along.
    out->radius = 1.0f;
    return true;
}

class ModelWorldDrawTest : public GraphicsWorldFixture
{
protected:
    // Builds the device state, one drawable triangle, a world with one model description, and a
    // viewer in pass 0. The loaders are replaced before any model is created, so each mesh comes
    // from DrawableLoad. The scene opened at the end stays open for the whole test.
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        gDevice = mDevice;
        RegisterEngineShaderData();
        gSeen.clear();
        mPipeline.prepare = RecordingPrepare;
        g::link::SetCurrentPipeline(&mPipeline);

        // One triangle drawn by a material with a state for pass 0.
        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up:
        // 100 bytes would become 112.
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        g::RenderStateDescription* d = g::RenderStateDescription::Init(mDescription, 0, 4);
        d->SetRenderState(D3DRS_CULLMODE, 2, false);
        mBlock = CreateRenderStateBlock(d);
        mMaterial.mPasses[0] = {0, 1};
        mMaterial.mStates[0] = mBlock;
        gModel = new cGameModel;
        gModel->AddRef();
        cMeshData* mesh = instance_test::TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
        Materials::cMaterial* material = &mMaterial;
        // One material serves whatever id the mesh asks for. The member's address goes through a
        // local because a lambda cannot capture a member by name.
        OV::AddMeshToCompiledModel(mesh, *gModel, -1, nullptr, [material](uint32_t) { return material; });
        mesh->Release();

        mPrevious = SetModelInstanceLoaders({&DrawableLoad, nullptr});
        mManager = new cModelWorldManager;
        mManager->AddRef();
        mWorld = mManager->CreateWorld(1, "draw", false);
        mWorld->SetEnabled(true);
        mDescription1 = new cPropertyList;
        mDescription1->SetResourceKey({100, kPropertyListTypeId, kModels});
        mDescription1->SetProperty(kLodKey, KeyValue(10, 0, kModels));
        mProperties.Add(mDescription1);

        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetRenderPass(0, 0);
        Transform camera; // at the origin looking along +y
        mViewer.SetCameraTransform(camera);
        const float distances[4] = {5, 15, 100, 200};
        mViewer.SetDistances(distances);
        // Slots 1 to 3 stay null; a later test points the pass at slot 2 to get a null viewer.
        mViewers[0] = &mViewer;

        cDirectPropertyList& app = AppPropertyList();
        // Property 5 is the switch for drawing models, and 11 is the quality that the occluder
        // tests raise to 3. The list is shared beyond this fixture, so TearDown sets all four ids
        // back to 0.
        app.SetBool(5, true);
        app.SetInt32(11, 1);
        app.SetFloat(39, 1.0f);
        app.SetFloat(56, 0.5f);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }
    // Models go before their manager, and the shared model, the state block and the description go
    // after both, since the instances draw with them. Clear has to run before the memory from
    // aligned_alloc is freed.
    void TearDown() override
    {
        mDevice->EndScene();
        for (ModelHandle handle : mHandles)
            mWorld->DestroyModel(handle, false);
        mManager->Shutdown();
        mManager->Release();
        SetModelInstanceLoaders(mPrevious);
        mViewer.Shutdown();
        DetachBackBuffer();
        // mPipeline is a member of the fixture, so the link must not keep pointing at it once the
        // test object is gone.
        g::link::SetCurrentPipeline(nullptr);
        gModel->Release();
        DestroyRenderStateBlock(mBlock);
        static_cast<g::RenderStateDescription*>(mDescription)->Clear();
        std::free(mDescription);
        cDirectPropertyList& app = AppPropertyList();
        for (uint32_t id : {5u, 11u, 39u, 56u})
            app.SetInt32(id, 0);
        GraphicsWorldFixture::TearDown();
    }

    // A model of the shared description at (x, y, 0) coloured (red, 0, 0, alpha).
    ModelHandle Model(float x, float y, float red, float alpha = 1.0f, uint32_t extraState = 0)
    {
        // Loading in the background is not switched on here, so the model can be drawn without
        // pumping loads. The fields below are written straight into the record, which spares the
        // tests a description for each variant.
        const ModelHandle handle = mWorld->CreateModel(100, kModels, 0);
        ModelRecord* r = mWorld->GetModel(handle);
        const float position[3] = {x, y, 0};
        r->transform.SetPosition(position);
        r->radius = 1.0f;
        // Red works as a name tag, not as a shade, which is why values such as 30 or 99 are fine.
        r->colour[0] = red;
        r->colour[3] = alpha;
        r->state |= kModelColour | extraState;
        mHandles.push_back(handle);
        return handle;
    }
    // Turns the recorded draws into the list of model tags, in draw order.
    std::vector<float> DrawnReds() const
    {
        std::vector<float> reds;
        for (const DrawSeen& seen : gSeen)
            reds.push_back(seen.red);
        return reds;
    }
    // Counts the calls that reached the device since the log was last cleared, independently of
    // what RecordingPrepare saw.
    static size_t Draws() { return compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(); }
    // Both records are emptied first, so the checks that follow see this one frame.
    void Render(uint32_t flags)
    {
        gSeen.clear();
        compat::d3d9::ClearCallLog();
        mWorld->Render(flags, mViewers, nullptr);
    }

    KernelTest::FakePropertyManager mProperties;
    cPropertyList* mDescription1 = nullptr;
    cModelWorldManager* mManager = nullptr;
    cModelWorld* mWorld = nullptr;
    std::vector<ModelHandle> mHandles;
    ModelInstanceLoaders mPrevious;
    cViewer mViewer;
    IViewer* mViewers[4] = {};
    g::Pipeline mPipeline{};
    void* mDescription = nullptr;
    g::RenderStateBlock* mBlock = nullptr;
    Materials::cMaterial mMaterial;
};

TEST_F(ModelWorldDrawTest, OpaqueFrontToBackThenBlendedBackToFront)
{
    Model(0, 30, 3);
    Model(0, 10, 1);
    Model(0, 20, 2);
    Model(0, 15, 15, 1.0f, kModelAlwaysBlended);
    Model(0, 25, 25, 1.0f, kModelAlwaysBlended);
    Model(0, 12, 12, 0.7f); // faded above the cut-off: blended
    Model(0, 13, 13, 0.3f); // faded below it: not drawn
    Model(0, -20, 99);      // behind the camera
    Render(0);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{1, 2, 3, 25, 15, 12}));
    EXPECT_EQ(Draws(), 6u);
    // Index 0 counts the opaque draws and index 1 the blended ones; together they make the six
    // device calls.
    EXPECT_EQ(mWorld->GetDrawnCount(0), 3);
    EXPECT_EQ(mWorld->GetDrawnCount(1), 3);
    // Distance bands of (5, 15, 100, 200): 10 -> 1, 20 -> 2, 30 -> 2, 25 -> 2, 15 -> 1 (not
    // below 15), 12 -> 1.
    std::vector<int> bands;
    for (const DrawSeen& seen : gSeen)
        bands.push_back(seen.band);
    EXPECT_EQ(bands, (std::vector<int>{1, 2, 2, 2, 1, 1}));
    // Opaque draws without blending, blended ones by source alpha over inverse source alpha.
    for (size_t i = 0; i < gSeen.size(); ++i) {
        EXPECT_EQ(gSeen[i].blending, i < 3 ? 0u : 1u) << i;
        if (i >= 3) {
            // In Direct3D 9, 5 is D3DBLEND_SRCALPHA and 6 is D3DBLEND_INVSRCALPHA.
            EXPECT_EQ(gSeen[i].source, 5u);
            EXPECT_EQ(gSeen[i].destination, 6u);
        }
    }
    EXPECT_EQ(GetShaderData(524), nullptr) << "each model's values leave with its scope";
}

// The low bits of the flags choose the pass and the higher ones the stages to run. Reds 1 and 3
// are opaque and red 2 is blended, so the usual order is 1, 3, 2. A single list sorts all three
// front to back as 1, 2, 3, and the unsorted one keeps creation order within each group: 3, 1,
// then 2.
TEST_F(ModelWorldDrawTest, FlagsPassesAndTagsChooseWhatIsDrawnAndHow)
{
    Model(0, 30, 3);
    Model(0, 10, 1);
    Model(0, 20, 2, 1.0f, kModelAlwaysBlended);
    mWorld->GetModel(mHandles[0])->tags = 0x1;
    mWorld->GetModel(mHandles[1])->tags = 0x2;
    mWorld->GetModel(mHandles[2])->tags = 0x3;
    // The first mask names tags a model must have, the second tags it must not have. Tags 0x1 and
    // 0x3 contain 0x1, so pass 1 draws reds 3 and 2; tag 0x2 does not, so pass 2 draws red 1.
    mWorld->SetPassTagMasks(0x1, 0, 1); // pass 1: models tagged 0x1, through viewer 0
    mWorld->SetPassTagMasks(0, 0x1, 2); // pass 2: models without 0x1
    const uint32_t all = 0x7F00;
    const struct
    {
        uint32_t flags;
        std::vector<float> reds;
    } cases[] = {
        {all, {1, 3, 2}},
        {all | cModelWorld::kRenderSingleList, {1, 2, 3}},
        {all | cModelWorld::kRenderUnsorted, {3, 1, 2}},
        {all | 1, {3, 2}},
        {all | 2, {1}},
        {(all & ~cModelWorld::kRenderBlended), {1, 3}},
    };
    for (const auto& c : cases) {
        Render(c.flags);
        EXPECT_EQ(DrawnReds(), c.reds) << std::hex << c.flags;
    }
    // The same through the world's render layer.
    gSeen.clear();
    // The layer is handed no stage flags at all and still draws everything, as Render(0) does in
    // the other tests.
    mWorld->GetRenderLayer()->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{1, 3, 2}));
}

// Gathering and drawing are separate stages joined by lists that outlive the call. A draw without
// a gather uses the old lists, so a model that has since moved behind the camera is still drawn; a
// full render gathers again and drops it.
TEST_F(ModelWorldDrawTest, OpaqueFlagAloneDrawsTheEarlierGather)
{
    const ModelHandle near = Model(0, 10, 1);
    Model(0, 20, 2);
    Render(cModelWorld::kRenderGather | cModelWorld::kRenderDistances);
    EXPECT_EQ(Draws(), 0u) << "a gather alone draws nothing";
    const float away[3] = {0, -50, 0};
    mWorld->GetModel(near)->transform.SetPosition(away);
    Render(cModelWorld::kRenderOpaque);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{1, 2}));
    Render(0);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{2}));
}

// Each case must stop the render before the gather, not just before the draw.
TEST_F(ModelWorldDrawTest, NothingIsDrawnWithoutWorldSwitchOrViewer)
{
    Model(0, 10, 1);
    Render(0);
    ASSERT_EQ(Draws(), 1u);
    // This second model is the probe: if a blocked render gathered anyway, the list would grow
    // from 1 to 2.
    const ModelHandle later = Model(0, 20, 2); // not in the kept list
    (void)later;
    // Each case blocks the drawing in one way and undoes it afterwards, so the next case starts
    // from a world that can draw. Viewer -1 means that the pass has none, while viewer 2 is a
    // valid slot holding null.
    struct Case
    {
        const char* name;
        void (*set)(cModelWorld*);
        void (*undo)(cModelWorld*);
    } cases[] = {
        {"disabled world", [](cModelWorld* w) { w->SetEnabled(false); },
         [](cModelWorld* w) { w->SetEnabled(true); }},
        {"property 5 false", [](cModelWorld*) { AppPropertyList().SetBool(5, false); },
         [](cModelWorld*) { AppPropertyList().SetBool(5, true); }},
        {"pass without viewer", [](cModelWorld* w) { w->SetPassViewer(0, -1, 0); },
         [](cModelWorld* w) { w->SetPassViewer(0, 0, 0); }},
        {"null viewer", [](cModelWorld* w) { w->SetPassViewer(0, 2, 0); },
         [](cModelWorld* w) { w->SetPassViewer(0, 0, 0); }},
    };
    for (const Case& c : cases) {
        c.set(mWorld);
        Render(0);
        EXPECT_EQ(Draws(), 0u) << c.name;
        EXPECT_EQ(mWorld->GetDrawList(0).size(), 1u) << c.name << ": the lists stay as they were";
        c.undo(mWorld);
    }
}

// RenderWhetherEnabled goes past the enabled flag of the world but not past property 5. It must
// also leave the flag as it found it, or the world would start to show up in ordinary renders.
TEST_F(ModelWorldDrawTest, ADisabledWorldIsDrawnWhenAskedToWhetherEnabledAndStaysDisabled)
{
    Model(0, 20, 2);
    Model(0, 10, 1);
    mWorld->SetEnabled(false);
    gSeen.clear();
    compat::d3d9::ClearCallLog();
    mWorld->RenderWhetherEnabled(0, mViewers, nullptr);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{1, 2}));
    EXPECT_EQ(Draws(), 2u);
    EXPECT_FALSE(mWorld->IsEnabled());
    // The models' switch still holds.
    AppPropertyList().SetBool(5, false);
    compat::d3d9::ClearCallLog();
    mWorld->RenderWhetherEnabled(0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 0u);
    AppPropertyList().SetBool(5, true);
    mWorld->SetEnabled(true);
}

// A colour target of width 0 makes the viewer's begin step fail. That step comes after the gather,
// so the list holds both models although none is drawn.
TEST_F(ModelWorldDrawTest, FailedBeginUpdateDrawsNothingAfterTheGather)
{
    Model(0, 10, 1);
    Model(0, 20, 2);
    g::Raster empty;
    empty.width = 0;
    mViewer.SetColorTarget(&empty);
    Render(0);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(mWorld->GetDrawList(0).size(), 2u) << "the gather ran";
    // The raster is local to this test, so the viewer is given the back buffer again before it
    // goes out of scope.
    mViewer.SetColorTarget(&g::Driver().backBuffer);
}

// Two distances give three levels: below 10 is level 0, 15 lies between them and gives 1, and 25
// is past both and gives 2. The last step falls from 2 straight to 0 in one gather, so levels are
// not walked one at a time.
TEST_F(ModelWorldDrawTest, LevelOfDetailFollowsTheDistanceBothWays)
{
    const float lods[2] = {10, 20};
    // The distances are written before the model is created, as its maxLod is checked right after
    // creation.
    cPropertyList::SetArrayFloat(mDescription1, kLodDistances, 2, lods);
    const ModelHandle handle = Model(0, 15, 1);
    ModelRecord* r = mWorld->GetModel(handle);
    ASSERT_EQ(r->maxLod, 2);
    const struct
    {
        float y;
        int lod;
    } steps[] = {{15, 1}, {25, 2}, {5, 0}};
    for (const auto& step : steps) {
        const float position[3] = {0, step.y, 0};
        r->transform.SetPosition(position);
        Render(cModelWorld::kRenderGather | cModelWorld::kRenderDistances);
        EXPECT_EQ(r->lod, step.lod) << "at " << step.y;
        EXPECT_FLOAT_EQ(r->cameraDistance, step.y);
    }
}

// From inside the occluder the cone opens to a right angle (sine 1, cosine 0) and starts at
// distance 0, so it covers the whole half space ahead. A model is hidden once it lies at least its
// radius of 1 ahead. Of the two that remain, red 4 is 0.5 away and red 2 is 1.5 away, which gives
// the draw order.
TEST_F(ModelWorldDrawTest, CameraInsideAnOccluderHidesWhatLiesARadiusAhead)
{
    // At the 1 that SetUp chose, occluders would hide nothing.
    AppPropertyList().SetInt32(11, 3);
    mWorld->AddOccluder(0, 1, 0, 5); // the camera is inside
    Model(0, 10, 1);      // along the axis: hidden
    Model(1.2f, 0.9f, 2); // 0.9 ahead, less than its radius: drawn
    Model(0.9f, 1.2f, 3); // 1.2 ahead: hidden
    Model(0, 0.5f, 4);    // angular size 2, wider than any cone: drawn
    Render(0);
    ASSERT_EQ(mWorld->GetOccluderCones().size(), 1u);
    const OccluderCone& cone = mWorld->GetOccluderCones()[0];
    EXPECT_EQ(cone.sine, 1.0f);
    EXPECT_EQ(cone.cosine, 0.0f);
    EXPECT_EQ(cone.nearDistance, 0.0f);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{4, 2}));
    // Without the occluders flag (or at a lower quality) nothing is hidden by it.
    Render(0x7F00 & ~cModelWorld::kRenderOccluders);
    EXPECT_EQ(Draws(), 4u);
}

TEST_F(ModelWorldDrawTest, ModelsBeyondTheHorizonAreCulled)
{
    // A planet of radius 100 about the origin, the camera 100 above its centre looking along +y.
    Transform camera;
    const float eye[3] = {0, 0, 100};
    camera.SetPosition(eye);
    mViewer.SetCameraTransform(camera);
    mWorld->SetHorizonRadius(100);
    // Near: e = (0,20,95).(0,-20,5) = 75, above any limit.
    Model(0, 20, 1);
    // Model places everything at height 0, so the height is put in afterwards.
    mWorld->GetModel(mHandles.back())->transform.mPosition[2] = 95;
    // Far and low: |P| = 203.96 beyond |Q|, Q' = (0,0,203.96), e = -33441.6 below
    // -limit = -203.96 x 2 x 208.81 / sqrt(4 + 100²) = -851.6.
    Model(0, 200, 2);
    mWorld->GetModel(mHandles.back())->transform.mPosition[2] = 40;
    // P is the model and Q the eye; 208.81 is the distance between them, sqrt(200² + 60²). The
    // flag exempts this model from the same test that culls its twin.
    Model(0, 200, 3, 1.0f, kModelNoHorizon); // the same place, exempt
    mWorld->GetModel(mHandles.back())->transform.mPosition[2] = 40;
    Render(0);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{1, 3}));
    // A radius of 0 turns the horizon test off, so the low model comes back.
    mWorld->SetHorizonRadius(0);
    Render(0);
    EXPECT_EQ(Draws(), 3u) << "without a horizon radius nothing is culled by it";
}

// A freed slot is the first to be handed out again. After slot 0 is removed, slot 1 is still in
// use, so the next two occluders get 0 and then 2. The index is the occluder's identity, so the
// others must not shift when one is removed.
TEST_F(ModelWorldDrawTest, OccluderSlotsAreReusedAndTheFirstUsedFollows)
{
    EXPECT_EQ(mWorld->AddOccluder(0, 50, 0, 10), 0);
    EXPECT_EQ(mWorld->AddOccluder(0, 60, 0, 10), 1);
    mWorld->RemoveOccluder(0);
    mWorld->RemoveOccluder(0); // already free: nothing
    AppPropertyList().SetInt32(11, 3);
    Model(0, 100, 1);
    // One cone for the one occluder left shows that the walk over the slots starts past the free
    // slot 0. Seen from the camera, that sphere has a sine of 10/60 and the model behind it about
    // 1/100, so the model fits inside the cone.
    Render(0);
    EXPECT_EQ(mWorld->GetOccluderCones().size(), 1u);
    EXPECT_EQ(Draws(), 0u) << "the sphere at 60 hides the model at 100";
    EXPECT_EQ(mWorld->AddOccluder(0, 0, 0, 1), 0) << "the freed slot comes back";
    EXPECT_EQ(mWorld->AddOccluder(0, 0, 0, 1), 2);
}

TEST_F(ModelWorldDrawTest, ColourKindsFromTheTableOrBuiltIn)
{
    float c[4];
    mWorld->GetKindColour(11, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 0.5f, 0, 0.75f}));
    mWorld->GetKindColour(4, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0, 0.5f, 1, 1}));
    // A kind without a colour of its own gives opaque white rather than an error.
    mWorld->GetKindColour(200, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 1, 1, 1}));

    // The kind reaches the draw as id 514.
    const ModelHandle handle = Model(0, 10, 1);
    // The bit asks for the colour by kind, and the kind itself is a separate field, so both are
    // set.
    mWorld->GetModel(handle)->state |= kModelColourByKind;
    mWorld->GetModel(handle)->colourKind = 11;
    Render(0);
    ASSERT_EQ(gSeen.size(), 1u);
    ASSERT_TRUE(gSeen[0].hasKind);
    uint32_t kind;
    float colour[4];
    // The record is raw bytes: a 4-byte kind followed by four floats, 20 in all. Copying them out
    // avoids reading the byte array through pointers of another type.
    std::memcpy(&kind, gSeen[0].kind, 4);
    std::memcpy(colour, static_cast<const uint8_t*>(gSeen[0].kind) + 4, 16);
    EXPECT_EQ(kind, 11u);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[3], 0.75f);
}

} // namespace

namespace {

// Geometry access and mesh-level queries need a model with a triangle KD-tree.
TEST_F(ModelWorldDrawTest, WorldCollisionPositionsReuseTheirRecord)
{
    const ModelHandle handle = Model(0, 10, 1);
    ModelRecord* r = mWorld->GetModel(handle);
    // The collision geometry is taken from the tree, so the tree has to exist before the query.
    r->meshes[0]->EnsureKDTree();
    // Starting from null makes the first call create the record; later calls get the same pointer
    // back and refill it.
    WorldCollisionRecord* record = nullptr;
    ASSERT_TRUE(mWorld->GetWorldCollisionGeometry(handle, &record));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->positionCount, 3);
    EXPECT_EQ(record->triangleCount, 1u);
    // The triangle (0,0,0) (1,0,0) (0,1,0) moved to (0, 10, 0), in any vertex order.
    std::vector<std::vector<float>> corners;
    for (int i = 0; i < 3; ++i)
        corners.push_back({record->positions[3 * i], record->positions[3 * i + 1], record->positions[3 * i + 2]});
    // Sorting makes the comparison independent of the order in which the tree stores its vertices.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::vector<float>>{{0, 10, 0}, {0, 11, 0}, {1, 10, 0}}));

    const float* positions = record->positions;
    WorldCollisionRecord* same = record;
    ASSERT_TRUE(mWorld->GetWorldCollisionGeometry(handle, &record));
    EXPECT_EQ(record, same);
    EXPECT_EQ(record->positions, positions) << "same vertex count: the positions stay";
    // A count that differs from the mesh's 3 makes the call set up the positions afresh instead of
    // reusing them.
    record->positionCount = 7; // as if the mesh had changed
    ASSERT_TRUE(mWorld->GetWorldCollisionGeometry(handle, &record));
    EXPECT_EQ(record->positionCount, 3);
    // Frees the record and sets the caller's pointer to null, which is what makes a second call
    // harmless.
    cModelWorld::FreeCollisionGeometry(&record);
    EXPECT_EQ(record, nullptr);
    cModelWorld::FreeCollisionGeometry(&record); // nothing to free
}

// The box returned is in the mesh's own space, with the minimum in the first three floats and the
// maximum in the last three. The bounds on the record have the local offset applied: scale first,
// then shift, so a height of 0 becomes 2 x 0 + 5 = 5.
TEST_F(ModelWorldDrawTest, BoundsFromThePoseThroughTheLocalOffset)
{
    const ModelHandle handle = Model(0, 10, 1);
    ModelRecord* r = mWorld->GetModel(handle);
    r->meshes[0]->EnsureKDTree();
    const float shift[3] = {0, 0, 5};
    r->localOffset.SetPosition(shift);
    r->localOffset.SetScale(2);
    float box[6];
    ASSERT_TRUE(mWorld->UpdateBoundsFromPose(handle, box));
    // The mesh's posed box, whatever the mesh makes of its pose, reaches the model scaled by
    // 2 and lifted by 5.
    EXPECT_LE(box[0], 0.0f);
    EXPECT_EQ(box[4], 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->boundsMin[i], 2 * box[i] + shift[i]);
        EXPECT_EQ(r->boundsMax[i], 2 * box[3 + i] + shift[i]);
    }
    // The radius is measured from the model's origin, so the length of the shift is added to the
    // scaled mesh radius. A mesh radius of 1 would give 5 + 2 = 7.
    EXPECT_FLOAT_EQ(r->radius, 5.0f + 2.0f * r->meshes[0]->radius);
    EXPECT_FALSE(mWorld->UpdateBoundsFromPose(kNoModel, box));
}

// Filter level 3 tests the triangles, and level 0 stops at the bounding sphere. The point beside
// the triangle has 0.6 + 0.6 > 1, past the slanted edge, yet it lies inside the unit sphere, so
// the two levels disagree about it.
TEST_F(ModelWorldDrawTest, MeshLevelQueriesTestTheTriangle)
{
    const ModelHandle handle = Model(0, 10, 1);
    ModelRecord* r = mWorld->GetModel(handle);
    r->meshes[0]->EnsureKDTree();
    ModelFilter filter;
    // Down through the triangle at (0.25, 10.25), and beside it at (0.6, 10.6) inside the
    // unit sphere: t = (2 - sqrt(1.12)) / 4 there.
    const float inside[2][3] = {{0.25f, 10.25f, 1}, {0.25f, 10.25f, -1}};
    const float beside[2][3] = {{0.6f, 10.6f, 1}, {0.6f, 10.6f, -1}};
    const struct
    {
        uint8_t level;
        const float (*segment)[3];
        bool hit;
        // The segment runs from height 1 to -1, so the triangle at height 0 is met halfway, at
        // 0.5. At the side point the sphere reaches up to sqrt(1 - 0.72) = 0.529, which gives (1 -
        // 0.529) / 2, about 0.235.
        float t;
    } cases[] = {{3, inside, true, 0.5f}, {3, beside, false, 0}, {0, beside, true, (2.0f - std::sqrt(1.12f)) / 4.0f}};
    for (const auto& c : cases) {
        filter.level = c.level;
        float t = -1;
        EXPECT_EQ(mWorld->PickRay(c.segment[0], c.segment[1], &t, filter), c.hit ? handle : kNoModel)
            << int(c.level);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
    }
    float a[3], b[3], c[3];
    ASSERT_TRUE(mWorld->GetTriangleCorners(handle, 0, a, b, c));
    EXPECT_FALSE(mWorld->GetTriangleCorners(kNoModel, 0, a, b, c));
}

} // namespace

// The preview model drawn on the headless device: the merged mesh the preview build makes
// from a one-triangle skin is compiled, placed in a model world and drawn through Vulkan, and
// its pixels land where the camera projects the triangle.

#include "bake/model/CreatureModelBuild.h"
#include "bake/model/PreviewModel.h"
#include "bake/model/tests/support/TriangleSkin.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>


namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0xFF203040u;
constexpr uint32_t kLodKey = 0x00F9EFBB;
constexpr uint32_t kModels = 0x12340000;

// Set by CompileModel during the build and read by PreviewLoad when the world wants an instance,
// so the preview has to be built before a model is created.
cGameModel* gModel = nullptr;
Materials::cMaterial* gMaterial = nullptr;

// The preview build's model creation: the merged mesh compiled with the test's material.
bool CompileModel(const CreatureModelOutput& output)
{
    // The reference taken here belongs to the fixture, which gives it back in TearDown.
    gModel = new cGameModel;
    gModel->AddRef();
    Materials::cMaterial* material = gMaterial;
    // The lookup gives the test's material for whatever id it is asked, so the mesh draws in the
    // flat colour.
    OV::AddMeshToCompiledModel(output.mMesh, *gModel, -1, nullptr, [material](uint32_t) { return material; });
    return true;
}

// Ignores the key it is asked for and wraps the model just built; the new instance goes out with
// one reference taken for the caller.
bool PreviewLoad(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = new cModelInstance;
    out->AddRef();
    out->InitFromModel(gModel);
    // Covers the triangle about its origin: the farthest corners, (-3, 0, -3) and (3, 0, -3), are
    // the square root of 18, about 4.24, away.
    out->radius = 4.5f;
    return true;
}

// Two hooks join the build to the world: the creator slot catches the merged mesh and compiles it,
// and the instance loaders hand the result back. Both are process-wide, so SetUp keeps the
// previous values and TearDown puts them back.
class PreviewModelDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartHeadlessDevice(mHeadless, true)) << compat::d3d9::RendererLine();
        AttachBackBuffer(mHeadless);
        RegisterEngineShaderData();
        // Opaque green, which the test reads back as 0x00FF00.
        ASSERT_TRUE(StartFlatColourDraw(mHeadless.device, "float4(0, 1, 0, 1)"));
        mMaterial.mPasses[0] = {0, 1};
        mMaterial.mStates[0] = FlatColourState();
        gMaterial = &mMaterial;

        mPreviousCreator = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = &CompileModel;
        mPreviousLoaders = SetModelInstanceLoaders({&PreviewLoad, nullptr});
        mManager = new cModelWorldManager;
        mManager->AddRef();
        mWorld = mManager->CreateWorld(1, "preview", false);
        mWorld->SetEnabled(true);
        auto* list = new cPropertyList;
        // Instance 100 in group kModels is the pair the test passes to CreateModel; the list's
        // kLodKey entry then names the model to load.
        list->SetResourceKey({100, kPropertyListTypeId, kModels});
        ZoVariant lod;
        lod.SetKey(ZoVariant::Key{{10, 0, kModels}});
        list->SetProperty(kLodKey, lod);
        mProperties.Add(list);

        ASSERT_TRUE(StartTestViewer(mViewer, kWidth, kHeight));
        mViewers[0] = &mViewer;
        cDirectPropertyList& app = AppPropertyList();
        app.SetBool(5, true);
        app.SetInt32(11, 1);
        app.SetFloat(39, 1.0f);
        app.SetFloat(56, 0.5f);

        // A one-triangle skin over one body part, in the plane y = 0 facing the camera.
        bakemodeltest::MakeTriangleSkin(mSkin, {{{-3, 0, -3}, {3, 0, -3}, {0, 0, 3}}}, false);
    }
    // Runs even when an assertion stopped SetUp early, hence the null checks. The models go before
    // their manager, and the device goes last.
    void TearDown() override
    {
        if (mWorld)
            for (ModelHandle handle : mHandles)
                mWorld->DestroyModel(handle, false);
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
            // Restored inside this check because the manager is created after the loaders are
            // swapped, so a manager means mPreviousLoaders was filled.
            SetModelInstanceLoaders(mPreviousLoaders);
        }
        CreatureModelCreatorSlot() = mPreviousCreator;
        mViewer.Shutdown();
        StopFlatColourDraw();
        // Released after the world's models are destroyed, since their instances were made from
        // it.
        if (gModel)
            gModel->Release();
        gModel = nullptr;
        gMaterial = nullptr;
        cDirectPropertyList& app = AppPropertyList();
        // The ids SetUp wrote go back to zero, not to earlier values.
        for (uint32_t id : {5u, 11u, 39u, 56u})
            app.SetInt32(id, 0);
        DetachBackBuffer();
        StopHeadlessDevice(mHeadless);
    }

    HeadlessDevice mHeadless;
    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mManager = nullptr;
    cModelWorld* mWorld = nullptr;
    std::vector<ModelHandle> mHandles;
    ModelInstanceLoaders mPreviousLoaders;
    CreatureModelCreator mPreviousCreator = nullptr;
    cViewer mViewer;
    // SetUp fills the first slot; the other three stay null.
    IViewer* mViewers[4] = {};
    Materials::cMaterial mMaterial;
    Skinner::cCreatureSkin mSkin;
};

TEST_F(PreviewModelDrawTest, ThePreviewTriangleLandsWhereTheCameraProjectsIt)
{
    cPreviewModelHolder holder;
    // Calls CompileModel through the creator slot, which the check on gModel below confirms.
    ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, holder, false, nullptr));
    ASSERT_NE(gModel, nullptr);
    EXPECT_EQ(holder.mJointCount, 1);

    // The model placed at (0, 10, 0).
    const ModelHandle handle = mWorld->CreateModel(100, kModels, 0);
    // Recorded before the assertions that follow, so TearDown destroys the model even if one of
    // them fails.
    mHandles.push_back(handle);
    ModelRecord* r = mWorld->GetModel(handle);
    ASSERT_NE(r, nullptr);
    const float position[3] = {0, 10, 0};
    // Moves the triangle from the plane y = 0 to y = 10, the depth the projection below is worked
    // out for.
    r->transform.SetPosition(position);
    r->radius = 4.5f;

    ASSERT_EQ(mHeadless.device->BeginScene(), D3D_OK);
    ASSERT_EQ(mHeadless.device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    mWorld->Render(0, mViewers, nullptr);
    ASSERT_EQ(mHeadless.device->EndScene(), D3D_OK);
    ASSERT_EQ(mHeadless.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBufferPixels(mHeadless.device, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // Pixels are stored row by row, and the mask drops alpha, so the clear colour compares as
    // 0x203040.
    auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * kWidth + x] & 0xFFFFFFu; };
    // Worked by hand: a point (x, 10, z) lands at column 320 + 24 x and row 240 - 24 z, so the
    // corners are at (248, 312), (392, 312) and (320, 168).
    EXPECT_EQ(at(320, 264), 0x00FF00u) << std::hex << at(320, 264); // the centroid
    // On row 305 the left edge is at column 251.5, so this point is about 8 columns inside, and 7
    // rows above the base.
    EXPECT_EQ(at(260, 305), 0x00FF00u) << std::hex << at(260, 305); // near the lower left corner
    // The apex is on row 168, 8 rows further down.
    EXPECT_EQ(at(320, 160), kClear & 0xFFFFFFu);                     // above the apex
    // On row 240 the left edge is at column 284, halfway between the corner's 248 and the apex's
    // 320.
    EXPECT_EQ(at(240, 240), kClear & 0xFFFFFFu);                     // left of the left edge
    // The base is on row 312, so a triangle drawn upside down or shifted down would show here.
    EXPECT_EQ(at(320, 320), kClear & 0xFFFFFFu);                     // below the base
}

} // namespace

#include "graphics/renderers/lights/GlobalShadowRenderer.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/lights/ShadowViewer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Light = LightRenderer::Light;

struct AlignedFree
{
    void operator()(void* p) const { std::free(p); }
};

class CountingViewer : public cViewer
{
public:
    bool BeginUpdate() override
    {
        ++mBegun;
        return cViewer::BeginUpdate();
    }
    void EndUpdate() override
    {
        ++mEnded;
        cViewer::EndUpdate();
    }
    int mBegun = 0, mEnded = 0;
};

// What a volume draw saw: the light, the material slot, the shadow-mode byte of id 676 and
// the global-slot ids.
struct Drawn
{
    const Light* light;
    uint32_t slot;
    int32_t shadowByte;
    bool globalActive[3];
    bool localShadowPass;
    const void* shadowMatrix;
    tz::graphics::Raster* shadowSampler;
    tz::graphics::Raster* sceneDepth; // what the volume reads the scene's depth from (sampler 12)
    const void* lightingRecord;       // the scene's lighting record (id 537)
    std::vector<float> shadowMatrixValues; // the 16 floats at id 685 as the volume draws (none: empty)
};

// A scene lighting that, prepared for a view, sets its lighting record (id 537) as a lighting
// world does; it counts its references and keeps the viewers it was prepared for.
class RecordingLighting : public ILightingEnvironment
{
public:
    int32_t AddRef() override { return ++mReferences; }
    int32_t Release() override { return --mReferences; }
    int32_t AddLight(const float*, const float*, float, float) override { return -1; }
    void MoveLight(int32_t, const float*) override {}
    void RemoveLight(int32_t) override {}
    void* AcquireModelLighting(float, const float*, const void*) override { return nullptr; }
    void MoveModelLighting(float, const float*, void*) override {}
    void ReleaseModelLighting(void*) override {}
    void Prepare(IViewer* viewer) override
    {
        mPrepared.push_back(viewer);
        SetShaderData(537, mRecord, true);
    }
    int32_t mReferences = 0;
    std::vector<IViewer*> mPrepared;
    uint8_t mRecord[448] = {};
};

// A caster layer that counts its draws.
class CountingLayer : public IRenderLayer
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override { ++mDraws; }
    int mDraws = 0;
};
// A shadow renderer (the spot's or the sun's) drawing it.
template <class tShadows>
class tStubShadows : public tShadows
{
public:
    IRenderLayer* CasterLayer(cModelWorld*) override { return &mLayer; }
    bool CastersShown(cModelWorld*) override { return false; }
    // Ready to draw: its depth map, the model renderer and a stand-in caster world.
    void Ready(cTexture* map, ModelRenderer* models)
    {
        this->SetDepthTexture(map);
        this->SetModelRenderer(models);
        this->SetCasters(reinterpret_cast<cModelWorld*>(uintptr_t(0x1000)));
    }
    CountingLayer mLayer;
};
using StubSpot = tStubShadows<SpotShadowRenderer>;

class LightPassesTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        GameShaderData::RegisterGameShaderData();
        ASSERT_TRUE(mTextures.Initialize());
        mMaterials = new Materials::cMaterialManager;
        // Every volume material draws with one state block.
        using tz::graphics::RenderStateDescription;
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        mDescription.reset(std::aligned_alloc(16, (size + 15) & ~15u));
        RenderStateDescription* d = RenderStateDescription::Init(mDescription.get(), 0, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlock = CreateRenderStateBlock(d);
        ASSERT_NE(mBlock, nullptr);
        LightRenderer::SetServices(mMaterials, &mTextures);
        mRenderer = new LightRenderer(nullptr);
        // Every volume material draws with one state block, as the data's materials do.
        for (int32_t type = 0; type < 4; ++type)
            for (Materials::cMaterial* m : mRenderer->GetVolume(type).mMaterials)
                if (m) {
                    m->mStates[0] = mBlock;
                    m->mLoaded = 1;
                }
        mRenderer->SetDrawObserver(&Observe, this);

        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(100.0f);
        mViewer.SetCameraMatrix(Matrix4{}); // at the origin looking along +y
        mViewers[0] = &mViewer;
        AppPropertyList().SetBool(LightRenderer::kAppPropLightsOn, true);
        std::memset(mHeader, 0, sizeof mHeader);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }
    void TearDown() override
    {
        for (uint32_t id : {84u, 86u, 88u, 104u, kReverse()})
            AppPropertyList().SetBool(id, false);
        SetShaderData(676, nullptr, true);
        for (int32_t type = 0; type < 4; ++type)
            for (Materials::cMaterial* m : mRenderer->GetVolume(type).mMaterials)
                if (m) {
                    m->mStates[0] = nullptr;
                    m->mLoaded = 0;
                }
        delete mRenderer;
        LightRenderer::SetServices(nullptr, nullptr);
        DestroyRenderStateBlock(mBlock);
        reinterpret_cast<tz::graphics::RenderStateDescription*>(mDescription.get())->Clear();
        mMaterials->Release();
        mTextures.Shutdown();
        mViewer.Shutdown();
        DetachBackBuffer();
        GraphicsWorldFixture::TearDown();
    }
    static uint32_t kReverse() { return Zo::StdC::FNV1HashString8NoCase("renderLightsReverseTest"); }
    static void Observe(void* context, const Light* light, uint32_t slot)
    {
        auto* self = static_cast<LightPassesTest*>(context);
        const auto* header = static_cast<const uint8_t*>(GetShaderData(676));
        Drawn d{light, slot, header ? int32_t(header[0]) : -1, {}, GetShaderData(719) != nullptr, GetShaderData(685),
                tz::graphics::Driver().requested.textures[13],
                tz::graphics::Driver().requested.textures[LightRenderer::kSceneDepthSampler], GetShaderData(537), {}};
        if (const auto* matrix = static_cast<const float*>(d.shadowMatrix))
            d.shadowMatrixValues.assign(matrix, matrix + 16);
        for (uint32_t i = 0; i < 3; ++i)
            d.globalActive[i] = GetShaderData(699 + i) != nullptr;
        self->mDrawn.push_back(d);
    }
    Light* Local(int32_t type, float x, float y, float z, bool enabled, bool shadows = false)
    {
        Light* light = mRenderer->CreateLight(type, "light");
        const float p[3] = {x, y, z};
        mRenderer->SetLightPosition(light, p);
        if (type != LightRenderer::kPoint) {
            const float t[3] = {x, y + 2, z};
            mRenderer->SetLightTarget(light, t);
        }
        LightRenderer::SetLightEnabled(light, enabled);
        LightRenderer::SetLightCastsShadows(light, shadows);
        return light;
    }
    void RenderLocal() { mRenderer->RenderLocalLights(0, 0, mViewers, nullptr); }

    cTextureManager mTextures;
    Materials::cMaterialManager* mMaterials = nullptr;
    std::unique_ptr<void, AlignedFree> mDescription;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    LightRenderer* mRenderer = nullptr;
    CountingViewer mViewer;
    IViewer* mViewers[4] = {};
    std::vector<Drawn> mDrawn;
    uint8_t mHeader[92];
};

TEST_F(LightPassesTest, NoLightInViewBeginsNoViewer)
{
    Local(LightRenderer::kPoint, 0, -30, 0, true); // behind the camera
    RenderLocal();
    EXPECT_EQ(mViewer.mBegun, 0);
    EXPECT_TRUE(mDrawn.empty());
    // With the App's lights off nothing happens at all, even with culling off.
    AppPropertyList().SetBool(LightRenderer::kAppPropLightsOn, false);
    AppPropertyList().SetBool(LightRenderer::kAppPropNoCulling, true);
    RenderLocal();
    EXPECT_EQ(mViewer.mBegun, 0);
}

TEST_F(LightPassesTest, VisibleLightsDrawLinesThenSpotsThenPointsAndDisabledOnesNever)
{
    Light* point = Local(LightRenderer::kPoint, 0, 20, 0, true);
    Light* spot = Local(LightRenderer::kSpot, 2, 20, 0, true);
    Light* line = Local(LightRenderer::kLine, -2, 20, 0, true);
    Local(LightRenderer::kPoint, 1, 20, 1, false);
    Local(LightRenderer::kSpot, 1, 20, -1, false, true);
    SpotShadowRenderer shadows;
    mRenderer->SetSpotShadowRenderer(&shadows);
    RenderLocal();
    EXPECT_EQ(mRenderer->GetVisibleCount(), 5u);
    ASSERT_EQ(mDrawn.size(), 3u);
    EXPECT_EQ(mDrawn[0].light, line);
    EXPECT_EQ(mDrawn[1].light, spot);
    EXPECT_EQ(mDrawn[2].light, point);
    for (const Drawn& d : mDrawn)
        EXPECT_EQ(d.slot, 0u);
    // The shadowed pass (mode 0: no maps) and the plain pass each begin the viewer once.
    EXPECT_EQ(mViewer.mBegun, 2);
    EXPECT_EQ(mViewer.mEnded, 2);
}

// The point light the lit models drew with this frame is not added again by its volume; the
// pass forgets it, so the next frame's pass draws it unless the models name it again.
TEST_F(LightPassesTest, TheLightTheModelsDrewWithIsLeftOutOfTheLocalPassOnce)
{
    Light* near = Local(LightRenderer::kPoint, 0, 20, 0, true);
    Local(LightRenderer::kPoint, 1, 20, 1, true);
    Light* shadowed = Local(LightRenderer::kSpot, 2, 20, 0, true, true);
    SpotShadowRenderer shadows;
    mRenderer->SetSpotShadowRenderer(&shadows);
    for (Light* lit : {near, shadowed}) {
        mDrawn.clear();
        mRenderer->SetModelLitLight(lit);
        RenderLocal();
        EXPECT_EQ(mRenderer->GetModelLitLight(), nullptr);
        ASSERT_EQ(mDrawn.size(), 2u);
        for (const Drawn& d : mDrawn)
            EXPECT_NE(d.light, lit);
        mDrawn.clear();
        RenderLocal();
        EXPECT_EQ(mDrawn.size(), 3u);
    }
}

// The lit models take the enabled point light nearest the view's eye, whatever order the
// index finds the lights in; equally near ones go by the smaller name id. Spot and line
// lights, disabled lights and lights out of view are never taken.
TEST_F(LightPassesTest, TheModelsTakeTheEnabledPointLightNearestTheEye)
{
    Matrix4 camera;
    camera.m[12] = 3; // the eye at (3, 0, 0), looking along +y
    mViewer.SetCameraMatrix(camera);
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), nullptr) << "no light at all";
    // Distances squared from the eye: 400 + 1 = 401, 9 + 400 = 409, 16 + 144 = 160, 0 + 100.
    Light* nearer = Local(LightRenderer::kPoint, 3, 20, 1, true);
    Light* far = Local(LightRenderer::kPoint, 0, 20, 0, true);
    Local(LightRenderer::kPoint, -1, 12, 0, false);
    Local(LightRenderer::kSpot, 3, 10, 0, true);
    Local(LightRenderer::kPoint, 3, -5, 0, true); // behind the eye: nearest, but out of view
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), nearer);
    Light* nearest = Local(LightRenderer::kPoint, 7, 12, 0, true);
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), nearest);
    LightRenderer::SetLightEnabled(nearest, false);
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), nearer);
    // Moved to (3, 20, -1), the far light is as near as the nearer one (401): the smaller name
    // id wins.
    const float mirrored[3] = {3, 20, -1};
    mRenderer->SetLightPosition(far, mirrored);
    std::strcpy(far->mName, "b");
    far->mNameId = Zo::StdC::FNV1HashString8NoCase("b");
    std::strcpy(nearer->mName, "a");
    nearer->mNameId = Zo::StdC::FNV1HashString8NoCase("a");
    const Light* tie = far->mNameId < nearer->mNameId ? far : nearer;
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), tie);
    std::swap(far->mNameId, nearer->mNameId);
    EXPECT_NE(mRenderer->ChooseModelLight(mViewer), tie);
    // Of equally near lights of one name, the one of the smaller index entry (the first made).
    far->mNameId = nearer->mNameId;
    ASSERT_LT(nearer->mIndexSlot, far->mIndexSlot);
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), nearer);
    mRenderer->DestroyLight(nearer);
    EXPECT_EQ(mRenderer->ChooseModelLight(mViewer), far);
}

// A volume finds the scene's points under it from the camera's depth target, which it reads at
// sampler 12 while it draws, where that target is a texture; a depth surface gives it nothing.
TEST_F(LightPassesTest, AVolumeReadsTheScenesDepthWhereTheCamerasDepthTargetIsATexture)
{
    Local(LightRenderer::kPoint, 0, 20, 0, true);
    std::vector<uint8_t> storage(tz::graphics::Raster::GetSizeRequirements().kinds[0].size);
    tz::graphics::Raster* depth =
        tz::graphics::Raster::Init(storage.data(), 64, 64, 1, tz::graphics::kRasterDepthTexture, D3DFMT_INTZ);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->Texture(), nullptr);
    tz::graphics::Camera* camera = mViewer.GetCamera();
    ASSERT_NE(camera, nullptr);
    for (tz::graphics::Raster* target : {depth, static_cast<tz::graphics::Raster*>(nullptr)}) {
        mDrawn.clear();
        camera->depth = target;
        RenderLocal();
        ASSERT_EQ(mDrawn.size(), 1u);
        EXPECT_EQ(mDrawn[0].sceneDepth, target);
        EXPECT_EQ(tz::graphics::Driver().requested.textures[LightRenderer::kSceneDepthSampler], nullptr)
            << "unbound after the draw";
    }
    camera->depth = nullptr;
    depth->Release();
}

// A light volume adds its light to the sun and the sky the scene's models were lit by: each
// volume draws with the scene's lighting prepared for the pass's view (its record at id 537),
// prepared once for the pass within the pass's scope; without a scene lighting no record is set.
TEST_F(LightPassesTest, EachVolumeDrawsWithTheScenesLightingPreparedForTheView)
{
    Local(LightRenderer::kPoint, 0, 20, 0, true);
    Local(LightRenderer::kPoint, 1, 20, 0, true);
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 2u);
    EXPECT_EQ(mDrawn[0].lightingRecord, nullptr);

    RecordingLighting lighting;
    mRenderer->SetSceneLighting(&lighting);
    EXPECT_EQ(lighting.mReferences, 1);
    EXPECT_EQ(mRenderer->GetSceneLighting(), &lighting);
    mDrawn.clear();
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 2u);
    ASSERT_EQ(lighting.mPrepared.size(), 1u) << "once for the pass's view";
    EXPECT_EQ(lighting.mPrepared[0], &mViewer);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(mDrawn[i].lightingRecord, lighting.mRecord) << i;
    EXPECT_EQ(GetShaderData(537), nullptr) << "the record is the light's scope's";

    mRenderer->SetSceneLighting(nullptr);
    EXPECT_EQ(lighting.mReferences, 0);
    mDrawn.clear();
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 2u);
    EXPECT_EQ(mDrawn[0].lightingRecord, nullptr);
    EXPECT_EQ(lighting.mPrepared.size(), 1u);
}

TEST_F(LightPassesTest, ALightWithoutShadowsDrawsWithTheShadowByteClearedAndRestored)
{
    mHeader[0] = 3;
    SetShaderData(676, mHeader, true);
    Light* plain = Local(LightRenderer::kPoint, 0, 20, 0, true);
    mRenderer->DrawLight(mViewer, plain, nullptr, 0, nullptr);
    Light* shadowed = Local(LightRenderer::kSpot, 0, 20, 0, true, true);
    mRenderer->DrawLight(mViewer, shadowed, nullptr, 0, nullptr);
    ASSERT_EQ(mDrawn.size(), 2u);
    EXPECT_EQ(mDrawn[0].shadowByte, 0);
    EXPECT_EQ(mDrawn[1].shadowByte, 3);
    EXPECT_EQ(mHeader[0], 3);
}

TEST_F(LightPassesTest, WithShadowModeZeroShadowedLightsDrawWithoutMapsInOneBracket)
{
    SpotShadowRenderer shadows;
    mRenderer->SetSpotShadowRenderer(&shadows);
    Local(LightRenderer::kSpot, 0, 20, 0, true, true);
    Local(LightRenderer::kSpot, 1, 20, 0, true, true);
    const std::vector<float> before(SharedShadowMatrix(), SharedShadowMatrix() + 16);
    RenderLocal();
    EXPECT_EQ(mDrawn.size(), 2u);
    EXPECT_EQ(mViewer.mBegun, 2); // one for both shadowed lights, one for the (empty) plain pass
    EXPECT_EQ(std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16), before);
    EXPECT_EQ(shadows.mWidth, 0.0f); // never set up
    // App property 104 leaves the shadowed lights out altogether.
    mDrawn.clear();
    AppPropertyList().SetBool(LightRenderer::kAppPropNoShadows, true);
    RenderLocal();
    EXPECT_TRUE(mDrawn.empty());
}

TEST_F(LightPassesTest, AShadowedSpotRendersItsMapAndDrawsWithIt)
{
    StubSpot spot;
    ModelRenderer models(nullptr);
    cTexture* map = mTextures.CreateTexture(0x77, 0, 256, 256, 1, tz::graphics::kRasterDepthTexture, 0x36314644, 0);
    ASSERT_NE(map, nullptr);
    spot.Ready(map, &models);
    mRenderer->SetSpotShadowRenderer(&spot);
    mRenderer->SetShadowMode(2);
    Light* light = Local(LightRenderer::kSpot, 0, 20, 0, true, true);
    light->mShadowBias = -0.25f;
    light->mFlags |= LightRenderer::kFlagShowFrustum;
    RenderLocal();
    EXPECT_EQ(spot.mLayer.mDraws, 2);
    EXPECT_EQ(spot.mDepthBias, -0.25f);
    EXPECT_EQ(spot.mUserValue, 20);
    EXPECT_EQ(std::memcmp(spot.mLightMatrix.m, light->mVolume, sizeof light->mVolume), 0);
    ASSERT_EQ(mDrawn.size(), 1u);
    EXPECT_TRUE(mDrawn[0].localShadowPass);
    EXPECT_EQ(mDrawn[0].shadowMatrix, SharedShadowMatrix());
    EXPECT_EQ(mDrawn[0].shadowSampler, map->GetRaster());
    // After the light the pass's ids are unset again.
    EXPECT_EQ(GetShaderData(719), nullptr);
    // Option bit 1 (the stage "SpotShadows" off) draws it without a map.
    mDrawn.clear();
    mRenderer->SetOption(LightRenderer::kOptionNoLocalShadows, true);
    RenderLocal();
    EXPECT_EQ(spot.mLayer.mDraws, 2);
    ASSERT_EQ(mDrawn.size(), 1u);
    EXPECT_FALSE(mDrawn[0].localShadowPass);
}

// A point light's volume reads the sun's shadow map of its frame (the scene under it was lit
// without the sun where the map hides it): the map at sampler 13 and its matrix at id 685 while
// the volume draws, the shadow byte of id 676 still 0 for a light without shadows; unbound
// after it. A frame whose shadow pass did not draw the map, and global shadows switched off,
// draw the volume without it.
TEST_F(LightPassesTest, APointVolumeReadsTheSunsShadowMapOfItsFrame)
{
    tStubShadows<GlobalShadowRenderer> sun;
    ModelRenderer models(nullptr);
    const uint32_t shadowId = Zo::StdC::FNV1HashString8NoCase("rtShadow");
    cTexture* map = mTextures.CreateTexture(shadowId, 0x40212A00, 64, 64, 1, tz::graphics::kRasterDepthTexture,
                                            0x36314644, 0);
    ASSERT_NE(map, nullptr);
    sun.Ready(map, &models);
    mRenderer->SetGlobalShadowRenderer(&sun);
    mRenderer->SetShadowMode(2);
    mHeader[0] = 2;
    SetShaderData(676, mHeader, true);
    Local(LightRenderer::kPoint, 0, 20, 0, true);

    RenderLocal(); // no shadow pass yet this frame
    mRenderer->RenderGlobalShadows(0, 2, mViewers, nullptr);
    RenderLocal();
    RenderLocal(); // the next frame, whose shadow pass has not run
    mRenderer->RenderGlobalShadows(0, 2, mViewers, nullptr);
    mRenderer->SetOption(LightRenderer::kOptionNoGlobalShadows, true);
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 4u);
    const tz::graphics::Raster* const wanted[4] = {nullptr, map->GetRaster(), nullptr, nullptr};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mDrawn[i].shadowSampler, wanted[i]) << i;
        EXPECT_EQ(mDrawn[i].shadowByte, 0) << i;
    }
    EXPECT_EQ(mDrawn[1].shadowMatrixValues, std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16));
    EXPECT_EQ(tz::graphics::Driver().requested.textures[13], nullptr) << "unbound after the volume";
    EXPECT_EQ(mHeader[0], 2);
    mRenderer->SetGlobalShadowRenderer(nullptr);
    SetShaderData(685, nullptr, true);
}

// A shadowed spot drawn before a point light rewrites the shared shadow matrix with its own: the
// point volume still reads the sun's map with the sun's matrix of the frame.
TEST_F(LightPassesTest, APointVolumeAfterAShadowedSpotReadsTheSunsMatrix)
{
    tStubShadows<GlobalShadowRenderer> sun;
    StubSpot spot;
    ModelRenderer models(nullptr);
    const uint32_t shadowId = Zo::StdC::FNV1HashString8NoCase("rtShadow");
    cTexture* map = mTextures.CreateTexture(shadowId, 0x40212A00, 64, 64, 1, tz::graphics::kRasterDepthTexture,
                                            0x36314644, 0);
    cTexture* spotMap = mTextures.CreateTexture(0x77, 0, 256, 256, 1, tz::graphics::kRasterDepthTexture, 0x36314644, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(spotMap, nullptr);
    sun.Ready(map, &models);
    spot.Ready(spotMap, &models);
    mRenderer->SetGlobalShadowRenderer(&sun);
    mRenderer->SetSpotShadowRenderer(&spot);
    mRenderer->SetShadowMode(2);
    mHeader[0] = 2;
    SetShaderData(676, mHeader, true);
    Local(LightRenderer::kSpot, 1, 20, 0, true, true);
    Local(LightRenderer::kPoint, 0, 20, 0, true);

    mRenderer->RenderGlobalShadows(0, 2, mViewers, nullptr);
    const std::vector<float> sunMatrix(SharedShadowMatrix(), SharedShadowMatrix() + 16);
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 2u);
    ASSERT_EQ(LightRenderer::GetLightType(mDrawn[0].light), LightRenderer::kSpot);
    ASSERT_NE(std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16), sunMatrix)
        << "the spot's map rewrote the shared matrix";
    EXPECT_EQ(mDrawn[1].shadowSampler, map->GetRaster());
    EXPECT_EQ(mDrawn[1].shadowMatrixValues, sunMatrix);
    mRenderer->SetGlobalShadowRenderer(nullptr);
    mRenderer->SetSpotShadowRenderer(nullptr);
    SetShaderData(685, nullptr, true);
}

TEST_F(LightPassesTest, TheReverseTestDrawsEveryVolumeWithSlotOne)
{
    Local(LightRenderer::kPoint, 0, 20, 0, true);
    Local(LightRenderer::kLine, 2, 20, 0, true);
    AppPropertyList().SetBool(kReverse(), true);
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 2u);
    for (const Drawn& d : mDrawn)
        EXPECT_EQ(d.slot, 1u);
    EXPECT_NE(mRenderer->GetOptions() & LightRenderer::kOptionReverseTest, 0u);
}

TEST_F(LightPassesTest, TheDepthBoundsOfALightAreItsSphereInDeviceDepth)
{
    ASSERT_NE(mRenderer->GetOptions() & LightRenderer::kOptionDepthBounds, 0u);
    Light* point = Local(LightRenderer::kPoint, 0, 20, 0, true);
    mRenderer->SetLightRadius(point, 2.0f);
    ASSERT_TRUE(mViewer.BeginUpdate());
    compat::d3d9::ClearCallLog();
    mRenderer->DrawLight(mViewer, point, nullptr, 0, nullptr);
    mViewer.EndUpdate();
    std::vector<std::pair<uint64_t, uint64_t>> sent;
    for (const auto& c : compat::d3d9::CallsNamed("SetRenderState"))
        if (c.args[0] >= 180 && c.args[0] <= 183)
            sent.push_back({c.args[0], c.args[1]});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (std::pair<uint64_t, uint64_t>{180, 0x4244564E}));
    // View depths 18 and 22 mapped by (A z + B) / z with A = 100/99, B = -100/99 (Python):
    // 0.9539843 and 0.9641873.
    float zmin, zmax;
    const uint32_t minBits = uint32_t(sent[1].second), maxBits = uint32_t(sent[2].second);
    std::memcpy(&zmin, &minBits, 4);
    std::memcpy(&zmax, &maxBits, 4);
    EXPECT_EQ(sent[1].first, 182u);
    EXPECT_EQ(sent[2].first, 183u);
    EXPECT_NEAR(zmin, 0.9539843f, 1e-6f);
    EXPECT_NEAR(zmax, 0.9641873f, 1e-6f);
    EXPECT_EQ(sent[3], (std::pair<uint64_t, uint64_t>{180, 0}));
}

TEST_F(LightPassesTest, AParallelCameraDrawsWithoutTheDepthBoundsTest)
{
    Light* point = Local(LightRenderer::kPoint, 0, 20, 0, true);
    mViewer.SetParallelViewWindow(10, 10);
    ASSERT_TRUE(mViewer.BeginUpdate());
    compat::d3d9::ClearCallLog();
    mRenderer->DrawLight(mViewer, point, nullptr, 0, nullptr);
    mViewer.EndUpdate();
    for (const auto& c : compat::d3d9::CallsNamed("SetRenderState"))
        EXPECT_NE(c.args[0], 180u);
    EXPECT_EQ(mDrawn.size(), 1u);
}

TEST_F(LightPassesTest, FetchFourModesPutGet4AndThenGet1IntoTheShadowSampler)
{
    const uint32_t shadowId = Zo::StdC::FNV1HashString8NoCase("rtShadow");
    ASSERT_NE(mTextures.CreateTexture(shadowId, 0x40212A00, 64, 64, 1, 8, 21, 0), nullptr);
    const uint32_t* sampler = tz::graphics::Driver().requested.samplerStates[13];
    for (int32_t mode : {4, 5}) {
        mRenderer->SetShadowMode(mode);
        mRenderer->BindShadowTarget(true);
        EXPECT_EQ(sampler[8], LightRenderer::kFetch4On) << mode;
        EXPECT_EQ(sampler[1], 3u);
        EXPECT_EQ(sampler[5], 1u);
        EXPECT_NE(tz::graphics::Driver().requested.textures[13], nullptr);
        mRenderer->BindShadowTarget(false);
        EXPECT_EQ(sampler[8], LightRenderer::kFetch4Off) << mode;
        EXPECT_EQ(tz::graphics::Driver().requested.textures[13], nullptr);
    }
    mRenderer->SetShadowMode(6);
    mRenderer->BindShadowTarget(true);
    EXPECT_EQ(sampler[5], 2u);
    EXPECT_EQ(sampler[6], 2u);
    mRenderer->BindShadowTarget(false);
}

TEST_F(LightPassesTest, AGlobalSlotWithADisabledLightGivesAZeroEntryAndClearsItsIds)
{
    Light* on = mRenderer->CreateLight(LightRenderer::kParallel, "on");
    Light* off = mRenderer->CreateLight(LightRenderer::kParallel, "off");
    LightRenderer::SetLightEnabled(on, true);
    LightRenderer::SetLightColor(on, 1, 0.5f, 0);
    LightRenderer::SetLightDiffusePower(on, 2);
    LightRenderer::SetLightSpecularPower(on, 3);
    LightRenderer::SetLightFillColor(on, 0, 0, 1);
    LightRenderer::SetLightFillDiffusePower(on, 4);
    const float direction[3] = {0, 0, -1};
    LightRenderer::SetLightDirection(on, direction);
    mRenderer->SetGlobalLight(0, off);
    mRenderer->SetGlobalLight(1, on);
    mRenderer->RenderGlobalLights(0, 0, mViewers, nullptr);
    ASSERT_EQ(mDrawn.size(), 1u);
    EXPECT_EQ(mDrawn[0].slot, 2u);
    EXPECT_FALSE(mDrawn[0].globalActive[0]);
    EXPECT_TRUE(mDrawn[0].globalActive[1]);
    EXPECT_FALSE(mDrawn[0].globalActive[2]);
    const float* block = mRenderer->GetGlobalLightBlock();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(block[i], 0.0f) << i;
    const float entry[20] = {0, 0, -1, 0, 2, 1, 0, 3, 2, 2, 2, 3, 0, 0, 4, 0, 4, 4, 4, 0};
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(block[20 + i], entry[i], 1e-6f) << i;
    for (int i = 40; i < 80; ++i)
        EXPECT_EQ(block[i], 0.0f) << i;
    // The scope closes with the pass: the ids are as before it.
    EXPECT_EQ(GetShaderData(700), nullptr);
}

// The data defines no material for the global quad: it is left unloaded, drawing with the
// manager's invalid state, which has no shader to read the quad's corners as the screen's.
// Drawn with it, the quad would stand as a model wherever the last draw's world transform put it.
TEST_F(LightPassesTest, AGlobalPassWhoseMaterialIsNotDefinedDrawsNothing)
{
    Light* sun = mRenderer->CreateLight(LightRenderer::kParallel, "sun");
    LightRenderer::SetLightEnabled(sun, true);
    mRenderer->SetGlobalLight(0, sun);
    Materials::cMaterial* quad = mRenderer->GetVolume(LightRenderer::kParallel).mMaterials[2];
    ASSERT_NE(quad, nullptr);
    quad->mLoaded = 0;
    mRenderer->RenderGlobalLights(0, 0, mViewers, nullptr);
    EXPECT_TRUE(mDrawn.empty());
    // The viewer is still begun and ended, the pass's ids set and put back.
    EXPECT_EQ(mViewer.mBegun, mViewer.mEnded);
    EXPECT_EQ(GetShaderData(699), nullptr);
    // Defined, the same material draws.
    quad->mLoaded = 1;
    mRenderer->RenderGlobalLights(0, 0, mViewers, nullptr);
    EXPECT_EQ(mDrawn.size(), 1u);
}

TEST_F(LightPassesTest, ADestroyedLightLeavesTheKeptVisibleArray)
{
    Light* a = Local(LightRenderer::kPoint, 0, 20, 0, true);
    Local(LightRenderer::kPoint, 1, 20, 0, true);
    EXPECT_EQ(mRenderer->GatherVisibleLights(mViewer), 2u);
    mRenderer->DestroyLight(a);
    AppPropertyList().SetBool(LightRenderer::kAppPropKeepVisible, true);
    EXPECT_EQ(mRenderer->GatherVisibleLights(mViewer), 1u);
    RenderLocal();
    ASSERT_EQ(mDrawn.size(), 1u);
    EXPECT_NE(mDrawn[0].light, a);
}

} // namespace

/*
 * Exercises the spot and sun shadow renderers without a real GPU, by checking the viewer,
 * matrices, recorded device calls and caster-layer draws they produce. Each test aims a light,
 * calls Setup with the scene viewer to fit the shadow camera and write the shared shadow matrix,
 * then in some cases calls Render, which draws the caster layers into a depth map. Recording
 * layers stand in for the caster worlds, so the draw flags and colour-write state can be read
 * back. The last tests go through LightRenderer, which feeds the sun from the shader-data header
 * and binds the map for the lit models. Setup must succeed before Render draws anything.
 */
#include "graphics/renderers/lights/GlobalShadowRenderer.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/lights/ShadowViewer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A caster layer that notes its flags and the colour-write state requested while it draws.
class RecordingLayer : public IRenderLayer
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t flags, uint32_t, IViewer* const* viewers, FrameStatistics*) override
    {
        mFlags.push_back(flags);
        // State 168 is D3DRS_COLORWRITEENABLE. It is sampled during the draw because the renderer
        // may put it back before Render returns, when a test could no longer see it.
        mColourWrites.push_back(tz::graphics::Driver().requested.renderStates[168]);
        mViewer = viewers[0];
    }
    std::vector<uint32_t> mFlags;
    std::vector<uint32_t> mColourWrites;
    IViewer* mViewer = nullptr;
};

// The shadow renderers with their caster worlds' layers in the test's hands.
template <class Base>
class Recording : public Base
{
public:
    // Hands out a recording layer by comparing the world's address alone; a world other than
    // First() gets the second layer.
    IRenderLayer* CasterLayer(cModelWorld* world) override
    {
        return world == First() ? &mFirst : &mSecond;
    }
    // False by default, so the second layer stays silent until a test sets mSecondShown.
    bool CastersShown(cModelWorld*) override { return mSecondShown; }
    // Made-up addresses that serve only as identities. There is no object behind them, so code
    // reached by these tests must not dereference them.
    static cModelWorld* First() { return reinterpret_cast<cModelWorld*>(uintptr_t(0x1000)); }
    static cModelWorld* Second() { return reinterpret_cast<cModelWorld*>(uintptr_t(0x2000)); }
    RecordingLayer mFirst, mSecond;
    bool mSecondShown = false;
};

// The spot and the sun share one scene viewer, one model renderer and one 512 x 512 depth map, so
// a test can use either light without further wiring.
class ShadowRendererTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        GameShaderData::RegisterGameShaderData();
        ASSERT_TRUE(mTextures.Initialize());
        // The texture manager has to be initialised before it is handed to LightRenderer and
        // before the map is created from it.
        LightRenderer::SetServices(nullptr, &mTextures);
        mMap = mTextures.CreateTexture(0x5151, 0, 512, 512, 1, tz::graphics::kRasterDepthTexture, 0x36314644, 0); // "DF16"
        ASSERT_NE(mMap, nullptr);
        ASSERT_TRUE(mScene.Initialize(false));
        mScene.SetViewportXYWH(0, 0, 640, 480);
        mScene.SetNearClip(1.0f);
        mScene.SetFarClip(100.0f);
        mModels = new ModelRenderer(nullptr);
        for (cShadowViewer* v : {static_cast<cShadowViewer*>(&mSpot), static_cast<cShadowViewer*>(&mSun)}) {
            v->SetModelRenderer(mModels);
            // Both lights get the spot's First(). That works for the sun too, because each
            // Recording instantiation returns the same address, 0x1000, and compares against it.
            v->SetCasters(Recording<SpotShadowRenderer>::First());
            v->SetDepthTexture(mMap);
        }
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }
    void TearDown() override
    {
        // Still valid after an early ASSERT failure in SetUp: GoogleTest runs TearDown anyway,
        // mModels is then null, and deleting null does nothing.
        delete mModels;
        mScene.Shutdown();
        // LightRenderer drops its pointer to the texture manager before that manager shuts down.
        LightRenderer::SetServices(nullptr, nullptr);
        mTextures.Shutdown();
        DetachBackBuffer();
        GraphicsWorldFixture::TearDown();
    }
    // Fills a row-vector matrix: three axis rows whose fourth element is 0, then the position row
    // whose fourth element is 1.
    static void SetRows(Matrix4& m, const float r0[3], const float r1[3], const float r2[3], const float r3[3])
    {
        const float* rows[4] = {r0, r1, r2, r3};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c)
                m.m[4 * r + c] = rows[r][c];
            m.m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
        }
    }
    void SetUpSpot()
    {
        // The axes carry the light's size in their lengths: 1 across, 2 for the second axis and 10
        // along z, which the spot test expects back as a far clip of 10.
        const float x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, z[3] = {0, 0, 10}, p[3] = {1, 2, 3};
        Matrix4 light;
        SetRows(light, x, y, z, p);
        mSpot.SetLightMatrix(light);
        mSpot.Setup(&mScene);
    }

    cTextureManager mTextures;
    cTexture* mMap = nullptr;
    cViewer mScene;
    ModelRenderer* mModels = nullptr;
    Recording<SpotShadowRenderer> mSpot;
    Recording<GlobalShadowRenderer> mSun;
};

TEST_F(ShadowRendererTest, ASpotOfUnitWidthAndLengthTenGetsItsConeAndClipPlanes)
{
    SetUpSpot();
    EXPECT_EQ(mSpot.mWidth, 512.0f);
    cViewer* v = mSpot.GetViewer();
    // 2 atan(0.11) = 12.5546 degrees (worked out in Python).
    EXPECT_NEAR(v->GetFieldOfView(), 12.5546f, 1e-3f);
    EXPECT_NEAR(v->GetNearClip(), 1.0f, 1e-6f);
    EXPECT_NEAR(v->GetFarClip(), 10.0f, 1e-6f);
    // The rows are right, forward, up and position. Forward is the light's z axis negated and
    // brought to unit length, (0, 0, 10) to (0, 0, -1), and up is its y axis, (0, 2, 0) to (0, 1,
    // 0).
    const float expected[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(v->GetCameraMatrix().m[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(v->GetPassNumber(), 8);
}

TEST_F(ShadowRendererTest, AMapWithoutASizeKeepsTheShadowMatrix)
{
    SetUpSpot();
    const std::vector<float> before(SharedShadowMatrix(), SharedShadowMatrix() + 16);
    tz::graphics::Raster* raster = mMap->mRaster;
    // A map without a raster has no size. The light below also differs from the first one, so a
    // recomputed matrix could not pass for the kept one.
    mMap->mRaster = nullptr;
    const float x[3] = {2, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 5}, p[3] = {0, 0, 0};
    Matrix4 light;
    SetRows(light, x, y, z, p);
    mSpot.SetLightMatrix(light);
    mSpot.Setup(&mScene);
    // Put back before the checks, so a failed expectation cannot leave the map without its raster.
    // It also means that the Render below has a complete map and is held back by the failed Setup
    // alone.
    mMap->mRaster = raster;
    EXPECT_EQ(std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16), before);
    EXPECT_EQ(mSpot.mWidth, 0.0f);
    mSpot.Render(2, 0, nullptr);
    EXPECT_TRUE(mSpot.mFirst.mFlags.empty());
}

TEST_F(ShadowRendererTest, RenderBeforeAnySetupDrawsNothing)
{
    compat::d3d9::ClearCallLog();
    mSpot.Render(2, 0, nullptr);
    mSun.Render(2, 0, nullptr);
    EXPECT_TRUE(mSpot.mFirst.mFlags.empty());
    EXPECT_TRUE(mSun.mFirst.mFlags.empty());
    EXPECT_EQ(compat::d3d9::CountCalls("Clear"), 0u);
}

TEST_F(ShadowRendererTest, AD16MapClearsDepthOnlyAndDrawsWithColourWritesOffInsideItsBorder)
{
    SetUpSpot();
    mSpot.mSecondShown = true;
    // A second world is drawn only when it is both set here and reported as shown by CastersShown.
    mSpot.SetSecondCasters(Recording<SpotShadowRenderer>::Second());
    compat::d3d9::ClearCallLog();
    mSpot.Render(2, 0, nullptr);
    const auto clears = compat::d3d9::CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // Equality, not a mask test: a colour or stencil bit in the clear flags would fail.
    EXPECT_EQ(clears[0].args[2], uint64_t(D3DCLEAR_ZBUFFER));
    // Each world's layer is drawn twice, first with 0x7100 and then with 0x7101.
    EXPECT_EQ(mSpot.mFirst.mFlags, (std::vector<uint32_t>{0x7100, 0x7101}));
    EXPECT_EQ(mSpot.mSecond.mFlags, (std::vector<uint32_t>{0x7100, 0x7101}));
    EXPECT_EQ(mSpot.mFirst.mColourWrites, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(mSpot.mFirst.mViewer, mSpot.GetViewer());
    // 15 is all four channel bits (1 + 2 + 4 + 8), so colour writes are back on once the pass
    // ends.
    EXPECT_EQ(tz::graphics::Driver().requested.renderStates[168], 15u);
    const auto scissor = compat::d3d9::CallsNamed("SetScissorRect");
    ASSERT_EQ(scissor.size(), 1u);
    // Left, top, right, bottom: on a 512-texel map this leaves a border one texel wide that the
    // casters cannot touch, so it keeps its cleared depth.
    EXPECT_EQ(scissor[0].args, (std::vector<uint64_t>{1, 1, 511, 511}));
    // Collected in call order, so the check proves that the scissor test is switched on first and
    // off again afterwards.
    std::vector<uint64_t> enable;
    for (const auto& c : compat::d3d9::CallsNamed("SetRenderState"))
        if (c.args[0] == D3DRS_SCISSORTESTENABLE)
            enable.push_back(c.args[1]);
    EXPECT_EQ(enable, (std::vector<uint64_t>{1, 0}));
    // The model renderer is back on its first list set.
    EXPECT_EQ(mModels->GetCurrentListSet(), 0);
}

TEST_F(ShadowRendererTest, AnR32FMapClearsToWhiteWithColourWritesOn)
{
    SetUpSpot();
    mSpot.SetDepthFormat(cShadowViewer::kFormatR32F);
    // 7 differs from both 0 and 15, so finding it during the draw shows that this format leaves
    // the caller's mask alone.
    tz::graphics::SetRenderState(168, 7);
    compat::d3d9::ClearCallLog();
    mSpot.Render(2, 0, nullptr);
    const auto clears = compat::d3d9::CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // The mask keeps the target (1) and depth (2) bits and ignores a stencil bit (4), which may or
    // may not be set.
    EXPECT_EQ(clears[0].args[2] & 3u, uint64_t(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(clears[0].args[3], 0xFFFFFFFFu);
    EXPECT_EQ(mSpot.mFirst.mColourWrites, (std::vector<uint32_t>{7, 7}));
    EXPECT_TRUE(mSpot.mSecond.mFlags.empty()); // no second world
}

TEST_F(ShadowRendererTest, TheTextureSpaceMatrixOfA1024MapCentresItsTexels)
{
    const Matrix4 t = cShadowViewer::TextureSpaceMatrix(1024, 1024, -0.25f);
    // Maps clip space to texture space: x is halved, y is halved and flipped, and both move by 0.5
    // less half a texel. For 1024 texels half a texel is 1/2048, so clip x = 0 lands on 1023/2048.
    // The bias is added to z. These values are exact in a float, hence EXPECT_EQ.
    const float expected[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f - 1.0f / 2048, 0.5f - 1.0f / 2048, -0.25f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.m[i], expected[i]) << i;
}

TEST_F(ShadowRendererTest, TheSpotShadowMatrixIsTheViewProjectionIntoTheMapTransposed)
{
    // Set before Setup, which is where the bias goes into the shadow matrix.
    mSpot.mDepthBias = -0.01f;
    SetUpSpot();
    const Matrix4& vp = mSpot.GetViewer()->GetViewProjection();
    const Matrix4 t = cShadowViewer::TextureSpaceMatrix(512, 512, -0.01f);
    const float* s = SharedShadowMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0;
            for (int k = 0; k < 4; ++k)
                v += vp.m[4 * r + k] * t.m[4 * k + c];
            // The product's element (r, c) is expected at s[4 * c + r], so each group of four
            // floats in the shared matrix holds one column of the product.
            EXPECT_NEAR(s[4 * c + r], v, 1e-5f) << r << "," << c;
        }
}

// ---- The sun ------------------------------------------------------------------------------

class SunShadowTest : public ShadowRendererTest
{
protected:
    // A scene camera at (0, -10, 10) looking down at 45 degrees towards +y, view window
    // (0.4, 0.3); ground at height 0.
    void AimScene()
    {
        const float s = std::sqrt(0.5f);
        const float r[3] = {1, 0, 0}, f[3] = {0, s, -s}, u[3] = {0, s, s}, p[3] = {0, -10, 10};
        Matrix4 camera;
        SetRows(camera, r, f, u, p);
        mScene.SetCameraMatrix(camera);
        mScene.SetAspectLock(false);
        mScene.SetViewWindow(0.4f, 0.3f);
        const float focus[3] = {0, 5, 0};
        mSun.SetShadowFocus(focus);
    }
};

TEST_F(SunShadowTest, ALightStraightDownPutsTheCameraOverTheGroundCentre)
{
    AimScene();
    const float down[3] = {0, 0, -1};
    mSun.SetShadowDirection(down);
    // The arguments are the four margins (1, 2, 3, 5), the view height 4, the near offset 6 and
    // the far distance, where 0 asks for the scene's own.
    mSun.SetShadowView(1, 2, 3, 5, 4, 6, 0);
    mSun.Setup(&mScene);
    const float* m = mSun.GetViewer()->GetCameraMatrix().m;
    // Ground centre K = (0, 1.978022, 0) (Python), moved by the margins (3 - 1 across, 5 - 2
    // along), lifted by the height 4 and by near offset + |dz| = 16.
    const float expected[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 2, 4.978022f, 20, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-4f) << i;
    float a = 0, b = 0;
    mSun.GetViewer()->GetViewWindow(&a, &b);
    // The view's edges meet the ground at y = -4.615385 and y = 8.571429, whose midpoint is the
    // 1.978022 above. Half their distance, 6.593407, plus the margins 2 + 5 gives 13.593407.
    // Across, the half width at the far edge, 8.081220, plus the margins 1 + 3 gives 12.081220.
    EXPECT_NEAR(a, 12.081220f, 1e-4f);
    EXPECT_NEAR(b, 13.593407f, 1e-4f);
    EXPECT_EQ(mSun.GetViewer()->GetProjectionType(), 2u);
    EXPECT_EQ(mSun.GetViewer()->GetNearClip(), 1.0f);
    // Far 0: the scene's far clip plus the near offset.
    EXPECT_EQ(mSun.GetViewer()->GetFarClip(), 106.0f);
    mSun.SetShadowView(1, 2, 3, 5, 4, 6, 30);
    mSun.Setup(&mScene);
    EXPECT_EQ(mSun.GetViewer()->GetFarClip(), 36.0f);
    // The sun's size follows the scene viewport, 640 x 480, and not the 512 x 512 map.
    EXPECT_EQ(mSun.mWidth, 640.0f);
    EXPECT_EQ(mSun.mHeight, 480.0f);
}

TEST_F(SunShadowTest, ASceneCameraLookingStraightDownTakesItsHeadingFromItsUpAxis)
{
    // Forward has no horizontal part here, so normalising it on the ground plane would divide by
    // zero; the up axis (0, 1, 0) supplies the heading instead.
    const float r[3] = {1, 0, 0}, f[3] = {0, 0, -1}, u[3] = {0, 1, 0}, p[3] = {0, 0, 20};
    Matrix4 camera;
    SetRows(camera, r, f, u, p);
    mScene.SetCameraMatrix(camera);
    const float light[3] = {0.6f, 0, -0.8f};
    mSun.SetShadowDirection(light);
    mSun.Setup(&mScene);
    const float* m = mSun.GetViewer()->GetCameraMatrix().m;
    // Heading (0, 1): right (1, 0, 0), up (0, 1, 0), forward along the light.
    const float expected[12] = {1, 0, 0, 0, 0.6f, 0, -0.8f, 0, 0, 1, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(SharedShadowMatrix()[i])) << i;
}

TEST_F(SunShadowTest, AnEmptyViewportKeepsTheShadowMatrix)
{
    AimScene();
    mSun.Setup(&mScene);
    const std::vector<float> before(SharedShadowMatrix(), SharedShadowMatrix() + 16);
    // With no width or height there is nothing to divide by, so Setup has to leave the last good
    // matrix alone. The new light direction makes an unwanted update visible.
    mScene.SetViewport(0, 0, 0, 0);
    const float light[3] = {0.3f, 0.2f, -1};
    mSun.SetShadowDirection(light);
    mSun.Setup(&mScene);
    EXPECT_EQ(std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16), before);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(SharedShadowMatrix()[i]));
}

TEST_F(SunShadowTest, RenderUploadsTheCullBlockAroundTheDraw)
{
    AimScene();
    mSun.SetShadowCull(1, 2, 3, 4, 5, 6);
    // The second and third values change places in the block: 1, 2, 3, 4 is stored as 1, 3, 2, 4,
    // and the last two keep their order.
    EXPECT_EQ(std::vector<float>(mSun.GetCullBlock(), mSun.GetCullBlock() + 6),
              (std::vector<float>{1, 3, 2, 4, 5, 6}));
    mSun.Setup(&mScene);
    const void* before = GetShaderData(730);
    mSun.Render(2, 0, nullptr);
    EXPECT_EQ(mSun.mFirst.mFlags.size(), 2u);
    // Render must put back whatever was registered under id 730, or later draws would read the
    // sun's cull values.
    EXPECT_EQ(GetShaderData(730), before);
}

TEST_F(SunShadowTest, TheGlobalShadowPassFeedsTheSunFromTheShadowHeader)
{
    AimScene();
    LightRenderer lights(nullptr);
    lights.SetGlobalShadowRenderer(&mSun);
    IViewer* viewers[4] = {&mScene, nullptr, nullptr, nullptr};
    // Shadow mode 0: nothing.
    lights.RenderGlobalShadows(0, 2, viewers, nullptr);
    EXPECT_TRUE(mSun.mFirst.mFlags.empty());
    // The header's floats: direction 4-6, bias 9, view 10-15 and far = 16 + 15, cull 17-22.
    float header[23] = {};
    header[4] = 0, header[5] = 0, header[6] = -1;
    header[9] = -0.5f;
    for (int i = 10; i < 23; ++i)
        header[i] = float(i);
    // The registry keeps the pointer, not a copy, so this local array must stay alive until the
    // entry is cleared below.
    SetShaderData(676, header, true);
    lights.SetShadowMode(3);
    AppPropertyList().SetBool(94, true);
    AppPropertyList().SetBool(97, true);
    lights.RenderGlobalShadows(0, 2, viewers, nullptr);
    // These properties belong to the whole application, so they are reset before the checks to
    // keep them from leaking into other tests.
    AppPropertyList().SetBool(94, false);
    AppPropertyList().SetBool(97, false);
    SetShaderData(676, nullptr, true);
    EXPECT_EQ(mSun.mDirection[2], -1.0f);
    EXPECT_EQ(mSun.mDepthBias, -0.5f);
    EXPECT_EQ(std::vector<float>(mSun.mMargins, mSun.mMargins + 4), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(mSun.mViewHeight, 14.0f);
    EXPECT_EQ(mSun.mExtra[0], 15.0f);
    // The far distance is stored relative to the near offset: header[16] + header[15] = 16 + 15 =
    // 31.
    EXPECT_EQ(mSun.mExtra[1], 31.0f);
    EXPECT_EQ(std::vector<float>(mSun.GetCullBlock(), mSun.GetCullBlock() + 6),
              (std::vector<float>{17, 19, 18, 20, 21, 22}));
    EXPECT_EQ(mSun.mUserValue, 33);
    EXPECT_EQ(mSun.mFirst.mFlags.size(), 2u);
}

// The lit models of the main pass sample the sun's map only in a frame whose shadow pass drew
// it: then the map "rtShadow" is on sampler 13, id 685 holds the sun's shadow matrix and the
// shadow header holds the mode; after the models, and in a frame without the shadow pass,
// nothing is bound.
TEST_F(SunShadowTest, TheModelsSampleTheSunsMapOnlyInAFrameWhoseShadowPassDrewIt)
{
    AimScene();
    const uint32_t shadowId = Zo::StdC::FNV1HashString8NoCase("rtShadow");
    // LightRenderer finds this texture by the hash of its name, so the sampler checks compare
    // against it and not against mMap.
    cTexture* target = mTextures.CreateTexture(shadowId, 0x40212A00, 64, 64, 1, 8, 21, 0);
    ASSERT_NE(target, nullptr);
    LightRenderer lights(nullptr);
    lights.SetGlobalShadowRenderer(&mSun);
    lights.SetShadowMode(6);
    uint8_t header[92] = {};
    SetShaderData(676, header, true);
    IViewer* viewers[4] = {&mScene, nullptr, nullptr, nullptr};
    // The checks below expect this one name to go from null to the map's raster and back, so it
    // has to refer to the live sampler slot.
    const tz::graphics::Raster* const& sampled = tz::graphics::Driver().requested.textures[13];

    // No shadow pass yet: the models draw unshadowed.
    EXPECT_FALSE(lights.BeginSunShadowedModels());
    EXPECT_EQ(sampled, nullptr);

    lights.RenderGlobalShadows(0, 2, viewers, nullptr);
    ASSERT_EQ(mSun.mFirst.mFlags.size(), 2u);
    ASSERT_TRUE(lights.BeginSunShadowedModels());
    EXPECT_EQ(sampled, target->GetRaster());
    const auto* matrix = static_cast<const float*>(GetShaderData(685));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), std::vector<float>(SharedShadowMatrix(), SharedShadowMatrix() + 16));
    // Begin writes the mode through the registered pointer straight into this local header, and
    // End sets it back to 0.
    EXPECT_EQ(header[0], 6u);
    lights.EndSunShadowedModels();
    EXPECT_EQ(sampled, nullptr);
    EXPECT_EQ(header[0], 0u);
    // The next frame waits for its own map.
    EXPECT_FALSE(lights.BeginSunShadowedModels());

    // Global shadows switched off: the pass may draw, the models stay unshadowed.
    lights.RenderGlobalShadows(0, 2, viewers, nullptr);
    lights.SetOption(LightRenderer::kOptionNoGlobalShadows, true);
    EXPECT_FALSE(lights.BeginSunShadowedModels());
    // Turning the option on after the pass is enough: Begin refuses even though a map was drawn
    // this frame.
    EXPECT_EQ(sampled, nullptr);
    // A map that cannot be drawn (no casters) is never sampled.
    lights.SetOption(LightRenderer::kOptionNoGlobalShadows, false);
    // The option is cleared first, so only the missing casters can explain the refusal that
    // follows.
    mSun.SetCasters(nullptr);
    lights.RenderGlobalShadows(0, 2, viewers, nullptr);
    EXPECT_FALSE(lights.BeginSunShadowedModels());
    // Id 676 still points at the local header, so it must be cleared before the test returns.
    SetShaderData(676, nullptr, true);
    SetShaderData(685, nullptr, true);
}

} // namespace

/*
 * Drives the decal renderer with hand-built box matrices and inspects what one render leaves
 * behind: the sort entries, the batches, the draw list and the instance buffer. A decal passes
 * through the enabled and frustum tests into a sort entry; entries of one model material are then
 * gathered into an instanced batch, and a lone one is drawn by itself. Other tests cover the
 * record setters, the scene depth bound during drawing, and the fades that hand decals back to the
 * pool. Properties switch rendering, culling and batching, so they are set around the renders that
 * depend on them.
 */
#include "graphics/renderers/scene/DecalRenderer.h"

#include "SceneFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/core/maths/Matrix.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kA = 0x100;
constexpr uint32_t kB = 0x200;

// A box of the given size at p, axis-aligned.
void Box(float m[16], float x, float y, float z, float sx = 1, float sy = 1, float sz = 1)
{
    // Rows are the box's axes and the last row is its position. The fourth column holds 7 instead
    // of 0, 0, 0, 1 to show that the renderer does not rely on what the caller puts there.
    const float v[16] = {sx, 0, 0, 7, 0, sy, 0, 7, 0, 0, sz, 7, x, y, z, 7};
    std::memcpy(m, v, sizeof v);
}

class DecalRendererTest : public SceneFixture
{
protected:
    // Rendering is switched on before the renderer is made, so each test can call Render() at
    // once.
    void SetUp() override
    {
        SceneFixture::SetUp();
        AppPropertyList().SetBool(DecalRenderer::kAppPropRenderDecals, true);
        mDecals = std::make_unique<DecalRenderer>();
    }
    void TearDown() override
    {
        mDecals.reset();
        // The renderer is already gone when its properties are cleared. All four are reset
        // whichever of them the test used, so that a frozen or disabled culling does not reach the
        // next test.
        for (uint32_t id : {DecalRenderer::kAppPropRenderDecals, DecalRenderer::kAppPropNoCulling,
                            DecalRenderer::kAppPropFreezeCulling, DecalRenderer::kAppPropNoBatches})
            AppPropertyList().SetBool(id, false);
        SceneFixture::TearDown();
    }
    // At the default y of 10 the box lies in front of the fixture's camera and survives culling.
    // The matrix is a local copy because the renderer may write to the one it is given.
    DecalRecord* ModelDecal(uint32_t material, float y = 10)
    {
        float m[16];
        Box(m, 0, y, 0);
        return mDecals->CreateDecal(m, material);
    }
    void Render() { mDecals->RenderDecals(0, 0, mViewers, nullptr); }

    std::unique_ptr<DecalRenderer> mDecals;
};

TEST_F(DecalRendererTest, ModelDecalsABASortAAbAndDrawAsABatchOfTwoAndOneAlone)
{
    RegisterMaterialEntry(kA);
    RegisterMaterialEntry(kB);
    // Created as A, B, A, the decals sort to A, A, B, with the older A first. The two A's share
    // one batch and B is drawn alone without one, which makes two draws for three decals.
    DecalRecord* a1 = ModelDecal(kA);
    DecalRecord* b = ModelDecal(kB);
    DecalRecord* a2 = ModelDecal(kA);
    ASSERT_TRUE(a1 && b && a2);
    Render();
    ASSERT_EQ(mDecals->GetEntryCount(), 3u);
    EXPECT_EQ(mDecals->GetEntry(0).material, kA);
    EXPECT_EQ(mDecals->GetEntry(0).serial, a1->mSerial);
    EXPECT_EQ(mDecals->GetEntry(1).serial, a2->mSerial);
    // Position -1 marks an entry already taken into the batch opened by the entry before it, so it
    // is not drawn a second time.
    EXPECT_EQ(mDecals->GetEntry(1).position, -1) << "written into the batch";
    EXPECT_EQ(mDecals->GetEntry(2).material, kB);
    ASSERT_EQ(mDecals->GetBatchCount(), 1u);
    EXPECT_EQ(mDecals->GetBatch(0).first, a1);
    EXPECT_EQ(mDecals->GetBatch(0).count, 2u);
    ASSERT_EQ(mDecals->GetDrawCount(), 2u);
    // A batch appears in the draw list under its first decal, with the batch beside it; a decal
    // drawn alone has null there.
    EXPECT_EQ(mDecals->GetDrawn(0), a1);
    EXPECT_NE(mDecals->GetDrawnBatch(0), nullptr);
    EXPECT_EQ(mDecals->GetDrawn(1), b);
    EXPECT_EQ(mDecals->GetDrawnBatch(1), nullptr);
    EXPECT_EQ(Draws(), 2u);
}

TEST_F(DecalRendererTest, BatchedInstancesCarryCentreExactRotationInverseScaleAndColour)
{
    RegisterMaterialEntry(kA);
    // A box 2 x 3 x 4 turned a quarter about z: rows (0, 2, 0), (-3, 0, 0), (0, 0, 4).
    const float turned[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 10, 2, 1};
    float m[16];
    std::memcpy(m, turned, sizeof m);
    DecalRecord* first = mDecals->CreateDecal(m, kA);
    // The matrix is copied afresh because the renderer can change the caller's array. The second
    // decal is needed because a single one would be drawn alone and write no batch.
    std::memcpy(m, turned, sizeof m);
    ASSERT_NE(mDecals->CreateDecal(m, kA), nullptr);
    // Times 255, the middle values fall at or above a half, so truncating and rounding give
    // different bytes: 127.5 must become 127, not 128.
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.999f};
    mDecals->SetDecalColour0(first, colour);
    Render();
    ASSERT_EQ(mDecals->GetBatchCount(), 1u);
    const auto* out = static_cast<const DecalInstance*>(mDecals->GetInstanceBuffer()->Lock(tz::graphics::kLockRead, 0, 0));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0].mCentre[0], 1.0f);
    EXPECT_EQ(out[0].mCentre[1], 10.0f);
    EXPECT_EQ(out[0].mCentre[2], 2.0f);
    // The rotation that carries x to y: (0, 0, sin 45, cos 45) up to sign.
    const float sign = out[0].mRotation[3] < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * out[0].mRotation[0], 0.0f, 1e-6f);
    EXPECT_NEAR(sign * out[0].mRotation[1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(out[0].mRotation[2]), 0.70710678f, 1e-6f);
    EXPECT_NEAR(sign * out[0].mRotation[3], 0.70710678f, 1e-6f);
    // The scale is the length of each matrix row, here 2, 3 and 4, and the instance stores its
    // inverse.
    EXPECT_FLOAT_EQ(out[0].mInverseScale[0], 0.5f);
    EXPECT_FLOAT_EQ(out[0].mInverseScale[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(out[0].mInverseScale[2], 0.25f);
    // 255, 127.5, 63.75, 254.745 truncated.
    EXPECT_EQ(out[0].mColour[0], 255);
    EXPECT_EQ(out[0].mColour[1], 127);
    EXPECT_EQ(out[0].mColour[2], 63);
    EXPECT_EQ(out[0].mColour[3], 254);
    mDecals->GetInstanceBuffer()->Unlock();
    // The bounds: the turned box spans x 1 -/+ 1.5, y 10 -/+ 1, z 2 -/+ 2.
    EXPECT_FLOAT_EQ(first->mBounds[0], -0.5f);
    EXPECT_FLOAT_EQ(first->mBounds[3], 2.5f);
    EXPECT_FLOAT_EQ(first->mBounds[1], 9.0f);
    EXPECT_FLOAT_EQ(first->mBounds[4], 11.0f);
    EXPECT_FLOAT_EQ(first->mBounds[2], 0.0f);
    EXPECT_FLOAT_EQ(first->mBounds[5], 4.0f);
}

TEST_F(DecalRendererTest, LayerTwoHundredAndTwentyForcesNormalLevelFive)
{
    MakeTexture(0x51);
    float m[16];
    Box(m, 0, 10, 0);
    DecalRecord* r = mDecals->CreateTexturedDecal(m, 0x51, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mNormalLevel, 2.0f);
    // 219 is the last value below the threshold and leaves the level at 2; 220 raises it to 5.
    mDecals->SetDecalLayer(r, 219);
    EXPECT_EQ(r->mNormalLevel, 2.0f);
    mDecals->SetDecalLayer(r, 220);
    EXPECT_EQ(r->mNormalLevel, 5.0f);

    OV::cDecalData data{};
    std::strcpy(data.mDiffuse, "white");
    // This level is overridden because the layer below is 220, so the decal ends with 5 and not
    // 1.5.
    data.mNormalLevel = 1.5f;
    data.mLayer = 220;
    data.mEnable = true;
    data.mOpacity = 0.5f;
    data.mTile = {2, 3};
    // The record names its texture by text, and the renderer looks it up under the hash of that
    // name, so the texture is made under the same id.
    MakeTexture(SceneRender::NameId("white"));
    Box(m, 0, 10, 0);
    DecalRecord* d = mDecals->CreateDecalFromData(m, data);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mNormalLevel, 5.0f);
    EXPECT_EQ(d->mLayer, 220);
    EXPECT_EQ(d->mMaterialId, DecalRenderer::kDefaultMaterial);
    EXPECT_EQ(d->mColour1[3], 0.5f) << "opacity stands in for a normal opacity of 0";
    EXPECT_EQ(d->mTile[1], 3.0f);
    EXPECT_EQ(d->mFlags & 3u, 1u);
    // One missing texture refuses the whole decal, even though the diffuse texture is there.
    std::strcpy(data.mNormal, "missing");
    EXPECT_EQ(mDecals->CreateDecalFromData(m, data), nullptr) << "a named texture that is not there";
}

TEST_F(DecalRendererTest, TexturesBothZeroGiveNoDecalAndAnUnknownDiffuseKeepsTheOldOne)
{
    float m[16];
    Box(m, 0, 10, 0);
    EXPECT_EQ(mDecals->CreateTexturedDecal(m, 0, 0, 0), nullptr);
    cTexture* first = MakeTexture(0x61);
    DecalRecord* r = mDecals->CreateTexturedDecal(m, 0x61, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mDiffuse, first);
    // A failed lookup changes neither the texture nor its id, so the decal goes on drawing with
    // what it had.
    EXPECT_FALSE(mDecals->SetDecalDiffuse(r, 0x62));
    EXPECT_EQ(r->mDiffuse, first);
    EXPECT_EQ(r->mDiffuseId, 0x61u);
    EXPECT_TRUE(mDecals->SetDecalDiffuse(r, 0x61));
    // Zero is a request to clear, not a failed lookup: it succeeds and leaves no diffuse texture.
    // Creation is stricter and refuses a decal when both ids are zero.
    EXPECT_TRUE(mDecals->SetDecalDiffuse(r, 0));
    EXPECT_EQ(r->mDiffuse, nullptr);
}

// The default decal material finds the scene's point under the box from the camera's depth
// target, which the decals read at sampler 12 while they draw, where that target is a texture;
// a camera without one gives them nothing. The stage is let go after the decals.
TEST_F(DecalRendererTest, DecalsReadTheScenesDepthWhereTheCamerasDepthTargetIsATexture)
{
    DrawableMaterial(DecalRenderer::kDefaultMaterial);
    MakeTexture(0x61);
    float m[16];
    Box(m, 0, 10, 0);
    ASSERT_NE(mDecals->CreateTexturedDecal(m, 0x61, 0, 0), nullptr);
    // The raster is built inside memory the caller provides, so this vector has to outlive it.
    std::vector<uint8_t> storage(tz::graphics::Raster::GetSizeRequirements().kinds[0].size);
    tz::graphics::Raster* depth =
        tz::graphics::Raster::Init(storage.data(), 64, 64, 1, tz::graphics::kRasterDepthTexture, D3DFMT_INTZ);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->Texture(), nullptr);
    tz::graphics::Camera* camera = mViewer.GetCamera();
    ASSERT_NE(camera, nullptr);
    // The first pass has a depth texture and the second has none. The decal is drawn both times,
    // and the depth recorded for the draw is exactly the camera's target, null included.
    for (tz::graphics::Raster* target : {depth, static_cast<tz::graphics::Raster*>(nullptr)}) {
        camera->depth = target;
        Render();
        ASSERT_EQ(mDecals->GetDrawCount(), 1u);
        EXPECT_EQ(mDecals->GetDrawnSceneDepth(0), target);
        EXPECT_EQ(tz::graphics::Driver().requested.textures[12], nullptr) << "let go after the decals";
    }
    // The camera drops its pointer before the raster is released, so the viewer is not left with a
    // dead target.
    camera->depth = nullptr;
    depth->Release();
}

TEST_F(DecalRendererTest, FrozenCullingKeepsTheFrustumWhileTheCameraMoves)
{
    MakeTexture(0x61);
    float m[16];
    Box(m, 0, 10, 0);
    ASSERT_NE(mDecals->CreateTexturedDecal(m, 0x61, 0, 0), nullptr);
    Render();
    EXPECT_EQ(mDecals->GetEntryCount(), 1u) << "in front of the camera";
    // The camera turned round (looking along -y).
    Matrix4 back;
    // Negating x and y is a half turn about z, so the camera keeps its place but faces away from
    // the box at y 10.
    back.m[0] = -1;
    back.m[5] = -1;
    mViewer.SetCameraMatrix(back);
    AppPropertyList().SetBool(DecalRenderer::kAppPropFreezeCulling, true);
    // Culling still uses the frustum of the first render, so the decal is kept although the camera
    // no longer sees it. Freezing therefore needs an earlier render to have stored a frustum.
    Render();
    EXPECT_EQ(mDecals->GetEntryCount(), 1u) << "culled with the frustum kept";
    AppPropertyList().SetBool(DecalRenderer::kAppPropFreezeCulling, false);
    Render();
    EXPECT_EQ(mDecals->GetEntryCount(), 0u) << "behind the camera now";
    // With culling off the same decal returns while the camera still faces away.
    AppPropertyList().SetBool(DecalRenderer::kAppPropNoCulling, true);
    Render();
    EXPECT_EQ(mDecals->GetEntryCount(), 1u);
}

TEST_F(DecalRendererTest, ADisabledDecalTakesNoSortEntry)
{
    MakeTexture(0x61);
    float m[16];
    Box(m, 0, 10, 0);
    DecalRecord* r = mDecals->CreateTexturedDecal(m, 0x61, 0, 0);
    // The flag is tested before sorting, so a hidden decal costs no entry even when it stands in
    // view.
    mDecals->SetDecalFlags(r, DecalRenderer::kFlagEnabled, false);
    Render();
    EXPECT_EQ(mDecals->GetEntryCount(), 0u);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(DecalRendererTest, AnEqualMatrixKeepsTheBoundsUnlessForced)
{
    MakeTexture(0x61);
    float m[16];
    Box(m, 0, 10, 0, 2, 2, 2);
    DecalRecord* r = mDecals->CreateTexturedDecal(m, 0x61, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mBounds[0], -1.0f);
    // A value the renderer would not compute for this box, so it tells whether the bounds were
    // worked out again.
    r->mBounds[0] = 42.0f;
    Box(m, 0, 10, 0, 2, 2, 2);
    // The fourth column is cleared in the caller's array before the comparison, so a 9 there does
    // not make the matrices differ. The bounds stay at 42 until the forced call restores -1, half
    // the size of 2 to the left of x 0.
    m[3] = 9; // the fourth column does not count
    mDecals->SetDecalMatrix(r, m, false);
    EXPECT_EQ(r->mBounds[0], 42.0f);
    EXPECT_EQ(m[3], 0.0f) << "the caller's matrix is changed";
    mDecals->SetDecalMatrix(r, m, true);
    EXPECT_EQ(r->mBounds[0], -1.0f);
}

TEST_F(DecalRendererTest, FadingDecalsReturnToThePoolWhenTheirTimeRunsOut)
{
    MakeTexture(0x61);
    float m[16];
    Box(m, 0, 10, 0);
    DecalRecord* a = mDecals->CreateTexturedDecal(m, 0x61, 0, 0);
    DecalRecord* b = mDecals->CreateTexturedDecal(m, 0x61, 0, 0);
    ASSERT_TRUE(mDecals->FadeOutDecal(a, 1.0f));
    ASSERT_TRUE(mDecals->FadeOutDecal(b, 0.25f));
    // After 0.5 the fade of 0.25 is over and b goes back to the pool, while a has half of its time
    // left.
    mDecals->TickDecalFades(0.5f);
    EXPECT_EQ(mDecals->GetFadingCount(), 1u);
    EXPECT_FALSE(mDecals->InUse(b));
    EXPECT_TRUE(a->mFlags & DecalRenderer::kFlagFading);
    // Releasing a decal in mid-fade must also take it off the fading list and clear its flag;
    // otherwise a later tick would act on a record that may by then belong to another decal.
    mDecals->ReleaseDecal(a);
    EXPECT_EQ(mDecals->GetFadingCount(), 0u);
    EXPECT_FALSE(a->mFlags & DecalRenderer::kFlagFading);
    EXPECT_EQ(mDecals->GetDecalCount(), 0u);
}

} // namespace

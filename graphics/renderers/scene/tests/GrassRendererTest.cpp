/*
 * Checks how a grass patch turns into blade records, and when those records are rebuilt and drawn.
 * The fixture puts a test resource manager in place, creates one renderer per test and hands out
 * patches that are already regenerated, so a test can read the finished blades straight from the
 * patch's first instance buffer. Blade counts follow from size times density along x and y, and
 * positions from a grid that starts at the patch's low corner, plus a small random jitter. Where
 * the draw itself is tested, regeneration is left to the render call, and flags and counters show
 * which patches it touched.
 */
#include "graphics/renderers/scene/GrassRenderer.h"

#include "SceneFixture.h"
#include "SceneResources.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kDiffuse = 0x81;
constexpr uint32_t kNormal = 0x82;
constexpr uint32_t kMap = 0x83;

class GrassRendererTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        AppPropertyList().SetBool(GrassRenderer::kAppPropRenderGrass, true);
        // Patch seeds follow from this counter, so it starts at 0 for each test; otherwise the
        // seeds would depend on which tests ran before.
        GrassRenderer::SetCreationCounter(0);
        mGrass = std::make_unique<GrassRenderer>();
        MakeTexture(kDiffuse);
        MakeTexture(kNormal);
    }
    void TearDown() override
    {
        // The renderer goes first, while the resource manager and the fixture state it was built
        // on are still in place.
        mGrass.reset();
        AppPropertyList().SetBool(GrassRenderer::kAppPropRenderGrass, false);
        SetResourceManager(mPreviousResources);
        SceneFixture::TearDown();
    }
    // Density and map are written after the patch is created, so the blades have to be regenerated
    // here to take them into account. Gives null if no patch could be created.
    GrassPatch* Patch(float sx, float sy, float sz, float density, uint32_t map = 0)
    {
        const float at[3] = {0, 10, 0};
        const float size[3] = {sx, sy, sz};
        GrassPatch* p = mGrass->CreateGrassPatch(at, size, 0.0f);
        if (p) {
            p->mDensity = density;
            p->mDensityMapId = map;
            mGrass->RegenerateGrassPatch(p);
        }
        return p;
    }
    // The blades of a patch's first instance buffer (copied out).
    std::vector<GrassBlade> Blades(GrassPatch* p)
    {
        // Sized from the patch's own count, so a patch without a buffer, or one whose lock fails,
        // gives value-initialised blades instead of a short vector.
        std::vector<GrassBlade> out(p->mBladeCount);
        if (!p->mInstances[0])
            return out;
        const void* data = p->mInstances[0]->Lock(tz::graphics::kLockRead, 0, 0);
        if (data)
            std::memcpy(out.data(), data, out.size() * sizeof(GrassBlade));
        p->mInstances[0]->Unlock();
        return out;
    }
    void Render() { mGrass->RenderGrass(0, 0, mViewers, nullptr); }

    SceneResources mResources;
    ResourceManager* mPreviousResources = nullptr;
    std::unique_ptr<GrassRenderer> mGrass;
};

TEST_F(GrassRendererTest, TheBladeIsAStripOfHalfFloatsInFourRows)
{
    const auto* v = static_cast<const uint16_t*>(GrassRenderer::GetBladeVertices()->Lock(tz::graphics::kLockRead, 0, 0));
    ASSERT_NE(v, nullptr);
    // IEEE binary16 of 0, 1, 0.25, 0.5, 0.75, 1 (Python's struct 'e' format).
    const uint16_t expected[20] = {0x0000, 0x0000, 0x3C00, 0x0000, 0x0000, 0x3400, 0x3C00, 0x3400, 0x0000, 0x3800,
                                   0x3C00, 0x3800, 0x0000, 0x3A00, 0x3C00, 0x3A00, 0x0000, 0x3C00, 0x3C00, 0x3C00};
    // Twenty halves are ten (u, v) vertices, two per height: (0, 0), (1, 0), (0, 0.25), (1, 0.25)
    // and so on up to (1, 1). Five such pairs enclose the four rows of the strip.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    GrassRenderer::GetBladeVertices()->Unlock();
}

TEST_F(GrassRendererTest, SizeFourByTwoAtHalfDensityGivesTwoJitteredBlades)
{
    // 4 x 0.5 gives two columns and 2 x 0.5 gives one row, hence two blades.
    GrassPatch* p = Patch(4, 2, 1, 0.5f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->mBladeCount, 2u);
    ASSERT_NE(p->mInstances[0], nullptr);
    ASSERT_NE(p->mInstances[1], nullptr);
    const std::vector<GrassBlade> b = Blades(p);
    // The grid step is 1 / density = 2 units, counted from the low corner at (-2, -1): the columns
    // stand at x = -2 and 0, the single row at y = -1.
    const float x[2] = {-2.0f, 0.0f};
    for (int k = 0; k < 2; ++k) {
        // The jitter ranges are half open: up to 0.1 either way on position and height, with the
        // lower end included and the upper end excluded.
        EXPECT_GE(b[k].mX - x[k], -0.1f);
        EXPECT_LT(b[k].mX - x[k], 0.1f);
        EXPECT_GE(b[k].mY + 1.0f, -0.1f);
        EXPECT_LT(b[k].mY + 1.0f, 0.1f);
        EXPECT_GE(b[k].mHeight, 0.9f);
        EXPECT_LT(b[k].mHeight, 1.1f);
        EXPECT_EQ(b[k].mColour, 0xFFFFFFFFu);
        for (float z : b[k].mZero)
            EXPECT_EQ(z, 0.0f);
    }
}

TEST_F(GrassRendererTest, NoBladesMeansNoBuffers)
{
    // The three ways to get no blades: density 0, too narrow (1.5 x 0.5 = 0.75, rounded down to 0
    // columns) and too shallow (1.9 x 0.5 = 0.95, 0 rows). The patch itself must still exist, just
    // without buffers or simulation.
    for (const auto& c : {std::array<float, 4>{4, 2, 1, 0.0f}, std::array<float, 4>{1.5f, 2, 1, 0.5f},
                          std::array<float, 4>{4, 1.9f, 1, 0.5f}}) {
        GrassPatch* p = Patch(c[0], c[1], c[2], c[3]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mBladeCount, 0u);
        EXPECT_EQ(p->mInstances[0], nullptr);
        EXPECT_EQ(p->mSimulation, nullptr);
    }
}

TEST_F(GrassRendererTest, CountsFromDataThatCannotBeBladesGiveNone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Two negative sides have a positive product (-4 x -2 = 8), so a check on the product alone
    // would let them through. The last case asks for 1e10 blades along each side, more than a
    // uint32_t can hold.
    const struct
    {
        float density, x, y;
    } cases[] = {{nan, 4, 2}, {inf, 4, 2}, {-1, 4, 2}, {1, -4, -2}, {1, nan, 2}, {1, 4, inf}, {1e5f, 1e5f, 1e5f}};
    for (const auto& c : cases) {
        uint32_t nx = 9, ny = 9;
        const float size[3] = {c.x, c.y, 1};
        EXPECT_EQ(GrassRenderer::CountBlades(c.density, size, nx, ny), 0u) << c.density << " " << c.x;
        GrassPatch* p = Patch(c.x, c.y, 1, c.density);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mBladeCount, 0u);
        EXPECT_EQ(p->mInstances[0], nullptr);
        mGrass->ReleaseGrassPatch(p);
    }
    uint32_t nx = 0, ny = 0;
    // Asks for the count alone and creates no patch, so this largest accepted size is checked
    // without allocating a gigabyte of blades.
    const float edge[3] = {4096, 4096, 1}; // 2^24 blades of 64 bytes: 2^30 bytes
    EXPECT_EQ(GrassRenderer::CountBlades(1.0f, edge, nx, ny), 1u << 24);
}

TEST_F(GrassRendererTest, EveryBladeOfAnUnevenGridLandsInItsOwnRecord)
{
    // Unequal sides expose a wrong stride, which a square grid would hide. With 6 columns, record
    // 8 is row 1, column 2, and so stands near (-1, 0).
    GrassPatch* p = Patch(6, 2, 1, 1.0f);
    ASSERT_EQ(p->mBladeCount, 12u);
    const std::vector<GrassBlade> b = Blades(p);
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 6; ++j) {
            const GrassBlade& blade = b[i * 6 + j];
            EXPECT_NEAR(blade.mX, float(j) - 3.0f, 0.1f) << i << " " << j;
            EXPECT_NEAR(blade.mY, float(i) - 1.0f, 0.1f) << i << " " << j;
        }
}

TEST_F(GrassRendererTest, PatchesOneAfterTheOtherGetSeedsOneApart)
{
    GrassPatch* a = Patch(4, 2, 1, 0.5f);
    GrassPatch* b = Patch(4, 2, 1, 0.5f);
    // The seed is the creation counter minus a constant in unsigned arithmetic, so counter 0 wraps
    // round to 0xDAFFEEDE and the next patch gets one more. This relies on the counter having been
    // reset in SetUp.
    EXPECT_EQ(a->mSeed, 0u - 0x25001122u);
    EXPECT_EQ(b->mSeed, a->mSeed + 1);
    const std::vector<GrassBlade> ba = Blades(a), bb = Blades(b);
    EXPECT_NE(ba[0].mX, bb[0].mX) << "equal data, other blades";
}

TEST_F(GrassRendererTest, ADensityMapScalesHeightByAlphaAndColoursTheBlade)
{
    // 2 x 1 map over a 4 x 2 patch: the blade at x = -2 reads column 0 (clamped), the one at 0
    // column 0 too (0 x 2 / 4), so give both columns alpha 0 and distinct colours.
    const uint32_t texels[2] = {0x00123456u, 0x80654321u};
    mResources.AddImage(kMap, 2, 1, texels, 2);
    GrassPatch* p = Patch(4, 2, 1, 0.5f, kMap);
    ASSERT_EQ(p->mBladeCount, 2u);
    const std::vector<GrassBlade> b = Blades(p);
    // Both blades must match texel 0: its alpha of 0 takes away the whole height of 1 and leaves
    // the jitter, while its colour is kept with the alpha forced to 0xFF. Reading texel 1 instead
    // would give about half height and 0xFF654321.
    for (const GrassBlade& blade : b) {
        EXPECT_LE(std::fabs(blade.mHeight), 0.1f) << "alpha 0: the jitter only";
        EXPECT_EQ(blade.mColour, 0xFF123456u);
    }
    // Width 0 is no map: full-height white blades.
    mResources.AddImage(kMap + 1, 0, 1, texels, 2);
    GrassPatch* q = Patch(4, 2, 1, 0.5f, kMap + 1);
    for (const GrassBlade& blade : Blades(q)) {
        EXPECT_GE(blade.mHeight, 0.9f);
        EXPECT_EQ(blade.mColour, 0xFFFFFFFFu);
    }
    // Fewer pixels than the size promises: no map either.
    mResources.AddImage(kMap + 2, 2, 2, texels, 2);
    GrassPatch* r = Patch(4, 2, 1, 0.5f, kMap + 2);
    for (const GrassBlade& blade : Blades(r))
        EXPECT_EQ(blade.mColour, 0xFFFFFFFFu);
}

TEST_F(GrassRendererTest, DisabledOrHalfTexturedPatchesAreSkippedUnregenerated)
{
    GrassPatch* off = Patch(4, 2, 1, 0.5f);
    GrassPatch* half = Patch(4, 2, 1, 0.5f);
    GrassPatch* on = Patch(4, 2, 1, 0.5f);
    for (GrassPatch* p : {off, half, on}) {
        mGrass->SetGrassDiffuse(p, kDiffuse);
        mGrass->SetGrassNormal(p, kNormal);
        // Patch() has already regenerated these, so the flag is raised again by hand to see which
        // of them the draw picks up.
        p->mFlags |= GrassRenderer::kFlagRegenerate;
    }
    off->mFlags &= ~GrassRenderer::kFlagEnabled;
    mGrass->SetGrassNormal(half, 0x9999); // not there
    EXPECT_EQ(half->mNormal, nullptr);
    // A baseline is needed because creating the three patches went through regeneration too.
    const uint32_t before = mGrass->GetRegeneratedCount();
    Render();
    EXPECT_EQ(mGrass->GetRegeneratedCount(), before + 1);
    // A skipped patch keeps its request, so the work is still pending when it can be drawn later.
    EXPECT_TRUE(off->mFlags & GrassRenderer::kFlagRegenerate);
    EXPECT_TRUE(half->mFlags & GrassRenderer::kFlagRegenerate);
    EXPECT_FALSE(on->mFlags & GrassRenderer::kFlagRegenerate);
    EXPECT_EQ(mGrass->GetDrawnCount(), 1u);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(mGrass->GetParity(), 1u) << "flipped after a pass-0 draw";
}

TEST_F(GrassRendererTest, PatchesFromDataTakeTheirFieldsAndRegenerateAtTheirFirstDraw)
{
    OV::cGrassData data{};
    // The names differ in case from the ids the textures are registered under below, so the lookup
    // has to ignore case.
    std::strcpy(data.mDiffuse, "GrassDiffuse");
    std::strcpy(data.mNormal, "grassnormal");
    data.mDiffuseTint = {0.5f, 0.25f, 1.0f};
    data.mDensity = 1.0f;
    // Without variation there is no jitter, which is what allows the exact comparisons at the end.
    data.mPosVari = 0.0f;
    data.mHeightVari = 0.0f;
    data.mEnable = true;
    MakeTexture(SceneRender::NameId("grassdiffuse"));
    MakeTexture(SceneRender::NameId("grassnormal"));
    const float at[3] = {0, 10, 0}, size[3] = {2, 2, 3};
    GrassPatch* p = mGrass->CreateGrassPatchFromData(at, size, 0.0f, data);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->mDiffuse, nullptr);
    EXPECT_NE(p->mNormal, nullptr);
    EXPECT_EQ(p->mDiffuseTint[1], 0.25f);
    EXPECT_EQ(p->mDiffuseTint[3], 1.0f);
    // Creating from data just marks the patch; the blades do not exist until the first draw or an
    // explicit regeneration.
    EXPECT_TRUE(p->mFlags & GrassRenderer::kFlagRegenerate);
    Render();
    EXPECT_EQ(p->mBladeCount, 4u);
    const std::vector<GrassBlade> b = Blades(p);
    // Record 3 of the 2 x 2 grid is row 1, column 1: -1 + 1 = 0 on both axes. Its height is the
    // patch's z size, 3.
    EXPECT_EQ(b[3].mX, 0.0f);
    EXPECT_EQ(b[3].mY, 0.0f);
    EXPECT_EQ(b[3].mHeight, 3.0f);
}

TEST_F(GrassRendererTest, TurnedPatchesBoundTheirTurnedRectangle)
{
    const float at[3] = {1, 2, 3}, size[3] = {4, 2, 1};
    GrassPatch* p = mGrass->CreateGrassPatch(at, size, 1.5707964f);
    // A quarter turn swaps the extents: x 1 -/+ 1, y 2 -/+ 2, z 3 -/+ 0.5.
    EXPECT_NEAR(p->mBounds[0], 0.0f, 1e-5f);
    EXPECT_NEAR(p->mBounds[3], 2.0f, 1e-5f);
    EXPECT_NEAR(p->mBounds[1], 0.0f, 1e-5f);
    EXPECT_NEAR(p->mBounds[4], 4.0f, 1e-5f);
    // The turn is about z, so this bound is exact: 3 - 0.5. Bounds hold the minimum in 0 to 2 and
    // the maximum in 3 to 5.
    EXPECT_EQ(p->mBounds[2], 2.5f);
    EXPECT_EQ(p->mWorld[12], 1.0f);
}

} // namespace

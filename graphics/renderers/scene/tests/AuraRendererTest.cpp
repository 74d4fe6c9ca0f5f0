/*
 * Exercises the aura renderer from the outside: auras are created at chosen points, one render
 * callback is run, and the batches, the instance buffer and the number of draws are checked
 * afterwards. The fixture supplies the viewer, the material registry and the floor mesh that auras
 * are laid on. A render sorts the auras by material, writes a record for those that meet the mesh
 * and issues one draw per batch. Tests that expect draws register their materials first, while
 * creating an aura needs no registered material.
 */
#include "graphics/renderers/scene/AuraRenderer.h"

#include "SceneFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>

namespace {

constexpr uint32_t kA = 0x100;
constexpr uint32_t kB = 0x200;

class AuraRendererTest : public SceneFixture
{
protected:
    // The property is on before any test renders. The base set-up runs first because the renderer
    // is built on the scene it prepares.
    void SetUp() override
    {
        SceneFixture::SetUp();
        AppPropertyList().SetBool(AuraRenderer::kAppPropRenderAuras, true);
        mAuras = std::make_unique<AuraRenderer>();
    }
    // The renderer goes before the scene it was built on. Both properties are put back to false so
    // that a test which set one does not affect the next.
    void TearDown() override
    {
        mAuras.reset();
        AppPropertyList().SetBool(AuraRenderer::kAppPropRenderAuras, false);
        AppPropertyList().SetBool(AuraRenderer::kAppPropNoBatches, false);
        SceneFixture::TearDown();
    }
    // Only the position is set. The result is null when the renderer refuses the aura, as it does
    // for material 0 or a full pool.
    AuraRecord* At(float x, float y, float z, uint32_t material)
    {
        Transform t;
        const float p[3] = {x, y, z};
        t.SetPosition(p);
        return mAuras->CreateAura(t, material);
    }
    // Leaves the buffer locked for reading, so each successful call needs an Unlock() once the
    // records have been read.
    const AuraInstance* Instances()
    {
        return static_cast<const AuraInstance*>(mAuras->GetInstanceBuffer()->Lock(tz::graphics::kLockRead, 0, 0));
    }
    void Unlock() { mAuras->GetInstanceBuffer()->Unlock(); }

    std::unique_ptr<AuraRenderer> mAuras;
};

TEST_F(AuraRendererTest, WithoutAurasTheViewerUpdateAndTheScopeStillBeginAndEnd)
{
    // The depth is compared with its value before the call, not with zero, so the test holds
    // whatever scopes the fixture has open.
    const int32_t depth = GetShaderDataScopeDepth();
    mAuras->RenderAuras(0, 0, mViewers, nullptr);
    EXPECT_EQ(mViewer.mBegun, 1);
    EXPECT_EQ(mViewer.mEnded, 1);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(AuraRendererTest, PropertyOneHundredAndOneDrawsNothingAndLeavesTheInstancesAlone)
{
    RegisterMaterialEntry(kA);
    ASSERT_NE(At(1, 2, 0, kA), nullptr);
    AuraInstance* before = static_cast<AuraInstance*>(mAuras->GetInstanceBuffer()->Lock(tz::graphics::kLockWrite, 0, 0));
    ASSERT_NE(before, nullptr);
    // Marks the first record with a byte pattern. Had the render written an instance, the aura's
    // own parameters would have replaced the 0xAB checked below.
    std::memset(before, 0xAB, sizeof(AuraInstance));
    Unlock();
    AppPropertyList().SetBool(AuraRenderer::kAppPropNoBatches, true);
    mAuras->RenderAuras(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(mViewer.mEnded, 1);
    const AuraInstance* after = Instances();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mParameters[0], 0xAB);
    Unlock();
}

TEST_F(AuraRendererTest, MaterialZeroIsRefusedAndSelectsTheDefaultOnARecord)
{
    EXPECT_EQ(At(0, 0, 0, 0), nullptr);
    AuraRecord* r = At(0, 0, 0, kA);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mMaterialId, kA);
    // False here does not mean unchanged: the default id is stored although the registry cannot
    // resolve it, as the next line shows.
    EXPECT_FALSE(mAuras->SetAuraMaterial(r, 0)) << "no registry entry for the default";
    EXPECT_EQ(r->mMaterialId, AuraRenderer::DefaultMaterialId());
    EXPECT_EQ(AuraRenderer::DefaultMaterialId(), 0xD2C7417Cu) << "FNV-1 of \"aura\"";
    RegisterMaterialEntry(kB);
    EXPECT_TRUE(mAuras->SetAuraMaterial(r, kB));
    EXPECT_FALSE(mAuras->SetAuraMaterial(r, kB)) << "the same id twice";
}

TEST_F(AuraRendererTest, TheSixtyFifthAuraWaitsForARelease)
{
    std::vector<AuraRecord*> auras;
    for (uint32_t i = 0; i < AuraRenderer::kMostAuras; ++i)
        auras.push_back(At(0, 0, 0, kA));
    for (AuraRecord* a : auras)
        ASSERT_NE(a, nullptr);
    // The pool is full, so creation gives null. Releasing one record, here from the middle, is
    // enough for the next request to succeed.
    EXPECT_EQ(At(0, 0, 0, kA), nullptr);
    mAuras->ReleaseAura(auras[10]);
    EXPECT_NE(At(0, 0, 0, kA), nullptr);
}

TEST_F(AuraRendererTest, MaterialsABADrawAsTwoBatchesEachWithItsMaterial)
{
    RegisterMaterialEntry(kA);
    RegisterMaterialEntry(kB);
    // Created in the order A, B, A, the auras sort to A, A, B. The batches are therefore first 0
    // with count 2 and first 2 with count 1: two draws for three auras.
    At(1, 1, 0, kA);
    At(2, 2, 0, kB);
    At(3, 3, 0, kA);
    mAuras->RenderAuras(0, 0, mViewers, nullptr);
    ASSERT_EQ(mAuras->GetBatchCount(), 2u);
    EXPECT_EQ(mAuras->GetBatch(0).material, mMaterials->GetMaterial(kA));
    EXPECT_EQ(mAuras->GetBatch(0).first, 0u);
    EXPECT_EQ(mAuras->GetBatch(0).count, 2u);
    EXPECT_EQ(mAuras->GetBatch(1).material, mMaterials->GetMaterial(kB));
    EXPECT_EQ(mAuras->GetBatch(1).first, 2u);
    EXPECT_EQ(mAuras->GetBatch(1).count, 1u);
    EXPECT_EQ(Draws(), 2u);
}

TEST_F(AuraRendererTest, AnAuraOffTheMeshIsSkippedAndItsBatchCountsOnlyWrittenRecords)
{
    RegisterMaterialEntry(kA);
    AuraRecord* a = At(1, 2, 0.5f, kA);
    uint8_t block[100];
    // Each byte differs from its neighbours, so a shifted or shortened copy of the 100 bytes would
    // fail the comparison.
    for (int i = 0; i < 100; ++i)
        block[i] = uint8_t(i);
    mAuras->SetAuraParameters(a, block);
    At(50, 50, 0, kA); // far off the floor
    At(-3, 4, 0, kA);
    mAuras->RenderAuras(0, 0, mViewers, nullptr);
    ASSERT_EQ(mAuras->GetBatchCount(), 1u);
    // Three auras share the material but the one at (50, 50) writes no record, so the batch holds
    // 2.
    EXPECT_EQ(mAuras->GetBatch(0).count, 2u);
    const AuraInstance* out = Instances();
    ASSERT_NE(out, nullptr);
    // Either order: the sort is by material only.
    const AuraInstance& first = out[0].mTranslation[0] == 1.0f ? out[0] : out[1];
    EXPECT_EQ(std::memcmp(first.mParameters, block, 100), 0);
    EXPECT_FLOAT_EQ(first.mTranslation[1], 2.0f);
    EXPECT_FLOAT_EQ(first.mTranslation[2], 0.5f);
    EXPECT_EQ(first.mOne, 1.0f);
    // The aura floats at height 0.5 while its surface point keeps x and y and drops to the floor
    // near 0. The height gets a wider tolerance than the other two.
    EXPECT_NEAR(first.mSurface[0], 1.0f, 1e-3f);
    EXPECT_NEAR(first.mSurface[1], 2.0f, 1e-3f);
    EXPECT_NEAR(first.mSurface[2], 0.0f, 0.2f) << "on the floor";
    Unlock();
}

} // namespace

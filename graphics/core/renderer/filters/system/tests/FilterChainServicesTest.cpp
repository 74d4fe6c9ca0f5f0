/*
 * Runs the filter services against a real graphics system instead of a recording fake. The fixture
 * builds a 1280 x 720 system for each test and tears it down afterwards, reporting device faults
 * as failures. One test pushes and pops a filter chain and follows target sizes and texture use
 * counts; the other checks the capture switch, the variant lookup and the draw function.
 */
#include "graphics/core/renderer/filters/system/FilterChainServices.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

#include <gtest/gtest.h>

using namespace OV::Graphics;

namespace {

class FilterChainServicesTest : public ::testing::Test
{
protected:
    // The ASSERT macros end SetUp at the first failure. AddRef takes the use that TearDown gives
    // back with Release.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        mSystem = new cGraphicsSystem(cGraphicsSystem::Settings{});
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(1280, 720, false));
        ASSERT_TRUE(mSystem->Initialize());
    }
    void TearDown() override
    {
        mSystem->Shutdown();
        mSystem->Release();
        // Read after Shutdown and Release, so faults raised while the system is torn down are
        // reported too.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // The rectangle's size, or (-1, -1) when the handle names no target.
    std::pair<int32_t, int32_t> Size(const FilterTargetHandle& handle)
    {
        // The sentinel -1 cannot be mistaken for a real size, which lets the tests show that a
        // released handle no longer names a target.
        int32_t x = 0, y = 0, w = -1, h = -1;
        if (!mSystem->GetRenderTargetManager()->GetTargetRectXYWH(handle.mPage, handle.mSlot, x, y, w, h))
            return {-1, -1};
        return {w, h};
    }

    cGraphicsSystem* mSystem = nullptr;
    // Variant i has id 0x100 + i up to 8; the last entry is the marker for no material.
    GraphicsFilterServices::VariantIds mVariantIds{0x100, 0x101, 0x102, 0x103, 0x104,
                                                   0x105, 0x106, 0x107, 0x108, 0xFFFFFFFF};
};

TEST_F(FilterChainServicesTest, ChainTargetsAndTexturesComeFromTheGraphicsSystem)
{
    GraphicsFilterServices services(mSystem, mVariantIds);
    cTexture* depth = mSystem->GetTargetTexture(cGraphicsSystem::kDepthTexture);
    ASSERT_NE(depth, nullptr);
    // Uses are compared with a count taken before the push, since the system and the texture
    // manager may hold uses of their own.
    const int32_t depthUses = depth->GetUseCount();
    cTexture* loaded = mSystem->GetTextureManager()->CreateTexture(0x5151, 0x77, 4, 4, 1, 8, 21, 0);
    ASSERT_NE(loaded, nullptr);
    const int32_t loadedUses = loaded->GetUseCount();

    FilterChainStack stack(&services);
    FilterChainDescription chain;
    // The first stage divides the back buffer by 2, giving 640 x 360; the second has no divisor
    // and takes the fixed size 256 x 256.
    chain.mStageSizes = {{2, 0}, {0, 256}};
    chain.mTextureKeys = {{FilterChainStack::kDepthTextureInstance, 0}, {0x5151, 0x77}, {0x4242, 0x77}, {3, 0}};
    int32_t handle = 0;
    stack.PushFilterChain(chain, handle);
    EXPECT_EQ(handle, 13);
    EXPECT_EQ(Size(stack.GetSourceTarget()), std::make_pair(1280, 720));
    ASSERT_EQ(stack.GetStageTargets().size(), 2u);
    EXPECT_EQ(Size(stack.GetStageTargets()[0]), std::make_pair(640, 360));
    EXPECT_EQ(Size(stack.GetStageTargets()[1]), std::make_pair(256, 256));
    ASSERT_EQ(stack.FindTexture({FilterChainStack::kDepthTextureInstance, 0}), 0);
    EXPECT_EQ(stack.GetTextures()[0], depth);
    ASSERT_EQ(stack.FindTexture({0x5151, 0x77}), 1);
    EXPECT_EQ(stack.GetTextures()[1], loaded);
    EXPECT_EQ(stack.FindTexture({0x4242, 0x77}), -1) << "a texture without a record is left out";
    EXPECT_EQ(depth->GetUseCount(), depthUses + 1);
    EXPECT_EQ(loaded->GetUseCount(), loadedUses + 1);

    // Copied by value, because the pop below empties the stack and the old handles are still
    // needed to check the release.
    const FilterTargetHandle stage = stack.GetStageTargets()[0];
    const FilterTargetHandle source = stack.GetSourceTarget();
    EXPECT_EQ(stack.PopFilterChain(handle), -1);
    EXPECT_EQ(Size(stage), std::make_pair(-1, -1)) << "released";
    EXPECT_EQ(Size(source), std::make_pair(-1, -1));
    EXPECT_EQ(depth->GetUseCount(), depthUses);
    EXPECT_EQ(loaded->GetUseCount(), loadedUses);
}

TEST_F(FilterChainServicesTest, SourcesReadTheCaptureSwitchAndMaterialVariants)
{
    GraphicsFilterServices services(mSystem, mVariantIds);
    EXPECT_FALSE(services.IsCaptureRunning());
    mSystem->SetSwitch(1, true);
    EXPECT_TRUE(services.IsCaptureRunning());
    mSystem->SetSwitch(1, false);
    EXPECT_EQ(services.AcquireCameraSnapshot(), nullptr) << "no snapshot target yet";
    EXPECT_EQ(services.FindMaterialVariant(3), mSystem->GetMaterialManager()->GetMaterial(0x103));
    // Index 9 is in range but has the marker id, while 10 lies past the table; both give null by
    // different conditions.
    EXPECT_EQ(services.FindMaterialVariant(9), nullptr);
    EXPECT_EQ(services.FindMaterialVariant(10), nullptr);

    std::vector<int32_t> drawn;
    GraphicsFilterServices drawing(mSystem, mVariantIds,
                                   [&drawn](const ScreenSourceDraw& d) { drawn.push_back(d.mVariantIndex); });
    // Declared after the services it uses, so it is destroyed first and its destructor can still
    // call them.
    ScreenTextureSource source(ScreenTextureSource::Role::Variant, &drawing);
    source.Start(nullptr);
    int32_t next = 0;
    // The key with all bits set selects no texture, so the index is drawn as 2 and not as 2 + 6.
    ASSERT_TRUE(source.SetSourceVariant(2, {0xFFFFFFFF, 0xFFFFFFFF}, next));
    source.Draw();
    EXPECT_EQ(drawn, (std::vector<int32_t>{2}));
}

} // namespace

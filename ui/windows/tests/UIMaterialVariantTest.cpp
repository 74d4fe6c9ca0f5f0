// Materials of the material manager drawn by the UI: the renderer finds the record of a begun
// material's id, and a record with a variant for the pass being drawn makes the flush draw
// with that variant's state and publish the UI material's parameters as shader data 518.

#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/testing/UIRenderFakes.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace OV::UI;

// FNV-1 of "ui_glow" (lower-case), worked out apart with a small script.
constexpr uint32_t kGlowId = 0x44A9EDF9u;

Materials::cMaterial gRecord;
std::vector<uint32_t> gAsked;
const Materials::cMaterial* FindRecord(uint32_t id)
{
    gAsked.push_back(id);
    return id == kGlowId ? &gRecord : nullptr;
}

class UIMaterialRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAsked.clear();
        SetUIMaterialRecordSource(&FindRecord);
        ASSERT_TRUE(CreateUIRenderer(mDevice));
        SetCurrentUILayer(0);
    }
    void TearDown() override
    {
        SetCurrentUILayer(-1);
        DestroyUIRenderer();
        SetUIMaterialRecordSource(nullptr);
    }
    // One quad through the material; the record the flush carried.
    const Materials::cMaterial* Flushed(UIMaterial* material)
    {
        Zo::AxlWin::Vertex2D quad[4] = {{0, 0, 0xFFFFFFFFu, 0, 0}, {10, 0, 0xFFFFFFFFu, 1, 0},
                                        {10, 10, 0xFFFFFFFFu, 1, 1}, {0, 10, 0xFFFFFFFFu, 0, 1}};
        UIDrawItem item;
        item.mKind = Zo::AxlWin::kPrimQuads;
        item.mCount = 4;
        item.mpVertices = quad;
        UISubmitContext context;
        context.mClip = {0.0f, 0.0f, 100.0f, 100.0f};
        UIQuadRenderer* renderer = GetUIRenderer();
        mDevice.mState = UIFlushState{};
        renderer->Begin(material);
        renderer->Submit(context, &item, 1);
        renderer->End();
        return mDevice.mState.mpMaterialRecord;
    }
    OV::UI::Testing::cRecordingUIDevice mDevice;
};

TEST_F(UIMaterialRecordTest, ABegunMaterialFlushesWithItsRecordAndTheDefaultAsksForNone)
{
    UIMaterial* glow = NewUIMaterial();
    glow->AddRef();
    glow->Parse(u"UI_Glow");
    ASSERT_EQ(glow->GetMaterialId(), kGlowId);
    EXPECT_EQ(Flushed(glow), &gRecord);

    UIMaterial* other = NewUIMaterial();
    other->AddRef();
    other->Parse(u"ui_unknown");
    EXPECT_EQ(Flushed(other), nullptr) << "a material the manager does not have";

    EXPECT_EQ(Flushed(GetDefaultUIMaterial()), nullptr);
    EXPECT_EQ(gAsked, (std::vector<uint32_t>{kGlowId, other->GetMaterialId()})) << "id 0 never asks";
    other->Release();
    glow->Release();
}

// The device on Vulkan; the variant a state block of its own that blends by the destination
// colour (source blend 9) and tests depth.
class UIMaterialVariantDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartFlatColourScene(mHeadless, "float4(0, 1, 0, 1)", mMaterial)) << compat::d3d9::RendererLine();
        mStarted = true;
        ASSERT_TRUE(CreateUIRenderer(mDevice));
        mRenderer = true;
        const uint32_t size = tz::graphics::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        tz::graphics::RenderStateDescription* d = tz::graphics::RenderStateDescription::Init(mDescription, 0, 4);
        d->SetRenderState(D3DRS_SRCBLEND, 9, false);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mVariant = CreateRenderStateBlock(d);
        ASSERT_NE(mVariant, nullptr);
    }
    void TearDown() override
    {
        if (mVariant)
            DestroyRenderStateBlock(mVariant);
        std::free(mDescription);
        if (mRenderer)
            DestroyUIRenderer();
        if (mStarted)
            StopFlatColourScene(mHeadless);
    }
    uint32_t DeviceState(D3DRENDERSTATETYPE which)
    {
        uint32_t value = 0xDEAD;
        mHeadless.device->GetRenderState(which, &value);
        return value;
    }
    HeadlessDevice mHeadless;
    Materials::cMaterial mMaterial;
    UIDeviceD3D9 mDevice;
    void* mDescription = nullptr;
    tz::graphics::RenderStateBlock* mVariant = nullptr;
    bool mStarted = false;
    bool mRenderer = false;
};

TEST_F(UIMaterialVariantDeviceTest, AVariantForThePassDrawsWithItsStateAndPublishesTheParameters)
{
    UIConstantBlock constants{};
    float parameters[16];
    for (int i = 0; i < 16; ++i)
        parameters[i] = 0.5f + float(i);
    UIFlushState state;
    state.mConstants = &constants;
    state.mParameters = parameters;

    // No record: the UI pass's states (source alpha, no depth test); 518 untouched.
    SetShaderData(kShaderDataIDCustomParams, nullptr, true);
    mDevice.ApplyState(state);
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), 5u);
    EXPECT_EQ(DeviceState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(tz::graphics::link::ShadowPixelShader(), mDevice.GetUIPixelShader());
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), nullptr);

    // A record without a variant for pass 0 (the pass drawn outside any viewer): the same.
    Materials::cMaterial record;
    record.mStates[1] = mVariant;
    record.mPasses[3] = {1, 1};
    state.mpMaterialRecord = &record;
    mDevice.ApplyState(state);
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), 5u);
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), nullptr);

    // With a variant for pass 0: its states over the UI's shaders, and the 16 parameters in
    // the first four vectors of 518 (the other twelve zero).
    record.mPasses[0] = {1, 1};
    mDevice.ApplyState(state);
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), 9u);
    EXPECT_EQ(DeviceState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(tz::graphics::link::ShadowPixelShader(), mDevice.GetUIPixelShader()) << "it brings no pipeline";
    const auto* published = static_cast<const float*>(GetShaderData(kShaderDataIDCustomParams));
    ASSERT_NE(published, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(published[i], 0.5f + float(i)) << i;
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(published[i], 0.0f) << i;

    // And back to the UI's own states for a plain material.
    state.mpMaterialRecord = nullptr;
    mDevice.ApplyState(state);
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), 5u);
    EXPECT_EQ(DeviceState(D3DRS_ZENABLE), 0u);
}

} // namespace

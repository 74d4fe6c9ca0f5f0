/*
 * Checks the cache between the driver's callers and the device, which keeps two records: requested
 * values, and a shadow of what the device holds. Setters mark a request as pending, a flush sends
 * the pending values that differ from the shadow, and render-state blocks write past the requests
 * and leave a mark in an override mask. Textures and streams can also be bound at once, filtered
 * by the same shadow. The tests compare the device mirror and the call log with both records, and
 * a last test covers light and colour state without a device.
 */
#include "GraphicsFixture.h"
#include "ShaderCode.h"

#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include <cstring>

using namespace tz::graphics;
using compat::d3d9::CallsNamed;
using compat::d3d9::ClearCallLog;

namespace {

class GraphicsStateCacheTest : public GraphicsFixture
{
protected:
    // What a render-state block does for one render state: straight to the device, recorded
    // in the override mask.
    static void BlockRenderState(uint32_t n, uint32_t v)
    {
        DriverData& d = Driver();
        // Render states are numbered from 7, so the mask is indexed by n - 7, with 32 states to a
        // word: D3DRS_CULLMODE is 22, which gives word 0, bit 15.
        d.overrides.render[(n - 7) >> 5] |= 1u << ((n - 7) & 31);
        // The bit above is set even when the value is already on the device, because the next
        // flush uses it to tell which states the current block still holds.
        if (d.shadow.renderStates[n] != v) {
            d.device->SetRenderState(D3DRENDERSTATETYPE(n), v);
            d.shadow.renderStates[n] = v;
        }
    }
    static size_t RenderStateCalls(uint32_t n)
    {
        size_t c = 0;
        for (const auto& call : CallsNamed("SetRenderState"))
            c += call.args[0] == n;
        return c;
    }
};

TEST_F(GraphicsStateCacheTest, DefaultsReachTheDeviceOnceForTheStagesItHas)
{
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 2u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_SRCBLEND], 5u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_POINTSIZE], 0x42800000u); // 64.0
    EXPECT_EQ(Mirror().renderStates[D3DRS_WRAP15], 0u);
    EXPECT_EQ(Mirror().stageStates[0][D3DTSS_COLOROP], 2u);
    // The default texture coordinate index differs per stage: stage 7 reads set 7, where a single
    // shared default would give the same set everywhere.
    EXPECT_EQ(Mirror().stageStates[7][D3DTSS_TEXCOORDINDEX], 7u);
    EXPECT_EQ(Mirror().samplerStates[15][D3DSAMP_DMAPOFFSET], 256u);
    // Eight blend stages, sixteen samplers: nothing reaches stage 8 or sampler 16.
    for (const auto& c : CallsNamed("SetTextureStageState"))
        EXPECT_LT(c.args[0], 8u);
    for (const auto& c : CallsNamed("SetSamplerState"))
        EXPECT_LT(c.args[0], 16u);
    // Every default state went out once (the shadow starts differing from everything but 0).
    EXPECT_EQ(RenderStateCalls(D3DRS_CULLMODE), 1u);
    EXPECT_EQ(Driver().requested.renderPending[0], 0u);
    // The mask has a bit for each state that owns a default; CULLMODE has one and
    // MINTESSELLATIONLEVEL does not.
    EXPECT_EQ(DefaultRenderStateMask()[(D3DRS_CULLMODE - 7) >> 5] & (1u << ((D3DRS_CULLMODE - 7) & 31)),
              1u << ((D3DRS_CULLMODE - 7) & 31));
    EXPECT_EQ(DefaultRenderStateMask()[(D3DRS_MINTESSELLATIONLEVEL - 7) >> 5] &
                  (1u << ((D3DRS_MINTESSELLATIONLEVEL - 7) & 31)),
              0u);
}

TEST_F(GraphicsStateCacheTest, AValueTheDeviceHasIsPendingButNotSent)
{
    ClearCallLog();
    // The default is already 2, so this request is dropped at the flush, while the new ZFUNC value
    // goes out.
    SetRenderState(D3DRS_CULLMODE, 2);
    SetRenderState(D3DRS_ZFUNC, 3);
    FlushAllStates();
    EXPECT_EQ(RenderStateCalls(D3DRS_CULLMODE), 0u);
    EXPECT_EQ(RenderStateCalls(D3DRS_ZFUNC), 1u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_ZFUNC], 3u);
}

TEST_F(GraphicsStateCacheTest, FlushWithoutOverridesSendsNothingAndKeepsRequests)
{
    ClearCallLog();
    SetRenderState(D3DRS_ZFUNC, 3);
    // Unlike FlushAllStates, FlushRenderStates returns 0 without touching the device when no block
    // has overridden a state; the request stays pending for a later flush.
    EXPECT_EQ(FlushRenderStates(), 0);
    EXPECT_TRUE(compat::d3d9::CallLog().empty());
    // A block that overrides something else lets the request through.
    BlockRenderState(D3DRS_ALPHAREF, 7);
    EXPECT_EQ(FlushRenderStates(), 1);
    EXPECT_EQ(RenderStateCalls(D3DRS_ZFUNC), 1u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_ZFUNC], 3u);
}

TEST_F(GraphicsStateCacheTest, OverriddenStatesAreRestoredByTheNextFlushThatDoesNotOverrideThem)
{
    ClearCallLog();
    BlockRenderState(D3DRS_CULLMODE, 1);
    EXPECT_EQ(FlushRenderStates(), 1);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u) << "the block's value holds for its draw";
    // The shadow already holds 1, so this sends nothing and merely marks the state as overridden
    // again.
    BlockRenderState(D3DRS_CULLMODE, 1); // the next block overrides it again
    FlushRenderStates();
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);
    BlockRenderState(D3DRS_ZFUNC, 8); // a block that leaves CULLMODE alone
    FlushRenderStates();
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 2u);
    // One call set the block's value 1 and one restored the requested 2; the repeated override and
    // the flushes between them added none.
    EXPECT_EQ(RenderStateCalls(D3DRS_CULLMODE), 2u);
}

TEST_F(GraphicsStateCacheTest, BlendFunctionPacksSourceAndDestination)
{
    // One blend factor sits in each 16-bit half of the packed value.
    SetBlendFunction(0x00060005);
    EXPECT_EQ(GetBlendFunction(), 0x00060005u);
    SetBlendFunction(0x00020002);
    // One and zero amount to no blending, so the driver switches blending off and leaves the
    // stored factors alone. GetBlendFunction must then answer from the enable state, since the
    // factors still read 2 and 2.
    SetBlendFunction(kBlendOneZero);
    EXPECT_EQ(GetBlendFunction(), kBlendOneZero);
    EXPECT_EQ(Driver().requested.renderStates[D3DRS_SRCBLEND], 2u) << "unchanged";
    EXPECT_EQ(Driver().requested.renderStates[D3DRS_DESTBLEND], 2u);
    EXPECT_EQ(Driver().requested.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
}

TEST_F(GraphicsStateCacheTest, LinearFilteringBecomesAnisotropicOnlyWithLinearMipFiltering)
{
    SetAnisotropicFiltering(true);
    // The min filter is requested before the mip filter it depends on, so the choice cannot be
    // settled by this call alone. Stage 0 ends with linear mips and becomes anisotropic; stage 1
    // ends with point mips and stays linear.
    SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    FlushAllStates();
    EXPECT_EQ(Mirror().samplerStates[0][D3DSAMP_MINFILTER], D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MINFILTER], D3DTEXF_LINEAR);
}

TEST_F(GraphicsStateCacheTest, TextureBindsGoThroughTheShadow)
{
    alignas(4) unsigned char storage[32];
    Raster* r = Raster::Init(storage, 4, 4, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(r, nullptr);
    ClearCallLog();
    Driver().changed = 0;
    EXPECT_EQ(SetTexture(2, r), D3D_OK);
    // D3D_OK is 0 as well, so the return value cannot tell a skipped bind from a sent one; the
    // call count below does.
    EXPECT_EQ(SetTexture(2, r), 0);
    EXPECT_EQ(Calls("SetTexture"), 1u);
    EXPECT_EQ(Driver().changed & kChangedTexture, kChangedTexture);
    // ForceTexture goes to the device even though the shadow already names this raster.
    ForceTexture(2, r);
    EXPECT_EQ(Calls("SetTexture"), 2u);
    EXPECT_EQ(Mirror().textures[2], r->Texture());
    r->Release(); // unbinds it from stage 2
    EXPECT_EQ(Mirror().textures[2], nullptr);
    EXPECT_EQ(Driver().shadow.textures[2], nullptr);
}

// A texture bound at once after a request for its stage is the stage's newest word: the next
// flush keeps it bound instead of sending the older request.
TEST_F(GraphicsStateCacheTest, AnImmediateBindSupersedesAnEarlierRequest)
{
    alignas(4) unsigned char storage[32];
    Raster* r = Raster::Init(storage, 4, 4, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(r, nullptr);
    RequestTexture(1, nullptr);
    EXPECT_EQ(SetTexture(1, r), D3D_OK);
    FlushAllStates();
    EXPECT_EQ(Mirror().textures[1], r->Texture());
    // The immediate bind has to update the requested record too; otherwise the flush would find
    // the older null there and unbind the raster.
    EXPECT_EQ(Driver().requested.textures[1], r);
    // A request after the bind still replaces it.
    RequestTexture(1, nullptr);
    FlushAllStates();
    EXPECT_EQ(Mirror().textures[1], nullptr);
    r->Release();
}

// Binding the raster the device already has still supersedes a pending request for another.
TEST_F(GraphicsStateCacheTest, ABindOfTheBoundRasterSupersedesAnEarlierRequest)
{
    alignas(4) unsigned char storage[32];
    Raster* r = Raster::Init(storage, 4, 4, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SetTexture(1, r), D3D_OK);
    RequestTexture(1, nullptr);
    // The shadow makes this bind skip the device, but the request for null is still waiting, so
    // the skipping path must also write the requested record.
    EXPECT_EQ(SetTexture(1, r), 0);
    EXPECT_EQ(Driver().requested.textures[1], r);
    FlushAllStates();
    EXPECT_EQ(Mirror().textures[1], r->Texture());
    ForceTexture(1, nullptr);
    r->Release();
}

TEST_F(GraphicsStateCacheTest, StreamsBeyondTheShadowAreRefusedWithoutADeviceCall)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(Device()->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ClearCallLog();
    EXPECT_EQ(SetStreamSource(0, vb, 0, 16), D3D_OK);
    EXPECT_EQ(SetStreamSource(0, vb, 0, 16), 0);
    // kShadowStreams is the first index past the shadow's array, so it must be refused before
    // anything is stored or sent.
    EXPECT_EQ(SetStreamSource(kShadowStreams, vb, 0, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(Calls("SetStreamSource"), 1u);
    EXPECT_EQ(Mirror().streams[kShadowStreams].buffer, nullptr);
    // Takes the buffer off the device before the test gives up its reference.
    ResetStreams();
    EXPECT_EQ(Mirror().streams[0].buffer, nullptr);
    vb->Release();
}

TEST_F(GraphicsStateCacheTest, TheSamplerFlushFollowsThePixelShaderVersion)
{
    SetDeviceInfoHook([](DeviceInfo* info) {
        // The default hook runs first, so its adjustments stay and the shader version is the one
        // thing changed on top. The hook takes effect at the next RefreshDeviceInfo.
        GetDefaultDeviceInfoHook()(info);
        info->caps.PixelShaderVersion = 0xFFFF0000u; // no pixel shaders
    });
    ASSERT_EQ(RefreshDeviceInfo(), 1);
    ClearCallLog();
    // Requests go to all kStageCount samplers, but without pixel shaders the flush stops at the
    // blend stage count, 8.
    for (uint32_t s = 0; s < kStageCount; ++s)
        SetSamplerState(s, D3DSAMP_ADDRESSU, 3);
    FlushAllStates();
    EXPECT_EQ(CallsNamed("SetSamplerState").size(), 8u) << "MaxTextureBlendStages samplers";
}

// A caller that set textures and shaders behind the driver's back (as a state block's Apply
// does) forgets the record: the device then holds what the record says, none, so a later bind
// of none through the driver, which the record skips, leaves none bound.
TEST_F(GraphicsStateCacheTest, ForgettingTheRecordLeavesTheDeviceWithNoTextureOrShaderItDidNotKnow)
{
    alignas(4) unsigned char storage[32];
    Raster* r = Raster::Init(storage, 4, 4, 1, kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(r, nullptr);
    const std::string vsCode = TestShaders::ShaderCode(true), psCode = TestShaders::ShaderCode(false);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(Device()->CreateVertexShader(reinterpret_cast<const uint32_t*>(vsCode.data()), &vs), D3D_OK);
    ASSERT_EQ(Device()->CreatePixelShader(reinterpret_cast<const uint32_t*>(psCode.data()), &ps), D3D_OK);
    ASSERT_EQ(Driver().shadow.textures[1], nullptr);
    ASSERT_EQ(Driver().shadow.vertexShader, nullptr);
    // These three calls bypass the driver, so its shadow still says that nothing is bound while
    // the device holds all three objects.
    Device()->SetTexture(1, r->Texture());
    Device()->SetVertexShader(vs);
    Device()->SetPixelShader(ps);
    InvalidateDeviceShadow();
    EXPECT_EQ(Mirror().textures[1], nullptr);
    EXPECT_EQ(Mirror().vertexShader, nullptr);
    EXPECT_EQ(Mirror().pixelShader, nullptr);
    EXPECT_EQ(Driver().shadow.textures[1], nullptr);
    EXPECT_EQ(Driver().shadow.vertexShader, nullptr);
    EXPECT_EQ(Driver().shadow.pixelShader, nullptr);
    // The shadow says null and the call is skipped, which is right only because
    // InvalidateDeviceShadow has really cleared the device.
    EXPECT_EQ(SetTexture(1, nullptr), 0);
    EXPECT_EQ(Mirror().textures[1], nullptr);
    // The record and the device agree again: a bind through the driver reaches the device.
    EXPECT_EQ(SetTexture(1, r), D3D_OK);
    EXPECT_EQ(Mirror().textures[1], r->Texture());
    r->Release();
    vs->Release();
    ps->Release();
}

TEST_F(GraphicsStateCacheTest, RestoreAfterResetResendsDefaultsAndKeepsEarlierRequests)
{
    // Two kinds of request cross the reset: CULLMODE has been flushed and ZFUNC has not. Both must
    // reach the new device with their requested values.
    SetRenderState(D3DRS_CULLMODE, 3);
    FlushAllStates();
    SetRenderState(D3DRS_ZFUNC, 2); // requested before the reset, not yet flushed
    ASSERT_EQ(ResetLikeTheDevice(), D3D_OK);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 3u) << "the requested value, not the default";
    EXPECT_EQ(Mirror().renderStates[D3DRS_SRCBLEND], 5u);
    EXPECT_EQ(Mirror().stageStates[3][D3DTSS_TEXCOORDINDEX], 3u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_ZFUNC], 2u);
    // ZFUNC is 23, so its bit is 16 in word 0. The restore sends the value without using up the
    // request.
    const uint32_t bit = 1u << ((D3DRS_ZFUNC - 7) & 31);
    EXPECT_EQ(Driver().requested.renderPending[(D3DRS_ZFUNC - 7) >> 5] & bit, bit) << "still pending";
}

} // namespace

namespace {

// Works on the driver data alone, so it needs no fixture and no device.
TEST(DriverLightState, SettersStoreTheirValuesAndSetTheirChangedBits)
{
    ResetDriverState();
    EXPECT_TRUE(Driver().shadow.ff.globalColourIdentity);
    EXPECT_EQ(Driver().shadow.ff.globalColourScale[3], 1.0f);
    Driver().changed = 0;

    SetAmbientColour(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(Driver().shadow.ff.ambient[2], 0.3f);
    EXPECT_EQ(Driver().changed, kChangedAmbient);

    Light a{}, b{};
    // Lights are counted by type: b belongs to group 1, while a keeps type 0 and adds to the total
    // alone.
    b.type = 1;
    SetLightSlot(2, &a);
    SetLightSlot(7, &b);
    SetLightSlot(8, &a); // no ninth slot
    EXPECT_EQ(Driver().shadow.ff.lights[2], &a);
    EXPECT_EQ(Driver().shadow.ff.lights[7], &b);
    // The bits accumulate until someone clears them, so the ambient bit from before is still set.
    // Slot 8 was refused and leaves no bit.
    EXPECT_EQ(Driver().changed, kChangedAmbient | (kChangedLight0 << 2) | (kChangedLight0 << 7));
    EXPECT_EQ(GetLightGroups().total, 2u);
    EXPECT_EQ(GetLightGroups().count[1], 1u);
    // A null light empties the slot and takes its light out of the groups.
    SetLightSlot(2, nullptr);
    EXPECT_EQ(GetLightGroups().total, 1u);

    Driver().changed = 0;
    SetGlobalColourScale(1, 1, 1, 0.5f);
    EXPECT_FALSE(Driver().shadow.ff.globalColourIdentity);
    EXPECT_EQ(Driver().shadow.ff.globalColourScale[3], 0.5f);
    EXPECT_EQ(Driver().changed, kChangedGlobalColourScale);
    // The identity flag follows the values, so it returns once all four are 1 again.
    SetGlobalColourScale(1, 1, 1, 1);
    EXPECT_TRUE(Driver().shadow.ff.globalColourIdentity);
    // Slot 7 still points at b, a local variable, so the driver data must be cleared before the
    // test returns.
    ResetDriverState();
}

} // namespace

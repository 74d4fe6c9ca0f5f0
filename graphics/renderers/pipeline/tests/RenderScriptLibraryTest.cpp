#include "PipelineFixture.h"

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderTypes.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <lauxlib.h>
#include <lua.h>

#include <string>
#include <vector>

using namespace RenderPipeline;

namespace {

// Counts the "Custom" probe: it runs only inside a bound bracket.
void Probe(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    ++*static_cast<int*>(context);
}

uint32_t CountCalls(const char* name)
{
    uint32_t n = 0;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        n += call.name == name ? 1u : 0u;
    return n;
}

const compat::d3d9::Call* LastCall(const char* name)
{
    const compat::d3d9::Call* last = nullptr;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == name)
            last = &call;
    return last;
}

class RenderLibraryTest : public PipelineFixture
{
protected:
    // A pipeline with colour targets c0-c4 (format 21) and depth targets d (D24S8), whose
    // main pass runs body with the probe plugged in as Custom.probe.
    void Pipeline(const std::string& body)
    {
        RegisterPass("{ c0 = {21, 64}, c1 = {21, 64}, c2 = {21, 64}, c3 = {21, 64}, c4 = {21, 64}, d = {75, 64} }",
                     body);
        Handle()->Activate(&mRenderer, 0, 0);
        Handle()->SetCustomFunction("probe", &Probe, &mProbes);
        compat::d3d9::ClearCallLog();
    }
    int mProbes = 0;
};

} // namespace

TEST_F(RenderLibraryTest, BeginRBindsTargetsOrFailsUntilEndR)
{
    struct
    {
        const char* mArguments;
        int mProbes;
    } const kCases[] = {
        {"-1", 1},
        {"t.c0", 1},
        {"t.c0, t.c1, t.c2, t.c3, t.d", 1},
        {"t.c0, -1", 0},                         // -1 only first
        {"t.d", 0},                              // no colour target
        {"t.c0, t.d, t.c1", 0},                  // depth not last
        {"t.c0, t.c1, t.c2, t.c3, t.c4", 0},     // five colour targets
        {"", 0},
        {"99", 0},
        {"'c0'", 0},
    };
    for (const auto& c : kCases)
    {
        mProbes = 0;
        Pipeline(std::string("Render.beginR(") + c.mArguments +
                 ") Custom.probe() Render.clear({}) Render.endR() Render.beginR(-1) Custom.probe() Render.endR()");
        DrawMain();
        // The second bracket always binds: a failed one is closed by endR.
        EXPECT_EQ(mProbes, c.mProbes + 1) << c.mArguments;
        EXPECT_FALSE(Record()->mBegun);
    }
}

TEST_F(RenderLibraryTest, BeginRSetsTheViewportFromTheFirstColourTarget)
{
    Pipeline("Render.beginR(t.c0) w, h = Render.screenSize() Render.endR() Render.beginR(-1) w2, h2 = "
             "Render.screenSize() Render.endR() w3 = Render.screenSize()");
    DrawMain();
    EXPECT_EQ(Global("w"), 64);
    EXPECT_EQ(Global("h"), 64);
    EXPECT_EQ(Global("w2"), 1280);
    EXPECT_EQ(Global("h2"), 720);
    EXPECT_TRUE(GlobalIsNil("w3")); // outside a bracket: nothing
}

TEST_F(RenderLibraryTest, ClearTakesItsFlagsFromTheTable)
{
    Pipeline("Render.beginR(t.c0, t.d) Render.clear({ color = 5 }) mark1 = 1 Render.clear({}) mark2 = 1 "
             "Render.clear({ z = true }) Render.endR()");
    DrawMain();
    // {color = 5} is refused, {} clears with no flags; {z = true} on a D24S8 target clears
    // depth and stencil.
    std::vector<uint64_t> flags;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "Clear")
            flags.push_back(call.args[2]);
    EXPECT_EQ(flags, (std::vector<uint64_t>{0, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL}));
}

// color = true clears with the background colour of the viewer the pass draws for; false is
// refused like any other non-colour.
TEST_F(RenderLibraryTest, ClearWithTrueTakesThePassViewersColour)
{
    mPassViewer.SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    Pipeline("Render.beginR(t.c0) Render.clear({ color = false }) Render.clear({ color = true }) Render.endR()");
    DrawMain();
    std::vector<uint64_t> flags;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "Clear")
            flags.push_back(call.args[2]);
    EXPECT_EQ(flags, (std::vector<uint64_t>{D3DCLEAR_TARGET}));
    tz::graphics::Raster* raster = nullptr;
    for (const cPipelineTarget& t : Record()->mTargets)
        if (t.mName == "c0")
            raster = t.mTexture->GetRaster();
    ASSERT_NE(raster, nullptr);
    std::vector<uint32_t> pixels(raster->GetLevelSize(0) / 4);
    ASSERT_TRUE(raster->GetPixels(pixels.data(), 0));
    // (0.2, 0.4, 0.6, 1) is (51, 102, 153, 255) in A8R8G8B8.
    EXPECT_EQ(pixels.front(), 0xFF336699u);
}

// Without a background of the camera (the pass viewer's colour all 0) color = true clears with
// the fallback colour; a camera's colour, even black, wins over it.
TEST_F(RenderLibraryTest, ClearWithTrueFallsBackWhenTheCameraGivesNoColour)
{
    const auto firstPixel = [this]() {
        tz::graphics::Raster* raster = nullptr;
        for (const cPipelineTarget& t : Record()->mTargets)
            if (t.mName == "c0")
                raster = t.mTexture->GetRaster();
        std::vector<uint32_t> pixels(raster ? raster->GetLevelSize(0) / 4 : 0);
        return raster && raster->GetPixels(pixels.data(), 0) ? pixels.front() : 0xDEADBEEFu;
    };
    mPassViewer.SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    Pipeline("Render.beginR(t.c0) Render.clear({ color = true, fallback = RUtil.color(0, 0.2, 0.4, 1) }) Render.endR()");
    DrawMain();
    // (0, 0.2, 0.4, 1) packs as (0, 51, 102, 255): 0xFF003366 in A8R8G8B8.
    EXPECT_EQ(firstPixel(), 0xFF003366u);
    mPassViewer.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    DrawMain();
    EXPECT_EQ(firstPixel(), 0xFF000000u) << "the camera's opaque black is a colour";
}

TEST_F(RenderLibraryTest, ClearWithAColourFillsTheTarget)
{
    Pipeline("Render.beginR(t.c0) Render.clear({ color = RUtil.color(1, 0.5, 0, 1) }) Render.endR()");
    DrawMain();
    const compat::d3d9::Call* clear = LastCall("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->args[2], uint64_t(D3DCLEAR_TARGET));
    // The target's pixels read back: (255, 128, 0, 255) in A8R8G8B8 (0.5 packs as 128 and
    // unpacks as 128/255).
    tz::graphics::Raster* raster = nullptr;
    for (const cPipelineTarget& t : Record()->mTargets)
        if (t.mName == "c0")
            raster = t.mTexture->GetRaster();
    ASSERT_NE(raster, nullptr);
    std::vector<uint32_t> pixels(raster->GetLevelSize(0) / 4);
    ASSERT_TRUE(raster->GetPixels(pixels.data(), 0));
    EXPECT_EQ(pixels.front(), 0xFFFF8000u);
    EXPECT_EQ(pixels.back(), 0xFFFF8000u);
}

TEST_F(RenderLibraryTest, TextureSetsSamplerStatesAndEndRResetsThem)
{
    Pipeline("Render.beginR(-1) Render.texture(16, t.c0) Render.texture(1, t.c0, { clamp = 'clamp' }) "
             "Render.texture(0, t.c0, { filter = 1, magFilter = 2, clamp = true, gammaCorrect = true }) inside()"
             " Render.endR()");
    const compat::d3d9::DeviceMirror& mirror = compat::d3d9::Mirror(tz::graphics::D3DDevice());
    uint32_t seen[6] = {};
    IDirect3DBaseTexture9* bound[2] = {};
    lua_pushlightuserdata(L, seen);
    lua_pushlightuserdata(L, bound);
    lua_pushlightuserdata(L, const_cast<compat::d3d9::DeviceMirror*>(&mirror));
    lua_pushcclosure(
        L,
        [](lua_State* s) {
            auto* out = static_cast<uint32_t*>(lua_touserdata(s, lua_upvalueindex(1)));
            auto* textures = static_cast<IDirect3DBaseTexture9**>(lua_touserdata(s, lua_upvalueindex(2)));
            auto* m = static_cast<const compat::d3d9::DeviceMirror*>(lua_touserdata(s, lua_upvalueindex(3)));
            out[0] = m->samplerStates[0][D3DSAMP_MINFILTER];
            out[1] = m->samplerStates[0][D3DSAMP_MAGFILTER];
            out[2] = m->samplerStates[0][D3DSAMP_MIPFILTER];
            out[3] = m->samplerStates[0][D3DSAMP_ADDRESSU];
            out[4] = m->samplerStates[0][D3DSAMP_SRGBTEXTURE];
            textures[0] = m->textures[0];
            textures[1] = m->textures[1];
            return 0;
        },
        3);
    lua_setglobal(L, "inside");
    DrawMain();
    EXPECT_EQ(seen[0], 1u); // min from "filter"
    EXPECT_EQ(seen[1], 2u); // mag of its own
    EXPECT_EQ(seen[2], 1u); // mip from "filter"
    EXPECT_EQ(seen[3], 3u);
    EXPECT_EQ(seen[4], 1u);
    EXPECT_NE(bound[0], nullptr);
    EXPECT_EQ(bound[1], nullptr); // a string "clamp" refused the call
    // endR: texture none, wrap, linear filters, no sRGB read.
    EXPECT_EQ(mirror.textures[0], nullptr);
    EXPECT_EQ(mirror.samplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_LINEAR));
    EXPECT_EQ(mirror.samplerStates[0][D3DSAMP_MIPFILTER], uint32_t(D3DTEXF_LINEAR));
    EXPECT_EQ(mirror.samplerStates[0][D3DSAMP_ADDRESSU], 1u);
    EXPECT_EQ(mirror.samplerStates[0][D3DSAMP_SRGBTEXTURE], 0u);
}

TEST_F(RenderLibraryTest, ShaderDataPointsRegisteredIdsAtThePipelineStorage)
{
    RegisterShaderDataImmediately(700, 16, nullptr, nullptr);
    RegisterShaderDataImmediately(701, 320, nullptr, nullptr); // 20 vectors
    Pipeline("Render.beginR(-1) Render.shaderData(700, 1, 2, 3) check('a') Render.shaderData(700, 1, 2, 3, 4) "
             "check('b') Render.shaderData(999, 5, 6, 7, 8) check('c') for i = 1, 14 do Render.shaderData(700, i, "
             "0, 0, 0) end check('d') Render.shaderData(700) check('n') Render.shaderData(701, 1, 1, 1, 1) check('e') for i = 1, 18 do "
             "Render.shaderData(700, i, 0, 0, 0) end check('f') Render.shaderData(700, 9, 9, 9, 9) check('g') "
             "Render.shaderData(700) check('h') Render.endR() check('i')");
    cLuaRenderPipeline* p = Record();
    static std::string log;
    log.clear();
    lua_pushlightuserdata(L, p);
    lua_pushcclosure(
        L,
        [](lua_State* s) {
            auto* pipe = static_cast<cLuaRenderPipeline*>(lua_touserdata(s, lua_upvalueindex(1)));
            const void* v700 = GetShaderData(700);
            const void* v701 = GetShaderData(701);
            auto index = [&](const void* v) {
                if (!v)
                    return std::string("-");
                return std::to_string(static_cast<const float(*)[4]>(v) - &pipe->mShaderData[0]);
            };
            log += std::string(lua_tostring(s, 1)) + index(v700) + "/" + index(v701) + " ";
            return 0;
        },
        1);
    lua_setglobal(L, "check");
    DrawMain();
    // a: 4 numbers after the id are needed; b: vector 0; c: an unregistered id is refused;
    // d: 15 vectors used; n: the id alone points at the next free vector without copying;
    // e: 701 wants 20 of the 17 left, refused; f: 15 + 18 = 33, the last one refused; g: a
    // 33rd vector is refused; h: no vector left for the id's 16 bytes, refused; i: endR
    // restores the unset values.
    EXPECT_EQ(log, "a-/- b0/- c0/- d14/- n15/- e15/- f31/- g31/- h31/- i-/- ");
    EXPECT_FLOAT_EQ(p->mShaderData[0][3], 4.0f);
    EXPECT_FLOAT_EQ(p->mShaderData[31][0], 17.0f);
}

TEST_F(RenderLibraryTest, ScissorIsSwitchedOffAgainByTheBracketThatSwitchedItOn)
{
    Pipeline("Render.beginR(-1) Render.scissor(10, 20, 100, 50.7) on = 1 Render.endR()");
    const compat::d3d9::DeviceMirror& mirror = compat::d3d9::Mirror(tz::graphics::D3DDevice());
    DrawMain();
    const compat::d3d9::Call* rect = LastCall("SetScissorRect");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(mirror.scissor.left, 10);
    EXPECT_EQ(mirror.scissor.top, 20);
    EXPECT_EQ(mirror.scissor.right, 110);
    EXPECT_EQ(mirror.scissor.bottom, 70);
    EXPECT_EQ(mirror.renderStates[D3DRS_SCISSORTESTENABLE], 0u); // off after endR
    bool switchedOn = false;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        switchedOn |= call.name == "SetRenderState" && call.args[0] == D3DRS_SCISSORTESTENABLE && call.args[1] == 1;
    EXPECT_TRUE(switchedOn);
}

TEST_F(RenderLibraryTest, SetGlobalStateTakesOnlyStatesOfTheCache)
{
    Pipeline("Render.beginR(-1) Render.setGlobalState(27, 1) Render.setGlobalState(5000, 1) "
             "Render.setGlobalState(6, 1) Render.setGlobalState(-3, 1) Render.setGlobalState(209, 7) Render.endR()");
    tz::graphics::Driver().requested.renderStates[27] = 0;
    tz::graphics::Driver().requested.renderStates[209] = 0;
    DrawMain();
    EXPECT_EQ(tz::graphics::Driver().requested.renderStates[27], 1u);
    EXPECT_EQ(tz::graphics::Driver().requested.renderStates[209], 7u);
}

TEST_F(RenderLibraryTest, CopyTextureOnlyOutsideABracket)
{
    Pipeline("Render.copyTexture(-1, -1) Render.beginR(-1) Render.copyTexture(-1, t.c0) Render.endR()");
    DrawMain();
    EXPECT_EQ(CountCalls("StretchRect"), 0u);
    Pipeline("Render.copyTexture(-1, t.c0)");
    DrawMain();
    EXPECT_EQ(CountCalls("StretchRect"), 1u);
}

// The back buffer of a copy is the pass viewer's colour target, whatever target the last
// bracket left bound: here c1 is bound last and the pass draws into c4.
TEST_F(RenderLibraryTest, CopyTextureToTheBackBufferReachesThePassViewersTarget)
{
    Pipeline("Render.beginR(t.c0) Render.clear({ color = RUtil.color(1, 0, 0, 1) }) Render.endR() "
             "Render.beginR(t.c1) Render.clear({ color = RUtil.color(0, 0, 1, 1) }) Render.endR() "
             "Render.copyTexture(t.c0, -1)");
    auto raster = [this](const char* name) -> tz::graphics::Raster* {
        for (const cPipelineTarget& t : Record()->mTargets)
            if (t.mName == name)
                return t.mTexture->GetRaster();
        return nullptr;
    };
    tz::graphics::Raster* target = raster("c4");
    ASSERT_NE(target, nullptr);
    mPassViewer.SetColorTarget(target);
    DrawMain();
    std::vector<uint32_t> pixels(target->GetLevelSize(0) / 4);
    ASSERT_TRUE(target->GetPixels(pixels.data(), 0));
    EXPECT_EQ(pixels.front(), 0xFFFF0000u);
    ASSERT_TRUE(raster("c1")->GetPixels(pixels.data(), 0));
    EXPECT_EQ(pixels.front(), 0xFF0000FFu) << "the target bound last keeps its own picture";
    mPassViewer.SetColorTarget(nullptr);
}

// What a layer draws inside "beginR(-1)" (here a clear straight through the device, as the UI
// and the Flash layer draw) reaches the back buffer with the automatic depth-stencil surface,
// not the target the scene's bracket left bound.
void ClearThroughTheDevice(void*, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    tz::graphics::D3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFFFF0000u, 1.0f, 0);
}

TEST_F(RenderLibraryTest, BeginRWithoutTargetsBindsTheBackBufferAndTheAutomaticDepthStencil)
{
    Pipeline("Render.beginR(t.c0, t.d) Render.clear({ color = RUtil.color(0, 0, 1, 1) }) Render.endR() "
             "Render.beginR(-1) Custom.layer() Render.endR()");
    Handle()->SetCustomFunction("layer", &ClearThroughTheDevice, nullptr);
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    // Once through the pass viewer's targets (the back buffer), once with a pass viewer that
    // has none.
    for (const bool viewerTargets : {true, false})
    {
        if (!viewerTargets)
        {
            mPassViewer.SetColorTarget(nullptr);
            mPassViewer.SetDepthTarget(nullptr);
        }
        ASSERT_EQ(driver.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
        DrawMain();
        std::vector<uint32_t> pixels(driver.backBuffer.width * driver.backBuffer.height);
        ASSERT_TRUE(driver.backBuffer.GetPixels(pixels.data(), 0));
        EXPECT_EQ(pixels.front(), 0xFFFF0000u) << viewerTargets;
        EXPECT_EQ(pixels.back(), 0xFFFF0000u) << viewerTargets;
        tz::graphics::Raster* c0 = nullptr;
        for (const cPipelineTarget& t : Record()->mTargets)
            c0 = t.mName == "c0" ? t.mTexture->GetRaster() : c0;
        ASSERT_NE(c0, nullptr);
        std::vector<uint32_t> scene(c0->GetLevelSize(0) / 4);
        ASSERT_TRUE(c0->GetPixels(scene.data(), 0));
        EXPECT_EQ(scene.front(), 0xFF0000FFu) << "the scene's target keeps its picture";
        IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(driver.device->GetDepthStencilSurface(&depth), D3D_OK);
        EXPECT_EQ(depth, driver.depthBuffer.Surface()) << viewerTargets;
        depth->Release();
    }
    mPassViewer.SetColorTarget(&driver.backBuffer);
    mPassViewer.SetDepthTarget(&driver.depthBuffer);
}

// On screen, the targets are let go when the device is about to reset (a reset needs every
// default-pool resource gone) and made again, at the back buffer's size, before the next pass.
TEST_F(RenderLibraryTest, TargetsGoBeforeADeviceResetAndComeBackForTheNextPass)
{
    Zo::Messaging::MessageServer server;
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    Run("Render.Register('screen', { onRegisterOrChange = function() return { half = {21, -1} } end, "
        "render = { main = function(t) Render.beginR(t.half) Render.endR() end } })");
    IGameRenderPipeline* handle = Handle("screen");
    ASSERT_NE(handle, nullptr);
    handle->Activate(&mRenderer, 0, 0);
    auto half = [this]() { return Record("screen")->mTargets.at(0).mTexture; };
    ASSERT_NE(half(), nullptr);
    EXPECT_EQ(half()->GetRaster()->width, 640u); // half of 1280
    server.Send(kMsgDeviceBeforeReset, nullptr);
    EXPECT_EQ(half(), nullptr);
    DrawMain("screen");
    ASSERT_NE(half(), nullptr);
    EXPECT_EQ(half()->GetRaster()->width, 640u);
    handle->Deactivate();
    server.Send(kMsgDeviceBeforeReset, nullptr); // no longer listening
    Zo::Messaging::SetMessageServer(previous);
}

TEST_F(RenderLibraryTest, ColorPacksComponentsAsBytes)
{
    Run("red = RUtil.color(1, 0, 0, 1) big = RUtil.color(2.0, 0, 0, -1) none = RUtil.color(1, 0, 0) "
        "nan = RUtil.color(0/0, 1, 0, 0)");
    lua_getglobal(L, "red");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)), 0xFF0000FFu);
    lua_getglobal(L, "big");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)), 0xFFu);
    lua_getglobal(L, "nan");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)), 0xFF00u); // NaN packs as 0
    lua_pop(L, 3);
    EXPECT_TRUE(GlobalIsNil("none"));
}

TEST_F(RenderLibraryTest, LastBakeIsEmptyBeforeAnyBake)
{
    Pipeline("bake1 = Render.lastBake()");
    Run("outside = Render.lastBake()");
    DrawMain();
    lua_getglobal(L, "bake1");
    EXPECT_STREQ(lua_tostring(L, -1), "");
    lua_pop(L, 1);
    EXPECT_TRUE(GlobalIsNil("outside"));
    mBlocks.mLastBakeId = 0x1234ABu;
    Run("bake1 = nil");
    DrawMain();
    lua_getglobal(L, "bake1");
    EXPECT_STREQ(lua_tostring(L, -1), "0x001234ab");
    lua_pop(L, 1);
}

namespace {

// A model world's draw layer that records its calls.
class cWorldLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        mFlags = flags;
        mOrder = order;
        mViewer = viewers[0];
        ++mCalls;
    }
    uint32_t mFlags = 99, mOrder = 0;
    IViewer* mViewer = nullptr;
    int mCalls = 0;
};
cWorldLayer gWorld;

} // namespace

TEST_F(RenderLibraryTest, DrawModelsDrawsAKnownWorldInsideABracket)
{
    RenderLuaServices().mFindWorldLayer = [](uintptr_t world) -> IRenderLayer* {
        return world == 0x5000 ? &gWorld : nullptr;
    };
    gWorld = {};
    lua_pushlightuserdata(L, reinterpret_cast<void*>(0x5000));
    lua_setglobal(L, "world");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(0x6000));
    lua_setglobal(L, "stranger");
    Pipeline("Render.drawModels(world) Render.beginR(-1) Render.drawModels(stranger) Render.drawModels(world, 'x') "
             "Render.drawModels(world) Render.drawModels(world, 6) Render.endR()");
    DrawMain();
    EXPECT_EQ(gWorld.mCalls, 2);
    EXPECT_EQ(gWorld.mFlags, 6u);
    EXPECT_EQ(gWorld.mOrder, 41u);
    EXPECT_EQ(gWorld.mViewer, Record()->mViewer);
    RenderLuaServices().mFindWorldLayer = nullptr;
}

namespace {

// A layer of another owner (the UI layer manager's, say), counting its draws.
class cOtherLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override { ++mDraws; }
    int32_t mRefCount = 1;
    int mDraws = 0;
};

} // namespace

TEST_F(RenderLibraryTest, ALayerAPipelineTookThePlaceOfComesBackWhenThePipelineGoes)
{
    // "ui" is render type 33: the pipeline's pass takes the place of the layer there, and the
    // layer is back in its place, with its value and flags, once the pipeline is deactivated.
    cOtherLayer other;
    mRenderer.SetLayer(&other, 33, 7);
    mRenderer.ClearLayerFlags(33, ~0u);
    mRenderer.SetLayerFlags(33, 0x5u);
    Run("Render.Register('over', { onRegisterOrChange = function() return {} end, "
        "render = { ui = function(t) end, main = function(t) end } })");
    IGameRenderPipeline* handle = Handle("over");
    ASSERT_NE(handle, nullptr);
    handle->Activate(&mRenderer, 0, 0);
    EXPECT_NE(mRenderer.GetLayer(33), &other);
    EXPECT_EQ(other.mRefCount, 2); // the renderer let it go, the pipeline keeps it
    handle->Deactivate();
    EXPECT_EQ(mRenderer.GetLayer(33), &other);
    EXPECT_EQ(mRenderer.GetLayerFlags(33), 0x5u);
    cRenderer::LayerRecord record;
    bool found = false;
    for (uint32_t i = 0; mRenderer.GetLayerRecordAt(i, record); ++i)
        if (record.mOrder == 33)
        {
            found = true;
            EXPECT_EQ(record.mValue, 7u);
        }
    EXPECT_TRUE(found);
    // A render type that had no layer before has none after.
    EXPECT_EQ(mRenderer.GetLayer(RenderTypeFromName("main")), nullptr);
    mRenderer.RemoveLayer(33);
    EXPECT_EQ(other.mRefCount, 1);
}

// A pass of 20 render script calls (bracket, clear, textures, shader data, rectangles) run
// through the Lua "Render" table against the same work called in C++; FloatToHalf over a
// million floats against the compiler's F16C conversion.
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/LuaRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"

#include "graphics/renderers/pipeline/tests/support/HeadlessRenderWorld.h"

#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/renderer/draw/ScreenQuads.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>
#include <cpuid.h>
#include <immintrin.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace RenderPipeline;

// The 20 calls of the pass.
const char* const kPass =
    "Render.beginR(t.c0) "
    "Render.clear({ color = red, z = true }) "
    "Render.texture(0, t.c1) Render.texture(1, t.c1, { clamp = true }) Render.texture(2, t.c1, { filter = 1 }) "
    "Render.shaderData(677, 1, 2, 3, 4) Render.shaderData(689, 1, 0, 0, 1) Render.shaderData(696, 0, 0, 1, 0) "
    "Render.shaderData(717, 1, 1, 1, 1) "
    "Render.drawRect(t.c1, -1, -1, 1, 1, red, 'quad') Render.drawRect(t.c1, 0, 0, 1, 1, red, 'quad') "
    "Render.drawPixelRect(t.c1, 0, 0, 64, 64, red, 'quad') Render.drawPixelRect(t.c1, 64, 0, 64, 64, red, 'quad') "
    "Render.scissor(0, 0, 128, 128) Render.setGlobalState(27, 1) Render.setGlobalState(27, 0) "
    "Render.screenSize() RUtil.color(1, 0, 0, 1) RUtil.color(0, 1, 0, 1) "
    "Render.endR()";

// World shared by the two pass benchmarks. Building it runs a script that registers the pipeline
// "bench", finds that pipeline by name and activates it. A script error or a failed look-up aborts
// the process, because neither pass could run without the pipeline.
struct cWorld : cHeadlessRenderWorld
{
    IGameRenderPipeline* mHandle = nullptr;

    cWorld() : cHeadlessRenderWorld(640, 480)
    {
        // The pass text becomes the body of render.main, so the t it uses is that function's
        // argument. The global red is set outside the function, so the pass reuses it instead of
        // making the colour again.
        const std::string script = std::string("red = RUtil.color(1, 0, 0, 1) local P P = { onRegisterOrChange = "
                                               "function() return { c0 = {21, 256}, c1 = {21, 64} } end, render = { "
                                               "main = function(t) ") +
                                   kPass + " end } } Render.Register('bench', P)";
        // luaL_dostring returns nonzero for a syntax error as well as for an error while running.
        if (luaL_dostring(L, script.c_str()) != 0)
            std::abort();
        // This must follow the script, whose last statement registers the name.
        mHandle = FindRenderPipeline(NameId("bench"));
        if (!mHandle)
            std::abort();
        mHandle->Activate(&mRenderer, 0, 0);
    }
};

cWorld& World()
{
    // Created on first use and kept until the process ends, so both benchmarks work on the same
    // pipeline and no destructor runs at exit.
    static cWorld* world = new cWorld;
    return *world;
}

void BM_ScriptPass(benchmark::State& state)
{
    cWorld& w = World();
    IViewer* viewers[4] = {&w.mPassViewer, nullptr, nullptr, nullptr};
    for (auto _ : state)
        w.mHandle->Render(0, 16, viewers, nullptr);
    // 20 is the number of calls in kPass and must change with it, here and in the native
    // benchmark.
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_ScriptPass);

// The same work without Lua: what the 20 calls end in.
void BM_NativePass(benchmark::State& state)
{
    cWorld& w = World();
    // This is the pipeline that the script registered, so World() has to run first.
    cLuaRenderPipeline* p = FindRegisteredPipeline("bench");
    cViewer& v = *p->mViewer;
    // The two targets may stand in either order in mTargets, so each is picked by name, not by
    // index.
    cTexture* c0 = p->mTargets[0].mName == "c0" ? p->mTargets[0].mTexture : p->mTargets[1].mTexture;
    cTexture* c1 = p->mTargets[0].mName == "c1" ? p->mTargets[0].mTexture : p->mTargets[1].mTexture;
    Materials::cMaterial* quad = w.mMaterials->GetMaterial(NameId("quad"));
    const float red[4] = {1, 0, 0, 1};
    // Row i holds the four values the script passes for ids[i] below; row 0, for example, goes
    // with 677.
    float data[4][4] = {{1, 2, 3, 4}, {1, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}};
    for (auto _ : state)
    {
        // Each iteration starts again from the pass viewer's state and then redirects drawing to
        // c0. Copying after the redirect could undo it.
        v.CopyFrom(w.mPassViewer, false, false);
        v.SetRenderTargetTexture(c0, true, 0);
        // Paired with the pop of the same name further down; the shader data is set between the
        // two.
        PushShaderDataScope("native");
        v.SetClearColor(1, 0, 0, 1);
        v.ClearTargets(IViewer::kClearColour | IViewer::kClearDepth);
        for (uint32_t stage = 0; stage < 3; ++stage)
        {
            tz::graphics::SetTexture(stage, c1->GetRaster());
            // Address mode 3 is D3DTADDRESS_CLAMP, for the script's clamp = true on stage 1; the
            // other stages wrap. Stage 2 likewise gets filter 1, as in the script.
            Materials::SetSamplerStateNow(stage, D3DSAMP_ADDRESSU, stage == 1 ? 3 : 1);
            Materials::SetSamplerStateNow(stage, D3DSAMP_MINFILTER, stage == 2 ? 1 : 2);
        }
        const uint32_t ids[4] = {677, 689, 696, 717};
        for (int i = 0; i < 4; ++i)
            SetShaderData(ids[i], data[i], true);
        // EndUpdate is called only when BeginUpdate succeeded. The left edges are -1, -0.75, -0.5
        // and -0.25 with a width of 0.25, so the rectangles stand side by side.
        for (int i = 0; i < 4; ++i)
            if (v.BeginUpdate())
            {
                const float corner[2] = {-1.0f + 0.25f * float(i), -1}, size[2] = {0.25f, 0.25f};
                Materials::DrawScreenRect(c1, quad, red, corner, size, nullptr);
                v.EndUpdate();
            }
        p->EnableScissor(0, 0, 128, 128);
        tz::graphics::SetRenderState(27, 1);
        tz::graphics::SetRenderState(27, 0);
        int32_t rect[4];
        v.GetViewportRect(rect);
        benchmark::DoNotOptimize(rect);
        PopShaderDataScope("native");
        for (uint32_t stage = 0; stage < 3; ++stage)
            tz::graphics::SetTexture(stage, nullptr);
        // The bracket was opened with direct viewer calls and not through Render.beginR, so these
        // flags are set by hand before EndBracket runs.
        p->mScissorOn = true;
        p->mBegun = true;
        p->EndBracket();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_NativePass);

std::vector<float> Floats()
{
    // The fixed seed gives both conversion benchmarks the same input.
    std::mt19937 random(5);
    // The range goes past 65504, the largest finite half, so some inputs overflow.
    std::uniform_real_distribution<float> value(-70000.0f, 70000.0f);
    std::vector<float> out(1000000);
    // About half the values are scaled to magnitudes below 0.7, which brings in small exponents
    // and a few results under the smallest normal half, 2^-14.
    for (float& f : out)
        f = value(random) * (random() % 2 ? 1.0f : 1e-5f);
    return out;
}

void BM_FloatToHalf(benchmark::State& state)
{
    const std::vector<float> in = Floats();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = GameRender::FloatToHalf(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_FloatToHalf)->Unit(benchmark::kMillisecond);

// The attribute allows F16C instructions in this function alone, without building the whole file
// for them. The caller must check the processor first, or the call may hit an illegal instruction.
__attribute__((target("f16c"))) void ConvertF16C(const float* in, uint16_t* out, size_t n)
{
    size_t i = 0;
    // Four floats become four halves in the low 64 bits, which is what the 8-byte store writes.
    // The condition keeps the load inside the input.
    for (; i + 4 <= n; i += 4)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_cvtps_ph(_mm_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT));
    // Converts the last n % 4 values; with a million inputs none are left over.
    for (; i < n; ++i)
        out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_NEAREST_INT);
}

void BM_F16CReference(benchmark::State& state)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 reports F16C in ECX. The call returns 0 if the leaf is not supported, and then
    // c must not be relied on.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_F16C))
    {
        state.SkipWithError("no F16C on this processor");
        return;
    }
    const std::vector<float> in = Floats();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        ConvertF16C(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_F16CReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

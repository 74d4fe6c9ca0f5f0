#include "PipelineFixture.h"

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"

#include "graphics/core/textures/Texture.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "compat/d3d9/D3D9Control.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "testing/paths/TestPaths.h"

#include <lua.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace RenderPipeline;

namespace {

std::string SampleScript()
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Scripts/luaclient/RenderPipelines.lua",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Note(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    static_cast<std::vector<std::string>*>(context)->push_back("call");
}

} // namespace

TEST_F(PipelineFixture, TheShippedDefaultPipelineRegistersAndDraws)
{
    const std::string script = SampleScript();
    ASSERT_FALSE(script.empty());
    Run(script);
    IGameRenderPipeline* handle = Handle("default");
    ASSERT_NE(handle, nullptr);
    std::vector<std::string> names;
    std::vector<uint32_t> ids;
    handle->ListOptions(names, ids);
    EXPECT_EQ(names, (std::vector<std::string>{"GrayScale", "RedTinge", "bloom", "drawUI", "shadows"}));
    handle->Activate(&mRenderer, 0, 0);
    cLuaRenderPipeline* p = Record("default");
    ASSERT_EQ(p->mTargets.size(), 3u);
    for (const cPipelineTarget& t : p->mTargets)
    {
        ASSERT_NE(t.mTexture, nullptr) << t.mName;
        const uint32_t width = t.mTexture->GetRaster()->width;
        if (t.mName == "depth") {
            EXPECT_EQ(t.mKind, kKindDepth);
        }
        EXPECT_EQ(width, t.mName == "bloomHalf" ? 640u : 1280u) << t.mName;
    }
    cRenderer::LayerRecord layer;
    std::vector<uint32_t> orders;
    for (uint32_t i = 0; mRenderer.GetLayerRecordAt(i, layer); ++i)
        orders.push_back(layer.mOrder);
    EXPECT_EQ(orders, (std::vector<uint32_t>{0, 3, 16, 18, 33}));

    std::vector<std::string> models, ui, shadows, global, local;
    handle->SetCustomFunction("renderModels", &Note, &models);
    handle->SetCustomFunction("drawUI", &Note, &ui);
    handle->SetCustomFunction("renderGlobalShadows", &Note, &shadows);
    handle->SetCustomFunction("renderGlobalLights", &Note, &global);
    handle->SetCustomFunction("renderLocalLights", &Note, &local);
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    const int top = lua_gettop(L);
    for (uint32_t type : {0u, 3u, 16u, 18u, 33u})
        handle->Render(0, type, viewers, nullptr);
    EXPECT_EQ(models.size(), 1u);
    EXPECT_EQ(ui.size(), 1u);
    EXPECT_EQ(shadows.size(), 1u);
    EXPECT_EQ(global.size(), 1u);
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(lua_gettop(L), top);
    // Switching the UI off takes effect on the next frame without a rebuild.
    handle->SetOption(NameId("drawUI"), false);
    handle->Render(0, 33, viewers, nullptr);
    EXPECT_EQ(ui.size(), 1u);
    // "bloom" rebuilds: its half-size target goes.
    handle->SetOption(NameId("bloom"), false);
    EXPECT_EQ(Record("default")->mTargets.size(), 2u);
}

namespace {

uint32_t CountCalls(const char* name)
{
    uint32_t n = 0;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        n += call.name == name ? 1u : 0u;
    return n;
}

} // namespace

// The game graphics hub switches its "GrayScale" screen effect by the name's case-folded FNV-1
// id: the shipped pipeline has it as an option, off at first. Off, the lit scene is copied to
// the screen (and to nothing else: no stage reads the bloom target); on, it reaches the screen
// through the grey-screen material instead of the copy, and off again it is copied as before,
// frame by frame without a rebuild.
TEST_F(PipelineFixture, TheShippedDefaultPipelinesGreyScaleOptionDrawsTheSceneThroughTheGreyMaterial)
{
    Run(SampleScript());
    IGameRenderPipeline* handle = Handle("default");
    ASSERT_NE(handle, nullptr);
    handle->Activate(&mRenderer, 0, 0);
    const uint32_t grey = Zo::StdC::FNV1HashString8NoCase("GrayScale");
    EXPECT_FALSE(handle->GetOption(grey));
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    const size_t targets = Record("default")->mTargets.size();
    auto lightsPassCopies = [&] {
        compat::d3d9::ClearCallLog();
        handle->Render(0, 18, viewers, nullptr);
        return CountCalls("StretchRect");
    };
    EXPECT_EQ(lightsPassCopies(), 1u);
    handle->SetOption(grey, true);
    EXPECT_TRUE(handle->GetOption(grey));
    EXPECT_EQ(Record("default")->mTargets.size(), targets) << "no rebuild";
    EXPECT_EQ(lightsPassCopies(), 0u);
    handle->SetOption(grey, false);
    EXPECT_EQ(lightsPassCopies(), 1u);
}

// The hub's "RedTinge" screen effect likewise: the shipped pipeline has it as an option, off at
// first; on, the lit scene reaches the screen through the red-tinge material instead of the
// copy; with "GrayScale" on as well the grey screen is drawn alone (no copy still), and off
// again the scene is copied as before.
TEST_F(PipelineFixture, TheShippedDefaultPipelinesRedTingeOptionDrawsTheSceneThroughTheTingeMaterial)
{
    Run(SampleScript());
    IGameRenderPipeline* handle = Handle("default");
    ASSERT_NE(handle, nullptr);
    handle->Activate(&mRenderer, 0, 0);
    const uint32_t tinge = Zo::StdC::FNV1HashString8NoCase("RedTinge");
    const uint32_t grey = Zo::StdC::FNV1HashString8NoCase("GrayScale");
    EXPECT_FALSE(handle->GetOption(tinge));
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    const size_t targets = Record("default")->mTargets.size();
    auto lightsPassCopies = [&] {
        compat::d3d9::ClearCallLog();
        handle->Render(0, 18, viewers, nullptr);
        return CountCalls("StretchRect");
    };
    EXPECT_EQ(lightsPassCopies(), 1u);
    handle->SetOption(tinge, true);
    EXPECT_TRUE(handle->GetOption(tinge));
    EXPECT_EQ(Record("default")->mTargets.size(), targets) << "no rebuild";
    EXPECT_EQ(lightsPassCopies(), 0u);
    handle->SetOption(grey, true);
    EXPECT_EQ(lightsPassCopies(), 0u);
    handle->SetOption(grey, false);
    handle->SetOption(tinge, false);
    EXPECT_EQ(lightsPassCopies(), 1u);
}

namespace {

struct cNamedCall
{
    std::vector<std::string>* mLog;
    std::string mName;
};

void NoteName(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    auto* call = static_cast<cNamedCall*>(context);
    call->mLog->push_back(call->mName);
}

} // namespace

// A frame of the shipped pipeline calls each stage the game graphics hub plugs in once, in the
// frame's order (camera and statistics, the scene, what lies above it, the gamma ramp and the
// statistics' end), all but the Flash UI, which draws as a render layer of its own.
TEST_F(PipelineFixture, TheShippedDefaultPipelineCallsEachStageOfTheHubOnceAFrameInOrder)
{
    Run(SampleScript());
    IGameRenderPipeline* handle = Handle("default");
    ASSERT_NE(handle, nullptr);
    handle->Activate(&mRenderer, 0, 0);
    // The hub's stages, as it plugs them in, and the two add-on stages.
    const char* const kStages[] = {
        "renderModels", "renderModelsDebug", "renderGlobalShadows", "renderGlobalLights", "renderLocalLights",
        "renderWater", "renderGrass", "renderDecals", "renderAuras", "setMinimapData", "buildMinimap",
        "renderMinimapFloor", "renderMinimapMarkers", "gammaRamp", "setupCamera", "saveMap", "drawStateMachine",
        "DrawBlocksMode", "DrawDebug", "setStencilRef", "renderFlashUI", "renderWebView", "beginStats", "endStats",
        "tickTelemetry", "renderArrow", "renderHighlight", "setupDebugSD", "renderOccluders", "renderEffectsMain",
        "drawUI"};
    std::vector<std::string> log;
    std::vector<cNamedCall> calls;
    calls.reserve(std::size(kStages));
    for (const char* name : kStages)
        calls.push_back({&log, name});
    for (cNamedCall& call : calls)
        handle->SetCustomFunction(call.mName.c_str(), &NoteName, &call);
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    for (uint32_t type : {0u, 3u, 16u, 18u, 33u})
        handle->Render(0, type, viewers, nullptr);
    const std::vector<std::string> expected = {
        "setupCamera", "beginStats", "setupDebugSD", "setMinimapData", "buildMinimap",     // clear (0)
        "renderGlobalShadows",                                                             // shadow map (3)
        "setStencilRef", "renderModels", "renderGrass", "renderWater", "renderDecals",     // main (16)
        "renderAuras", "renderEffectsMain", "renderOccluders", "renderModelsDebug", "DrawBlocksMode",
        "drawStateMachine", "DrawDebug", "renderArrow",
        "renderGlobalLights", "renderLocalLights",                                         // lights (18)
        "renderHighlight", "renderMinimapFloor", "renderMinimapMarkers", "drawUI",         // above (33)
        "renderWebView", "gammaRamp", "endStats", "tickTelemetry", "saveMap"};
    EXPECT_EQ(log, expected);
}

namespace {

// Notes each call by its name and the render pass of the viewer it draws through.
struct sNoted
{
    std::vector<std::string>* mLog;
    const char* mName;
};
void NotePass(void* context, uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*)
{
    const auto* noted = static_cast<const sNoted*>(context);
    const auto* viewer = viewers ? dynamic_cast<const cViewer*>(viewers[0]) : nullptr;
    noted->mLog->push_back(std::string(noted->mName) + " " + std::to_string(viewer ? viewer->GetPassNumber() : -1));
}

// The editor's render hook on one of its layers, where it draws the creature: it leaves the
// frame's viewer in its pass 2, as its layer 29 does.
class cEditorHookLayer final : public IRenderLayer
{
public:
    explicit cEditorHookLayer(std::vector<std::string>& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void Render(uint32_t, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        mLog.push_back("creature " + std::to_string(order));
        if (auto* viewer = viewers ? dynamic_cast<cViewer*>(viewers[0]) : nullptr)
            viewer->SetRenderPass(2, 0);
    }
    int32_t mRefCount = 1;

private:
    std::vector<std::string>& mLog;
};

} // namespace

// The creature editor's pipeline, published under the id the editor starts the game graphics
// on: its layers all come before the editor's first layer (15), so that in a frame of the
// renderer the scene's shadows, models and lights are drawn before the editor draws the
// creature over them; each frame draws the scene in the main pass (0) although the editor left
// the frame's viewer in its pass 2, and never places the game's camera (the frame's camera is
// the editor's).
TEST_F(PipelineFixture, TheShippedEditorPipelineDrawsTheSceneBeforeTheEditorsLayersInTheMainPass)
{
    Run(SampleScript());
    IGameRenderPipeline* handle = Handle("editor");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(RenderPipeline::AsGameRenderPipeline(mMaterials->GetPipeline(0x38311BDCu)), handle);
    EXPECT_EQ(RenderPipeline::AsGameRenderPipeline(mMaterials->GetPipeline(0xA6CA81CDu)), Handle("default"));
    handle->Activate(&mRenderer, 0, 0);
    std::vector<std::string> log;
    cEditorHookLayer hook(log);
    for (uint32_t order : {15u, 16u, 29u})
        mRenderer.SetLayer(&hook, order, 0);
    cRenderer::LayerRecord layer;
    std::vector<uint32_t> orders;
    for (uint32_t i = 0; mRenderer.GetLayerRecordAt(i, layer); ++i)
        orders.push_back(layer.mOrder);
    EXPECT_EQ(orders, (std::vector<uint32_t>{0, 3, 13, 15, 16, 29}));

    sNoted models{&log, "models"}, lights{&log, "lights"}, shadows{&log, "shadows"}, camera{&log, "camera"};
    handle->SetCustomFunction("renderModels", &NotePass, &models);
    handle->SetCustomFunction("renderGlobalLights", &NotePass, &lights);
    handle->SetCustomFunction("renderGlobalShadows", &NotePass, &shadows);
    handle->SetCustomFunction("setupCamera", &NotePass, &camera);
    mRenderer.SetViewer(0, &mPassViewer);
    const int top = lua_gettop(L);
    for (int frame = 0; frame < 2; ++frame)
        mRenderer.Render(0);
    const std::vector<std::string> frame = {"shadows 0", "models 0", "lights 0", "creature 15", "creature 16",
                                            "creature 29"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(log, twice);
    EXPECT_EQ(lua_gettop(L), top);
    mRenderer.SetViewer(0, nullptr);
    for (uint32_t order : {15u, 16u, 29u})
        mRenderer.RemoveLayer(order);
    handle->Deactivate();
    EXPECT_FALSE(mRenderer.GetLayerRecordAt(0, layer));
}

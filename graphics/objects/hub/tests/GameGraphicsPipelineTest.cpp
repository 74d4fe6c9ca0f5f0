// The hub's pipeline binding, its shadow formats and targets, and the stage functions.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/objects/hub/GameGraphicsStages.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/core/textures/MaterialInfo.h"

#include "app/script/config/ConfigManager.h"
#include "app/script/config/HeadlessDisplayFacts.h"
#include "app/script/config/MachineFacts.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"
#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

using namespace HubTest;

namespace {

// 2798289357 in decimal, the form in which it appears in the log lines the tests compare.
constexpr uint32_t kPipelineId = 0xA6CA81CD;

// The hash ignores case, so names that differ only in case share one id. The pipelines, switches
// and properties below are looked up by such ids.
uint32_t Id(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// The toon plug-in: its attach and detach logged, the data it is handed kept.
Log* gPluginLog = nullptr;
// The callbacks below are plain functions with no fixture at hand, so they reach the running test
// through globals. SetUp points the log at the fixture's and clears this pointer, which is
// borrowed from the hub.
void* gToonData = nullptr;
bool CreateToon(uint32_t* handle, Materials::IRenderPipeline*, const std::string*, uint32_t)
{
    *handle = 7;
    // The handle 7 set here comes back in "toon data 7", which shows that the data is sent to the
    // instance made at attach.
    gPluginLog->push_back("toon attach");
    return true;
}
void DestroyToon(uint32_t, Materials::IRenderPipeline*)
{
    gPluginLog->push_back("toon detach");
}
void SetToonData(uint32_t handle, Materials::IRenderPipeline*, void* data)
{
    gPluginLog->push_back("toon data " + std::to_string(handle));
    gToonData = data;
}

class cRecordingLayer final : public IRenderLayer
{
public:
    // The counts do nothing, so the layer can live on a test's stack and no release will delete
    // it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t flags, uint32_t order, IViewer* const*, FrameStatistics*) override
    {
        mLog.push_back("layer " + std::to_string(flags) + " " + std::to_string(order));
    }
    Log mLog;
};

// A Lua pipeline's game face that records what the hub does with it.
class cRecordingGamePipeline final : public RenderPipeline::IGameRenderPipeline
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Deletes itself when the last reference goes, so it has to be made with new. mRefs starts at
    // 1 for the creator, who gives that reference up once another owner has taken its own.
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline*) override { return this; }
    bool Write(Zo::IO::IStream*) override { return false; }
    bool HasStoredForm() const override { return false; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override {}
    void Activate(cRenderer* renderer, int32_t width, int32_t height) override
    {
        // Tells a null renderer apart as "off screen", with the size it was given.
        mLog.push_back("activate " + std::string(renderer ? "renderer" : "off screen") + " " +
                       std::to_string(width) + "x" + std::to_string(height));
        mActive = true;
    }
    void Deactivate() override
    {
        mLog.push_back("deactivate");
        mActive = false;
    }
    void SetCustomLayer(const char* name, IRenderLayer*) override { mLog.push_back(std::string("layer ") + name); }
    void SetCustomFunction(const char* name, RenderPipeline::tCustomFunction function, void* context) override
    {
        // Keyed by name: setting a name again replaces its function and context, so the size of
        // the map is the number of distinct stages.
        mCustom[name] = {function, context};
    }
    void ClearCustom(const char* name) override { mCustom.erase(name); }
    bool IsActive() override { return mActive; }
    bool GetOptionFlag(uint32_t) override { return false; }
    // The count is tested first because indexing the map with an unknown id would add it. An
    // unknown option reads as off.
    bool GetOption(uint32_t id) override { return mOptions.count(id) && mOptions[id]; }
    void SetOption(uint32_t id, bool value) override
    {
        // Changes options the pipeline already has and ignores the others, so the hub's switches
        // cannot add an option that the test did not list.
        if (mOptions.count(id))
            mOptions[id] = value;
    }
    void ListOptions(std::vector<std::string>&, std::vector<uint32_t>&) override {}
    bool GetAddOn(uint32_t& out, uint32_t id) override
    {
        // Leaves out untouched when the add-on is absent; the caller has to go by the return
        // value.
        const auto found = mAddOns.find(id);
        if (found == mAddOns.end())
            return false;
        out = found->second;
        return true;
    }
    const char* GetName() override { return "default"; }
    std::map<uint32_t, uint32_t> mAddOns; // add-on id -> instance word

    int32_t mRefs = 1;
    bool mActive = false;
    Log mLog;
    std::map<std::string, std::pair<RenderPipeline::tCustomFunction, void*>> mCustom;
    std::map<uint32_t, bool> mOptions;
};

struct PipelineTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        compat::d3d9::ResetConfig();
        gPluginLog = &mLog;
        gToonData = nullptr;
        // Ties the stage name "ToonShading" to the three logging functions, so that binding a
        // pipeline runs them.
        mRegistry.Register(Id("ToonShading"), &CreateToon, &DestroyToon, &SetToonData);
        // The environment is shared by the whole process. It is emptied before it is filled, so
        // nothing set by an earlier test carries over.
        Materials::ScriptRendererEnvironment() = {};
        Materials::ScriptRendererEnvironment().mMaterials = mMaterials;
        Materials::ScriptRendererEnvironment().mRegistry = &mRegistry;
    }
    // Takes things down so that no global outlives what it points to: the current hub is cleared
    // before the base fixture goes, the environment is emptied since it refers to members of this
    // fixture, and the configuration manager is unset before its release. The device goes last.
    void TearDown() override
    {
        cGameGraphics::SetCurrent(nullptr);
        HubFixture::TearDown();
        Materials::ScriptRendererEnvironment() = {};
        // An id can be listed more than once or be removed already, as the loop in
        // ShadowFormatByDevice leaves it; each is simply removed again.
        for (uint32_t id : mProperties)
            AppPropertyList().RemoveProperty(id);
        SetConfigManager(nullptr);
        if (mConfig)
            mConfig->Release();
        StopDevice();
        compat::d3d9::ResetConfig();
    }
    Materials::cScriptRenderer* AddPipeline(std::initializer_list<std::pair<const char*, bool>> switches)
    {
        // Files the pipeline under kPipelineId with the given stage switches, so a test can bind
        // it by that id. A null result fails the test but is still returned.
        Materials::cScriptRenderer* pipeline = AddStoredPipeline(*mMaterials, kPipelineId, switches);
        EXPECT_NE(pipeline, nullptr);
        return pipeline;
    }
    // Sets a property and notes its id, so that TearDown takes it out and later tests do not
    // inherit the switch.
    void SetBool(uint32_t id, bool on)
    {
        AppPropertyList().SetProperty(id, ZoVariant(on));
        mProperties.push_back(id);
    }
    // The device with the adapter's depth textures and description, and the configuration
    // manager's facts read from it.
    void StartDevice(std::set<D3DFORMAT> depthTextures, const char* description)
    {
        // An ASSERT in a helper leaves the helper only. The test goes on after a failed start,
        // already marked as failed.
        ASSERT_TRUE(StartHeadlessDevice(mDevice));
        // The adapter the hub probes: a Direct3D object made after the adapter is set.
        compat::d3d9::AdapterConfig& adapter = compat::d3d9::GetConfig().adapters[0];
        adapter.depthTextureFormats = std::move(depthTextures);
        std::snprintf(adapter.identifier.Description, sizeof adapter.identifier.Description, "%s", description);
        mProbe = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mProbe, nullptr);
        // The driver now points at the probe, while mDevice.d3d keeps the object made with the
        // device, so that StopDevice can put it back.
        tz::graphics::Driver().d3d = mProbe;
        mConfig = new ConfigManager();
        HeadlessDisplayFacts display(mProbe);
        MachineFactSources sources;
        sources.mpDisplay = &display;
        // The facts are gathered while display, a local object, is alive, and before the manager
        // is made the global one, so whoever asks it finds them filled in.
        GatherFacts(mConfig->GetState(), sources);
        SetConfigManager(mConfig);
    }

    void StopDevice()
    {
        // Nothing to do if no device was started or it has been stopped already; TearDown can
        // therefore call this after every test. Emptying mDevice at the end is what makes a second
        // call harmless.
        if (!mDevice.d3d)
            return;
        // Restores the driver's pointer before the probe is released, so that the driver is not
        // left with a freed object while the device shuts down.
        tz::graphics::Driver().d3d = mDevice.d3d;
        if (mProbe)
            mProbe->Release();
        mProbe = nullptr;
        StopHeadlessDevice(mDevice);
        mDevice = {};
    }

    Materials::cShaderCallbackRegistry mRegistry;
    IDirect3D9* mProbe = nullptr;
    std::vector<uint32_t> mProperties;
    ConfigManager* mConfig = nullptr;
    HeadlessDevice mDevice;
};

} // namespace

TEST_F(PipelineTest, TheAdapterDescriptionIsReadThroughTheConfiguration)
{
    StartDevice({D3DFMT_D16}, "Intel(R) HD Graphics 4000");
    std::string text;
    // Reads the description back as fact 11 of the manager, the path from the adapter's settings
    // through HeadlessDisplayFacts and GatherFacts.
    ASSERT_TRUE(mConfig->GetFactString(11, text));
    EXPECT_EQ(text, "Intel(R) HD Graphics 4000");
}

TEST_F(PipelineTest, ShadowFormatByDevice)
{
    const struct
    {
        std::set<D3DFORMAT> formats;
        const char* adapter;
        bool prefer24;
        uint32_t expected;
        // In the rows below the first flag goes with a D16 or D24S8 choice, the second with DF24
        // and the third with DF16. With no flag set the format is R32F, a colour format. That is
        // also the outcome for an "HD Graphics" adapter that offers D16 alone.
        bool flags[3];
    } cases[] = {
        {{D3DFMT_D16, D3DFMT_D24S8}, "Some Card", false, D3DFMT_D16, {true, false, false}},
        {{D3DFMT_D16, D3DFMT_D24S8}, "Some Card", true, D3DFMT_D24S8, {true, false, false}},
        // An "HD Graphics" adapter never uses D16.
        {{D3DFMT_D16, D3DFMT_D24S8}, "Intel(R) HD Graphics 4000", false, D3DFMT_D24S8, {true, false, false}},
        {{D3DFMT_D16}, "Intel(R) HD Graphics 4000", false, D3DFMT_R32F, {false, false, false}},
        {{D3DFMT_DF16, D3DFMT_DF24}, "Some Card", false, D3DFMT_DF16, {false, true, true}},
        {{D3DFMT_DF16, D3DFMT_DF24}, "Some Card", true, D3DFMT_DF24, {false, true, true}},
        {{D3DFMT_DF24}, "Some Card", false, D3DFMT_DF24, {false, true, false}},
        {{D3DFMT_DF16}, "Some Card", false, D3DFMT_DF16, {false, false, true}},
        {{}, "Some Card", true, D3DFMT_R32F, {false, false, false}},
    };
    for (const auto& c : cases)
    {
        StartDevice(c.formats, c.adapter);
        // Set before MakeHub, because the format and flags are read from the hub straight after it
        // is made.
        if (c.prefer24)
            SetBool(0x63DE9744, true);
        MakeHub();
        EXPECT_EQ(mHub->GetShadowFormat(), c.expected) << c.adapter << " " << c.formats.size();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mHub->GetShadowFlag(i), c.flags[i]) << i;
        // Each case starts from nothing: the hub goes before the configuration and device it was
        // made with, and the property is removed so that the next case does not inherit the
        // preference for 24 bits.
        DestroyHub();
        AppPropertyList().RemoveProperty(0x63DE9744);
        SetConfigManager(nullptr);
        mConfig->Release();
        // Cleared so that TearDown does not release the manager a second time if this was the last
        // case.
        mConfig = nullptr;
        StopDevice();
    }
}

TEST_F(PipelineTest, TheNoShadowMapSwitchClearsTheFlags)
{
    // All four depth formats are on offer and 24 bits are preferred, so only the switch can
    // account for the cleared flags and the colour format.
    StartDevice({D3DFMT_D16, D3DFMT_D24S8, D3DFMT_DF16, D3DFMT_DF24}, "Some Card");
    SetBool(0x1C615E6E, true);
    SetBool(0x63DE9744, true);
    MakeHub();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mHub->GetShadowFlag(i));
    EXPECT_EQ(mHub->GetShadowFormat(), D3DFMT_R32F);
    // Colour shadows: the global shadow renderer takes "rtShadow" as its colour target.
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "global shadow renderer targets 114 models world"), mLog.end());
}

TEST_F(PipelineTest, DepthTexturesApartFromDepthSurfaces)
{
    // DF24 is the one format the adapter offers as a depth texture. The same question about D24S8
    // then gets two answers, no for a texture and yes for a surface, so a hub that asked about
    // surfaces would choose wrongly.
    StartDevice({D3DFMT_DF24}, "Some Card");
    IDirect3D9* d3d = mProbe;
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                     D3DFMT_DF24),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                     D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    // Depth surfaces keep their own set.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
}

TEST_F(PipelineTest, TheStagesRegisterWithTheirContexts)
{
    Materials::cScriptRenderer* pipeline = AddPipeline({{"Highlight", false}});
    MakeHub();
    mHub->SetPipeline(kPipelineId);
    EXPECT_EQ(mHub->GetPipeline(), pipeline);
    EXPECT_TRUE(pipeline->IsInitialized());
    const struct
    {
        const char* name;
        // Contexts travel as untyped pointers. Where a stage reads its context as an
        // IGameRenderPass, the pointer must be to that base, since its address can differ from
        // that of the whole object; hence the casts in the table.
        const void* context;
    } expected[] = {
        {"renderModels", mHub->GetModelRenderer()},
        {"renderModelsDebug", mHub->GetModelRenderer()},
        {"renderGlobalShadows", mHub->GetLightRenderer()},
        {"renderGlobalLights", mHub->GetLightRenderer()},
        {"renderLocalLights", mHub->GetLightRenderer()},
        {"renderWater", static_cast<IGameRenderPass*>(mHub->GetWaterRenderer())},
        {"renderGrass", static_cast<IGameRenderPass*>(mHub->GetGrassRenderer())},
        {"renderDecals", static_cast<IGameRenderPass*>(mHub->GetDecalRenderer())},
        {"renderAuras", static_cast<IGameRenderPass*>(mHub->GetAuraRenderer())},
        {"setMinimapData", mHub->GetMiniMapRenderer()},
        {"buildMinimap", mHub->GetMiniMapRenderer()},
        {"renderMinimapFloor", mHub->GetMiniMapRenderer()},
        {"renderMinimapMarkers", mHub->GetMiniMapRenderer()},
        {"gammaRamp", mHub->GetGammaRamp()},
        {"setupCamera", nullptr},
        {"saveMap", nullptr},
        {"drawStateMachine", nullptr},
        {"DrawBlocksMode", mHub},
        {"DrawDebug", nullptr},
        {"setStencilRef", nullptr},
        {"renderFlashUI", nullptr},
        {"renderWebView", nullptr},
        {"beginStats", mHub},
        {"endStats", mHub},
        {"tickTelemetry", nullptr},
        {"renderArrow", nullptr},
        {"renderHighlight", nullptr},
        {"setupDebugSD", nullptr},
        {"renderOccluders", mHub->GetOccluderManager()},
    };
    // In the table's order.
    const std::vector<cGameGraphics::cStage> stages = mHub->GetStages();
    // An ASSERT, because the loop below indexes expected with the position of each stage.
    ASSERT_EQ(stages.size(), std::size(expected));
    for (size_t i = 0; i < stages.size(); ++i)
    {
        EXPECT_STREQ(stages[i].mName, expected[i].name) << i;
        EXPECT_EQ(stages[i].mContext, expected[i].context) << expected[i].name;
    }
    const auto& callbacks = pipeline->GetCallbacks();
    // One callback for each row of the table. They are keyed by the id of the name, so two names
    // with the same id would make the count fall short.
    EXPECT_EQ(callbacks.size(), 29u);
    for (const auto& e : expected)
    {
        auto it = callbacks.find(Id(e.name));
        ASSERT_NE(it, callbacks.end()) << e.name;
        EXPECT_EQ(it->second.mName, e.name);
        EXPECT_EQ(it->second.mContext, e.context) << e.name;
    }
    // The listener learns the id; the toon plug-in gets the hub's toon control.
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "listener pipeline " + std::to_string(kPipelineId)), mLog.end());
    EXPECT_EQ(gToonData, mHub->GetToonControl());
}

TEST_F(PipelineTest, TheRenderingConfigReachesTheToonShading)
{
    AddPipeline({});
    MakeHub();
    const uint32_t level[3] = {0x11, 0x22, 0x33};
    // The words are stored in the hub with no plug-in to send them to, so the log shows no "toon
    // data" yet.
    mHub->SetToonControl(level); // no pipeline yet: kept only
    EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "toon data 7"), 0);
    mHub->SetPipeline(kPipelineId);
    // Drops the lines from the binding, which sends the words once itself, so that the comparison
    // below sees the config change alone.
    mLog.clear();
    // No level: the default config, FNV-1 of "DefaultRenderingConfig".
    mHub->SetRenderingConfig(nullptr);
    const uint32_t* words = mHub->GetToonControl();
    EXPECT_EQ(words[0], 0x809744DAu);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(mLog, (Log{"toon data 7"}));
    // The plug-in receives the address of the hub's own words, not of a copy made for the call.
    EXPECT_EQ(gToonData, mHub->GetToonControl());
}

// The program's pipelines are Lua pipelines: the stages become its custom functions (each
// reaching its stage with its context), it is switched on over the renderer, its options stand
// for the stage switches, and unbinding takes the stages back out and switches it off.
TEST_F(PipelineTest, ALuaPipelineTakesTheStagesAsCustomFunctions)
{
    auto* game = new cRecordingGamePipeline;
    // Highlight starts off, FlashUI and Fog on, so the test can tell switches that the hub turned
    // off from those that were off before.
    game->mOptions = {{Id("Highlight"), false}, {Id("FlashUI"), true}, {Id("Fog"), true}};
    mMaterials->SetPipeline(kPipelineId, game);
    // From here on the raw pointer is good only as long as the manager holds its reference.
    game->Release(); // the material manager's reference keeps it
    SetBool(Id("NullDevice"), true);
    MakeHub();
    mHub->SetPipeline(kPipelineId);
    // A Lua pipeline shows up through GetGamePipeline only; the accessor for script renderers
    // stays null.
    EXPECT_EQ(mHub->GetPipeline(), nullptr);
    ASSERT_EQ(mHub->GetGamePipeline(), game);
    EXPECT_EQ(game->mLog, (Log{"activate off screen 0x0"})) << "no renderer in this fixture";
    EXPECT_EQ(game->mCustom.size(), 29u);
    // Without a device the screen switches are off; the others keep their value.
    EXPECT_FALSE(game->GetOption(Id("FlashUI")));
    EXPECT_FALSE(game->GetOption(Id("Fog")));

    // "renderOccluders" reaches the occluder manager through the stage's own function.
    const auto occluders = game->mCustom.find("renderOccluders");
    ASSERT_NE(occluders, game->mCustom.end());
    // Two steps: the context of the custom function is the hub's stage entry, and that entry holds
    // the context of the stage itself.
    const auto* stage = static_cast<const cGameGraphics::cStage*>(occluders->second.second);
    EXPECT_STREQ(stage->mName, "renderOccluders");
    EXPECT_EQ(stage->mContext, mHub->GetOccluderManager());
    const auto stats = game->mCustom.find("beginStats");
    ASSERT_NE(stats, game->mCustom.end());
    EXPECT_EQ(static_cast<const cGameGraphics::cStage*>(stats->second.second)->mContext, mHub);

    // The stage switches are the pipeline's options.
    EXPECT_FALSE(mHub->IsStageEnabled(Id("Highlight")));
    // Goes through to the pipeline's option, which is why both the pipeline and the hub report the
    // new value.
    mHub->SetStageEnabled(Id("Highlight"), true);
    EXPECT_TRUE(game->GetOption(Id("Highlight")));
    EXPECT_TRUE(mHub->IsStageEnabled(Id("Highlight")));
    EXPECT_FALSE(mHub->IsStageEnabled(Id("NoSuchStage")));

    // Unbinds the pipeline. The object can still be examined below because the material manager
    // keeps its reference.
    mHub->DeactivateWorlds();
    EXPECT_TRUE(game->mCustom.empty());
    EXPECT_FALSE(game->mActive);
    EXPECT_EQ(mHub->GetGamePipeline(), nullptr);
    // Highlight was switched on above, yet it reads as off now: with no pipeline bound there is no
    // option to ask.
    EXPECT_FALSE(mHub->IsStageEnabled(Id("Highlight")));
}

// A Lua pipeline's toon shading is its add-on: the level's rendering config becomes the
// add-on's config.
TEST_F(PipelineTest, ALuaPipelinesToonShadingTakesTheRenderingConfig)
{
    auto* game = new cRecordingGamePipeline;
    mMaterials->SetPipeline(kPipelineId, game);
    game->Release();
    uint32_t instance = 0;
    ASSERT_TRUE(GameRenderAddOns::CreateToonShadingAddOn(&instance, game, nullptr, 0));
    // The hub finds the add-on by asking the pipeline for this id, so the instance has to be in
    // the map before the words are sent.
    game->mAddOns[GameRenderAddOns::kToonShadingId] = instance;
    GameRenderAddOns::cToonShadingAddOn* toon = GameRenderAddOns::ToonAddOn(instance);
    ASSERT_NE(toon, nullptr);
    SetBool(Id("NullDevice"), true);
    MakeHub();
    mHub->SetPipeline(kPipelineId);
    const uint32_t words[3] = {0x1234, 0x5678, 0x9ABC};
    mHub->SetToonControl(words);
    // The three words become the three parts of the config's key in the same order.
    EXPECT_EQ(toon->mConfig, (Zo::ResourceKey{0x1234, 0x5678, 0x9ABC}));
    mHub->SetRenderingConfig(nullptr);
    EXPECT_EQ(toon->mConfig, (Zo::ResourceKey{0x809744DA, 0, 0}));
    mHub->DeactivateWorlds();
    // Destroyed by hand, since the recording pipeline only notes the instance word. The hub is
    // unbound first, so it no longer reaches the add-on.
    GameRenderAddOns::DestroyToonShadingAddOn(instance, game);
}

TEST_F(PipelineTest, BindingTwiceStopsAndRegistersAgain)
{
    Materials::cScriptRenderer* pipeline = AddPipeline({});
    MakeHub();
    // Making the hub may log lines too; the comparison below is to start with the first binding.
    mLog.clear();
    mHub->SetPipeline(kPipelineId);
    mHub->SetPipeline(kPipelineId);
    // The second binding detaches the plug-in before the listener hears the id again, so there is
    // one attached instance at a time, even when the id has not changed.
    const Log expected = {"listener pipeline 2798289357", "toon attach", "toon data 7", "toon detach",
                          "listener pipeline 2798289357", "toon attach", "toon data 7"};
    EXPECT_EQ(mLog, expected);
    // Still 29 and not 58: binding again does not pile up a second set of callbacks.
    EXPECT_EQ(pipeline->GetCallbacks().size(), 29u);
    EXPECT_TRUE(pipeline->IsInitialized());
}

TEST_F(PipelineTest, ANullDeviceSwitchesTheScreenStagesOff)
{
    Materials::cScriptRenderer* pipeline = AddPipeline({{"FlashUI", true},
                                                        {"ToonShading", true},
                                                        {"Glow", true},
                                                        {"Bloom", true},
                                                        {"Fog", true},
                                                        {"DrawMinimap", true},
                                                        {"Highlight", true}});
    // Has to be in place when the pipeline is bound, which is when the stages are switched off.
    SetBool(Id("NullDevice"), true);
    MakeHub();
    mHub->SetPipeline(kPipelineId);
    for (const char* stage : {"FlashUI", "ToonShading", "Glow", "Bloom", "Fog", "DrawMinimap"})
        EXPECT_FALSE(pipeline->IsStageEnabled(Id(stage))) << stage;
    // Highlight began on like the six others and stays on, so the null device affects particular
    // stages, not the whole pipeline.
    EXPECT_TRUE(pipeline->IsStageEnabled(Id("Highlight")));
    // Asking for a name the pipeline does not know gives false and does not fail.
    EXPECT_FALSE(pipeline->IsStageEnabled(Id("NoSuchStage")));
}

TEST_F(PipelineTest, AnUnknownIdIsKeptAndBindsNothing)
{
    Materials::cScriptRenderer* pipeline = AddPipeline({});
    MakeHub();
    mHub->SetPipeline(0x1111);
    // The id is remembered although no pipeline answers to it, so a valid id here does not prove
    // that something is bound.
    EXPECT_EQ(mHub->GetPipelineId(), 0x1111u);
    EXPECT_EQ(mHub->GetPipeline(), nullptr);
    EXPECT_TRUE(pipeline->GetCallbacks().empty());
    EXPECT_FALSE(pipeline->IsInitialized());
    // The next binding finds nothing to stop.
    mHub->SetPipeline(kPipelineId);
    EXPECT_TRUE(pipeline->IsInitialized());
}

TEST_F(PipelineTest, HighlightSwitchesTheStageAndWritesTheEntry)
{
    Materials::cScriptRenderer* pipeline = AddPipeline({{"Highlight", false}});
    MakeHub();
    mHub->SetPipeline(kPipelineId);
    cMaterialInfo info;
    float* value = nullptr;
    // value points into the entry held by info, so the writes made by SetHighlightKind show
    // through it without another lookup. info must outlive its use.
    GameModelWorld::GetOrAddMaterialEntry682(info, value);
    GameModelWorld::cHighlightRecord record;
    record.mObjectHandle = 9;
    // Both attachments share one info, so the values read below are those of a single entry that
    // both lead to.
    record.mAttachments = {{1, true, &info, nullptr, 0.0f}, {4, true, &info, nullptr, 0.0f}};
    GameModelWorld::SetHighlightKind(*mHub, record, 5);
    EXPECT_EQ(mHub->GetHighlightTarget(), 9u);
    EXPECT_EQ(record.mHighlightKind, 5);
    EXPECT_TRUE(pipeline->IsStageEnabled(Id("Highlight")));
    // The kind is stored as a fraction of 255: 5 becomes 5 / 255, about 0.0196.
    EXPECT_FLOAT_EQ(value[0], 5.0f / 255.0f);
    EXPECT_EQ(value[2], 1.0f);
    // Kind 0 ends the highlight: the stage goes off again, and the entry is still written, as
    // value[1] shows.
    GameModelWorld::SetHighlightKind(*mHub, record, 0);
    EXPECT_FALSE(pipeline->IsStageEnabled(Id("Highlight")));
    EXPECT_EQ(value[1], 1.0f);
}

TEST_F(PipelineTest, ForwardersHandTheirArgumentsOnOrNothing)
{
    MakeHub();
    using namespace GameGraphicsStages;
    // Four null viewers are enough, because the recording renderers take note of the array and do
    // not look into it.
    IViewer* viewers[4] = {};
    const struct
    {
        tStage stage;
        void* context;
        const char* expected;
    } cases[] = {
        {&RenderGlobalShadows, mHub->GetLightRenderer(), "lights shadows 3 4 v"},
        {&RenderGlobalLights, mHub->GetLightRenderer(), "lights global 3 4 v"},
        {&RenderLocalLights, mHub->GetLightRenderer(), "lights local 3 4 v"},
        {&RenderPass, static_cast<IGameRenderPass*>(mHub->GetGrassRenderer()), "grass renderer render 3 4 v"},
        {&RenderPass, static_cast<IGameRenderPass*>(mHub->GetDecalRenderer()), "decal renderer render 3 4 v"},
        {&RenderPass, static_cast<IGameRenderPass*>(mHub->GetAuraRenderer()), "aura renderer render 3 4 v"},
        {&SetMinimapData, mHub->GetMiniMapRenderer(), "minimap data 3 4 v"},
        {&BuildMinimap, mHub->GetMiniMapRenderer(), "minimap build 3 4 v"},
        {&RenderMinimapFloor, mHub->GetMiniMapRenderer(), "minimap floor 3 4 v"},
        {&RenderMinimapMarkers, mHub->GetMiniMapRenderer(), "minimap markers 3 4 v"},
        {&GammaRamp, mHub->GetGammaRamp(), "gamma 3"},
    };
    for (const auto& c : cases)
    {
        mLog.clear();
        // Each stage is called without a context first and must do nothing; the same arguments
        // with the context must then give exactly one line, so a stage that called its target
        // twice would fail.
        c.stage(nullptr, 3, 4, viewers, nullptr);
        EXPECT_TRUE(mLog.empty()) << c.expected;
        c.stage(c.context, 3, 4, viewers, nullptr);
        EXPECT_EQ(mLog, Log{c.expected});
    }
    // Water draws only while its App switch is on.
    mLog.clear();
    RenderWater(static_cast<IGameRenderPass*>(mHub->GetWaterRenderer()), 1, 2, viewers, nullptr);
    EXPECT_TRUE(mLog.empty());
    // Switched on with the hub already made, and the next call draws: the switch is read at each
    // call and not kept from when the hub was made.
    SetBool(0x693AB126, true);
    RenderWater(static_cast<IGameRenderPass*>(mHub->GetWaterRenderer()), 1, 2, viewers, nullptr);
    EXPECT_EQ(mLog, Log{"water renderer render 1 2 v"});
    // The model renderer and occluder forwarders with null contexts, the debug draw ever.
    RenderModels(nullptr, 0, 0, viewers, nullptr);
    // Nothing is checked after these calls. They pass by returning, without touching the null
    // context.
    RenderOccluders(nullptr, 0, 0, viewers, nullptr);
    SetupCamera(nullptr, 0, 0, viewers, nullptr);
    SaveMap(nullptr, 0, 0, viewers, nullptr);
    RenderWebView(nullptr, 0, 0, viewers, nullptr);
}

TEST_F(PipelineTest, DebugModelsNeverDraw)
{
    StartDevice({D3DFMT_D24S8}, "Some Card");
    MakeHub();
    // Starting the device and making the hub may leave calls in the log; clearing it here means
    // that an empty log speaks for the stage alone.
    compat::d3d9::ClearCallLog();
    IViewer* viewers[4] = {};
    GameGraphicsStages::RenderModelsDebug(mHub->GetModelRenderer(), 0xFFFFFFFF, 0, viewers, nullptr);
    EXPECT_TRUE(compat::d3d9::CallLog().empty());
}

TEST_F(PipelineTest, BlocksModeDrawsTheAnimationWorldOrNothing)
{
    MakeHub();
    IViewer* viewers[4] = {};
    GameGraphicsStages::DrawBlocksMode(mHub, 2, 3, viewers, nullptr); // no world: nothing
    GameGraphicsStages::DrawBlocksMode(nullptr, 2, 3, viewers, nullptr);
    cRecordingLayer world;
    // The layer is a local object and the hub outlives it until TearDown, so the pointer has to be
    // taken back at the end of the test.
    mHub->SetAnimationWorld(&world);
    GameGraphicsStages::DrawBlocksMode(mHub, 2, 3, viewers, nullptr);
    EXPECT_EQ(world.mLog, Log{"layer 2 3"});
    mHub->SetAnimationWorld(nullptr);
}

// A state machine that records the draws it is asked for.
class cDrawnStateMachine final : public cStateMachine
{
public:
    void DrawCurrent(void* a, void* b, void* c, void* d) override
    {
        mDraws.push_back({a, b, c, d});
    }
    std::vector<std::array<void*, 4>> mDraws;
};

TEST_F(PipelineTest, TheStateMachineStageDrawsTheCurrentState)
{
    // The client is a global shared with other tests, so the earlier value is kept and put back.
    IGameClient* previous = gNeighbourServices.mGameClient;
    IViewer* viewers[4] = {};
    FrameStatistics statistics{};
    // No client, or one without a machine: nothing.
    gNeighbourServices.mGameClient = nullptr;
    GameGraphicsStages::DrawStateMachine(nullptr, 2, 3, viewers, &statistics);
    cCallLog calls;
    cFakeGameClient client(calls);
    gNeighbourServices.mGameClient = &client;
    GameGraphicsStages::DrawStateMachine(nullptr, 2, 3, viewers, &statistics);
    cDrawnStateMachine machine;
    client.mpMachine = &machine;
    GameGraphicsStages::DrawStateMachine(nullptr, 2, 3, viewers, &statistics);
    // Put back before the checks, because an ASSERT that fails leaves the test at once and would
    // leave the global pointing at a dead client.
    gNeighbourServices.mGameClient = previous;
    // Three calls but one draw: those with no client and with a client that has no machine add
    // nothing.
    ASSERT_EQ(machine.mDraws.size(), 1u);
    // The flags and the order travel in untyped pointer arguments as plain numbers, so 2 and 3
    // come back as addresses and must not be followed.
    EXPECT_EQ(machine.mDraws[0][0], reinterpret_cast<void*>(uintptr_t(2)));
    EXPECT_EQ(machine.mDraws[0][1], reinterpret_cast<void*>(uintptr_t(3)));
    EXPECT_EQ(machine.mDraws[0][2], static_cast<void*>(viewers));
    EXPECT_EQ(machine.mDraws[0][3], static_cast<void*>(&statistics));
}

TEST_F(PipelineTest, StencilReferenceIsTheFlagsWord)
{
    StartDevice({D3DFMT_D24S8}, "Some Card");
    GameGraphicsStages::SetStencilRef(nullptr, 5, 0, nullptr, nullptr);
    // State 57 is D3DRS_STENCILREF. The stage sets it from its flags argument, here 5, and needs
    // neither a context nor viewers.
    EXPECT_EQ(compat::d3d9::Mirror(mDevice.device).renderStates[57], 5u);
}

TEST_F(PipelineTest, DebugShaderDataFollowsTheSubmixStage)
{
    StartDevice({D3DFMT_D24S8}, "Some Card");
    RegisterShaderDataImmediately(722, 1, nullptr, nullptr);
    Materials::cScriptRenderer* pipeline = AddPipeline({{"DebugRenderSubmix", false}});
    MakeHub();
    // The stage is called with a null context and finds the hub through this global, which
    // TearDown clears again.
    cGameGraphics::SetCurrent(mHub);
    const uint8_t one = 1;
    // Starts at 1, the opposite of what the switched-off stage will publish, so an unchanged value
    // shows that nothing was written.
    SetShaderData(722, &one, true);
    // Without a bound pipeline nothing is published.
    GameGraphicsStages::SetupDebugSD(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_EQ(*static_cast<const uint8_t*>(GetShaderData(722)), 1);
    mHub->SetPipeline(kPipelineId);
    GameGraphicsStages::SetupDebugSD(nullptr, 0, 0, nullptr, nullptr);
    // The value turns to 0 as soon as a pipeline is bound, because "DebugRenderSubmix" was added
    // switched off. It follows the switch at each call, as the step back to 1 shows.
    EXPECT_EQ(*static_cast<const uint8_t*>(GetShaderData(722)), 0);
    pipeline->SetStageEnabled(Id("DebugRenderSubmix"), true);
    GameGraphicsStages::SetupDebugSD(nullptr, 0, 0, nullptr, nullptr);
    EXPECT_EQ(*static_cast<const uint8_t*>(GetShaderData(722)), 1);
}

TEST_F(PipelineTest, TelemetryRecordsTheFrameRate)
{
    cFakeWebServices web;
    gNeighbourServices.mWebServices = &web;
    cRenderer renderer;
    SetRenderer(&renderer);
    // Takes everything from the two globals set above. The renderer is new and has drawn no frame,
    // hence the rate of 0 in the event.
    GameGraphicsStages::TickTelemetry(nullptr, 0, 0, nullptr, nullptr);
    // Both globals are cleared before the local objects they point to go out of scope.
    SetRenderer(nullptr);
    gNeighbourServices.mWebServices = nullptr;
    EXPECT_EQ(web.mEvents, Log{"TARN_local_FPS_INFO 0"});
}

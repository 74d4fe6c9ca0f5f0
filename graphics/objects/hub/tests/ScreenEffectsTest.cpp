// The hub's screen effects: stages by kind, the screen fade, the red tinge, the shadow mode and
// switches, and the option-driven pipeline stages. Expected sequences come from
// tests/support/screen_effects_reference.py (40 frames of 0.05 s) or are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "app/script/config/ConfigManager.h"
#include "gameplay/SimClock.h"
#include "graphics/core/materials/RenderTime.h"
#include "graphics/core/system/ShaderData.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace HubTest;

namespace {

constexpr uint32_t kPipelineId = 0xA6CA81CD;
constexpr uint32_t kTinge = 715;
constexpr uint32_t kFade = 717;

// The configuration manager answering one shadow option.
class cShadowOption final : public ConfigManager
{
public:
    int32_t GetOption(uint32_t id) override { return id == 0x0461709e ? mValue : 0; }
    int32_t mValue = 0;
};

struct ScreenEffectsTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        Materials::ScriptRendererEnvironment() = {};
        Materials::ScriptRendererEnvironment().mMaterials = mMaterials;
    }
    void TearDown() override
    {
        Gameplay::SetFixedWallStep(0);
        cGameGraphics::SetCurrent(nullptr);
        HubFixture::TearDown();
        Materials::ScriptRendererEnvironment() = {};
        for (uint32_t id : mProperties)
            AppPropertyList().RemoveProperty(id);
        SetConfigManager(nullptr);
        SetShaderData(kTinge, nullptr, true);
        SetShaderData(kFade, nullptr, true);
        SetShaderData(kShaderDataTime, nullptr, true);
    }
    Materials::cScriptRenderer* Bind(std::initializer_list<std::pair<const char*, bool>> switches,
                                     uint32_t id = kPipelineId)
    {
        Materials::cScriptRenderer* pipeline = AddStoredPipeline(*mMaterials, id, switches);
        if (id == kPipelineId)
            mHub->SetPipeline(kPipelineId);
        return pipeline;
    }
    bool On(Materials::cScriptRenderer* pipeline, const char* stage) { return pipeline->IsStageEnabled(NameId(stage)); }
    // The block published this frame (null: none).
    const float* Published(uint32_t id)
    {
        const void* value = GetShaderData(id);
        SetShaderData(id, nullptr, true);
        return static_cast<const float*>(value);
    }
    void SetProperty(uint32_t id, const ZoVariant& value)
    {
        AppPropertyList().SetProperty(id, value);
        mProperties.push_back(id);
    }
    std::vector<uint32_t> mProperties;
};

TEST_F(ScreenEffectsTest, KindsSwitchTheirStagesAndOthersNothing)
{
    MakeHub();
    const char* names[] = {"GrayScale", "RedTinge", "TintScreen", "ScreenClear", "DrawArrow"};
    // Without a pipeline nothing happens (and nothing fails).
    mHub->SetScreenEffect(0, true);
    Materials::cScriptRenderer* pipeline =
        Bind({{"GrayScale", false}, {"RedTinge", false}, {"TintScreen", false}, {"ScreenClear", false},
              {"DrawArrow", false}, {"Overdrive", false}});
    ASSERT_NE(pipeline, nullptr);
    for (int32_t kind = 0; kind < 5; ++kind)
    {
        mHub->SetScreenEffect(kind, true);
        for (int32_t other = 0; other < 5; ++other)
            EXPECT_EQ(On(pipeline, names[other]), other <= kind) << kind << " " << other;
    }
    mHub->SetScreenEffect(5, false);
    mHub->SetScreenEffect(-1, false);
    for (const char* name : names)
        EXPECT_TRUE(On(pipeline, name)) << name;
    mHub->SetScreenEffect(2, false);
    EXPECT_FALSE(On(pipeline, "TintScreen"));
    mHub->SetOverdriveStage(true);
    EXPECT_TRUE(On(pipeline, "Overdrive"));
}

// The hub switches its screen effects in the pipeline the client ships: the default data's
// render pipeline script, run in a Lua state with the render library over the hub's material
// manager, publishes its "default" pipeline under the hub's id 0xA6CA81CD. Kinds 0 and 1 switch
// its "GrayScale" and "RedTinge" options (off at first) on and off by their names' ids; the
// kinds it has no option for (2 to 4) and kinds out of range change neither; the red tinge's
// frame step switches "RedTinge" on while a low-health pulse runs and off when it ends.
TEST_F(ScreenEffectsTest, KindsSwitchTheShippedDefaultPipelinesOptions)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Scripts/luaclient/RenderPipelines.lua",
                       std::ios::binary);
    std::ostringstream script;
    script << file.rdbuf();
    ASSERT_FALSE(script.str().empty());
    RenderPipeline::cRenderLuaServices& services = RenderPipeline::RenderLuaServices();
    services = {};
    services.mMaterials = mMaterials;
    services.mLog = false;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RenderPipeline::RegisterRenderLuaLibrary(L);
    const bool ran = luaL_dostring(L, script.str().c_str()) == 0;
    EXPECT_TRUE(ran) << (ran ? "" : lua_tostring(L, -1));

    MakeHub();
    mHub->SetPipeline(kPipelineId);
    RenderPipeline::IGameRenderPipeline* pipeline = RenderPipeline::AsGameRenderPipeline(mMaterials->GetPipeline(kPipelineId));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline, RenderPipeline::FindRenderPipeline(NameId("default")));
    const uint32_t grey = NameId("GrayScale"), tinge = NameId("RedTinge");
    const auto options = [&] { return std::make_pair(pipeline->GetOption(grey), pipeline->GetOption(tinge)); };
    EXPECT_EQ(options(), std::make_pair(false, false));
    mHub->SetScreenEffect(0, true);
    EXPECT_EQ(options(), std::make_pair(true, false));
    mHub->SetScreenEffect(1, true);
    EXPECT_EQ(options(), std::make_pair(true, true));
    for (int32_t kind : {2, 3, 4, 5, -1})
        mHub->SetScreenEffect(kind, false);
    EXPECT_EQ(options(), std::make_pair(true, true));
    EXPECT_TRUE(pipeline->GetOption(NameId("drawUI"))) << "an option of another name stays as it was";
    mHub->SetScreenEffect(0, false);
    EXPECT_EQ(options(), std::make_pair(false, true));
    mHub->SetScreenEffect(1, false);
    EXPECT_EQ(options(), std::make_pair(false, false));

    mHub->SetLowHealthStrength(0.25f);
    mHub->UpdateRedTinge(0.05f);
    EXPECT_TRUE(pipeline->GetOption(tinge));
    mHub->SetLowHealthStrength(0.0f);
    mHub->UpdateRedTinge(0.05f);
    EXPECT_FALSE(pipeline->GetOption(tinge));

    mHub->SetPipeline(0);
    RenderPipeline::ForgetRenderLuaState(L);
    lua_close(L);
    mMaterials->SetPipeline(kPipelineId, nullptr);
    mMaterials->SetPipeline(NameId("default"), nullptr);
    services = {};
}

TEST_F(ScreenEffectsTest, FadeOutRunsFromOneToZeroAndStaysOn)
{
    MakeHub();
    Materials::cScriptRenderer* pipeline = Bind({{"TintScreen", false}});
    mHub->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
    EXPECT_TRUE(mHub->IsFadedOut());
    const float levels[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f};
    for (float level : levels)
    {
        mHub->UpdateScreenFade(0.25f);
        const float* block = Published(kFade);
        ASSERT_NE(block, nullptr);
        EXPECT_FLOAT_EQ(block[0], level);
        EXPECT_FLOAT_EQ(block[1], level);
        EXPECT_FLOAT_EQ(block[2], level);
        EXPECT_FLOAT_EQ(block[3], 1.0f);
        EXPECT_TRUE(On(pipeline, "TintScreen"));
    }
    EXPECT_TRUE(mHub->IsFadeFinished());
    // Starting the current mode again does not restart it.
    mHub->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
    mHub->UpdateScreenFade(0.25f);
    EXPECT_FLOAT_EQ(Published(kFade)[0], 0.0f);
    mHub->ResetScreenFade();
    EXPECT_FALSE(On(pipeline, "TintScreen"));
    EXPECT_FALSE(mHub->IsFadedOut());
}

TEST_F(ScreenEffectsTest, FadesFollowTheReferenceSequences)
{
    MakeHub();
    Materials::cScriptRenderer* pipeline = Bind({{"TintScreen", false}});
    // Fade in over 1 s: 0, 0.05, ... 0.95 over 20 frames, then nothing with the stage off.
    mHub->StartScreenFade(IGameGraphics::kFadeIn, 1.0f);
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        // Frame 20 lies on the boundary (elapsed 1.0 in single precision) and is not checked.
        if (frame != 20) {
            EXPECT_EQ(mHub->IsFadeFinished(), frame > 20) << frame;
        }
        mHub->UpdateScreenFade(0.05f);
        const float* block = Published(kFade);
        if (frame < 20)
        {
            ASSERT_NE(block, nullptr) << frame;
            EXPECT_NEAR(block[0], 0.05 * frame, 1e-5) << frame;
            EXPECT_TRUE(On(pipeline, "TintScreen"));
        }
        else if (frame > 20)
        {
            EXPECT_EQ(block, nullptr) << frame;
            EXPECT_FALSE(On(pipeline, "TintScreen"));
        }
    }
    EXPECT_EQ(mHub->GetFadeMode(), IGameGraphics::kFadeNone);
}

TEST_F(ScreenEffectsTest, UnderAFixedFrameStepAFadeGoesByTheStepNotTheFramesLength)
{
    MakeHub();
    Bind({{"TintScreen", false}});
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    ASSERT_TRUE(mMaterials->Initialize());
    Gameplay::SetFixedWallStep(50);
    // As in a frame, the hub updates in the mode's update and the material manager publishes the
    // renderer's time at the frame's end. A first frame, which has no step of its own, before the
    // fade starts.
    mHub->Update(true);
    mMaterials->Update();
    // Frames that take 0.4 s each: the fade still moves 0.05 a frame, 0, 0.05, ... 0.45.
    mHub->StartScreenFade(IGameGraphics::kFadeIn, 1.0f);
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        clock.AdvanceMilliseconds(400);
        mHub->Update(true);
        mMaterials->Update();
        const float* block = Published(kFade);
        ASSERT_NE(block, nullptr) << frame;
        EXPECT_NEAR(block[0], 0.05 * frame, 1e-5) << frame;
    }
}

TEST_F(ScreenEffectsTest, AFadeOfNoDurationShowsZeroThenEnds)
{
    MakeHub();
    Materials::cScriptRenderer* pipeline = Bind({{"TintScreen", false}});
    mHub->StartScreenFade(IGameGraphics::kFadeIn, 0.0f);
    mHub->UpdateScreenFade(0.05f);
    const float* block = Published(kFade);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_TRUE(On(pipeline, "TintScreen"));
    mHub->UpdateScreenFade(0.05f);
    EXPECT_EQ(Published(kFade), nullptr);
    EXPECT_FALSE(On(pipeline, "TintScreen"));
    EXPECT_TRUE(mHub->IsFadeFinished());
    // Mode 0 switches the stage off at once.
    mHub->SetScreenEffect(2, true);
    mHub->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
    mHub->StartScreenFade(IGameGraphics::kFadeNone, 1.0f);
    EXPECT_FALSE(On(pipeline, "TintScreen"));
}

TEST_F(ScreenEffectsTest, PulseBeatsFullHalfAndNone)
{
    MakeHub();
    Materials::cScriptRenderer* pipeline = Bind({{"RedTinge", false}});
    mHub->SetLowHealthStrength(1.0f);
    // From the reference: the amplitude (0.25 x f) of frames 0..17 of 0.05 s, then repeating.
    const double amplitude[18] = {0.125, 0.216506, 0.25, 0.216506, 0.125, 0.0, 0.0625, 0.108253, 0.125,
                                  0.108253, 0.0625, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        mHub->UpdateRedTinge(0.05f);
        const float* block = Published(kTinge);
        ASSERT_NE(block, nullptr) << frame;
        EXPECT_NEAR(block[0], amplitude[frame % 18], 1e-4) << frame;
        EXPECT_NEAR(block[3], amplitude[frame % 18], 1e-4) << frame;
        EXPECT_FLOAT_EQ(block[1], 1.0f);
        EXPECT_FLOAT_EQ(block[2], 1.0f);
        EXPECT_TRUE(On(pipeline, "RedTinge"));
    }
    mHub->SetLowHealthStrength(0.0f);
    mHub->UpdateRedTinge(0.05f);
    EXPECT_EQ(Published(kTinge), nullptr);
    EXPECT_FALSE(On(pipeline, "RedTinge"));
}

TEST_F(ScreenEffectsTest, FlashAloneDecaysInTwoSeconds)
{
    MakeHub();
    Materials::cScriptRenderer* pipeline = Bind({{"RedTinge", false}});
    mHub->SetHitFlashStrength(1.0f);
    // Frames of 0.25 s take 0.125 each: g = 0.8 x level + 0.2 over eight frames.
    for (int32_t frame = 0; frame < 8; ++frame)
    {
        mHub->UpdateRedTinge(0.25f);
        const float* block = Published(kTinge);
        ASSERT_NE(block, nullptr) << frame;
        const float g = 0.8f * (1.0f - 0.125f * float(frame)) + 0.2f;
        EXPECT_FLOAT_EQ(block[0], 0.3f);
        EXPECT_FLOAT_EQ(block[1], g);
        EXPECT_FLOAT_EQ(block[2], g);
        EXPECT_EQ(block[3], 0.0f);
    }
    EXPECT_EQ(mHub->GetRedTingeFlash(), 0.0f);
    mHub->UpdateRedTinge(0.25f);
    EXPECT_EQ(Published(kTinge), nullptr);
    EXPECT_FALSE(On(pipeline, "RedTinge"));
}

TEST_F(ScreenEffectsTest, ShadowModeFromTheOptionAndTheCapabilities)
{
    cShadowOption* config = new cShadowOption;
    SetConfigManager(config);
    MakeHub();
    auto* lights = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    AppPropertyList().SetBool(96, true);
    // The headless hub has no shadow capability flags: q 1 gives 2, q 2 gives 3.
    ASSERT_FALSE(mHub->GetShadowFlag(0));
    ASSERT_FALSE(mHub->GetShadowFlag(1));
    struct
    {
        int32_t option;
        bool allowed;
        int32_t mode;
    } cases[] = {{0, true, 0}, {1, true, 0}, {2, true, 2}, {3, true, 3}, {5, true, 3}, {3, false, 0}};
    for (const auto& c : cases)
    {
        config->mValue = c.option;
        AppPropertyList().SetBool(96, c.allowed);
        mHub->UpdateShadowMode();
        EXPECT_EQ(mHub->GetShadowMode(), c.mode) << c.option << c.allowed;
        EXPECT_EQ(lights->mShadowMode, c.mode) << c.option << c.allowed;
    }
    AppPropertyList().SetBool(96, false);
    SetConfigManager(nullptr);
    config->Release();
}

TEST_F(ScreenEffectsTest, ShadowSwitchesFollowTheStages)
{
    MakeHub();
    auto* lights = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    // Without a pipeline both count as on.
    mHub->UpdateShadowSwitches();
    EXPECT_EQ(lights->mShadowFlags, 0u);
    Materials::cScriptRenderer* pipeline = Bind({{"GlobalShadows", false}, {"SpotShadows", true}});
    mHub->UpdateShadowSwitches();
    EXPECT_EQ(lights->mShadowFlags, 1u);
    pipeline->SetStageEnabled(NameId("SpotShadows"), false);
    mHub->UpdateShadowSwitches();
    EXPECT_EQ(lights->mShadowFlags, 3u);
}

TEST_F(ScreenEffectsTest, OptionStagesFollowThePropertiesWhenTheyChange)
{
    const std::initializer_list<std::pair<const char*, bool>> switches = {
        {"Glow", false},       {"distortion", false}, {"SpotShadows", false}, {"Fog", false},
        {"ToonShading", true}, {"Spare", false}};
    MakeHub();
    Materials::cScriptRenderer* other = Bind(switches, NameId("AnimViewer"));
    Materials::cScriptRenderer* game = Bind(switches);
    // Every option off and never applied: nothing changes.
    mHub->UpdateOptionStages();
    EXPECT_TRUE(On(game, "ToonShading"));
    // Glow (bit 0) and fog (bit 3) on; a non-boolean property counts as off.
    SetProperty(0x790f33ce, ZoVariant(true));
    SetProperty(0x1a3624a7, ZoVariant(true));
    SetProperty(0x4270d0f6, ZoVariant(int32_t(1)));
    mHub->UpdateOptionStages();
    for (Materials::cScriptRenderer* pipeline : {game, other})
    {
        EXPECT_TRUE(On(pipeline, "Glow"));
        EXPECT_TRUE(On(pipeline, "Fog"));
        EXPECT_FALSE(On(pipeline, "distortion"));
        EXPECT_FALSE(On(pipeline, "SpotShadows"));
        EXPECT_FALSE(On(pipeline, "ToonShading"));
    }
    // Without a new change the stages are left as they are.
    game->SetStageEnabled(NameId("Glow"), false);
    mHub->UpdateOptionStages();
    EXPECT_FALSE(On(game, "Glow"));
    SetProperty(0x731e8c48, ZoVariant(true));
    mHub->UpdateOptionStages();
    EXPECT_TRUE(On(game, "Glow"));
    EXPECT_TRUE(On(game, "distortion"));
}

} // namespace

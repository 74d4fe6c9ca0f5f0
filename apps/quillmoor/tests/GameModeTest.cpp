// The real App on a copy of the build's default data folder, headless: it reaches the game mode,
// the game client plays the sample level Test.Level in the in-level state, and what the level
// needs of the program is there: the client simulator's physics holds the level's floor, the
// client scripts ran in its Lua system, a key of the game's trigger file reaches its trigger,
// an arrow key moves the game camera, and the pick ray from the viewer's centre meets the
// level, and the sound system plays the level's music.

#include "apps/quillmoor/tests/ProgramNeighbours.h"
#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/messages/SimulatorMessages.h"
#include "ai/director/DirectorInstall.h"
#include "ai/navigation/NavigationInstall.h"
#include "ai/physics/PhysicsInstall.h"
#include "app/kernel/AppDirectories.h"
#include "audio/game/ISoundSystem.h"
#include "audio/game/layer/middleware/MiddlewareCore.h"
#include "audio/game/sound/SoundSystem.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/GameAppMode.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/cameras/CameraManager.h"
#include "client/game/ClientNeighbours.h"
#include "client/picking/ClientWorld.h"
#include "client/cameras/GameCamera.h"
#include "client/game/GameClient.h"
#include "client/game/GameClientStart.h"
#include "app/shell/states/ClientParts.h"
#include "client/game/LevelModels.h"
#include "client/ILevelClient.h"
#include "client/cameras/ModeCameras.h"
#include "client/input/TriggerSetManager.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/GameWorld.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "lua/LuaScriptSystem.h"
#include "lua/ScriptSystemInstall.h"
#include "lua/bindings/GameBindings.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/input/InputSource.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMoveForwardTrigger = 0x10000001; // "w = kMoveForward" in the trigger file
constexpr uint32_t kKeyW = 'W';
constexpr uint32_t kKeyLeft = 37;
constexpr int kFrameLimit = 600;

cCameraManager* ModeCameras()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? dynamic_cast<cCameraManager*>(modes->GetCameraManager()) : nullptr;
}

class GameModeOnTheSampleLevel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InstallProgramNeighbours();
        sScratch.Start("qm_game_mode");
        sStarted = sScratch.StartApp(sApp, kFrameLimit);
        if (!sStarted)
            return;
        auto* modes = static_cast<AppModeManager*>(GetModeManager());
        cGameClient* client = cGameClient::Get();
        sInGame = modes && modes->GetCurrentModeId() == kTrundleModeId && client;
        if (!sInGame)
            return;
        // The sample level, started as the loading state starts a level, then played in the
        // in-level state.
        OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
        if (!level)
            return;
        client->StartLevelFromLoading(level);
        // From the boot state through sign-in, as a signed-in player enters a level.
        cStateMachine* machine = client->GetStateMachine();
        if (machine && machine->GetCurrentId() != kStateLogin && machine->SetNextState(kStateLogin))
            Frames(1);
        if (machine && machine->SetNextState(kStateInLevel))
            Frames(3);
        sOnLevel = client->GetStateMachine() && client->GetStateMachine()->GetCurrentId() == kStateInLevel &&
                   gNeighbourServices.mLevelClient;
    }
    static void TearDownTestSuite()
    {
        if (sApp)
        {
            if (sStarted)
                sApp->Shutdown();
            sApp->Release();
            sApp = nullptr;
        }
        sScratch.Finish();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sStarted) << "the App did not start";
        ASSERT_TRUE(sInGame) << "the game mode with its game client was not reached";
        ASSERT_TRUE(sOnLevel) << "the sample level is not played in the in-level state";
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            sApp->Tick();
    }
    static IGameAppMode* GameMode()
    {
        auto* modes = static_cast<AppModeManager*>(GetModeManager());
        return modes ? dynamic_cast<IGameAppMode*>(modes->GetCurrentMode()) : nullptr;
    }
    static bool Logged(const std::string& text)
    {
        const auto& lines = AppLogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    static inline cScratchApp sScratch;
    static inline App* sApp = nullptr;
    static inline bool sStarted = false;
    static inline bool sInGame = false;
    static inline bool sOnLevel = false;
};

TEST_F(GameModeOnTheSampleLevel, TheStartUpLeavesNoStandInLines)
{
    EXPECT_FALSE(Logged("not answered yet"));
    EXPECT_FALSE(Logged("created without"));
    EXPECT_FALSE(Logged("has no Lua system"));
    EXPECT_TRUE(Logged("global game data: started"));
}

// The App makes the online SDK and goes online; with nothing listening at the redirector (the
// test's closed loopback port) the attempt ends in one line and the program goes on.
TEST_F(GameModeOnTheSampleLevel, WithoutAReachableServerGoingOnlineFailsInOneLineAndTheProgramGoesOn)
{
    EXPECT_TRUE(Logged("online services: the online SDK started, going online through 127.0.0.1:1"));
    const std::string failed = "online services: sign-in failed, no online service reached through 127.0.0.1:1";
    for (int frame = 0; frame < kFrameLimit && !Logged(failed); ++frame)
        Frames(1);
    const auto& lines = AppLogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("online services:") != std::string::npos; }),
              2);
    EXPECT_TRUE(Logged(failed));
    Frames(2);
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    EXPECT_EQ(modes->GetCurrentModeId(), kTrundleModeId);
    EXPECT_EQ(cGameClient::Get()->GetStateMachine()->GetCurrentId(), kStateInLevel);
}

TEST_F(GameModeOnTheSampleLevel, TheAnimationStateDefinitionsAreLoaded)
{
    // data/default/Animation/CreatureStates: fourteen states (the basic attack's two swings among
    // them) and three meta states, all complete.
    EXPECT_TRUE(Logged("animation states: 14 states and 3 meta states loaded"));
}

TEST_F(GameModeOnTheSampleLevel, TheClientSimulatorsPhysicsRayHitsTheLevelsFloor)
{
    // Test.Level's floor is the quad z = 0 over x, y in -20..20; (2, -5) lies clear of its
    // boxes, ramp and wall.
    ILevelClient* level = gNeighbourServices.mLevelClient;
    cPoint3 hit;
    ASSERT_TRUE(level->RaycastPhysics({2.0f, -5.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, hit));
    EXPECT_NEAR(hit.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.y, -5.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    // Over the box at (-10, -10) (half height 0.5 about z 0.5) the ray stops on its top.
    ASSERT_TRUE(level->RaycastPhysics({-10.0f, -10.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, hit));
    EXPECT_NEAR(hit.z, 1.0f, 1e-3f);
}

TEST_F(GameModeOnTheSampleLevel, TheClientScriptsRanInTheClientSimulatorsLuaSystem)
{
    auto* scripts = dynamic_cast<cLuaScriptSystem*>(cGameClient::Get()->GetSimulator()->GetLuaSystem());
    ASSERT_NE(scripts, nullptr);
    lua_State* L = scripts->GetLuaSystem().GetState();
    ASSERT_NE(L, nullptr);
    // Scripts/luaclient/ClientHud.lua defines nClientHud with kLowHealthPercent = 25.
    lua_getglobal(L, "nClientHud");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "kLowHealthPercent");
    EXPECT_EQ(lua_tonumber(L, -1), 25.0);
    lua_pop(L, 2);
}

TEST_F(GameModeOnTheSampleLevel, AKeyOfTheTriggerFileReachesItsTrigger)
{
    cTriggerSetManager* triggers = cTriggerSetManager::GetCurrent();
    ASSERT_NE(triggers, nullptr);
    IGameAppMode* mode = GameMode();
    ASSERT_NE(mode, nullptr);
    const auto held = [&] {
        const std::vector<uint32_t>& list = triggers->GetHeldTriggers();
        return std::find(list.begin(), list.end(), kMoveForwardTrigger) != list.end();
    };
    EXPECT_FALSE(held());
    // The key goes down on the keyboard the input system reads, then its event reaches the game
    // mode.
    Zo::Input::cManualInputSource keyboard;
    Zo::Input::cScopedInputSource scopedKeyboard(keyboard);
    keyboard.SetKeyDown(int32_t(kKeyW), true);
    EXPECT_TRUE(mode->OnKeyDown(kKeyW, 0)) << "the trigger sets take the bound key";
    EXPECT_TRUE(held());
    Frames(1);
    EXPECT_TRUE(held()) << "held while the key is down";
    keyboard.SetKeyDown(int32_t(kKeyW), false);
    mode->OnKeyUp(kKeyW, 0);
    Frames(1);
    EXPECT_FALSE(held());
}

TEST_F(GameModeOnTheSampleLevel, TheGameCameraMovesAfterAnArrowKey)
{
    cCameraManager* cameras = ModeCameras();
    ASSERT_NE(cameras, nullptr);
    auto* camera = dynamic_cast<cGameCamera*>(cameras->GetControllerById(kGameCameraControllerId));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(cameras->GetCurrentController(), static_cast<ICameraController*>(camera));
    // A free camera, as a level script sets it (nCameraManager.SetMode 1): the in-level state
    // leaves it alone, and panning moves its focus (the fixed camera of a level without a local
    // creature does not pan).
    cGameClient::Get()->GetGameCameraController()->SetCameraMode(cGameCamera::kModeOrbit);
    Frames(2);
    const float before[3] = {camera->Focus().mTarget[0], camera->Focus().mTarget[1], camera->Focus().mTarget[2]};
    IGameAppMode* mode = GameMode();
    ASSERT_NE(mode, nullptr);
    // The left arrow is bound to no trigger: the game mode hands it to the camera.
    EXPECT_TRUE(mode->OnKeyDown(kKeyLeft, 0));
    Frames(10);
    mode->OnKeyUp(kKeyLeft, 0);
    const float* after = camera->Focus().mTarget;
    const float moved = std::abs(after[0] - before[0]) + std::abs(after[1] - before[1]) + std::abs(after[2] - before[2]);
    EXPECT_GT(moved, 0.0f);
    // Released, it stays.
    const float rest[3] = {after[0], after[1], after[2]};
    Frames(3);
    EXPECT_EQ(camera->Focus().mTarget[0], rest[0]);
    EXPECT_EQ(camera->Focus().mTarget[1], rest[1]);
}

// The pick ray from the viewer's centre, as the replay state and picking cast it: over the
// game world and the client simulator's physics. The model world's share of picking (the level's
// objects as models under the same ray) is a test of its own beside this one.
TEST_F(GameModeOnTheSampleLevel, ThePickRayFromTheViewersCentreMeetsTheLevel)
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    IViewer* viewer = modes ? modes->GetViewer() : nullptr;
    ASSERT_NE(viewer, nullptr) << "the mode manager has the main viewer";
    cClientWorld* world = cGameClient::Get()->GetClientWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(gClientNeighbours.mPickWorld, static_cast<IPickWorld*>(world));
    // The game camera looks down at the level (pitch 45): its centre ray meets the level's
    // collision within the floor's square.
    float hit[3];
    ASSERT_TRUE(world->CastViewCentreRay(*viewer, hit));
    EXPECT_LE(std::abs(hit[0]), 20.0f);
    EXPECT_LE(std::abs(hit[1]), 20.0f);
    EXPECT_GE(hit[2], -1e-3f);
    EXPECT_LE(hit[2], 3.0f + 1e-3f); // the level's highest collision (the wall's top)
}

// The level's objects as models of the game world's model world, and the pick ray from the
// viewer's centre meeting one of them there.
TEST_F(GameModeOnTheSampleLevel, TheLevelsObjectsAreInTheModelWorldAndThePickRayHitsOne)
{
    cLevelModels* models = cGameClient::Get()->GetLevelModels();
    ASSERT_NE(models, nullptr);
    cModelWorld* world = models->GetWorld();
    ASSERT_NE(world, nullptr);
    auto* manager = static_cast<cModelWorldManager*>(GetModelManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetWorld(cModelWorldManager::kGameWorld), world);
    EXPECT_EQ(manager->GetActiveWorld(), world);
    // TestAltLight.Markerset's rock (TestRock.Noun, without a bbox of its own: the descriptors'
    // default box, -0.5..0.5 x -0.5..0.5 x 0..1) lies at (-8, 6, 0).
    cGameSimulator* simulator = cGameClient::Get()->GetSimulator();
    uint32_t rock = 0;
    int32_t index = 0;
    while (void* slot = simulator->GetObjectPool().Next(index))
    {
        const auto& object = *static_cast<const cGameObject*>(slot);
        EXPECT_NE(models->FindModel(object.mHandle), kNoModel) << "every object of the level has its model";
        if (object.mPosition.x == -8.0f && object.mPosition.y == 6.0f && object.mPosition.z == 0.0f)
            rock = object.mHandle;
    }
    ASSERT_NE(rock, 0u) << "the rock is in the level";
    const ModelHandle rockModel = models->FindModel(rock);
    ASSERT_NE(rockModel, kNoModel);
    EXPECT_EQ(models->FindObject(rockModel), rock);
    EXPECT_EQ(world->CountSceneModels(), int32_t(models->GetModelCount()));
    // By its box: a segment down through (-8, 6) from z 10 to -10 meets its top (z 1) at 9/20;
    // one through (2, -5) meets no model.
    ModelFilter box;
    box.level = 1;
    box.flags = 0x1;
    float t = -1.0f;
    const float above[3] = {-8.0f, 6.0f, 10.0f};
    const float below[3] = {-8.0f, 6.0f, -10.0f};
    EXPECT_EQ(world->PickRay(above, below, &t, box), rockModel);
    EXPECT_NEAR(t, 0.45f, 1e-4f);
    const float clearAbove[3] = {2.0f, -5.0f, 10.0f};
    const float clearBelow[3] = {2.0f, -5.0f, -10.0f};
    EXPECT_EQ(world->PickRay(clearAbove, clearBelow, &t, box), kNoModel);

    // The free game camera looks at the rock: the viewer's centre ray meets its model.
    cCameraManager* cameras = ModeCameras();
    ASSERT_NE(cameras, nullptr);
    auto* camera = dynamic_cast<cGameCamera*>(cameras->GetControllerById(kGameCameraControllerId));
    ASSERT_NE(camera, nullptr);
    cGameClient::Get()->GetGameCameraController()->SetCameraMode(cGameCamera::kModeOrbit);
    const float focus[3] = {-8.0f, 6.0f, 0.5f};
    camera->SetFocusPoint(focus);
    Frames(3);
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    IViewer* viewer = modes ? modes->GetViewer() : nullptr;
    ASSERT_NE(viewer, nullptr);
    Transform view;
    viewer->GetCameraTransform(view);
    const float* axis = view.mRotation.Row(1);
    const float end[3] = {view.mPosition[0] + axis[0] * 1000.0f, view.mPosition[1] + axis[1] * 1000.0f,
                          view.mPosition[2] + axis[2] * 1000.0f};
    const ModelHandle hit = world->PickRay(view.mPosition, end, &t, box);
    ASSERT_NE(hit, kNoModel) << "camera at " << view.mPosition[0] << " " << view.mPosition[1] << " " << view.mPosition[2];
    EXPECT_NE(models->FindObject(hit), 0u) << "a level object's model";
    EXPECT_EQ(hit, rockModel);
}

// The level's models follow their objects: a moved object's model moves with it by the next
// frame, and a destroyed object's model goes. (Last: it takes the rock away.)
TEST_F(GameModeOnTheSampleLevel, TheLevelsModelsFollowTheirObjects)
{
    cLevelModels* models = cGameClient::Get()->GetLevelModels();
    ASSERT_NE(models, nullptr);
    cModelWorld* world = models->GetWorld();
    cGameSimulator* simulator = cGameClient::Get()->GetSimulator();
    cGameObject* rock = nullptr;
    int32_t index = 0;
    while (void* slot = simulator->GetObjectPool().Next(index))
    {
        auto* object = static_cast<cGameObject*>(slot);
        if (object->mPosition.x == -8.0f && object->mPosition.y == 6.0f)
            rock = object;
    }
    ASSERT_NE(rock, nullptr);
    const uint32_t handle = rock->mHandle;
    const ModelHandle model = models->FindModel(handle);
    ASSERT_NE(model, kNoModel);
    ModelFilter box;
    box.level = 1;
    box.flags = 0x1;
    float t = -1.0f;
    // Moved to (2, -5, 0.5): the segment down through (2, -5) from z 10 to -10 meets the box's
    // top (z 1.5) at 8.5/20; the old place is empty.
    rock->mPosition = {2.0f, -5.0f, 0.5f};
    Frames(1);
    const float newAbove[3] = {2.0f, -5.0f, 10.0f};
    const float newBelow[3] = {2.0f, -5.0f, -10.0f};
    EXPECT_EQ(world->PickRay(newAbove, newBelow, &t, box), model);
    EXPECT_NEAR(t, 8.5f / 20.0f, 1e-4f);
    const float oldAbove[3] = {-8.0f, 6.0f, 10.0f};
    const float oldBelow[3] = {-8.0f, 6.0f, -10.0f};
    EXPECT_EQ(world->PickRay(oldAbove, oldBelow, &t, box), kNoModel);
    // Destroyed: its model goes with it.
    const int32_t before = world->CountSceneModels();
    simulator->GetOwner()->DestroyObject(handle);
    Frames(1);
    EXPECT_EQ(models->FindModel(handle), kNoModel);
    EXPECT_EQ(world->CountSceneModels(), before - 1);
    EXPECT_EQ(world->PickRay(newAbove, newBelow, &t, box), kNoModel);
}

} // namespace

// The sample level names its music ("test_music" of the default audio data): the game client
// started it on a voice of the sound system when the level was ready, and the audio thread
// plays it. A sound the data lacks, started beside it, is ended by the audio thread and its
// voice comes free; by then the music still plays.
TEST_F(GameModeOnTheSampleLevel, TheSampleLevelsMusicPlaysOnTheSoundSystem)
{
    ASSERT_TRUE(Logged("sound system: started, the audio system running"));
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    ASSERT_NE(sound, nullptr);
    const uint32_t music = cGameClient::Get()->GetLevelMusicVoice();
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(sound->IsVoicePlaying(music));

    const uint32_t missing = sound->NewVoice();
    ASSERT_NE(missing, 0u);
    const cSoundParameter start[] = {cSoundParameter::Int(0x03475381, 0x12345678), // no such sound
                                     cSoundParameter::Int(0x03475385, missing)};
    sound->SendCommand(0x03475365, start, std::size(start));
    for (int frame = 0; frame < kFrameLimit && sound->IsVoicePlaying(missing); ++frame)
        Frames(1);
    EXPECT_FALSE(sound->IsVoicePlaying(missing)) << "the audio thread answered the start of a missing sound";
    EXPECT_TRUE(sound->IsVoicePlaying(music));
}

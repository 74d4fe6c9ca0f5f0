// The client's entry: builds the command line from the arguments (UTF-8), runs the
// application main routine and returns its exit code. SIGINT and SIGTERM ask the App to quit.

#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/messages/SimulatorMessages.h"
#include "ai/navigation/NavigationInstall.h"
#include "ai/director/DirectorInstall.h"
#include "ai/physics/PhysicsInstall.h"
#include "ai/replay/ReplayPlayback.h"
#include "app/shell/AppFolders.h"
#include "app/shell/ReplayMoments.h"
#include "app/shell/Switches.h"
#include "app/shell/states/ReplayGameState.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/ReplayClientFace.h"
#include "animation/procedural/provider/ProceduralAnimProvider.h"
#include "animation/runtime/startup/CreatureAnimStartup.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AppSettings.h"
#include "app/resources/StartupHelpers.h"
#include "app/shell/App.h"
#include "apps/quillmoor/EditorHostWorlds.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/effects/GameEffectHooks.h"
#include "app/shell/AppMain.h"
#include "app/shell/GameModule.h"
#include "app/shell/TrundleMode.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/layer/middleware/MiddlewareCore.h"
#include "audio/game/sound/SoundSystem.h"
#include "client/game/ClientLuaSteps.h"
#include "effects/console/EffectsManagerCommand.h"
#include "graphics/objects/IGameRenderNeighbours.h"
#include "effects/world/EffectsManager.h"
#include "client/game/ClientPartsFactory.h"
#include "client/game/EditorBackdropLevel.h"
#include "client/game/GameClientStart.h"
#include "app/shell/states/ClientParts.h"
#include "client/telemetry/GameTelemetry.h"
#include "editor/mode/game/EditorStatsScreen.h"
#include "editor/mode/game/EditorGameGraphics.h"
#include "editor/mode/game/GameEditorSaveServices.h"
#include "editor/mode/game/GameEditorScreen.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/manager/GameUI.h"
#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/IEditorGraphics.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryEntries.h"
#include "editor/mode/game/LootTooltipView.h"
#include "editor/mode/game/PaintEffectSource.h"
#include "editor/mode/game/GameEditorCallbacks.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/renderers/effects/paint/PaintEffects.h"
#include "graphics/renderers/weblayer/WebLayer.h"
#include "web/api/WebApiCatalogue.h"
#include "gameplay/rules/GameWorld.h"
#include "graphics/objects/game_components/GameComponentTypes.h"
#include "graphics/objects/game_components/ModelWorldGameModels.h"
#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/renderers/effects/creatureloader/CreatureAsyncLoader.h"
#include "apps/quillmoor/ProgramCreatureModels.h"
#include "graphics/renderers/effects/components/EffectLight.h"
#include "graphics/renderers/effects/components/EffectRenderers.h"
#include "graphics/renderers/effects/components/GameEffectComponents.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"
#include "graphics/renderers/resources/GameGraphicsReaders.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "lua/LuaCrashSection.h"
#include "lua/ScriptSystemInstall.h"
#include "lua/bindings/GameBindings.h"
#include "text/TextEngineService.h"
#include "text/XmlReaderAdapter.h"
#include "ui/flash/manager/GameUIInstall.h"
#include "ui/windows/behaviours/GameWindowEffects.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/devtools/UIDevTools.h"
#include "ui/windows/IUIWindowManager.h"
#include "ui/windows/root/UIRoot.h"
#include "ui/windows/ime/IMEProxy.h"
#include "app/shell/window/InputMethodWin32.h"

#include "Core/AxlKernel/system/CommandLine.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

// The start-up replay and the end of the run with it.
constexpr const char16_t* kReplaySwitch = u"replay";
constexpr const char16_t* kQuitAtReplayEndSwitch = u"quitAtReplayEnd";
// "-replayLoops:<n>": a replay at its end plays again from its start, n times.
constexpr const char16_t* kReplayLoopsSwitch = u"replayLoops";
// The setting that names the editor's backdrop level in place of the editor data's.
constexpr const char* kEditorBackdropSetting = "EditorBackdropLevel";

void OnQuitSignal(int)
{
    App::RequestQuitFromSignal();
}

// The client simulator's script system: each client-mode simulator gets its own Lua system.
void InstallClientScriptSystems()
{
    InstallScriptSystems();
    AppLog("script systems: one Lua system per client simulator");
}

// The render pipeline library joins the client's Lua state when the game client creates its
// systems (before the client scripts register their pipelines), and forgets it before it
// closes; the game's shader-data ids are queued until the graphics core is up.
void InstallRenderPipelines()
{
    gClientLuaSteps.mOpened = [](lua_State* L) {
        RenderPipeline::RegisterRenderLuaLibrary(L);
        AppLog("render pipelines: the Render and RUtil tables in the client's Lua state");
        // The game's four add-ons join the add-on registry before the client scripts
        // register their pipelines.
        if (GameRenderAddOns::RegisterGameRenderAddOns() == 4)
            AppLog("render add-ons: LightRenderer 0x109919DE, drawUI 0xB7B7055A, renderEffects 0x77B7AF3C, "
                   "ToonShading 0x13DCA2E1 registered");
        else
            AppLog("render add-ons: the add-on registry is absent (no graphics system), skipped");
    };
    gClientLuaSteps.mClosing = &RenderPipeline::ForgetRenderLuaState;
    GameShaderData::RegisterGameShaderData();
    AppLog("game shader data: %u ids registered", GameShaderData::kRegisteredCount);
}

// The game's effect component types and the effect lights' factory join the effects system's
// table before it starts; the effects system reads them from there. Their models go to the game
// graphics' model renderer and their lights to its light renderer (none while no hub runs).
void InstallGameEffectComponents()
{
    // The game object graphics' own types join at the framework's start-up, right after the
    // effects system's, in their own order; the game renderers' light factory then takes entry
    // 10 again.
    static const auto kRoutines = [] {
        std::array<EffectComponentRegistration, GameComponents::kGameEffectRegistrationCount + 1> routines{};
        std::copy_n(GameComponents::GameEffectRegistrations(), GameComponents::kGameEffectRegistrationCount,
                    routines.begin());
        routines.back() = &GameEffects::RegisterEffectLights;
        return routines;
    }();
    SetGameEffectComponentRegistrations(kRoutines.data(), uint32_t(kRoutines.size()));
    // The game models of effects live in the App's model worlds.
    GameComponents::InstallModelWorldGameModels();
    GameEffects::RegisterGameEffectTypes();
    GameEffects::EffectRenderers().mModels = []() -> GameEffects::IEffectModels* {
        cGameGraphics* graphics = cGameGraphics::Get();
        return graphics ? GameEffects::ModelRendererAdapter(graphics->GetModelRenderer()) : nullptr;
    };
    GameEffects::EffectRenderers().mLights = []() -> LightRenderer* {
        IGameRenderNeighbours* hub = PublishedGameRenderNeighbours();
        return hub ? hub->GetLightRenderer() : nullptr;
    };
    AppLog("effect components: tarnModel 49, tarnCreature 50, tarnAura 51 registered");
    AppLog("effect lights: light factory registered; lights go to the game graphics hub's light renderer");
}

} // namespace

// The web view's share of the editor's input: keys, buttons, moves and the wheel, while the
// hub's web layer exists.
class cEditorWebInput final : public IInputConsumer
{
public:
    bool OnInput(const cInputEvent& event) override
    {
        WebLayer* web = GetWebLayer();
        if (!web)
            return false;
        const float x = float(event.mX);
        const float y = float(event.mY);
        switch (event.mKind)
        {
        case cInputEvent::kKeyDown: return web->OnKey(event.mCode, event.mModifiers);
        case cInputEvent::kKeyUp: return web->OnKeyEvent(event.mCode, event.mModifiers);
        case cInputEvent::kMouseDown: return web->OnMouseButton(event.mCode, x, y, event.mModifiers);
        case cInputEvent::kMouseUp: return web->OnMouseButton2(event.mCode, x, y, event.mModifiers);
        case cInputEvent::kMouseMove: return web->OnMouseMove(x, y, event.mModifiers);
        case cInputEvent::kMouseWheel: return web->OnMouseWheel(event.mDelta, x, y, event.mModifiers);
        case cInputEvent::kNotify: return false;
        }
        return false;
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", kAppVersionText);
        return 0;
    }
    // Memory a frame frees (the driver's per-frame bins on its own threads among it) stays with
    // the process for the next frame, instead of going back to the system and being faulted in
    // again page by page: no trimming below 512 MB, blocks below 32 MB from the heap.
    const bool kept = mallopt(M_TRIM_THRESHOLD, 512 << 20) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
    AppLog(kept ? "memory: freed blocks kept for reuse (trimmed above 512 MB, mapped alone from 32 MB)"
                : "memory: the allocator's limits stay its own");
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The game client's cameras, the editor camera among them: the mode manager makes its
    // camera manager through this.
    InstallEditorCamera();
    // Each simulator's physics world: a scene of the physics layer over Bullet.
    InstallPhysicsWorlds();
    AppLog("physics worlds: one per simulator, over Bullet");
    // Each simulator's game world: its level's markers, spatial index and view activation.
    Gameplay::InstallGameWorlds();
    AppLog("game worlds: one per simulator");
    // Each simulator's level director: spawn sets, spawn points, boss and horde flags.
    InstallLevelDirectors();
    AppLog("level directors: one per simulator");
    // The simulator's game-server messages: doors, crystals and loot events queue through them.
    nSimMessages::InstallSimulatorMessages();
    AppLog("simulator messages: queued per tick, released in client mode");
    // The path-finding kit's start and stop, and its per-frame step in the game mode.
    InstallNavigation();
    gNeighbourServices.mNavigation = NavigationFrameStep();
    AppLog("navigation: path-finding kit over Recast and Detour");
    InstallClientScriptSystems();
    InstallRenderPipelines();
    // The game's graphics formats (relocatable models, DDS, geometry text, mesh lists), read by
    // the graphics factory once the graphics system starts.
    GameGraphicsReaders::Install();
    AppLog("game graphics readers: relocatable models, DDS, geometry text and mesh lists");
    // The creature and agent behaviour trees server-mode simulators give their agents.
    InstallBuiltInBehaviorTrees();
    // The script tables every simulator's Lua state gets.
    AddGameBindingNamespaces();
    // The game client: the game mode starts it while no game module does; the shell makes its
    // state machine and party manager.
    InstallClientParts();
    // The player's loot inventory, made by the game client with its game systems.
    gClientPartsFactory.mMakeLootInventory = &LootInventory::Create;
    static const cGameClientStarter kGameClientStarter = {&StartGameClient, &StopGameClient};
    // The game module makes the online object and then starts the game client.
    static cGameModule sGameModule(&kGameClientStarter);
    gNeighbourServices.mGameModule = &sGameModule;
    // The game UI: the game client makes it with its game systems and destroys it with them;
    // its inventory screen reads the player's loot inventory.
    InstallGameUI();
    SetGameUIInventory(cLootInventoryEntries::Program());
    // The Flash UI reads mouse points into its display's pixels by the window layer's main-window
    // area, whatever the window's size when the game UI starts and whether the device's reset
    // after a resize worked.
    cFlashUI::SetUIArea([](float area[4]) {
        IUIWindowManager* windows = gClientNeighbours.mUIWindows;
        if (!windows)
            return false;
        windows->GetMainWindowArea(area);
        return true;
    });
    // The editor's loot palette items and slot windows show their tooltips through the game UI.
    InstallLootTooltipView();
    AppLog("editor: loot tooltips are drawn by the game UI's container movie");
    // The game graphics hub: the game client creates it when it starts and destroys it at exit.
    InstallGameGraphics();
    InstallCreatureModels();
    InstallGameEffectComponents();
    // A window's visual effect sits on the camera ray of the game graphics' mode viewer (none
    // while the game graphics do not run).
    OV::UI::SetUIEffectPlacement([](float x, float y, Transform& out) {
        cGameGraphics* graphics = cGameGraphics::Get();
        return graphics && OV::UI::PlaceOnViewerRay(graphics->GetModeViewer(), x, y, out);
    });
    AppLog("UI effects: visual effects placed on the mode viewer's camera ray");
    // The collection screens' creature loaders: a pool in each client simulator's storage.
    CreatureAsyncLoader::RegisterCreatureLoaderComponent();
    // The XML reader of the game's document readers (the sound system's track and patch lists).
    ZoText::SetXmlReaderFactory(&ZoText::CreateTokenXmlReader);
    AppLog("XML reader: started");
    // The text engine the renderer's text system and the web views use; the Windows folder
    // of its system fonts comes from the settings ("WindowsFolder", unknown by default).
    ZoText::InstallTextEngine(GetAppSettings().GetOr("WindowsFolder", "").c_str());
    AppLog("text engine: installed");
    // The effects manager: the framework makes it once the graphics exist and publishes it.
    App::SetEffectsManagerCreator(&Plexa::CreateEffectsManager);
    // The game sound system: the App creates and starts it when the audio data allows; its
    // audio thread makes the audio middleware's core.
    // The editor host: the game's host, with its callbacks and the upload of saved creations.
    App::SetEditorHostFactory(&CreateEditorHost);
    // The game's editor screens send their UI-time events through the game's telemetry.
    EditorStatsDefaults().mTelemetry = &TelemetryLogEventWithData;
    // The application modes: the game's creature editor registers under "Editors"; it reads
    // the paint-effects table of the game graphics.
    App::SetEditorModeFactory(&RegisterGameEditorMode);
    // The loot items the player saw new in the editor's palettes go back to the web service.
    cAppModeEditor::SetNewItemsReporter(&WebApi::UpdatePartStatus);
    static cEditorWebInput editorWebInput;
    cAppModeEditor::SetWebInput(&editorWebInput);
    // The creature paint materials and the editor pipeline's build stage come from the
    // renderer's material manager.
    SetEditorMaterialLookup([](uint32_t id) -> const void* {
        auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
        return materials && materials->HasMaterial(id) ? materials->GetMaterial(id) : nullptr;
    });
    cAppModeEditor::SetBuildStageSwitch(
        [](bool on) { return SetEditorPipelineStage(cAppModeEditor::kBuildStage, on); });
    // The game's editor screen (the stats screen) and what the screens and the host read of the
    // edit in progress come from the game's editor mode.
    InstallGameEditorScreens();
    EditorScreenHooks().mShowCreatureProfile = [](uint64_t creatureId, bool owned) {
        if (cGameUI* ui = cGameUI::Get())
            ui->ShowCreatureProfile(creatureId, owned);
    };
    AppLog("editor screens: the game's stats screen for the Editors mode");
    // The editor pipeline draws the backdrop level's scene from the editor's camera, behind the
    // creature the mode's render layers draw, and calls back into the mode; the backdrop level
    // loads into the game client's simulator.
    cAppModeEditor::cGraphicsHooks editorGraphics;
    // Starting them also turns the editor's renderer features on and starts the game graphics
    // on the editor pipeline.
    editorGraphics.mRegisterDrawCallbacks = [](IEditorDrawTarget* target, bool hasInformation, uint32_t modelType) {
        StartEditorGameClient();
        if (!StartEditorGameGraphics(target, hasInformation, modelType))
            return false;
        AppLog("editor graphics: pipeline 0x38311BDC draws through the editor's eight callbacks");
        return true;
    };
    // The editor starts the game client when it comes before the game mode; the client it
    // started stops with the editor mode.
    // The "EditorBackdropLevel" setting names another backdrop level; set empty, the editor
    // stands the creature on its camera's background colour without one.
    editorGraphics.mLoadBackdropLevel = [](const std::string& levelName) {
        std::string chosen = levelName;
        if (GetAppSettings().Get(kEditorBackdropSetting, chosen) && chosen.empty())
        {
            AppLog("editor graphics: no backdrop level (the %s setting is empty)", kEditorBackdropSetting);
            return false;
        }
        return LoadEditorBackdropLevel(chosen);
    };
    editorGraphics.mReleaseGraphics = [] {
        ReleaseEditorDrawCallbacks();
        StopEditorGameClient();
    };
    cAppModeEditor::SetGraphicsHooks(editorGraphics);
    // The editor's effect world (made by the editor host) runs and is the current effects world
    // while an edit is up.
    EditorEffectWorldHooks().mStart = &StartEditorEffectsWorld;
    EditorEffectWorldHooks().mStop = &StopEditorEffectsWorld;
    // The editor's saves go through the program's resource manager and App databases.
    static cGameEditorSaveServices editorSaves;
    cAppModeEditor::SetProgramSaveServices(&editorSaves);
    AppLog("editor saves: the resource store over the App databases");
    SetPaintEffectReader([](std::vector<cPaintEffectEntry>& out) {
        const paintEffects* table = GetPaintEffects();
        if (!table)
            return false;
        for (const paintEffects::Entry& entry : table->Entries())
            out.push_back({entry.name, entry.nameId, entry.materialId, entry.groupId});
        return true;
    });
    App::SetSoundSystemFactory([]() -> Sound::ISystem* {
        Sound::ISystem* system = Sound::CreateSoundSystem();
        if (auto* audio = dynamic_cast<Audio::AudioSystem*>(system))
            Audio::UseMiddlewareCore(*audio);
        return system;
    });
    // The game UI's root window: the App makes it (with the UI allocator) once the graphics and
    // the sound are up, and it routes the main window's input to the windows and the modes.
    App::SetUIRootFactory(&CreateUIRoot);
    // East-Asian text input: the UI root starts its input-method windows over the system's
    // input method.
    OV::UI::SetIMEServerFactory([]() -> InputMethod* { return new InputMethodWin32; });
    // The developer tools the UI root starts: the property editor, the debug console and the
    // movie record overlay.
    OV::UI::InstallUIDevTools();
    // Procedural creature animation (part capabilities, gaits, locomotion, the body solver):
    // the animation runtime reaches it from its start on.
    ProceduralAnim::InstallProceduralAnimation();
    // The creature animation manager: the App starts it once the graphics are up.
    App::SetCreatureAnimationFactory(&StartCreatureAnimation);
    // The online SDK: the App goes online at start-up (the "-redirector:<host>[:<port>]" switch
    // names another redirector).
    App::SetOnlineServicesEnabled(true);
    CommandLine commandLine(argc, argv);
    // "-setting:Name=Value" switches win over the environment and the settings file.
    if (const size_t taken = GetAppSettings().ApplyCommandLine(commandLine))
        AppLog("settings: %zu taken from the command line", taken);
    // Replays: the game client plays them through the replay reader, its messages reach the
    // game client; "-replay:<file>" opens one at sign-in as the replay control's open command
    // does, and "-quitAtReplayEnd" ends the run with 0 once it has played.
    static Navigation::cReplayPlaybackFactory sReplayPlayback;
    sReplayPlayback.SetReceiver(&ReplayMessageReceiver());
    gClientNeighbours.mReplayPlayback = &sReplayPlayback;
    std::u16string replay;
    if (Switches::Value(commandLine, kReplaySwitch, replay)) {
        SetStartupReplay(replay, Switches::Has(commandLine, kQuitAtReplayEndSwitch));
        AppLog("replay: %s opens at sign-in%s", ToUtf8(replay).c_str(),
               Switches::Has(commandLine, kQuitAtReplayEndSwitch) ? "; the run ends with it" : "");
    }
    std::u16string loopsText;
    if (Switches::Value(commandLine, kReplayLoopsSwitch, loopsText)) {
        uint32_t loops = 0;
        std::string error;
        if (ParseReplayLoops(loopsText, loops, error)) {
            SetReplayLoops(loops);
            AppLog("replay: a replay at its end plays again from its start, %u times", loops);
        } else
            AppLog("replay: -replayLoops: %s; replays play once", error.c_str());
    }
    // The crash reporter before the App object exists; the script layer adds its call stacks.
    CrashHandlerSettings crash = CreateCrashHandler(commandLine, "Tarn", false);
    AttachCrashReporter(crash.mReporter);
    return AppMain(commandLine);
}

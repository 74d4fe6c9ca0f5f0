/*
 * Makes the program's cGameUI and connects it to the running game. InstallGameUI registers a
 * create and a destroy function; creation builds a cProgramGameUI block that owns the kit, the
 * start settings and the adapters, and hands the UI pointers into it, so the block has to outlive
 * the UI. The adapters hold little state and mostly look up the client, simulator or window layer
 * on each call, answering with an empty value when it is absent. Drawing runs through a separate
 * render layer that fetches the UI each frame. SetGameUIInventory has to be called before
 * creation, where the inventory is handed over.
 */
#include "ui/flash/manager/GameUIInstall.h"
#include "ui/flash/manager/LogOnce.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/NeighbourServices.h"
#include "ui/windows/IUILayouts.h"
#include "client/cameras/CameraManager.h"
#include "client/cameras/IGameCameraController.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/GameClient.h"
#include "ui/flash/screens/LevelResultsUI.h"
#include "client/game/GameUICreator.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"
#include "app/kernel/LocaleManager.h"
#include "app/script/modes/AppModeManager.h"
#include "ui/flash/host/FlashTextureSource.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/ModeTextInputListeners.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/HudWorld.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/texts/LootTooltips.h"
#include "ui/flash/manager/texts/InventoryLootTexts.h"
#include "ui/flash/manager/GameUIWorld.h"
#include "ui/flash/manager/GlobalCallbacks.h"
#include "ui/flash/manager/HudLayoutWindows.h"
#include "ui/flash/manager/ProgramHudGame.h"
#include "ui/flash/manager/ProgramHudMatch.h"
#include "ui/flash/manager/ProgramScreenEffects.h"
#include "ui/flash/manager/ProgramTargetObjects.h"
#include "ui/flash/screens/TextAlerts.h"
#include "ui/flash/manager/texts/ProgramUITextsWorld.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/UITextsNaming.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// The inventory the game UI's inventory screen reads.
const IInventoryManager* sInventory = nullptr;

// A player's shown name: the name the replay recorded while one plays, else the online
// platform's display name; empty when neither knows the account.
std::string PlayerName(uint64_t accountId)
{
    // An attached replay decides alone: if it does not know the account the result is empty, with
    // no second try at the online platform.
    cGameClient* client = cGameClient::Get();
    const char* name = nullptr;
    if (client && client->IsReplayAttached())
        name = client->GetReplayPlayerName(accountId);
    else if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        name = platform->GetUserName(accountId);
    // A std::string must not be built from a null pointer, so an unknown name becomes an empty
    // string here. GetPlayerName tests for that.
    return name ? name : "";
}

// The game camera as the free-camera triggers move it.
class cGameFreeCamera final : public IFreeCamera
{
public:
    // Holds a reference to the controller, so it must not be used after the controller is gone;
    // GetFreeCamera makes a new one when the controller changes.
    explicit cGameFreeCamera(IGameCameraController& camera) : mCamera(camera) {}
    void Zoom(float amount) override
    {
        // The amount is relative to the current distance: at 12, an amount of -2 sets 10. No limit
        // is applied here.
        mCamera.SetViewValue(IGameCameraController::kViewDistance,
                             mCamera.GetViewValue(IGameCameraController::kViewDistance) + amount, true);
    }
    void Move(float first, float second, float third) override
    {
        // The focus can be read only through ICameraController, which a game camera need not
        // implement. If the cast or the read fails, the camera stays where it is.
        auto* controller = dynamic_cast<ICameraController*>(&mCamera);
        float focus[3] = {0.0f, 0.0f, 0.0f};
        if (!controller || !controller->GetFocus(focus))
            return;
        // The move is added axis by axis in world coordinates of the focus: (10, 0, 5) moved by
        // (1, 0, -2) gives (11, 0, 3).
        const float moved[3] = {focus[0] + first, focus[1] + second, focus[2] + third};
        mCamera.SetFocusPoint(moved);
    }
    // Yaw and pitch are added to the current values; the third angle is ignored.
    void Rotate(float yaw, float pitch, float) override
    {
        mCamera.SetViewValue(IGameCameraController::kViewYaw, mCamera.GetViewValue(IGameCameraController::kViewYaw) + yaw,
                             true);
        mCamera.SetViewValue(IGameCameraController::kViewPitch,
                             mCamera.GetViewValue(IGameCameraController::kViewPitch) + pitch, true);
    }

private:
    IGameCameraController& mCamera;
};

// The game UI's layout visibility: the window layer's layers (UI worlds), counted as the
// layout manager counts them.
class cWindowLayerLayouts final : public IGameUILayouts
{
public:
    bool IsLayoutShown(uint32_t layoutId) override
    {
        // Read on each call and not stored, so the answer follows the window layer as it comes and
        // goes; without one no layout counts as shown.
        IUILayouts* layouts = gNeighbourServices.mUILayouts;
        return layouts && layouts->IsLayerShown(layoutId);
    }
    void ShowLayout(uint32_t layoutId, bool show) override
    {
        if (IUILayouts* layouts = gNeighbourServices.mUILayouts)
            layouts->ShowLayer(layoutId, show);
    }
};

// The running game as the game UI reads it. What the game does not offer yet answers "none".
class cProgramGameUIWorld final : public IGameUIWorld, public ITextAlertWorld, public IHudWorld
{
public:
    uint32_t GetWantedIndicatorEffect() override
    {
        // The UI may ask again and again, so the flag keeps this message to a single log entry.
        // Zero stands for no wanted effect.
        LogOnce(mIndicatorLogged, "game UI: the ability indicator: absent, skipped (no armed ability slot yet)");
        return 0;
    }
    IEffectInstance* CreateEffect(uint32_t effectId) override
    {
        EffectsManager* effects = GetEffectsManager();
        IEffectInstance* effect = nullptr;
        // The pointer goes out only when the manager reports success, whatever it may have written
        // to effect. The receiver gives it back through DestroyEffect.
        return effects && effects->CreateEffect(effectId, effect) ? effect : nullptr;
    }
    void DestroyEffect(IEffectInstance* effect) override
    {
        if (!effect)
            return;
        // Stop has to come before Release, because the instance may be gone once this reference is
        // dropped.
        effect->StopEffect(0);
        effect->Release();
    }
    // The HUD's NPC target (0 without a HUD).
    uint32_t GetTargetObject() override
    {
        cGameUI* ui = cGameUI::Get();
        cGameplayUI* hud = ui ? ui->GetGameplayUI() : nullptr;
        return hud ? hud->GetTargetId() : 0;
    }
    uint32_t GetLocalPlayerObject() override
    {
        // Zero means no player object, as it does for GetTargetObject.
        cGameClient* client = cGameClient::Get();
        return client ? client->GetLocalPlayerObjectId() : 0;
    }
    bool ObjectExists(uint32_t handle) override { return ProgramTargetObjects::ObjectExists(handle); }
    bool IsLootOrInteractable(uint32_t handle) override { return ProgramTargetObjects::IsLootOrInteractable(handle); }
    bool IsOnLocalPlayerTeam(uint32_t handle) override { return ProgramTargetObjects::IsOnLocalPlayerTeam(handle); }
    void SetOutlineMode(uint32_t handle, int32_t mode) override { ProgramTargetObjects::SetOutlineMode(handle, mode); }
    ILuaSystem* GetLuaSystem() override { return gClientNeighbours.mLuaSystem; }
    IFreeCamera* GetFreeCamera() override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        IGameCameraController* camera = client ? client->GetGameCameraController() : nullptr;
        if (!camera)
            return nullptr;
        // The adapter is kept between calls and rebuilt when the client offers a different
        // controller, since it holds a reference to the old one. A pointer returned earlier is
        // therefore valid only until a call finds another controller.
        if (!mCamera || mCameraController != camera)
        {
            mCamera = std::make_unique<cGameFreeCamera>(*camera);
            mCameraController = camera;
        }
        return mCamera.get();
    }
    IGameUILayouts* GetLayouts() override
    {
        // Null tells the UI that layouts cannot be controlled at all, which the adapter itself
        // could not express: it would just answer that each layout is hidden.
        if (gNeighbourServices.mUILayouts)
            return &mLayerLayouts;
        LogOnce(mLayoutsLogged, "game UI: layout visibility: absent, skipped (no window layer)");
        return nullptr;
    }
    // cGameUI's front end turns to this and the next two methods when it has no main web view. No
    // page exists then, so no screen is active, no notification matches and scripts are dropped.
    int32_t GetActiveWebScreen() override { return -1; }
    bool IsMainWebViewPage(Zo::Messaging::IMessageRC*) override { return false; }
    void RunMainPageScript(const char*) override {}
    void QuitGame() override
    {
        if (cGameClient* client = cGameClient::Get())
            client->LeaveAndQuit();
    }

    // The text alerts' view: connected while the client is in a network game.
    bool IsConnectedToGame() override
    {
        cGameClient* client = cGameClient::Get();
        return client && client->GetMatchJoinState() == 3;
    }
    uint32_t GetPlayerCount() override
    {
        cGameClient* client = cGameClient::Get();
        cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
        // The list is only a scratch buffer that caps the request at eight; just the count is
        // passed on, and GetPlayer looks players up by index.
        uint8_t indices[8] = {};
        return simulator ? simulator->ListPlayerIndices(indices, 8, false) : 0;
    }
    bool GetPlayer(uint32_t index, cAlertPlayer& player) override
    {
        cGameClient* client = cGameClient::Get();
        cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
        // The index is narrowed to a byte for the lookup, so callers must stay within 0 to 255.
        cSimPlayer* record = simulator ? simulator->FindPlayer(uint8_t(index)) : nullptr;
        if (!record)
            return false;
        player.mIndex = uint8_t(index);
        player.mAccountId = record->mPlayerOnlineId;
        // The client cannot be null here: the record was reached through it. A player is local
        // when its record is the very same object, not merely one with an equal id.
        player.mLocal = record == client->GetLocalPlayer();
        for (int32_t j = 0; j < 3; ++j)
            player.mHealth[j] = record->GetDeckCreatureHealth(j);
        return true;
    }
    std::u16string GetPlayerName(uint64_t accountId) override
    {
        const std::string name = PlayerName(accountId);
        return name.empty() ? std::u16string() : ConvertToString16(name.c_str());
    }

    // The HUD's view: the frame time is the simulator's step of this frame (its time in
    // seconds is the frame's step, not a running total), none when it is not a positive number.
    float GetFrameSeconds() override
    {
        cGameClient* client = cGameClient::Get();
        cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
        const float step = simulator ? simulator->GetTimeSeconds() : 0.0f;
        return std::isfinite(step) && step > 0.0f ? step : 0.0f;
    }
    bool IsCursorInEdgeBand() override { return false; }
    bool HasLootTooltip(uint32_t) override { return false; }
    // The HUD's window layout: loaded with the HUD, from the window layer.
    void LoadLayout() override
    {
        // The HUD runs without its layout, so a missing window layer is logged once and is not an
        // error.
        if (!gNeighbourServices.mUILayouts) {
            LogOnce(mHudLayoutLogged, "game UI: the HUD layout: absent, skipped (no window layer); the HUD widgets run");
            return;
        }
        // The graphics pointer may be null; the view rectangle is then left out of the log below,
        // while the layout still counts as loaded.
        if (mHudLayout.Load(gNeighbourServices.mUILayouts, gNeighbourServices.mGameGraphics)) {
            AppLog("game UI: the HUD layout 0x%08X: loaded under UIWorld_GlobalUI (portraits, cast bar, counters)",
                   unsigned(cHudLayoutWindows::kLayoutInstance));
            float view[4];
            if (gNeighbourServices.mGameGraphics && mHudLayout.GetScreenArea(cHudLayoutWindows::kViewPlace, view))
                AppLog("game UI: the HUD layout's 3D view place (%g, %g)-(%g, %g) is the game graphics' view "
                       "rectangle",
                       double(view[0]), double(view[1]), double(view[2]), double(view[3]));
        } else
            AppLog("game UI: the HUD layout 0x%08X: not in the data, skipped; the HUD widgets run",
                   unsigned(cHudLayoutWindows::kLayoutInstance));
    }
    void UnloadLayout() override { mHudLayout.Unload(); }
    bool IsLayoutShown() override { return mHudLayout.IsShown(); }
    void HideLootTooltip() override
    {
        // The tooltip is closed by name in the container movie, so this works without a record of
        // which loot it showed.
        cGameUI* ui = cGameUI::Get();
        if (cFlashUI* flash = ui ? ui->GetFlashUI() : nullptr)
            HideToolTip(*flash, cGameplayUI::kLootTooltip);
    }
    void ShowLootTooltip(uint32_t) override {}
    bool GetWindowArea(uint32_t id, float area[4]) override { return mHudLayout.GetArea(id, area); }
    void SetWindowArea(uint32_t id, const float area[4]) override { mHudLayout.SetArea(id, area); }
    bool IsWindowVisible(uint32_t id) override { return mHudLayout.IsVisible(id); }
    void SetWindowVisible(uint32_t id, bool visible) override { mHudLayout.SetVisible(id, visible); }
    void SetWindowText(uint32_t id, const std::u16string& text) override { mHudLayout.SetText(id, text); }
    // The portraits' frames and inactive markers by the local player's active creature, and
    // each creature's shared picture where the content-sharing cache knows it (the creature
    // kinds' images are not set: the global game data has no kind assets).
    void FillPortraits() override
    {
        cGameClient* client = cGameClient::Get();
        const cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr;
        // Without a local player the portraits keep what they last showed.
        if (!player)
            return;
        bool withCreature[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            withCreature[i] = player->HasDeckCreature(i);
        // Frames and markers are set for all three slots at once, before the pictures, so they are
        // right even when no picture is found.
        mHudLayout.MarkPortraits(player->mCurrentDeckIndex, withCreature);
        int32_t pictures = 0, known = 0;
        for (int32_t i = 0; i < 3; ++i) {
            Zo::ResourceKey key;
            const uint64_t id = player->GetDeckCreatureAssetId(i);
            // A zero id is a slot with no shared asset, and a failed lookup means the cache does
            // not know the creature. Either way the slot's picture is left as it was.
            if (id == 0 || !client->LookupSharedAssetKey(id, key))
                continue;
            ++known;
            // The results are added up, so the count of pictures can stay below known when a key
            // was found but its picture could not be set. With ids for two slots and one of them
            // cached, known ends at 1.
            pictures += mHudLayout.SetPortraitPicture(i, key);
        }
        AppLog("game UI: the HUD portraits: %d creature(s) known to the sharing cache, %d picture(s) set", known,
               pictures);
    }
    void SetGrayScale(bool on) override { ProgramScreenEffects::SetGrayScale(on); }
    void SetRedTinge(bool on) override { ProgramScreenEffects::SetRedTinge(on); }

private:
    // Belongs together with mCameraController: GetFreeCamera replaces both in one step.
    std::unique_ptr<cGameFreeCamera> mCamera;
    bool mHudLayoutLogged = false;
    cHudLayoutWindows mHudLayout;
    // The controller mCamera was built on, kept for comparing addresses only and not owned.
    IGameCameraController* mCameraController = nullptr;
    bool mIndicatorLogged = false;
    bool mLayoutsLogged = false;
    cWindowLayerLayouts mLayerLayouts;
};

// Draws the Flash UI once a frame above the scene.
class cFlashUIRenderLayer final : public Zo::tCounted<IRenderLayer>
{
public:
    // The UI is fetched for each frame and not stored, so the layer draws nothing while there is
    // no UI or no Flash host.
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        cGameUI* ui = cGameUI::Get();
        if (cFlashUI* flash = ui ? ui->GetFlashUI() : nullptr)
            flash->Render();
    }
};

size_t CountFound(const std::vector<FlashKit::cKitImage*>& images)
{
    size_t found = 0;
    // A null entry is a text-field image that was not found; the log shows this count beside the
    // size of the whole list.
    for (const FlashKit::cKitImage* image : images)
        found += image ? 1 : 0;
    return found;
}

// Above every scene layer the pipelines set.
constexpr uint32_t kFlashUILayerOrder = 0x7FFF0000;

// The UI receives pointers to most of these members, so the block must not move or be freed while
// the UI lives. mpUI is a plain pointer: deleting the block does not destroy the UI, and
// DestroyProgramGameUI does that first.
struct cProgramGameUI
{
    FlashKit::cMovieStore mKit;
    FlashKit::cKitSystem mSystem;
    // The texture manager is read once, when the block is built. If the graphics system does not
    // exist yet, this source keeps a null manager for its whole life.
    cTextureManagerSource mTextures{GetGraphicsSystem() ? GetGraphicsSystem()->GetTextureManager() : nullptr};
    // Built with a null mode manager when there is none; CreateProgramGameUI then leaves the
    // listeners out of the start settings.
    cModeTextInputListeners mTextListeners{static_cast<AppModeManager*>(GetModeManager())};
    cFlashStart mFlashStart;
    cProgramGameUIWorld mWorld;
    cProgramHudGame mHudGame;
    cProgramHudMatch mHudMatch;
    cProgramUITextsWorld mTextsWorld;
    cUITextsNaming mNaming;
    cGameUI* mpUI = nullptr;
    // Tells the teardown whether there is a layer to take back, since creation goes through
    // without a renderer.
    bool mLayerAdded = false;
};
// The single live block. It is set only at the end of a successful creation and cleared by the
// teardown.
cProgramGameUI* sProgram = nullptr;

IGameUI* CreateProgramGameUI()
{
    // A second request gets the existing UI, so one destroy call ends it for everyone who asked.
    if (sProgram)
        return sProgram->mpUI;
    // Held by a unique_ptr until the last step, so the early return for a failed creation frees
    // the whole block.
    auto program = std::make_unique<cProgramGameUI>();
    // The running game calls the movies every frame: the kit keeps no log of the calls.
    program->mKit.SetRecording(false);
    cGameUIServices services;
    services.mpKit = &program->mKit;
    // One object plays three roles here: the UI's world, the text alerts' world and the HUD's
    // world.
    services.mpWorld = &program->mWorld;
    services.mpAlertWorld = &program->mWorld;
    services.mpHudWorld = &program->mWorld;
    services.mpHudGame = &program->mHudGame;
    services.mpHudMatch = &program->mHudMatch;
    // Without a renderer the viewport keeps the defaults of cGameUIServices, and the UI is still
    // created.
    if (auto* renderer = static_cast<cRenderer*>(GetRenderer()))
    {
        services.mViewportWidth = int32_t(renderer->GetBackBufferSize()[0]);
        services.mViewportHeight = int32_t(renderer->GetBackBufferSize()[1]);
    }
    // The host starts the kit on the program's own services: the movies from the resource
    // manager, images from the texture manager, the device messages, the mode manager's
    // text-input listeners, the fonts of the locale's language and the renderer the App
    // properties choose.
    cFlashStart& start = program->mFlashStart;
    start.mpSystem = &program->mSystem;
    start.mpResources = GetResourceManager();
    start.mpMessages = GetMessageManager();
    start.mpTextures = &program->mTextures;
    start.mpTextListeners = GetModeManager() ? &program->mTextListeners : nullptr;
    start.mMakeRenderer = true;
    // Only the first two characters of the locale are used, so "en-us" gives "en". With no locale
    // manager or no locale, mLanguage keeps its default.
    if (auto* locales = static_cast<cLocaleManager*>(GetLocaleManager()); locales && locales->GetLocale())
        start.mLanguage = std::u16string(locales->GetLocale()).substr(0, 2);
    services.mpFlashStart = &start;
    // Set before the UI is created, so that texts formatted during creation can already reach the
    // game's data.
    SetUITextsWorld(&program->mTextsWorld);
    program->mpUI = cGameUI::Create(services);
    if (!program->mpUI)
    {
        // The texts world is a member of the block that this return frees, so the global pointer
        // has to be cleared first.
        SetUITextsWorld(nullptr);
        return nullptr;
    }
    // The account catalogs name their loot with the UI's loot names.
    gClientNeighbours.mInventoryNaming = &program->mNaming;
    // This is where the inventory reaches the UI. If none was set by now, the texts are left
    // without one and creation goes on.
    if (cInventoryLootTexts* texts = program->mpUI->GetInventoryLootTexts(); texts && sInventory)
    {
        texts->SetInventory(sInventory);
        AppLog("game UI: the inventory screen reads the player's loot inventory");
    }
    if (cFlashUI* flash = program->mpUI->GetFlashUI())
    {
        const char* renderer = flash->GetDrawRenderer() ? flash->GetDrawRenderer()->GetName() : "none";
        // A host that advances has its container and can load screens. Otherwise the UI is still
        // returned, and the log gives the host's own reason or a general one if it has none.
        if (flash->IsAdvancing())
            AppLog("Flash UI: kit started, container %s loaded, renderer: %s (%dx%d; %zu fonts of the \"%s\" font "
                   "movie; %zu of %zu text-field images found)",
                   flash->GetContainerFile(), renderer, services.mViewportWidth,
                   services.mViewportHeight, flash->GetFontLibrary().Fonts().size(),
                   ConvertToString8FromString16(start.mLanguage).c_str(), CountFound(program->mKit.TextFieldImages()),
                   program->mKit.TextFieldImages().size());
        else
            AppLog("Flash UI: kit started, but %s; the screens load nothing",
                   flash->GetStartProblem().empty() ? "the host has no container" : flash->GetStartProblem().c_str());
    }
    std::string made;
    // The comma goes in front of each name but the first, so an empty list leaves an empty string,
    // which is logged as "none".
    for (const std::string& name : program->mpUI->GetScreensMade())
        made += (made.empty() ? "" : ", ") + name;
    std::string skipped;
    for (const char* name : cGameUI::GetScreensSkipped())
        skipped += std::string(skipped.empty() ? "" : ", ") + name;
    AppLog("game UI: screens made: %s; skipped (not built yet): %s", made.empty() ? "none" : made.c_str(),
           skipped.empty() ? "none" : skipped.c_str());
    const int32_t translators = (program->mpUI->GetAbilityTokenTranslator() ? 1 : 0) +
                                (program->mpUI->GetPluralityTokenTranslator() ? 1 : 0);
    AppLog("game UI: %d token translators made (ability, plurality); the NPC name translator is %s", translators,
           program->mpUI->GetNpcNameTranslator() ? "registered with the string detokenizer"
                                                 : "absent, skipped (no string detokenizer)");
    if (cFlashUI* flash = program->mpUI->GetFlashUI())
    {
        uint32_t registered = 0;
        // The table is checked against the host name by name, so a total below
        // kGlobalCallbackCount in the log means that some callbacks did not register.
        for (const FlashCallbackEntry& entry : kGlobalCallbacks)
            registered += flash->IsRegistered(entry.mName) ? 1 : 0;
        AppLog("game UI: %u global callbacks registered for the movies (%s to %s); the front end (main web view, "
               "Community panel, level select) is set up when a player signs in",
               registered, kGlobalCallbacks[0].mName, kGlobalCallbacks[kGlobalCallbackCount - 1].mName);
    }
    AppLog("game UI: the account catalogs name loot with the UI's loot names");
    AppLog("game UI: the UI state block is reset; the gameplay HUD is made when a level state is entered");
    std::u16string level;
    // A sample text for level 1 is formatted just for the log, which shows at start-up whether the
    // texts can read their data through the world set above.
    FormatLevelText(level, 1, false);
    AppLog("game UI: the UI texts read the item table: \"%s\"", ConvertToString8FromString16(level).c_str());
    if (cTextAlerts* alerts = program->mpUI->GetTextAlerts(); alerts && !alerts->IsLoaded())
        AppLog("game UI: the text-alert movie %s is not in the data; text alerts are dropped",
               cTextAlerts::kMovieFile);
    if (auto* renderer = static_cast<cRenderer*>(GetRenderer()))
    {
        auto* layer = new cFlashUIRenderLayer();
        // This reference keeps the layer alive across SetLayer. After the Release below, it lives
        // only as long as the renderer holds it.
        layer->AddRef();
        renderer->SetLayer(layer, kFlashUILayerOrder, 0);
        layer->Release();
        // Without this flag DestroyProgramGameUI would leave the layer in the renderer.
        program->mLayerAdded = true;
        AppLog("game UI: the Flash UI is drawn by its own render layer above the scene (order 0x%08X)",
               kFlashUILayerOrder);
    }
    else
        AppLog("game UI: the Flash UI render layer: absent, skipped (no renderer)");
    // The level results and the cash-out name the players as the HUD does.
    cLevelResultsUI::SetNameSource(&PlayerName);
    // Ownership passes from the unique_ptr to the global here, after the last step, and from now
    // on only DestroyProgramGameUI frees the block.
    sProgram = program.release();
    return sProgram->mpUI;
}

void DestroyProgramGameUI(IGameUI* ui)
{
    // Only the UI made here is accepted: a foreign pointer, or a second call after the shutdown,
    // does nothing.
    if (!sProgram || ui != sProgram->mpUI)
        return;
    // The layer goes first, so that no frame is drawn while the UI is being taken apart. The
    // renderer is looked up again because it may be gone by now.
    if (sProgram->mLayerAdded)
        if (auto* renderer = static_cast<cRenderer*>(GetRenderer()))
            renderer->RemoveLayer(kFlashUILayerOrder);
    // Cleared only while it still points at this block's naming; a naming set by someone else in
    // the meantime is kept.
    if (gClientNeighbours.mInventoryNaming == &sProgram->mNaming)
        gClientNeighbours.mInventoryNaming = nullptr;
    // The UI must go before the block, because it holds pointers to the kit, the worlds and the
    // start settings in it. The texts world is unset after the UI is gone but before the delete,
    // so that it never points at freed memory.
    cGameUI::Destroy(sProgram->mpUI);
    cLevelResultsUI::SetNameSource(nullptr);
    SetUITextsWorld(nullptr);
    delete sProgram;
    sProgram = nullptr;
    AppLog("game UI: shut down");
}

} // namespace

void SetGameUIInventory(const IInventoryManager* inventory)
{
    // The pointer is borrowed, so the inventory must stay alive while the UI reads it. Setting it
    // after the UI is made has no effect on that UI; it is picked up at the next creation.
    sInventory = inventory;
}

void InstallGameUI()
{
    // Only the two function pointers are stored; nothing is built until the creator is called.
    // Both are set together because a UI from mCreate has to be given back through the matching
    // mDestroy, which also frees the block behind it.
    gGameUICreator.mCreate = &CreateProgramGameUI;
    gGameUICreator.mDestroy = &DestroyProgramGameUI;
}

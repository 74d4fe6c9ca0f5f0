/*
 * Runs the game's creature editor mode on top of the common editor mode, adding loot, a part
 * budget, statistics and the game's own screen. Enter prepares the creature information and clears
 * the statistics before the common mode enters, then builds slot panels and registers messages;
 * Exit takes these down in a set order. Input passes the outside listeners first, then the common
 * editor, then the camera. Screens, graphics and services are reached through program-wide hooks,
 * while one global pointer names the mode now in an edit. Snapshots wrap the common ones, so loot
 * records travel beside the model.
 */
#include "editor/mode/game/AppModeEditor.h"

#include "client/game/ClientNeighbours.h"

#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraInput.h"
#include "app/shell/CameraInputOffer.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/game/EditorThumbnailJob.h"
#include "editor/mode/game/EditorThumbnailJobRenderer.h"
#include "editor/mode/game/GameCreatureDataReader.h"
#include "editor/mode/game/GameLimbToolSteps.h"
#include "editor/mode/game/LootPaletteItem.h"

#include "editor/mode/game/GameEditorCallbacks.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/PaintEffectCommand.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/PartBudget.h"
#include "editor/ui/IEditorPreviewWorld.h"
#include "web/InventoryReplies.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/world/Viewer.h"
#include "app/shell/GameAppMode.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/game/EditorSetup.h"
#include "client/input/ITriggerSets.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cmath>
#include <iterator>

// The bound 11 is repeated in the class declaration, so a further id means changing both. Enter
// registers the array by its full size, so an entry left without a value would be registered as id
// 0.
const uint32_t cAppModeEditor::kGameMessageIds[11] = {
    0x09115020u, 0x0522F9CDu, 0x0522F9CEu, 0x0A0B5BACu, 0x0A0B5BADu, 0x0A4422D5u,
    0x0A456076u, 0x0A77B534u, kMsgCreatureUpdated, 0x0B4EE36Bu, 0x0B63D973u,
};

namespace {

// The game's editor mode in an edit (from the start of a successful Enter to its Exit): the one
// record of the active mode, read by the palette items, the screens and the host.
cAppModeEditor* gEditingMode = nullptr;

// These hooks and services belong to the program, not to one mode object, and start out empty. The
// code below tests a hook before calling it, so the editor also runs with parts of the game's
// surroundings absent. Setting a hook struct replaces it whole: a member left null in the new one
// switches that step off.
cAppModeEditor::cScreenHooks gScreenHooks;
cAppModeEditor::NewItemsReporter gNewItemsReporter = nullptr;
IInputConsumer* gWebInput = nullptr;
cAppModeEditor::BuildStageSwitch gBuildStageSwitch = nullptr;
cAppModeEditor::cGraphicsHooks gGraphicsHooks;
IEditorSaveServices* gProgramSaveServices = nullptr;
// Shared by the whole program, so the outcome of the first thumbnail job is logged once and later
// outcomes, even different ones, stay silent.
bool gThumbnailJobLogged = false;

// The game's snapshot: the common snapshot and the loot records of the model's parts.
class cGameModelSnapshot final : public cEditorModelSnapshot
{
public:
    // Takes over one count on the inner snapshot without adding it here. The caller must do the
    // AddRef beforehand, as WriteModelSnapshot does, because the destructor releases that count.
    cGameModelSnapshot(cEditorModelSnapshot* inner, std::vector<cLootPartRecord> records)
        : mpInner(inner), mRecords(std::move(records))
    {
    }
    ~cGameModelSnapshot() override
    {
        if (mpInner)
            mpInner->Release();
    }
    // Follows the wrapped snapshot down to the innermost one, so a caller that wants the plain
    // model data need not know about the loot wrapper. With nothing wrapped the snapshot answers
    // itself.
    const cEditorModelSnapshot& GetModelSnapshot() const override
    {
        return mpInner ? mpInner->GetModelSnapshot() : *this;
    }
    cEditorModelSnapshot* mpInner; // counted
    std::vector<cLootPartRecord> mRecords;
};

cInputEvent MakeEvent(cInputEvent::Kind kind, uint32_t code, int32_t x, int32_t y, int32_t delta, uint32_t modifiers)
{
    cInputEvent event;
    event.mKind = kind;
    event.mCode = code;
    event.mX = x;
    event.mY = y;
    event.mDelta = delta;
    event.mModifiers = modifiers;
    return event;
}

} // namespace

void RegisterGameEditorMode(AppModeManager* manager)
{
    if (manager)
        manager->AddMode(new cAppModeEditor, kGameEditorModeId, kGameEditorModeName);
}

void cAppModeEditor::SetScreenHooks(const cScreenHooks& hooks)
{
    gScreenHooks = hooks;
}

void cAppModeEditor::SetGraphicsHooks(const cGraphicsHooks& hooks)
{
    gGraphicsHooks = hooks;
}

// Runs the base's set-up first, then makes the viewer, registers the draw callbacks and loads the
// backdrop. A missing hook counts the same as a hook that answers false, and neither stops the
// set-up. The two absence messages are logged once per mode object, so repeated edits do not fill
// the log.
void cAppModeEditor::SetupGraphics()
{
    cAppModeEditorBase::SetupGraphics();
    MakeViewer();
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    // Without creature information the model type goes out as 0, and the separate flag tells the
    // callback that this 0 means no information.
    const uint32_t modelType = info ? uint32_t(info->mModelType) : 0;
    const bool drawn = gGraphicsHooks.mRegisterDrawCallbacks &&
                       gGraphicsHooks.mRegisterDrawCallbacks(this, info != nullptr, modelType);
    // Without the pipeline nothing else begins the frame: the editor's first pass clears it.
    mbClearsFrame = drawn ? 0 : 1;
    if (!drawn && !mbPipelineAbsentLogged)
    {
        AppLog("editor graphics: no editor pipeline 0x38311BDC; the creature is drawn without its callbacks, "
               "on the camera's background");
        mbPipelineAbsentLogged = true;
    }
    mBackdropLevel = EditorBackdropLevelName(GetConfiguration());
    const bool loaded = gGraphicsHooks.mLoadBackdropLevel && gGraphicsHooks.mLoadBackdropLevel(mBackdropLevel);
    if (!loaded && !mbBackdropAbsentLogged)
    {
        AppLog("editor graphics: backdrop level \"%s\" not loaded", mBackdropLevel.c_str());
        mbBackdropAbsentLogged = true;
    }
}

void cAppModeEditor::MakeViewer()
{
    DestroyViewer();
    mpViewer = std::make_unique<cViewer>();
    // A viewer that fails to initialize is dropped at once. The empty pointer is what makes
    // GetMainViewer fall back to the base's viewer, so a half-made one must not stay here.
    if (!mpViewer->Initialize(false))
    {
        mpViewer.reset();
        AppLog("editor graphics: the editor's viewer could not be made; the model draws through the mode manager's");
    }
}

// Does nothing when there is no viewer, so both MakeViewer and Exit can call it freely. Shutdown
// comes before the object is deleted.
void cAppModeEditor::DestroyViewer()
{
    if (!mpViewer)
        return;
    mpViewer->Shutdown();
    mpViewer.reset();
}

IViewer* cAppModeEditor::GetMainViewer() const
{
    return mpViewer ? mpViewer.get() : cAppModeEditorBase::GetMainViewer();
}

void cAppModeEditor::Update(float gameSeconds, float realSeconds)
{
    // Rounds to the nearest millisecond: 0.0166 s gives 17. The screen hook takes an unsigned
    // count, so a zero or negative result is passed as 0 instead of wrapping to a huge value.
    const long ms = std::lround(double(realSeconds) * 1000.0);
    // The game clock goes on first; the editor's own frame, its screen and the game's frame
    // follow.
    AdvanceEditorGameClock();
    cAppModeEditorBase::Update(gameSeconds, realSeconds);
    // Read after the base's frame, not before it: if the mode is inactive by then, the screen's
    // frame, the game's frame and the idle check are left out.
    if (!mbActive)
        return;
    if (mpGameScreen && gScreenHooks.mFrame)
        gScreenHooks.mFrame(mpGameScreen, *this, ms > 0 ? uint32_t(ms) : 0u);
    RunEditorGameFrame();
    CheckIdleTimeout();
}

// Takes the thumbnail job when there is a model and the creature asset yields a camera; otherwise
// the base gets the request unchanged. On the job path size and settings are not used: the camera
// and the texture found by instance id decide the picture, and doneMessage goes along with the
// queued job.
bool cAppModeEditor::RequestThumbnail(cEditorModel* model, int32_t size, uint32_t settings, uint32_t doneMessage,
                                      uint32_t texture)
{
    sThumbnailCamera camera;
    if (!model || !ReadGameCreatureThumbnailCamera(mpCreatureAsset, camera))
        return cAppModeEditorBase::RequestThumbnail(model, size, settings, doneMessage, texture);
    IThumbnailJobRenderer& renderer = EditorThumbnailJobRenderer();
    cTexture* target = renderer.FindTexture({texture, 0, cEditorThumbnailJob::kRenderTextureGroup});
    const bool queued = QueueEditorThumbnail(renderer, GetMainModelWorld(), camera, target, doneMessage);
    if (!gThumbnailJobLogged)
    {
        AppLog(queued ? "editor thumbnails: the creature's thumbnail camera renders through the thumbnail job"
                      : "editor thumbnails: no renderer takes the thumbnail job; the save goes on without pictures");
        gThumbnailJobLogged = true;
    }
    return queued;
}

// The override asset wins over the creature asset. Animation id 0 means the creature names none.
// The preview world must already hold the instance, so a creature not yet in the preview is passed
// over silently and a log line appears only when an existing instance refuses the animation.
void cAppModeEditor::PlayCreatureAnimation()
{
    OV::cAsset* asset = mpCreatureAssetOverride ? mpCreatureAssetOverride : mpCreatureAsset;
    cEditorCreatureData data;
    if (!asset || !ReadCreatureDataOf(asset, data) || data.mAnimationId == 0)
        return;
    IEditorPreviewWorld* world = GetPreviewWorld();
    const uint32_t instance = GetPreviewInstance();
    if (!world || !world->HasInstance(instance))
        return;
    if (!world->PlayInstanceAnimation(instance, data.mAnimationId))
        AppLog("editor: the preview creature cannot play the creature's animation 0x%08x", data.mAnimationId);
}

bool cAppModeEditor::ReadCreatureDataOf(OV::cAsset* asset, cEditorCreatureData& out) const
{
    return ReadGameCreatureData(asset, out);
}

void cAppModeEditor::RenderCreatureAnim(uint32_t a, int32_t b, IViewer* const* viewers, FrameStatistics* statistics)
{
    // The preview world's renderer draws the animated creature; this mode draws through the
    // model worlds alone.
    (void)a, (void)b, (void)viewers, (void)statistics;
}

// Keeps a screen that already exists, so a second call does not create another. The answer is true
// only when a game screen exists; without the create hook it is false.
bool cAppModeEditor::CreateEditorUI()
{
    // The screen's text fields take the keyboard through the UI's window manager.
    if (!mpWindows)
        SetWindowManager(gClientNeighbours.mUIWindows);
    if (!mpGameScreen && gScreenHooks.mCreate)
        mpGameScreen = gScreenHooks.mCreate(*this);
    return mpGameScreen != nullptr;
}


void cAppModeEditor::SetNewItemsReporter(NewItemsReporter reporter)
{
    gNewItemsReporter = reporter;
}

void cAppModeEditor::SetBuildStageSwitch(BuildStageSwitch change)
{
    gBuildStageSwitch = change;
}

void cAppModeEditor::SetWebInput(IInputConsumer* input)
{
    gWebInput = input;
}

cAppModeEditor::NewItemsReporter cAppModeEditor::GetNewItemsReporter()
{
    return gNewItemsReporter;
}

cAppModeEditor::cAppModeEditor()
{
    mModelTypeId = kGameCreatureModelType;
    SetSaveServices(gProgramSaveServices);
}

void cAppModeEditor::SetProgramSaveServices(IEditorSaveServices* services)
{
    gProgramSaveServices = services;
}

// Exit sets both slot panel pointers to null, so the panels are destroyed here only if an edit's
// panels were still standing. The services entry is cleared only when it names this mode, which
// leaves another mode's entry in place.
cAppModeEditor::~cAppModeEditor()
{
    if (gNeighbourServices.mEditor == static_cast<IEditorServices*>(this))
        gNeighbourServices.mEditor = nullptr;
    LootSlotPanel::Destroy(mpPartsSlots);
    LootSlotPanel::Destroy(mpFlairSlots);
    // The palette tabs hold the views' panels: they go while the mode is still this class.
    ReleasePaletteViews();
}

// ---- life cycle

bool cAppModeEditor::PostInitialize(AppModeManager* manager)
{
    // Made once and kept over later edits. Ten counters are needed because the loot uses indexes 8
    // (the limit) and 9 (the amount spent).
    if (!mpBudget)
    {
        auto* budget = new cGamePartBudget;
        budget->AddRef();
        budget->Resize(kBudgetCounters);
        budget->SetOwner(this);
        mpBudget = budget;
    }
    const bool answer = cAppModeEditorBase::PostInitialize(manager);
    // The first mode to get here becomes the front end's editor services; a later one does not
    // displace it.
    if (!gNeighbourServices.mEditor)
        gNeighbourServices.mEditor = this;
    return answer;
}

bool cAppModeEditor::Shutdown()
{
    mNewItems.clear();
    if (gNeighbourServices.mEditor == static_cast<IEditorServices*>(this))
        gNeighbourServices.mEditor = nullptr;
    // The budget holds the mode as its owner: that link goes before the mode does.
    if (auto* budget = dynamic_cast<cGamePartBudget*>(mpBudget))
        budget->SetOwner(nullptr);
    if (gGraphicsHooks.mReleaseGraphics)
        gGraphicsHooks.mReleaseGraphics();
    return cAppModeEditorBase::Shutdown();
}

// Starts an edit. The order matters: the creature information must exist before its asset is read,
// the statistics are zeroed before the class values are loaded over them, and the slot panels come
// after the common mode has entered, since they ask the game screen for their windows. A false
// answer from the common mode ends the edit before the panels, messages and console command are
// set up.
bool cAppModeEditor::Enter()
{
    // An edit without a creature information is one of an empty creature of the player.
    if (!mpCreatureInfo)
    {
        auto* info = new cGameCreatureInfo;
        // The local count keeps the information alive across SetCreatureInfo and is given back
        // right after, so this function holds nothing when it goes on.
        info->AddRef();
        info->mEditOption0 = 1;
        info->SetInventoryOwner(GetPlayerLootInventory());
        SetCreatureInfo(info);
        info->Release();
    }
    InstallGameEditorCallbacks();

    mpCreatureAsset = nullptr;
    mCreatureWord = 0;
    std::fill(std::begin(mCurrentStats), std::end(mCurrentStats), 0.0f);
    std::fill(std::begin(mPreviewStats), std::end(mPreviewStats), 0.0f);
    mpClassStatistics.reset();
    if (cGameCreatureInfo* info = GetGameCreatureInfo(); info && info->mpCreatureAsset)
    {
        mpCreatureAsset = info->mpCreatureAsset;
        // Must follow the clearing above: it loads the class values into the current and preview
        // statistics, which a later fill would wipe out.
        LoadCreatureStatistics();
    }
    std::fill(std::begin(mBaseStats), std::end(mBaseStats), 0.0f);
    std::fill(std::begin(mStatChanges), std::end(mStatChanges), 0.0f);
    mChangedStats.reset();
    mpCreatureAssetOverride = nullptr;

    // The edit's screens, made while the common mode enters, already read this mode as the
    // one in an edit.
    gEditingMode = this;
    if (!EnterCommon())
    {
        gEditingMode = nullptr;
        return false;
    }

    if (mpBudget)
        mpBudget->SetLink(kCounterSpent, int32_t(kCounterLimit));
    CopyConfigSwitches();
    MakeSlotPanels();
    // The loot palette items ask this edit's part budget and read its highlighted slots.
    LootPaletteItem::SetPartBudget(dynamic_cast<cGamePartBudget*>(mpBudget));
    // The function captures nothing and looks up the active mode when called, so it holds no
    // pointer to a mode that has ended. Outside an edit it leaves the list as it was.
    LootPaletteItem::SetSlotItemsSource([](bool flair, std::vector<uint64_t>& items) {
        if (gEditingMode)
            gEditingMode->GetHighlightedItems(flair, items);
    });

    Register(mGameRegistration, kGameMessageIds, std::size(kGameMessageIds));
    // Needs both panels. When either slot layout was not found its pointer is null and no validity
    // is stored at this point.
    if (mpPartsSlots && mpFlairSlots)
        StoreValidity();

    if (CheatManager* cheats = GetCheatManager())
    {
        mpPaintEffect = new cPaintEffectCommand(*this);
        cheats->RegisterCommand(cPaintEffectCommand::kName, mpPaintEffect, true);
    }

    // Moves the client from 5000 to 6000 only if an edit was requested. With another code, or 0
    // without a client, neither the code nor the UI's activity timer is touched.
    if (GetActivityCode() == kActivityEditorRequested)
        SetActivityCode(kActivityEditing);
    return true;
}

cAppModeEditor* cAppModeEditor::Editing() { return gEditingMode; }

// Ends the edit in dependency order: the save, the slot panels, the palette views, the name panel,
// the screen, the common mode, and then the viewer. Moving the screen's release up would leave
// slot panels pointing at windows that are gone.
void cAppModeEditor::Exit()
{
    // A save in progress ends while the edit's panels and screen are still there.
    FinishSaveInProgress();
    if (CheatManager* cheats = GetCheatManager())
        cheats->UnregisterCommand(cPaintEffectCommand::kName);
    // Dropped without a Release, because the reference is the cheat manager's and not the mode's.
    mpPaintEffect = nullptr;
    // The slot panels let the screen's slot windows go before the screen goes.
    LootSlotPanel::Destroy(mpPartsSlots);
    LootSlotPanel::Destroy(mpFlairSlots);
    mpPartsSlots = nullptr;
    mpFlairSlots = nullptr;
    ReleasePaletteViews();
    ReleaseNamePanel();
    if (mpGameScreen && gScreenHooks.mRelease)
        gScreenHooks.mRelease(mpGameScreen);
    mpGameScreen = nullptr;
    cAppModeEditorBase::Exit();
    // The render layers are gone with the base's end: nothing draws through the viewer now.
    DestroyViewer();
    // The palette hooks are cleared only by the mode that is in the edit, so a mode that is not
    // the active one cannot cut them off from another.
    if (gEditingMode == this)
    {
        LootPaletteItem::SetSlotItemsSource(nullptr);
        LootPaletteItem::SetPartBudget(nullptr);
        gEditingMode = nullptr;
    }
    // The palettes are the edit's: the next Enter builds them again.
    ReleasePalettes();
    Unregister(mGameRegistration);
}

void cAppModeEditor::ApplyEditSettings(const cEditSettingsRecord* settings)
{
    if (settings && settings->mViewKind == 3)
        SetScreenState(kScreenStateFlair, true, true);
    cAppModeEditorBase::ApplyEditSettings(settings);
}

void cAppModeEditor::ResetScreenState(uint32_t state)
{
    if (mpGameScreen && gScreenHooks.mResetUIState)
        gScreenHooks.mResetUIState(mpGameScreen, state);
}

void cAppModeEditor::SetScreenState(uint32_t stateId, bool on, bool both)
{
    if (mpGameScreen && gScreenHooks.mSetUIState)
        gScreenHooks.mSetUIState(mpGameScreen, stateId, on, both);
}

void cAppModeEditor::ShowStatisticsOnScreen()
{
    if (mpGameScreen && gScreenHooks.mStatisticsShown)
        gScreenHooks.mStatisticsShown(mpGameScreen);
}

void cAppModeEditor::ShowLootOnScreen(float gearScore)
{
    if (mpGameScreen && gScreenHooks.mLootShown)
        gScreenHooks.mLootShown(mpGameScreen, gearScore);
}

IUIWindow* cAppModeEditor::GetScreenElement(uint32_t elementId) const
{
    return mpGameScreen && gScreenHooks.mElement ? gScreenHooks.mElement(mpGameScreen, elementId) : nullptr;
}

// Rebuilds both panels from scratch, destroying old ones first so a repeated call does not leak
// them. The parts layout is looked up with the creature's data when it can be read, and with null
// in its place otherwise. A panel whose layout key is not found stays null, and later users test
// for that.
void cAppModeEditor::MakeSlotPanels()
{
    LootSlotPanel::Destroy(mpPartsSlots);
    LootSlotPanel::Destroy(mpFlairSlots);
    mpPartsSlots = mpFlairSlots = nullptr;
    cEditorCreatureData data;
    const bool hasData = mpCreatureAsset && ReadCreatureData(data);
    Zo::ResourceKey key;
    if (FindCreatureSlotKey(hasData ? &data : nullptr, mpConfiguration, key))
        mpPartsSlots = LootSlotPanel::Create(key, GetScreenElement(kPartsSlotElement), GetFlairSlotCount(),
                                             GetLootPartReader());
    if (cPropertyList::GetKey(mpConfiguration, CreatureLayoutKeys::kFlairSlots, key))
        mpFlairSlots = LootSlotPanel::Create(key, GetScreenElement(kFlairSlotElement), GetFlairSlotCount(),
                                             GetLootPartReader());
}

void cAppModeEditor::CopyConfigSwitches()
{
    // Both start false and are written to the application's list unconditionally, so a switch set
    // by an earlier edit does not linger when this configuration lacks it.
    bool a = false;
    bool b = false;
    cPropertyList::GetBool(mpConfiguration, kCfgSwitchA, a);
    cPropertyList::GetBool(mpConfiguration, kCfgSwitchB, b);
    AppPropertyList().SetBool(kAppSwitchA, a);
    AppPropertyList().SetBool(kAppSwitchB, b);
}

void cAppModeEditor::ReadEditorConfig()
{
    cAppModeEditorBase::ReadEditorConfig();
    mbEditorSwitch = false;
    cPropertyList::GetBool(mpConfiguration, kCfgEditorSwitch, mbEditorSwitch);
    CopyConfigSwitches();
}

// ---- input: the game's screens first

bool cAppModeEditor::OfferToListeners(const cInputEvent& event, bool stopWhenConsumed)
{
    IInputConsumer* listeners[3] = {GetWebInput(), GetFlashInput(), GetTriggerInput()};
    for (size_t i = 0; i < std::size(listeners); ++i)
    {
        if (!listeners[i])
            continue;
        const bool used = listeners[i]->OnInput(event);
        // The trigger sets' answer never stops a key.
        if (used && stopWhenConsumed && i < 2)
            return true;
    }
    return false;
}

bool cAppModeEditor::OnInputNotify(uint32_t value)
{
    OfferToListeners(MakeEvent(cInputEvent::kNotify, value, 0, 0, 0, 0), false);
    return cAppModeEditorBase::OnInputNotify(value);
}

bool cAppModeEditor::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    RestartIdleStopwatch();
    EndAwayPeriod();
    if (OfferToListeners(MakeEvent(cInputEvent::kKeyDown, key, 0, 0, 0, modifiers), true))
        return true;
    // Escape opens or closes the game menu before the editor sees the key, and counts as handled
    // even when there is no game UI. With modifier bit 0x40 set it goes on to the editor like
    // other keys.
    if (key == kKeyEscape && !(modifiers & kModifierNoMenu))
    {
        ToggleGameMenu();
        return true;
    }
    // The order of the two calls is the priority: the camera is asked only when the common editor
    // did not use the key. The wheel and key releases follow the same pattern.
    return cAppModeEditorBase::OnKeyDown(key, modifiers) ||
           ToCamera(MakeEvent(cInputEvent::kKeyDown, key, 0, 0, 0, modifiers));
}

bool cAppModeEditor::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    RestartIdleStopwatch();
    EndAwayPeriod();
    if (OfferToListeners(MakeEvent(cInputEvent::kKeyUp, key, 0, 0, 0, modifiers), true))
        return true;
    return cAppModeEditorBase::OnKeyUp(key, modifiers) ||
           ToCamera(MakeEvent(cInputEvent::kKeyUp, key, 0, 0, 0, modifiers));
}

bool cAppModeEditor::OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    RestartIdleStopwatch();
    EndAwayPeriod();
    OfferToListeners(MakeEvent(cInputEvent::kMouseDown, button, x, y, 0, modifiers), false);
    // Taken before the new bit goes in; afterwards the mask would be non-zero for the first button
    // too.
    const bool wasHeld = mCameraButtons != 0;
    mCameraButtons |= ICameraInput::ButtonBit(button);
    if (cAppModeEditorBase::OnMouseDown(button, x, y, modifiers))
        return true;
    const bool taken = ToCamera(MakeEvent(cInputEvent::kMouseDown, button, x, y, 0, modifiers));
    // A second button the camera refuses does not end a drag under way: with the left button
    // orbiting, pressing the right one keeps the flag because a button was already held. A refused
    // first press clears it.
    mbCameraDrag = taken || (wasHeld && mbCameraDrag);
    return taken;
}

bool cAppModeEditor::OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    RestartIdleStopwatch();
    EndAwayPeriod();
    OfferToListeners(MakeEvent(cInputEvent::kMouseUp, button, x, y, 0, modifiers), false);
    RecordLootDrop();
    bool handled = cAppModeEditorBase::OnMouseUp(button, x, y, modifiers);
    // The release still carries its button's bit.
    if (mbCameraDrag || !handled)
        handled = ToCamera(MakeEvent(cInputEvent::kMouseUp, button, x, y, 0, modifiers)) || handled;
    mCameraButtons &= ~ICameraInput::ButtonBit(button);
    // The drag lasts until the last button is up. With two held, releasing one leaves a bit set
    // and the moves still reach the camera.
    if (mCameraButtons == 0)
        mbCameraDrag = false;
    return handled;
}

bool cAppModeEditor::OnMouseMove(int32_t x, int32_t y, uint32_t modifiers)
{
    // A move event that repeats the last position does not restart the idle stopwatch, so a
    // resting mouse cannot keep the player from counting as idle. The first move has nothing to
    // compare with and counts as real.
    if (!mbHasLastMove || x != mLastMoveX || y != mLastMoveY)
        RestartIdleStopwatch();
    mbHasLastMove = true;
    mLastMoveX = x;
    mLastMoveY = y;
    OfferToListeners(MakeEvent(cInputEvent::kMouseMove, 0, x, y, 0, modifiers), false);
    EndAwayPeriod();
    const bool handled = cAppModeEditorBase::OnMouseMove(x, y, modifiers);
    if (mbCameraDrag || !handled)
        return ToCamera(MakeEvent(cInputEvent::kMouseMove, 0, x, y, 0, modifiers)) || handled;
    return handled;
}

bool cAppModeEditor::OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers)
{
    RestartIdleStopwatch();
    EndAwayPeriod();
    OfferToListeners(MakeEvent(cInputEvent::kMouseWheel, 0, x, y, delta, modifiers), false);
    return cAppModeEditorBase::OnMouseWheel(delta, x, y, modifiers) ||
           ToCamera(MakeEvent(cInputEvent::kMouseWheel, 0, x, y, delta, modifiers));
}

bool cAppModeEditor::ToCamera(const cInputEvent& event)
{
    // Nothing reaches the camera while the mode is inactive. The held-button mask goes along with
    // the event, so callers must update it before a press and after a release.
    return mbActive && OfferToCamera(mpModeManager ? mpModeManager->GetCameraManager() : nullptr, event,
                                     mCameraButtons);
}

// ---- the neighbours

IInputConsumer* cAppModeEditor::GetWebInput()
{
    return gWebInput;
}

IInputConsumer* cAppModeEditor::GetFlashInput()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

IInputConsumer* cAppModeEditor::GetTriggerInput()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : nullptr;
}

bool cAppModeEditor::ToggleGameMenu()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    if (!ui)
        return false;
    ui->ToggleGameMenu();
    return true;
}

void cAppModeEditor::RestartIdleStopwatch()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->RestartIdleStopwatch();
}

int32_t cAppModeEditor::CheckIdleTimeout()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->CheckIdle() : 0;
}

void cAppModeEditor::EndAwayPeriod()
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->MarkPlayerActivity();
}

int32_t cAppModeEditor::GetActivityCode()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetActivityCode() : 0;
}

// Sets the client's code and the UI's timer independently, so either neighbour may be absent. The
// timer goes to the editing state whatever code is passed.
void cAppModeEditor::SetActivityCode(int32_t code)
{
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->SetActivityCode(code);
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->SetActivityTimerState(kActivityTimerEditing);
}

int32_t cAppModeEditor::GetClientPartBudget()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetEditorPartBudget() : 0;
}

bool cAppModeEditor::SwitchBuildStage(bool on)
{
    return gBuildStageSwitch && gBuildStageSwitch(on);
}

int32_t cAppModeEditor::GetItemCost(uint64_t itemId)
{
    cEditorCallbackTable::PartPriceFn cost = GetEditorCallbackTable()->mPartPrice;
    // The callback takes the 64-bit id as two halves, high first: 0x0000000500000007 is asked as
    // (5, 7). Without a callback the item costs 0.
    return cost ? cost(uint32_t(itemId >> 32), uint32_t(itemId)) : 0;
}

// ---- the common mode's slots

bool cAppModeEditor::SetSubMode(int32_t subMode, bool force)
{
    const bool answer = cAppModeEditorBase::SetSubMode(subMode, force);
    // Reads the sub-mode the base ended up with, not the one asked for, so a refused change keeps
    // the stage matching what is shown. The stage is on for sub-modes 0 and 3 and off for 1 and 2.
    SwitchBuildStage(IsBuildMode(mSubMode));
    return answer;
}

void cAppModeEditor::ReplaceModel(cEditorModel* model)
{
    if (model)
    {
        // Stays black unless the configuration supplies a colour. The override is put on the model
        // before the base takes it over.
        float colour[3] = {0, 0, 0};
        cPropertyList::GetVector3(mpConfiguration, kCfgColourOverride, colour);
        model->SetColorOverride(ModelColor{colour[0], colour[1], colour[2]});
    }
    cAppModeEditorBase::ReplaceModel(model);
}

int32_t cAppModeEditor::CheckModel()
{
    const int32_t answer = cAppModeEditorBase::CheckModel();
    // Spending over the limit turns the base's answers 0, 3 and 4 into 5; its other answers stand.
    // Equality passes: limit 100 with 100 spent keeps the base's answer, 101 spent gives 5.
    if ((answer == 0 || answer == 3 || answer == 4) && mpBudget &&
        mpBudget->GetCount(kCounterLimit) < mpBudget->GetCount(kCounterSpent))
        return 5;
    return answer;
}

bool cAppModeEditor::CanMirror() const
{
    return mbLootChanged != 0 || cAppModeEditorBase::CanMirror();
}

bool cAppModeEditor::IsPartAvailable(uint64_t itemId) const
{
    // With this application switch on, the item counts as available and the base's own check is
    // not asked.
    if (AppPropertyList().GetBool(kAppLootOwnershipRule))
        return true;
    return cAppModeEditorBase::IsPartAvailable(itemId);
}

bool cAppModeEditor::HasLiveMainSkin() const
{
    IEditorSaveServices* services = GetSaveServices();
    return services && services->HasSkinResult(EditorBakeSet::kLive);
}

void cAppModeEditor::ResetBudget()
{
    cAppModeEditorBase::ResetBudget();
    if (!mpBudget)
        return;
    mpBudget->SetCount(kCounterSpent, 0);
    // The limit comes afresh from the game client at each reset. Without a client it is 0, so from
    // then on any positive spending makes CheckModel answer 5.
    mpBudget->SetCount(kCounterLimit, GetClientPartBudget());
}

void cAppModeEditor::SaveCreature(bool share, int32_t afterSave)
{
    (void)share;
    // The share request is dropped on purpose at this level: the base is told false whatever the
    // caller passed, and only the follow-up action goes through.
    cAppModeEditorBase::SaveCreature(false, afterSave);
}

bool cAppModeEditor::SwitchCreature(int32_t modelType, uint32_t instance, uint32_t type, uint32_t group)
{
    // Information that is already set is kept as it is. Only a missing one is made here, with the
    // default end and return modes, which the one made by Enter does not set.
    if (!mpCreatureInfo)
    {
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mEndMode = kEditorDefaultEndMode;
        info->mReturnMode = kEditorDefaultEndMode;
        info->mEditOption0 = 1;
        info->mbUsageCounters = 0;
        info->SetInventoryOwner(GetPlayerLootInventory());
        SetCreatureInfo(info);
        info->Release();
    }
    return cAppModeEditorBase::SwitchCreature(modelType, instance, type, group);
}

// ---- the creation record

void cAppModeEditor::CompleteCreationRecord(bool fromInformation)
{
    auto* record = dynamic_cast<cGameCreationRecord*>(mpCreationRecord);
    const cGameCreatureInfo* info = GetGameCreatureInfo();
    if (!record || !info)
        return;
    record->mLastSavedKey = info->mModelKey;
    if (fromInformation)
        record->mModelKey = info->mModelKey;
    else
    {
        const int32_t spent = mpBudget ? mpBudget->GetCount(kCounterSpent) : 0;
        record->mSpent = spent;
        record->mBudget = mpBudget ? mpBudget->GetCount(kCounterLimit) - spent : 0;
        record->mbUpload = (mbSavedOnce || mbModified) ? 1 : 0;
    }
    record->mpCreatureAsset = info->mpCreatureAsset;
}

void cAppModeEditor::MakeCreatureRecord()
{
    cAppModeEditorBase::MakeCreatureRecord();
    CompleteCreationRecord(false);
}

void cAppModeEditor::RefreshCreatureRecord()
{
    MakeCreatureRecord();
}

void cAppModeEditor::MakeCreatureRecordFromInfo()
{
    cAppModeEditorBase::MakeCreatureRecordFromInfo();
    CompleteCreationRecord(true);
}

// ---- snapshots

std::vector<cLootPartRecord> cAppModeEditor::CollectLootRecords() const
{
    std::vector<cLootPartRecord> records;
    if (!mpModel)
        return records;
    const auto& parts = mpModel->GetRigblocks();
    for (const cEditorRigblock* part : parts)
    {
        cLootPartRecord record;
        record.mLootId = part->GetLootItemId();
        if (const cEditorRigblock* twin = part->GetTwin())
            for (size_t i = 0; i < parts.size(); ++i)
                if (parts[i] == twin)
                    record.mTwinIndex = int32_t(i);
        records.push_back(record);
    }
    return records;
}

cEditorModelSnapshot* cAppModeEditor::WriteModelSnapshot(cEditorModel& model)
{
    cEditorModelSnapshot* inner = WriteCommonSnapshot(model);
    if (!inner)
        return nullptr;
    // This count is the one the wrapper takes over and releases in its destructor; without it the
    // inner snapshot would be released once too often.
    inner->AddRef();
    return new cGameModelSnapshot(inner, CollectLootRecords());
}

// Restores the model from the wrapped common snapshot; the loot records are not applied here and
// are read separately through SnapshotLootRecords. A snapshot without the wrapper is read
// directly, and a wrapper with nothing inside gives null.
cEditorModel* cAppModeEditor::ReadModelSnapshot(const cEditorModelSnapshot& snapshot)
{
    const auto* game = dynamic_cast<const cGameModelSnapshot*>(&snapshot);
    if (!game)
        return ReadCommonSnapshot(snapshot);
    return game->mpInner ? ReadCommonSnapshot(*game->mpInner) : nullptr;
}

std::vector<cLootPartRecord> cAppModeEditor::SnapshotLootRecords(size_t index) const
{
    if (index >= mSnapshots.size())
        return {};
    // A null entry or one of another class fails the cast and yields an empty list, the same
    // answer as an index past the end.
    const auto* game = dynamic_cast<const cGameModelSnapshot*>(mSnapshots[index]);
    return game ? game->mRecords : std::vector<cLootPartRecord>{};
}

// ---- the editor services

cGameCreatureInfo* cAppModeEditor::GetGameCreatureInfo() const
{
    return dynamic_cast<cGameCreatureInfo*>(mpCreatureInfo);
}

LootInventory* cAppModeEditor::GetLootInventory() const
{
    cGameCreatureInfo* info = GetGameCreatureInfo();
    ILootInventory* owner = info ? info->GetInventoryOwner() : nullptr;
    // The answer is cast straight to the concrete inventory, so the interface id asked for has to
    // be the one that belongs to LootInventory. Null comes back at any missing link: no
    // information or no owner.
    return owner ? static_cast<LootInventory*>(owner->QueryInterface(kLootInventoryInterfaceId)) : nullptr;
}

void cAppModeEditor::SetupEditorComponent(IEditorComponent* component, uint64_t creatureKey)
{
    (void)creatureKey;
    // A target's editor component (id 0x09E7E9BE) is by its id the player's loot inventory: it
    // hears its messages from now on.
    if (component)
        static_cast<ILootInventory*>(component)->RegisterMessages();
}

ILootInventory* cAppModeEditor::GetPlayerLootInventory() const
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetLootInventory() : nullptr;
}

// Builds fresh creature information from the target and then switches to the editor mode. A
// cEditorSetup supplies the kind, asset, modes and inventory; another target gives just its
// creature key; null leaves the defaults. One mode id fills both the return and the end mode, so
// leaving either way leads to the same place.
void cAppModeEditor::OpenEditingTarget(IEditingTarget* target)
{
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mEditOption0 = 1;
    if (auto* setup = dynamic_cast<cEditorSetup*>(target))
    {
        info->mModelType = int32_t(setup->mKind);
        if (setup->mHasMetadata)
            info->mModelKey = setup->mMetadata;
        info->mCreatureId = setup->mContentId;
        info->mpCreatureAsset = setup->mAsset;
        info->mReturnMode = setup->mReturnModeId;
        info->mEndMode = setup->mReturnModeId;
        info->SetInventoryOwner(setup->GetLootInventory());
    }
    else if (target)
        info->mCreatureId = target->GetCreatureKey();
    // Must come before the mode switch: Enter reads this information and makes an empty creature's
    // only when none is set.
    SetCreatureInfo(info);
    info->Release();
    if (AppModeManager* manager = GetModeManager())
        manager->SetModeById(kGameEditorModeId);
}

bool cAppModeEditor::RefusesCategory(bool flairPanel, uint64_t templateId)
{
    const LootSlotPanel* panel = flairPanel ? mpFlairSlots : mpPartsSlots;
    // Without the panel nothing is refused, so a creature lacking that slot layout does not block
    // categories here.
    return panel && panel->RefusesCategory(templateId);
}

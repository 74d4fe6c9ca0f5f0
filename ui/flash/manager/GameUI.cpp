/*
 * Owns the game's Flash UI and its persistent screens, and is the one object through which the
 * rest of the program reaches them. Create builds the object and runs SetUp, which publishes it
 * globally and then makes its parts in dependency order; Destroy runs ShutDown, withdraws the
 * global and deletes. In between, Update does the per-frame work: layouts, ability indicator, Lua
 * thread, target outline, HUD and screens. The HUD, letterbox, cash-out and game-over screens are
 * made on demand, and most calls that concern them do nothing while they are absent. World, HUD
 * and match pointers come from the services record and are borrowed.
 */
#include "ui/flash/manager/GameUI.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/LoginUI.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "client/input/TriggerSetManager.h"
#include "effects/IEffectsWorld.h"
#include "gameplay/rules/CombatData.h"
#include "graphics/core/maths/Transform.h"
#include "lua/ILuaSystem.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/arena/FlashPvpScreens.h"
#include "ui/flash/cashout/CashOutUI.h"
#include "ui/flash/chat/ChatUI.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/GameOverUI.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/HUDWidgets.h"
#include "ui/flash/hud/LobbyPanels.h"
#include "ui/flash/manager/GameUIMessageHandler.h"
#include "ui/flash/manager/GameUIWorld.h"
#include "ui/flash/manager/GlobalCallbacks.h"
#include "ui/flash/manager/WebEngine.h"
#include "ui/flash/manager/MainWebViewBridge.h"
#include "ui/flash/screens/HostBrowser.h"
#include "ui/flash/screens/LevelSelectUI.h"
#include "ui/flash/screens/WebWindowScreens.h"
#include "web/webkit/MainWebView.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/CashOutLootTexts.h"
#include "ui/flash/manager/texts/InventoryLootTexts.h"
#include "ui/flash/manager/texts/NpcNameTranslator.h"
#include "ui/flash/manager/texts/PluralityTokenTranslator.h"
#include "app/kernel/LocalizedAssetString.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/LevelResultsUI.h"
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/screens/PartyUI.h"
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/screens/TarnSettings.h"
#include "ui/flash/screens/TextAlerts.h"
#include "web/ui/UIWebWindowFactory.h"

#include <algorithm>
#include <map>
#include <new>

namespace {

// Does not own the manager; Destroy clears it before the object is deleted.
cGameUI* sInstance = nullptr;

// The layouts whose shown state the frame update decides.
constexpr uint32_t kManagedLayouts[] = {0x05B598F8, 0x05B598F6, 0x5F1BFC10, 0x2EDD95CA,
                                        0xCBDF6E1D, 0x0614DE4C, 0x062EFC8C, 0xE9F70DF9};
// The App property that gives the in-level HUD its overhead bars ("enableHealthBars").
constexpr uint32_t kPropertyEnableHealthBars = 0x2BD37B54;

// The arena lobby panels, made over the window layer (absent: they stay closed).
IPvpLobbyScreen* CreateLobbyScreenOf(int32_t kind, void* context)
{
    // The context is the manager that SetUp passed along with this function. Layouts and match are
    // read when a panel is made, not when the factory is registered, so they may be set later than
    // SetUp.
    return CreateLobbyPanel(kind, gNeighbourServices.mUILayouts, static_cast<cGameUI*>(context)->GetHudMatch());
}

// Layouts to show while no modal screen is open. UpdateLayouts applies this after kManagedLayouts,
// so for an id in both lists, such as 0x05B598F6, this one wins.
constexpr uint32_t kShownWithoutModal[] = {0x05B598FA, 0xE9F70DF9, 0x05B598F6, 0x5F1BFC10, 0x2EDD95CA, 0xCBDF6E1D};

// The sign-in screen's window is its news window (the web window beside the movie).
class cProgramLoginWindow final : public ILoginScreenWindow
{
public:
    void SetWindowShown(bool shown) override { SetLoginNewsWindowVisible(shown); }
};

// The new-player flow of the front end, for the screens below it.
class cProgramNewPlayerSteps final : public INewPlayerSteps
{
public:
    // The leading :: is essential in these three methods: without it the name would resolve to the
    // method itself and recurse without end.
    int32_t GetNewPlayerStep() override { return ::GetNewPlayerStep(); }
    void SetNewPlayerStep(int32_t step) override { ::SetNewPlayerStep(step); }
    void ShowNewPlayerTip(int32_t index) override { ::ShowNewPlayerTip(index); }
};

} // namespace

const std::vector<const char*>& cGameUI::GetScreensSkipped()
{
    static const std::vector<const char*> kSkipped = {};
    return kSkipped;
}

cGameUI* cGameUI::Get() { return sInstance; }

// Moves the global and the services that point at the manager from the previous one to ui, or
// clears them for null. It may be called again with the same ui, which SetUp uses to publish a
// pool made after the first call.
void cGameUI::SetInstance(cGameUI* ui)
{
    cGameUI* previous = sInstance;
    // Withdraws the previous manager's own pool if that is still the current one; a pool set by
    // someone else is left alone.
    if (previous && previous != ui && previous->mOwnTriggerSets &&
        cTriggerSetManager::GetCurrent() == previous->mOwnTriggerSets.get())
        cTriggerSetManager::SetCurrent(nullptr);
    sInstance = ui;
    if (ui && ui->mOwnTriggerSets)
        cTriggerSetManager::SetCurrent(ui->mOwnTriggerSets.get());
    // The front end's game UI and level UI, the screens' manager and the combat data's UI.
    gNeighbourServices.mGameUI = ui;
    gNeighbourServices.mLevelUI = ui;
    gFlashScreenServices.mGameUI = ui;
    // Function-local statics, so the pointers stored in the services stay valid whichever manager
    // comes or goes.
    static cProgramLoginWindow sLoginWindow;
    gFlashScreenServices.mLoginScreen = ui ? &sLoginWindow : nullptr;
    static cProgramNewPlayerSteps sNewPlayer;
    gFlashScreenServices.mNewPlayer = ui ? &sNewPlayer : nullptr;
    Gameplay::SetCombatGameUI(ui);
}

// Returns null when memory runs out. SetUp runs after construction because it publishes the object
// and passes this to other parts. The result must be given back through Destroy, since the
// destructor alone does not run ShutDown.
cGameUI* cGameUI::Create(const cGameUIServices& services)
{
    auto* ui = new (std::nothrow) cGameUI(services);
    if (ui)
        ui->SetUp();
    return ui;
}

void cGameUI::Destroy(cGameUI* ui)
{
    if (!ui)
        return;
    // Runs while the manager is still the global instance, so code called during the teardown can
    // still find it through Get.
    ui->ShutDown();
    // Skipped when another manager has taken over in the meantime, so that its global pointers are
    // not cleared.
    if (sInstance == ui)
        SetInstance(nullptr);
    delete ui;
}

cGameUI::cGameUI(const cGameUIServices& services) : mServices(services) { mScreens.reserve(size_t(kScreenRoom)); }

// Both calls do nothing after a ShutDown, which has already emptied what they release.
cGameUI::~cGameUI()
{
    DestroyIndicator();
    DropTranslators();
}

void cGameUI::CreateTranslators()
{
    // Each new reference replaces the previous one.
    cAbilityTokenTranslator* ability = cAbilityTokenTranslator::Create();
    cPluralityTokenTranslator* plurality = cPluralityTokenTranslator::Create();
    // The drop also unregisters an NPC name translator this manager made earlier, so the check
    // below then finds none and makes a new one.
    DropTranslators();
    mAbilityTokenTranslator = ability;
    mPluralityTokenTranslator = plurality;
    // The NPC name translator: one for the program, registered with its detokenizer (which
    // takes a reference of its own) so every text with ~NPCName~ resolves it.
    if (!::GetNpcNameTranslator())
        if (cNpcNameTranslator* npc = cNpcNameTranslator::Create())
        {
            if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer())
                detokenizer->AddTranslator(npc);
            SetNpcNameTranslator(npc);
            // Kept just by the manager that created it. If the program already had a translator,
            // this member stays null and DropTranslators leaves the existing one alone.
            mNpcNameTranslator = npc;
        }
}

void cGameUI::DropTranslators()
{
    if (mAbilityTokenTranslator)
        mAbilityTokenTranslator->Release();
    mAbilityTokenTranslator = nullptr;
    if (mPluralityTokenTranslator)
        mPluralityTokenTranslator->Release();
    mPluralityTokenTranslator = nullptr;
    if (mNpcNameTranslator)
    {
        // The global is cleared before the reference is released, so that it cannot point at a
        // freed translator, and just when it still names this one.
        if (::GetNpcNameTranslator() == mNpcNameTranslator)
            SetNpcNameTranslator(nullptr);
        // The detokenizer holds a reference of its own, so releasing ours is not enough; without
        // this step texts would go on resolving through the translator.
        if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer())
            detokenizer->RemoveTranslator(mNpcNameTranslator);
        mNpcNameTranslator->Release();
        mNpcNameTranslator = nullptr;
    }
}

// Later steps use earlier ones: the loot texts need the Flash UI and the ability translator, and
// the lobby factory needs this object. Parts that cannot be made are left null and the remaining
// steps still run.
void cGameUI::SetUp()
{
    // 1. The global, and the pool (none yet) published.
    SetInstance(this);
    // 3. The UI state block.
    mUIState.Reset();
    // 2. The Flash UI object on the kit's container (its result is not needed further).
    mFlashUI.reset(new (std::nothrow) cFlashUI());
    if (mFlashUI && mServices.mpKit && mServices.mpFlashStart)
    {
        // Works on a copy, so the start record in the services keeps its own values while the kit
        // and viewport size are filled in here.
        cFlashStart start = *mServices.mpFlashStart;
        start.mpKit = mServices.mpKit;
        start.mWidth = mServices.mViewportWidth;
        start.mHeight = mServices.mViewportHeight;
        mFlashUI->Start(start);
    }
    else if (mFlashUI && mServices.mpKit)
        mFlashUI->Init(*mServices.mpKit, mServices.mViewportWidth, mServices.mViewportHeight);
    // The global functions every movie may call.
    if (mFlashUI)
        RegisterGlobalCallbacks(*mFlashUI);
    // 4. The trigger-set pool: the game's triggers' one when it runs, else the manager's own,
    // published.
    mTriggerSets = cTriggerSetManager::GetCurrent();
    if (!mTriggerSets)
    {
        mOwnTriggerSets.reset(cTriggerSetManager::Create());
        mTriggerSets = mOwnTriggerSets.get();
        // Called a second time because the first call had no pool to publish; now mOwnTriggerSets
        // becomes the current one.
        SetInstance(this);
    }
    // 5. The web engine with its base path, and the web windows' factory.
    mWebEngine.reset(new (std::nothrow) cWebEngine());
    if (mWebEngine)
        mWebEngine->SetBasePath(GetAppDirectory() + u"UI/XHTML/tarn");
    mWebWindowFactory.reset(new (std::nothrow) cUIWebWindowFactory());
    // 6. The ability and plurality token translators (and the NPC name translator).
    CreateTranslators();
    if (mFlashUI)
    {
        // Made after CreateTranslators because it is given the ability translator as it stands at
        // this moment; translators created later would not reach it.
        mInventoryLootTexts.reset(new (std::nothrow) cInventoryLootTexts(*mFlashUI, mAbilityTokenTranslator));
        gFlashScreenServices.mInventoryData = mInventoryLootTexts.get();
        mCashOutLootTexts.reset(new (std::nothrow) cCashOutLootTexts(*mFlashUI, mAbilityTokenTranslator));
        gFlashScreenServices.mLootTexts = mCashOutLootTexts.get();
    }
    // 7. The persistent screens, in order; those still to come are skipped.
    mTextAlerts = cTextAlerts::Create();
    if (mTextAlerts)
        mScreensMade.push_back("text alerts");
    mNewPlayerFlow = CreateNewPlayerFlow();
    mDialogBox = cDialogBoxUI::Create();
    if (mDialogBox)
        mScreensMade.push_back("dialog box");
    mChatUI = cChatUI::Create();
    if (mChatUI)
        mScreensMade.push_back("chat");
    mPvpScreens.reset(new (std::nothrow) cFlashPvpScreens());
    if (mPvpScreens)
        mPvpScreens->SetLobbyFactory(&CreateLobbyScreenOf, this);
    if (mPvpScreens && mPvpScreens->GetArenaResultsUI())
        mScreensMade.push_back("arena results");
    mSettings = cTarnSettings::Create();
    if (mSettings)
        mScreensMade.push_back("settings");
    mLevelResults = cLevelResultsUI::Create();
    if (mLevelResults)
        mScreensMade.push_back("level results");
    mRewards = cRewardsUI::Create();
    if (mRewards)
        mScreensMade.push_back("rewards");
    mOptions = cOptionsUI::Create();
    if (mOptions)
        mScreensMade.push_back("options");
    mParty = cPartyUI::Create();
    if (mParty)
        mScreensMade.push_back("party");
    // 8. The UI's Lua thread in the client simulator's Lua system.
    if (ILuaSystem* lua = mServices.mpWorld ? mServices.mpWorld->GetLuaSystem() : nullptr)
        if (ILuaThread* thread = lua->CreateThread(1))
            mUILuaThread = thread->GetHandle();
    // 9. The three cursors.
    if (ICursorManager* cursors = GetCursorManagerInterface())
    {
        bool registered = cursors->RegisterCursor(kCursorCombatReady, u"cursor-combat_ready", 0);
        // The call stands before && so that it runs even if an earlier registration failed; the
        // other way round, one failure would skip the remaining cursors.
        registered = cursors->RegisterCursor(kCursorPickup, u"cur-pickup", 0) && registered;
        registered = cursors->RegisterCursor(kCursorUtility, u"cursor_utility", 0) && registered;
        if (!registered)
            AppLog("game UI: the cursor manager did not take the three cursors");
    }
    else
        AppLog("game UI: cursors: absent, skipped (no cursor manager)");
    // 10. The message handler, registered while it lives.
    mMessageHandler.reset(new (std::nothrow) cGameUIMessageHandler(*this, Zo::Messaging::GetMessageServer()));
}

// Takes things down so that users go before what they use. Pointers are set to null along the way,
// and the later release of indicator and translators in the destructor finds nothing left to do.
void cGameUI::ShutDown()
{
    // 1. The HUD and the letterbox, while their Flash UI still exists.
    CloseGameOverScreen();
    DestroyGameplayUI();
    CloseLetterbox();
    // 2. The message handler (it unregisters itself).
    mMessageHandler.reset();
    // 3. The front end, the main web view, the screens in reverse, then the new-player flow.
    TearDownFrontEnd();
    mBridge.reset();
    mMainWebView.reset();
    cPartyUI::Destroy(mParty);
    mParty = nullptr;
    cOptionsUI::Destroy(mOptions);
    mOptions = nullptr;
    cRewardsUI::Destroy(mRewards);
    mRewards = nullptr;
    cLevelResultsUI::Destroy(mLevelResults);
    mLevelResults = nullptr;
    cTarnSettings::Destroy(mSettings);
    mSettings = nullptr;
    mPvpScreens.reset();
    cChatUI::Destroy(mChatUI);
    mChatUI = nullptr;
    cDialogBoxUI::Destroy(mDialogBox);
    mDialogBox = nullptr;
    cTextAlerts::Destroy(mTextAlerts);
    mTextAlerts = nullptr;
    mNewPlayerFlow.reset();
    mScreensMade.clear();
    // 5. The UI's Lua thread and the ability indicator.
    if (mUILuaThread)
    {
        // The thread is found again by its handle, because just the handle was kept; if the world,
        // its Lua system or the thread is gone, there is nothing to release.
        ILuaSystem* lua = mServices.mpWorld ? mServices.mpWorld->GetLuaSystem() : nullptr;
        if (ILuaThread* thread = lua ? lua->FindThread(mUILuaThread) : nullptr)
            thread->Release();
        mUILuaThread = 0;
    }
    DestroyIndicator();
    // 6. The global functions, then the Flash UI object (the last editor tooltip's clip first).
    mEditorTooltip.Clear();
    if (mFlashUI)
        UnregisterGlobalCallbacks(*mFlashUI);
    if (mFlashUI)
        mFlashUI->Shutdown();
    mFlashUI.reset();
    // 7. The trigger-set pool (the manager's own only).
    if (mOwnTriggerSets && cTriggerSetManager::GetCurrent() == mOwnTriggerSets.get())
        cTriggerSetManager::SetCurrent(nullptr);
    // Deleted after the global has let go of it, so GetCurrent cannot return a freed pool.
    mOwnTriggerSets.reset();
    // Needed for a borrowed pool too, whose owner may delete it after this point.
    mTriggerSets = nullptr;
    // 9. The web engine.
    if (mWebEngine)
        mWebEngine->Shutdown();
    mWebEngine.reset();
    mWebWindowFactory.reset();
    // 8. The translators, and the inventory's loot data that reads them.
    if (gFlashScreenServices.mInventoryData == mInventoryLootTexts.get())
        gFlashScreenServices.mInventoryData = nullptr;
    // Freed after the shared services have dropped the pointer. That pointer is cleared just when
    // it is still this object, so another manager's loot data would stay in place.
    mInventoryLootTexts.reset();
    if (gFlashScreenServices.mLootTexts == mCashOutLootTexts.get())
        gFlashScreenServices.mLootTexts = nullptr;
    mCashOutLootTexts.reset();
    // Comes after the two loot-text objects, which were built with the ability translator.
    DropTranslators();
}

ITriggerSets* cGameUI::GetTriggerSets() { return mTriggerSets; }

cArenaResultsUI* cGameUI::GetArenaResultsUI() { return mPvpScreens ? mPvpScreens->GetArenaResultsUI() : nullptr; }

// Duplicates are not checked: a screen registered twice needs two calls to UnregisterScreen, which
// removes the first match. The list holds plain pointers, so a screen must unregister before it is
// deleted.
void cGameUI::RegisterScreen(IFlashScreen* screen) { mScreens.push_back(screen); }

void cGameUI::UnregisterScreen(IFlashScreen* screen)
{
    const auto found = std::find(mScreens.begin(), mScreens.end(), screen);
    if (found != mScreens.end())
        mScreens.erase(found);
}

void cGameUI::Update()
{
    UpdateLayouts();
    UpdateAbilityIndicator();
    UpdateUILuaThread();
    UpdateTargetHighlight();
    if (mGameplayUI)
        mGameplayUI->Update();
    if (mWebEngine)
        mWebEngine->Update();
    ::UpdateDeathAlerts(mTextAlerts, mServices.mpAlertWorld);
    UpdateNewPlayerFlow(mNewPlayerFlow.get());
    cLevelResultsUI::UpdateContinue(mLevelResults);
    UpdatePartyUI(mParty);
    UpdateInventory(mInventory);
}

// Works out the wanted state of the layouts first and applies it afterwards. An id that one list
// hides and another shows thus gets a single final decision instead of being hidden and shown
// again in the same frame.
void cGameUI::UpdateLayouts()
{
    IGameUILayouts* layouts = mServices.mpWorld ? mServices.mpWorld->GetLayouts() : nullptr;
    if (!layouts)
        return;
    // Without a modal screen, a visible 0x05B598F6 is first marked false and then true, and so
    // stays up; a visible 0x0614DE4C is in the managed list alone and gets hidden. With a modal
    // screen open, both are hidden.
    std::map<uint32_t, bool> wanted;
    for (uint32_t id : kManagedLayouts)
        if (layouts->IsLayoutShown(id))
            wanted[id] = false;
    wanted[kAlwaysHiddenLayout] = false;
    if (mModalScreenCount > 0)
        wanted[kModalHiddenLayout] = false;
    else
        for (uint32_t id : kShownWithoutModal)
            wanted[id] = true;
    // ShowLayout is called just where the state differs, so a settled UI makes no calls.
    for (const auto& [id, show] : wanted)
        if (layouts->IsLayoutShown(id) != show)
            layouts->ShowLayout(id, show);
}

void cGameUI::DestroyIndicator()
{
    if (!mAbilityIndicator)
        return;
    // The members are cleared before the effect is handed over, so a second call finds nothing to
    // destroy. With a world the effect goes back through it; without one, our reference is
    // released directly.
    IEffectInstance* indicator = mAbilityIndicator;
    mAbilityIndicator = nullptr;
    mAbilityIndicatorId = 0;
    if (mServices.mpWorld)
        mServices.mpWorld->DestroyEffect(indicator);
    else
        indicator->Release();
}

// Keeps one effect in step with the id the world asks for. Going from 7 to 9 destroys the first
// and starts the second; going to 0 destroys it and leaves none.
void cGameUI::UpdateAbilityIndicator()
{
    IGameUIWorld* world = mServices.mpWorld;
    if (!world)
        return;
    const uint32_t wanted = world->GetWantedIndicatorEffect();
    const Transform placement; // the identity placement, scale 1
    if (wanted != mAbilityIndicatorId)
    {
        DestroyIndicator();
        if (wanted != 0)
            if (IEffectInstance* effect = world->CreateEffect(wanted))
            {
                mAbilityIndicator = effect;
                // The id is stored just on success. After a failed CreateEffect it stays 0, which
                // still differs from the wanted id, so creation is tried again next frame.
                mAbilityIndicatorId = wanted;
                effect->SetTransform(placement);
                effect->StartEffect(0);
            }
    }
    else if (mAbilityIndicator)
        mAbilityIndicator->SetTransform(placement);
}

void cGameUI::UpdateUILuaThread()
{
    ILuaSystem* lua = mUILuaThread && mServices.mpWorld ? mServices.mpWorld->GetLuaSystem() : nullptr;
    ILuaThread* thread = lua ? lua->FindThread(mUILuaThread) : nullptr;
    // Resumes at most once per frame, and just a thread that is waiting or ready and whose
    // condition is met; a missing thread or Lua system is simply skipped.
    if (!thread || !thread->IsSuspendedOrReady() || !thread->CanResume())
        return;
    // The condition that has been met is dropped before resuming, so it is no longer pending when
    // the script runs and may set a new one.
    thread->ClearWaitCondition();
    thread->Resume();
}

// Keeps at most one object outlined. When the target moves from object 12 to 30, 12 is set to mode
// 0 in the first part and 30 gets its mode in the second, within the same call.
void cGameUI::UpdateTargetHighlight()
{
    IGameUIWorld* world = mServices.mpWorld;
    if (!world)
        return;
    const uint32_t target = world->GetTargetObject();
    if (mHighlightedObject && mHighlightedObject != target)
    {
        // The old target may have left the world since last frame; it is then just forgotten,
        // without an outline call on a dead handle.
        if (world->ObjectExists(mHighlightedObject))
            world->SetOutlineMode(mHighlightedObject, 0);
        mHighlightedObject = 0;
    }
    const uint32_t local = world->GetLocalPlayerObject();
    // An unchanged target stops here, so its mode is decided once, when it becomes the target, and
    // does not follow a later change of team or kind. The local player is not outlined.
    if (!target || !local || target == local || target == mHighlightedObject || !world->ObjectExists(target) ||
        !world->ObjectExists(local))
        return;
    // Loot and interactable objects are tested first and get 6 whatever their team; otherwise the
    // local player's team gets 4 and the rest 5.
    const int32_t mode = world->IsLootOrInteractable(target) ? 6 : world->IsOnLocalPlayerTeam(target) ? 4 : 5;
    world->SetOutlineMode(target, mode);
    mHighlightedObject = target;
}

// The result tells whether the dialog box is up after the call. The answer arrives later in
// OnQuitConfirmed.
bool cGameUI::ShowQuitConfirmation(void* context)
{
    const std::u16string title = FrontEndText(kQuitTable, kQuitTitle);
    const std::u16string text = FrontEndText(kQuitTable, kQuitText);
    ::ShowDialog(mDialogBox, title, text, 1, false, true, &OnQuitConfirmed, context);
    return IsDialogShown(mDialogBox);
}

// Ignores the context and asks for the current manager instead, because the one that asked may be
// gone when the answer comes. Result 1 quits; other results leave the game running.
void cGameUI::OnQuitConfirmed(void*, int32_t result)
{
    cGameUI* ui = Get();
    if (result == 1 && ui && ui->mServices.mpWorld)
        ui->mServices.mpWorld->QuitGame();
}

// Handles the quit confirmation alone, and not while a dialog is already open; other screen
// numbers are ignored.
void cGameUI::ShowScreen(int32_t screen)
{
    if (screen == kQuitConfirmationScreen && !IsDialogShown(mDialogBox))
        ShowQuitConfirmation(nullptr);
}

void cGameUI::DisplayTextAlert(const std::u16string& text, int32_t kind) { ::DisplayTextAlert(mTextAlerts, text, kind); }

IWebWindow* cGameUI::CreateWebWindow(const char* className, int32_t width, int32_t height)
{
    return mWebEngine ? CreateUIWebWindow(className, width, height) : nullptr;
}

// Refuses while a dialog is open, so the question on screen keeps its own answer callback. On
// false the new callback has not been handed over, and the caller must not wait for it.
bool cGameUI::ShowDialogBox(const std::u16string& title, const std::u16string& text, int32_t buttonSet, bool flag,
                            bool informational, DialogAnswer answer, void* context)
{
    if (!mDialogBox || mDialogBox->IsShown())
        return false;
    mDialogBox->ShowDialog(title, text, buttonSet, flag, informational, answer, context);
    return true;
}

void cGameUI::CloseDialogBox() { CloseDialog(mDialogBox); }

IChatUI* cGameUI::GetChatUI() { return mChatUI; }

IPvpScreens* cGameUI::GetPvpScreens() { return mPvpScreens.get(); }

void cGameUI::SetChatMode(int32_t mode)
{
    if (mChatUI)
        mChatUI->SetChatMode(mode);
}

void cGameUI::ResetChatMode() {}

// The caller holds the screen as an opaque pointer and passes it back to the other cash-out calls,
// which cast it to cCashOutUI, so no other pointer may be given to them. The result is null if
// creation fails.
void* cGameUI::CreateCashOutScreen()
{
    mCashOut = cCashOutUI::Create();
    return mCashOut;
}

void cGameUI::SetCashOutRecord(void* screen, const uint8_t* record, size_t size)
{
    cCashOutUI::SetData(static_cast<cCashOutUI*>(screen), record, size);
}

bool cGameUI::IsCashOutComing() { return mCashOut && mCashOut->IsComing(); }

void cGameUI::UpdateCashOutScreen(void* screen) { cCashOutUI::UpdatePlacement(static_cast<cCashOutUI*>(screen)); }

void cGameUI::DestroyCashOutScreen(void* screen)
{
    // Forgotten before it is destroyed, so IsCashOutComing does not touch a freed screen. A screen
    // other than the remembered one leaves mCashOut in place.
    if (screen && screen == mCashOut)
        mCashOut = nullptr;
    cCashOutUI::Destroy(static_cast<cCashOutUI*>(screen));
}

// Does nothing if the HUD exists, so it can be called freely. The HUD receives pointers to the
// Flash UI and to mUIState, both owned here, and must therefore be destroyed before them, as
// ShutDown does.
void cGameUI::CreateGameplayUI()
{
    if (mGameplayUI)
        return;
    cGameplayUI::cServices services;
    services.mpUI = mFlashUI.get();
    services.mpState = &mUIState;
    services.mpWorld = mServices.mpHudWorld;
    services.mpGame = mServices.mpHudGame;
    services.mpMatch = mServices.mpHudMatch;
    services.mpLayouts = gNeighbourServices.mUILayouts;
    cPropertyList::GetBool(&AppPropertyList(), kPropertyEnableHealthBars, services.mEnableHealthBars);
    services.mpManager = this;
    mGameplayUI = cGameplayUI::Create(services);
    if (mGameplayUI)
        AppLog("game UI: the gameplay HUD is made with %d widgets; overhead bars %s", int32_t(mGameplayUI->GetWidgets().size()),
               mGameplayUI->GetHealthBars() ? "on (enableHealthBars)" : "off (enableHealthBars is not set)");
}

void cGameUI::DestroyGameplayUI()
{
    // The member is cleared first, so calls that come back to the manager during destruction, such
    // as ReleaseHudEntry, see no HUD and do nothing.
    cGameplayUI* hud = mGameplayUI;
    mGameplayUI = nullptr;
    if (!hud)
        return;
    cGameplayUI::Destroy(hud);
    AppLog("game UI: the gameplay HUD is destroyed");
}

void cGameUI::NotifyNewInventoryItem(uint32_t lootObject)
{
    if (mGameplayUI)
        mGameplayUI->QueueLootToast(lootObject);
}

bool cGameUI::WantsHudEntry(uint32_t objectHandle)
{
    return mGameplayUI && mGameplayUI->WantsHealthBar(objectHandle);
}

// Returns 0 when there is no HUD or no bar was made; HasHudEntry treats 0 as no entry. The log
// line is written for the first bar of this manager and not repeated when the HUD is rebuilt.
uint32_t cGameUI::AddHudEntry(uint32_t objectHandle)
{
    const uint32_t entry = mGameplayUI ? mGameplayUI->AddHealthBar(objectHandle) : 0;
    if (entry != 0 && !mFirstHudEntryLogged)
    {
        mFirstHudEntryLogged = true;
        AppLog("game UI: overhead bars: the first over object 0x%08X, which the game graphics draw", objectHandle);
    }
    return entry;
}

// Entries belong to the present HUD's bars, so without a HUD or bars a caller's old number is
// reported as gone.
bool cGameUI::HasHudEntry(uint32_t entry)
{
    const cHealthBars* bars = mGameplayUI ? mGameplayUI->GetHealthBars() : nullptr;
    return entry != 0 && bars && bars->Find(entry);
}

void cGameUI::ReleaseHudEntry(uint32_t entry)
{
    if (mGameplayUI)
        mGameplayUI->RemoveHealthBar(entry);
}

// The array parameter is really a plain pointer, so the 7 is not checked; the caller must supply
// that many bytes.
void cGameUI::UpdateScoreboard(const uint8_t record[7])
{
    if (mGameplayUI)
        mGameplayUI->ShowStats(record);
}

void cGameUI::CreateGameOverScreen()
{
    if (!mGameOver)
        mGameOver = cGameOverUI::Create(mFlashUI.get(), this, mServices.mpHudMatch);
}

// False also when no game-over screen exists, so a caller waiting for it to close must have
// created it first.
bool cGameUI::IsGameOverScreenClosed() { return mGameOver && mGameOver->IsExitRequested(); }

void cGameUI::CloseGameOverScreen()
{
    cGameOverUI* screen = mGameOver;
    mGameOver = nullptr;
    cGameOverUI::Destroy(screen);
}

// Marks the level as entered even when the HUD could not be made. ReleaseGameplayScreen is the
// counterpart, which destroys the HUD before clearing the mark.
void cGameUI::EnsureGameplayScreen()
{
    CreateGameplayUI();
    // The level's stats panel goes under the HUD as the level is entered.
    if (mGameplayUI)
        mGameplayUI->CreateStatsPanel(nullptr);
    mUIState.mInLevel = 1;
}

void cGameUI::ReleaseGameplayScreen()
{
    DestroyGameplayUI();
    mUIState.mInLevel = 0;
}

void cGameUI::UpdateHoverPanel(uint32_t handle)
{
    if (mGameplayUI)
        mGameplayUI->SetHoverObject(handle);
}

// The value is a 32-bit pattern that goes through FloatFromBits, so a plain whole number of
// seconds must not be passed. Index 0 is the countdown and 1 the swap timer; others are ignored.
void cGameUI::SetArenaValue(int32_t index, uint32_t value)
{
    if (index == 0)
        mUIState.mCountdownSeconds = cUIState::FloatFromBits(value);
    else if (index == 1)
        mUIState.mSwapTimerSeconds = cUIState::FloatFromBits(value);
}

// Keeps an existing letterbox. It is built on the Flash UI, which is why ShutDown closes it before
// that object goes.
void cGameUI::CreateLetterbox()
{
    if (!mLetterbox)
        mLetterbox = cLetterbox::Create(mFlashUI.get());
}

void cGameUI::CloseLetterbox()
{
    cLetterbox::Destroy(mLetterbox);
    mLetterbox = nullptr;
}

// A refused record is logged with its size and otherwise dropped, so the caller gets no sign of
// it.
void cGameUI::ShowLevelResults(const uint8_t* record, size_t size)
{
    if (!cLevelResultsUI::SetResults(mLevelResults, record, size))
        AppLog("game UI: a level-results record of %zu bytes refused", size);
}

// True in the span where the screen is visible but its contents are not filled in yet; false
// before it is shown and once it is filled.
bool cGameUI::IsLevelResultsComing()
{
    return mLevelResults && mLevelResults->IsVisible() && !mLevelResults->IsFilled();
}

void cGameUI::ToggleGameMenu()
{
    // A second press starts the menu's closing handshake.
    if (mOptions)
        mOptions->SetVisible(!mOptions->IsVisible());
}

// Acts just while the inventory is not loaded, and what it then does is clear the flags on new
// items.
void cGameUI::RebuildInventoryUnlessOpen()
{
    if (!IsInventoryLoaded(mInventory))
        ClearInventoryNewFlags(mInventory);
}

// Goes through the front end's own toggle and does not touch mInventory here.
void cGameUI::ToggleInventory() { ToggleInventoryScreen(); }

void cGameUI::PartyUIAddMember(uint64_t accountId, const std::u16string& name) { AddPartyMember(mParty, accountId, name); }

void cGameUI::PartyUIRemoveMember(uint64_t accountId) { RemovePartyMember(mParty, accountId); }

void cGameUI::PartyUIRemoveAllMembers() { RemoveAllPartyMembers(mParty); }

void cGameUI::ShowPartyUI(bool shown) { ShowPartyPanel(mParty, shown); }

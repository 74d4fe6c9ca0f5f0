#pragma once
// cGameUI: everything of the game's user interface that lives as long as a game client: the
// Flash UI object, the input trigger-set pool, the web engine, the persistent screens (text
// alerts, dialog box, chat, arena results and those still to come), the new-player flow, the
// list of registered screens, the count of open modal screens and the message handler that
// turns online notifications into web-page updates and the main window's close request into
// the quit confirmation.
//
// There is one instance; Get reads it, so every getter is null before the manager exists and
// after it is destroyed. The game client creates it while creating its game systems, calls
// Update once a frame and destroys it while tearing them down. While it lives it is the front
// end's game UI and level UI (the neighbour table) and the screens' manager. Main thread only.

#include "compat/flashkit/MovieStore.h"
#include "ui/flash/GameScreenIds.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/ILevelUI.h"
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashUI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cTriggerSetManager;
class cTextAlerts;
class cDialogBoxUI;
class cChatUI;
class cFlashPvpScreens;
class cArenaResultsUI;
class cTarnSettings;
class cLevelResultsUI;
class cRewardsUI;
class cOptionsUI;
class cPartyUI;
class cInventoryUI;
class cInventoryLootTexts;
class cCashOutLootTexts;
class cCashOutUI;
class cGameUIMessageHandler;
class cWebEngine;
class cUIWebWindowFactory;
class IEffectInstance;
class IFlashScreen;
class IGameUIWorld;
class ITextAlertWorld;
class cAbilityTokenTranslator;
class cPluralityTokenTranslator;
class cNpcNameTranslator;
class cGameplayUI;
class cLetterbox;
class IHudWorld;
class IHudGame;
class IHudMatch;
class cGameOverUI;
class cMainWebView;
class cMainWebViewBridge;
class cOVUIHostBrowser;
class cWebWindowScreens;
class IHostBrowserActions;
class cSurveySystem;
class cBugReportingSystem;
class IUIWindow;
class IUILayouts;
namespace OV::UI {
class cLevelSelectUI;
}
namespace Zo::Messaging {
class IMessageRC;
}

// What the manager is made with: the Flash kit its host drives, the game it reads and the
// text alerts' view of the match. Borrowed; a null member is an absent neighbour.
struct cGameUIServices
{
    FlashKit::cMovieStore* mpKit = nullptr;
    IGameUIWorld* mpWorld = nullptr;
    ITextAlertWorld* mpAlertWorld = nullptr;
    IHudWorld* mpHudWorld = nullptr;
    IHudGame* mpHudGame = nullptr;
    IHudMatch* mpHudMatch = nullptr;
    int32_t mViewportWidth = 0;
    int32_t mViewportHeight = 0;
    // When given, the host starts the kit with it (its kit and size are the two above) and
    // loads the container movie from the data; else it takes the kit's built-in container.
    const cFlashStart* mpFlashStart = nullptr;
};

class cGameUI final : public IGameUI, public ILevelUI, public IGameUIManager
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cGameUI";
    static constexpr uint32_t kQuitTable = 0x22307350;
    static constexpr uint32_t kQuitTitle = 0x0AE24E7D;
    static constexpr uint32_t kQuitText = 0x0AE24E7E;
    static constexpr int32_t kQuitConfirmationScreen = 5;
    static constexpr uint32_t kCursorCombatReady = 5000;
    static constexpr uint32_t kCursorPickup = 5001;
    static constexpr uint32_t kCursorUtility = 5002;
    static constexpr uint32_t kModalHiddenLayout = 0x05B598FA;
    static constexpr uint32_t kAlwaysHiddenLayout = 0x0614DE4C;
    static constexpr int32_t kScreenRoom = 32;

    // Made, set up and published; null when it could not be allocated.
    static cGameUI* Create(const cGameUIServices& services);
    static cGameUI* Get();
    // Sets the global and publishes the ui's trigger-set pool (or none) to the trigger system.
    static void SetInstance(cGameUI* ui);
    // ShutDown, delete, and the global cleared; nothing for null.
    static void Destroy(cGameUI* ui);

    // The quit confirmation: the dialog box with the localized title and text, buttons 1, the
    // flags false and true; an answer of 1 quits the game. True when a dialog is open after it.
    bool ShowQuitConfirmation(void* context);
    static void OnQuitConfirmed(void* context, int32_t result);

    // Getters (each null when missing).
    cFlashUI* GetFlashUI() override { return mFlashUI.get(); }
    ITriggerSets* GetTriggerSets() override;
    cWebEngine* GetWebEngine() { return mWebEngine.get(); }
    cTextAlerts* GetTextAlerts() { return mTextAlerts; }
    cNewPlayerFlow* GetNewPlayerFlow() override { return mNewPlayerFlow.get(); }
    cDialogBoxUI* GetDialogBox() override { return mDialogBox; }
    // The inventory screen while a player is signed in.
    cInventoryUI* GetInventoryUI() override { return mInventory; }
    // The inventory's loot data, published to the screens while the manager lives.
    cInventoryLootTexts* GetInventoryLootTexts() { return mInventoryLootTexts.get(); }
    cChatUI* GetChatScreen() { return mChatUI; }
    cArenaResultsUI* GetArenaResultsUI();
    IGameUIWorld* GetWorld() { return mServices.mpWorld; }
    IHudMatch* GetHudMatch() { return mServices.mpHudMatch; }
    // The UI state block (reset at set-up), the in-level HUD while a level is shown and the
    // letterbox of a cinematic (each null when there is none).
    cUIState* GetUIState() { return &mUIState; }
    cGameplayUI* GetGameplayUI() { return mGameplayUI; }
    cLetterbox* GetLetterbox() { return mLetterbox; }
    // The HUD made when missing, and destroyed when there is one.
    void CreateGameplayUI();
    void DestroyGameplayUI();
    // The two token translators made at set-up (the ability one is shared by every ability
    // text), and the NPC name translator registered with the program's detokenizer while the
    // manager lives; null before set-up and after shutdown.
    cAbilityTokenTranslator* GetAbilityTokenTranslator() { return mAbilityTokenTranslator; }
    cPluralityTokenTranslator* GetPluralityTokenTranslator() { return mPluralityTokenTranslator; }
    cNpcNameTranslator* GetNpcNameTranslator() { return mNpcNameTranslator; }
    // The UI's Lua thread handle (0 none), the highlighted object, the indicator.
    uint32_t GetUILuaThreadHandle() const { return mUILuaThread; }
    uint32_t GetHighlightedObject() const { return mHighlightedObject; }
    IEffectInstance* GetAbilityIndicator() const { return mAbilityIndicator; }
    uint32_t GetAbilityIndicatorId() const { return mAbilityIndicatorId; }
    const std::vector<IFlashScreen*>& GetScreens() const { return mScreens; }
    // The screens made at set-up, and those skipped because they do not exist yet.
    const std::vector<std::string>& GetScreensMade() const { return mScreensMade; }
    static const std::vector<const char*>& GetScreensSkipped();

    // Screens and the modal count (IGameUIManager).
    void RegisterScreen(IFlashScreen* screen);
    void UnregisterScreen(IFlashScreen* screen);
    void AddScreen(IFlashScreen* screen) override { RegisterScreen(screen); }
    void RemoveScreen(IFlashScreen* screen) override { UnregisterScreen(screen); }
    void ShowWebPanel(int32_t panel) override { (void)panel; }
    void PushModalScreen() override { ++mModalScreenCount; }
    void PopModalScreen() override { --mModalScreenCount; }
    int32_t GetModalScreenCount() override { return mModalScreenCount; }
    void DisplayScreenAndHideOthers(int32_t screenId) override;
    cTarnSettings* GetSettingsScreen() { return mSettings; }
    cLevelResultsUI* GetLevelResultsUI() { return mLevelResults; }
    cRewardsUI* GetRewardsUI() { return mRewards; }
    cOptionsUI* GetOptionsUI() { return mOptions; }
    cPartyUI* GetPartyUI() { return mParty; }

    // The per-frame work.
    void Update() override;

    // The front end's game UI (IGameUI). What belongs to screens still to come answers as
    // without a game UI.
    void DisplayTextAlert(const std::u16string& text, int32_t kind) override;
    // A picked-up item's loot toast on the HUD (nothing without a HUD).
    void NotifyNewInventoryItem(uint32_t lootObject) override;
    // The combatant's overhead bar removed (its handle is the entry).
    bool WantsHudEntry(uint32_t objectHandle) override;
    uint32_t AddHudEntry(uint32_t objectHandle) override;
    bool HasHudEntry(uint32_t entry) override;
    void ReleaseHudEntry(uint32_t entry) override;
    // The signed-in screens are the front end's set-up and teardown.
    void CreateSignedInScreens() override { SetUpFrontEnd(); }
    void DestroySignedInScreens() override { TearDownFrontEnd(); }
    IWebWindow* CreateWebWindow(const char* className, int32_t width, int32_t height) override;
    bool ShowDialogBox(const std::u16string& title, const std::u16string& text, int32_t buttonSet, bool flag,
                       bool informational, DialogAnswer answer, void* context) override;
    void CloseDialogBox() override;
    // The party manager's members, on the party window.
    void PartyUIAddMember(uint64_t accountId, const std::u16string& name) override;
    void PartyUIRemoveMember(uint64_t accountId) override;
    void PartyUIRemoveAllMembers() override;
    void ShowPartyUI(bool shown) override;
    IChatUI* GetChatUI() override;
    // A panel of the game screen is the full-screen screen of that id.
    void ShowGamePanel(int32_t page) override { DisplayScreenAndHideOthers(page); }
    // Screen 5 is the quit confirmation.
    void ShowScreen(int32_t screen) override;
    // The main web view hidden.
    void HideWebHost() override;
    IPvpScreens* GetPvpScreens() override;
    // The menu key: the options menu shown, or its closing begun.
    void ToggleGameMenu() override;
    void EnsureGameplayHud() override { CreateGameplayUI(); }
    void DestroyGameplayHud() override { DestroyGameplayUI(); }
    void RegisterPanel(IUIPanel*) override {}
    void UnregisterPanel(IUIPanel*) override {}
    void* CreateCollectionRoomScreen() override { return nullptr; }
    void UpdateCollectionRoomScreen(void*) override {}
    void DestroyCollectionRoomScreen(void*) override {}
    // The inventory's marks cleared on the web service while its movie is not loaded.
    void RebuildInventoryUnlessOpen() override;
    void ResetUIState() override { mUIState.Reset(); }
    void SetArenaCountdown(float seconds) override { mUIState.mCountdownSeconds = seconds; }
    // The level state's results record (260 bytes) for the level results screen.
    void ShowLevelResults(const uint8_t* record, size_t size) override;
    bool IsLevelResultsComing() override;
    bool IsCashOutComing() override;
    void* CreateCashOutScreen() override;
    void SetCashOutRecord(void* screen, const uint8_t* record, size_t size) override;
    void UpdateCashOutScreen(void* screen) override;
    void DestroyCashOutScreen(void* screen) override;
    cUIWebWindowFactory* GetWebWindowFactory() override { return mWebWindowFactory.get(); }
    IWebBrowserScreens* GetWebBrowserScreens() override;
    cUIBlinkFlags* GetBlinkFlags() override { return &mUIState.mBlinks; }

    // The level states' UI (ILevelUI): the gameplay screen is the HUD with its stats panel,
    // made on entry (the block's in-level flag set) and destroyed on exit (cleared).
    void EnsureGameplayScreen() override;
    void ReleaseGameplayScreen() override;
    void ResetGameplayModeDisplay() override {}
    // The status record on the HUD's stats panel.
    void UpdateScoreboard(const uint8_t record[7]) override;
    void UpdateHoverPanel(uint32_t handle) override;
    void SetChatMode(int32_t mode) override;
    void ResetChatMode() override;
    // The inventory shown, or hidden when it is shown.
    void ToggleInventory() override;
    void SetWatching(bool watching) override { mUIState.mWatching = watching ? 1 : 0; }
    void SetExtendedInformation(bool shown) override { mUIState.mScoreboardHeld = shown ? 1 : 0; }
    // Value 0 is the arena countdown, 1 the creature-swap timer, each in seconds carried as
    // the bits of a float; other values are ignored.
    void SetArenaValue(int32_t index, uint32_t value) override;
    void SetJuggernautValues(uint8_t first, uint16_t a, uint16_t b, uint16_t c) override
    {
        mUIState.mStatus = cUIStatusRecord{first, {a, b, c}};
    }
    // The letterbox at depth 150, made once; and unloaded.
    void CreateLetterbox() override;
    void CloseLetterbox() override;
    // The game-over screen: made once, "closed" once its exit has been pressed (the all-dead
    // state then waits for the fade and leaves), and destroyed.
    void CreateGameOverScreen() override;
    bool IsGameOverScreenClosed() override;
    void CloseGameOverScreen() override;
    cGameOverUI* GetGameOverUI() { return mGameOver; }

    // The front end (made when a player signs in). Set-up: the main web view on its page with
    // the bridge's 26 names bound (made here while the game graphics hold none), the survey and
    // bug-report systems, the inventory, the Community panel and the level select window, each
    // replacing one made earlier. Teardown: level select, Community panel, inventory, bug-report
    // and survey systems.
    void SetUpFrontEnd();
    void TearDownFrontEnd();
    void ShowCommunityPanel(bool show);
    // Forwards to the level select window's Show; false without one.
    bool OpenLevelSelect(bool show, std::function<void(uint32_t asset)> callback, bool allowCancel);
    cMainWebView* GetMainWebView() { return mMainWebView.get(); }
    cMainWebViewBridge* GetMainWebViewBridge() { return mBridge.get(); }
    cOVUIHostBrowser* GetHostBrowser() { return mHostBrowser; }
    OV::UI::cLevelSelectUI* GetLevelSelectUI() { return mLevelSelect; }
    cSurveySystem* GetSurveySystem() { return mSurveySystem; }
    cBugReportingSystem* GetBugReportingSystem() { return mBugReporting; }
    // What the Community panel's buttons reach (the program's game when not set).
    void SetHostBrowserActions(IHostBrowserActions* actions) { mHostBrowserActions = actions; }

    // Screen switching: exactly one full-screen screen (or web page) at a time.
    void ToggleOptionsScreen();
    void ToggleInventoryScreen();
    void ShowRewardsScreen();
    void ShowCreatureProfile(uint64_t creatureId, bool owned);
    // The main web view's screen (-1 none, or while another page was the last notified).
    int32_t GetActiveScreen();
    // The main web view placed centred above the chat (870 x 620).
    void PlaceMainWebView();
    // The tooltips of the Flash container.
    void ShowAbilityTooltip(uint32_t abilityId, float x, float y, const char* text);
    void HideAbilityTooltip(const char* name);
    // The editor's loot tooltips on the container ("ShowEditorLootTooltip",
    // "ShowEditorComparisonLootTooltip", "HideToolTip"): the name is the tooltip's identifier,
    // the label its status with the colour as the status code. The movie's answer to the shown
    // tooltip is kept as the parent of its comparison, which the movie places beside it; next
    // is left as it is. Nothing without the Flash UI.
    bool ShowEditorLootTooltip(const cInventoryEntry& item, const cLootRecord& loot, const cLootRecord* compare,
                               const float anchor[2], const std::string& name, const std::u16string* label,
                               uint32_t colour, bool cost, float (&next)[2]) override;
    bool ShowEditorComparisonLootTooltip(const cInventoryEntry& item, const cLootRecord& compare,
                                         const std::string& name, float (&next)[2], const std::u16string& label,
                                         uint32_t colour) override;
    void CloseLootTooltip(const std::string& name) override;
    // The message handler's view of the main web view.
    bool IsMainWebViewPage(Zo::Messaging::IMessageRC* notification);
    void RunMainPageScript(const char* script);
    bool IsMainPageActive() const;

    ~cGameUI();

private:
    explicit cGameUI(const cGameUIServices& services);
    cGameUI(const cGameUI&) = delete;
    cGameUI& operator=(const cGameUI&) = delete;
    void SetUp();
    void ShutDown();
    void UpdateLayouts();
    void UpdateAbilityIndicator();
    void UpdateUILuaThread();
    void UpdateTargetHighlight();
    void DestroyIndicator();
    void CreateTranslators();
    void DropTranslators();

    cGameUIServices mServices;
    std::unique_ptr<cFlashUI> mFlashUI;
    FlashValue mEditorTooltip; // the movie's answer to the last editor loot tooltip
    // The trigger-set pool: the one the game's triggers made when there is one (borrowed),
    // else the manager's own.
    cTriggerSetManager* mTriggerSets = nullptr;
    std::unique_ptr<cTriggerSetManager> mOwnTriggerSets;
    cAbilityTokenTranslator* mAbilityTokenTranslator = nullptr;
    cPluralityTokenTranslator* mPluralityTokenTranslator = nullptr;
    cNpcNameTranslator* mNpcNameTranslator = nullptr;
    std::unique_ptr<cWebEngine> mWebEngine;
    std::unique_ptr<cUIWebWindowFactory> mWebWindowFactory;
    cTextAlerts* mTextAlerts = nullptr;
    std::unique_ptr<cNewPlayerFlow> mNewPlayerFlow;
    std::vector<IFlashScreen*> mScreens;
    cDialogBoxUI* mDialogBox = nullptr;
    cChatUI* mChatUI = nullptr;
    cTarnSettings* mSettings = nullptr;
    cLevelResultsUI* mLevelResults = nullptr;
    cRewardsUI* mRewards = nullptr;
    cOptionsUI* mOptions = nullptr;
    cPartyUI* mParty = nullptr;
    cInventoryUI* mInventory = nullptr;
    std::unique_ptr<cInventoryLootTexts> mInventoryLootTexts;
    // The cash-out screen's loot texts (its rolls' pictures, names and tooltips).
    std::unique_ptr<cCashOutLootTexts> mCashOutLootTexts;
    // The last cash-out screen made and not yet destroyed.
    cCashOutUI* mCashOut = nullptr;
    std::unique_ptr<cFlashPvpScreens> mPvpScreens;
    std::unique_ptr<cGameUIMessageHandler> mMessageHandler;
    IEffectInstance* mAbilityIndicator = nullptr;
    uint32_t mAbilityIndicatorId = 0;
    uint32_t mUILuaThread = 0;
    uint32_t mHighlightedObject = 0;
    int32_t mModalScreenCount = 0;
    std::vector<std::string> mScreensMade;
    cUIState mUIState;
    cGameplayUI* mGameplayUI = nullptr;
    bool mFirstHudEntryLogged = false;
    cLetterbox* mLetterbox = nullptr;
    cGameOverUI* mGameOver = nullptr;
    // The front end.
    std::unique_ptr<cMainWebView> mMainWebView;
    std::unique_ptr<cMainWebViewBridge> mBridge;
    cSurveySystem* mSurveySystem = nullptr;
    cBugReportingSystem* mBugReporting = nullptr;
    cOVUIHostBrowser* mHostBrowser = nullptr;
    OV::UI::cLevelSelectUI* mLevelSelect = nullptr;
    std::unique_ptr<cWebWindowScreens> mWebWindowScreens;
    std::unique_ptr<IHostBrowserActions> mProgramHostBrowserActions;
    IHostBrowserActions* mHostBrowserActions = nullptr;
    void HideOtherScreens(int32_t shown);
    void HideMainWebViewPage();
};

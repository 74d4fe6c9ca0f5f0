// The game UI's front end: its set-up and teardown when a player signs in and out, the
// Community panel's reach into the game, and the switching between the full-screen screens
// and the pages of the main web view.

#include "ui/flash/manager/GameUI.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/states/AppStateManager.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/StateMachine.h"
#include "client/IGameClient.h"
#include "client/game/ClientNeighbours.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/arena/ArenaResultsUI.h"
#include "ui/flash/chat/ChatUI.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/manager/GameUIMessageHandler.h"
#include "ui/flash/manager/GameUIWorld.h"
#include "ui/flash/manager/MainWebViewBridge.h"
#include "ui/flash/manager/UITimeTelemetry.h"
#include "ui/flash/screens/HostBrowser.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/screens/LevelResultsUI.h"
#include "ui/flash/screens/LevelSelectUI.h"
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/screens/RewardsUI.h"
#include "ui/flash/screens/TarnSettings.h"
#include "ui/flash/screens/WebWindowScreens.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/api/WebApiMessages.h"
#include "web/ui/BugReportingSystem.h"
#include "web/ui/SurveySystem.h"
#include "web/webkit/MainWebView.h"
#include "web/webkit/WebJSValueNode.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <new>
#include <strings.h>

namespace {

// The window layer's "UIWorld_GlobalUI" layer: the parent of the front-end windows.
constexpr uint32_t kFrontEndParentWindow = 0x2EDD95CA;
constexpr int32_t kMainWebViewWidth = 870;
constexpr int32_t kMainWebViewHeight = 620;

// The Community panel's buttons on the running game.
class cProgramHostBrowserActions final : public IHostBrowserActions
{
public:
    // Each action looks up its service when the button is pressed and does nothing if that service
    // is absent, so the panel may outlive the services.
    void LeaveParty() override
    {
        if (PartyManager* party = gNeighbourServices.mPartyManager)
            party->LeaveParty();
    }
    bool OpenLevelSelect(std::function<void(uint32_t)> onChosen) override
    {
        // False comes back when there is no game UI or when it has no level select window; the
        // callback is then dropped uncalled.
        cGameUI* ui = cGameUI::Get();
        return ui && ui->OpenLevelSelect(true, std::move(onChosen), true);
    }
    bool RequestLevel(uint32_t) override
    {
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        nOrvelNet::cGameCreateRequest request;
        request.mGameType = 6;
        return platform && platform->CreateGame(request, 6, false, false);
    }
    void SetGameState(int32_t state) override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        // A missing client gives a null machine here, so one test covers both and the state change
        // is dropped.
        if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr)
            machine->SetNextState(state);
    }
    void ActivateAppState(const char* name) override
    {
        auto* states = static_cast<AppStateManager*>(GetAppStateManager());
        // The -1 for a missing state manager falls in with a negative id for an unknown name, so
        // the test below also guards the use of states.
        const int32_t id = states ? states->FindStateId(name) : -1;
        if (id >= 0)
            states->GotoState(id);
    }
    void OpenEditor() override
    {
        if (IGameClient* client = gNeighbourServices.mGameClient)
            client->OpenCreatureEditor(0, nullptr, 0, nullptr);
    }
};

void SetShown(IFlashScreen* screen, bool show)
{
    // SetVisible is called only on a real change, so HideOtherScreens can run over screens that
    // are already hidden, or were never made, without setting them again.
    if (screen && screen->IsVisible() != show)
        screen->SetVisible(show);
}

void SendMainWebViewHidden() { SendWebApiMessage(new OV::MessageBasicRC(kMsgMainWebViewHidden, 0)); }

} // namespace

IWebBrowserScreens* cGameUI::GetWebBrowserScreens()
{
    // Made on the first request and kept. If the allocation fails the caller gets null, and the
    // next call tries again.
    if (!mWebWindowScreens)
        mWebWindowScreens.reset(new (std::nothrow) cWebWindowScreens());
    return mWebWindowScreens.get();
}

// This can run again without a teardown between: the web view and the inventory are kept if they
// exist, while the Community panel and the level select window are replaced. The parent is found
// first because steps 5 and 6 open their windows under it.
void cGameUI::SetUpFrontEnd()
{
    // 1. The parent of the front-end windows.
    IUILayouts* layouts = gNeighbourServices.mUILayouts;
    IUIWindow* parent = layouts ? layouts->FindMainWindowDescendant(kFrontEndParentWindow) : nullptr;
    if (!parent)
    {
        // Without the window layer's layers the windows go under the main window.
        IUIWindowManager* windows = gClientNeighbours.mUIWindows;
        parent = windows ? windows->GetMainWindow() : nullptr;
    }
    // 2. The main web view on its page, its names bound to the bridge.
    if (!mMainWebView)
    {
        // The view stays local until Create succeeds, so mMainWebView is never a half-made view.
        // Other methods take a null mMainWebView as the sign to fall back on mServices.mpWorld.
        auto view = std::make_unique<cMainWebView>();
        if (view->Create(kMainWebViewWidth, kMainWebViewHeight))
        {
            mMainWebView = std::move(view);
            // The bridge is made on the view it will serve, so it has to come after the move into
            // mMainWebView.
            mBridge.reset(new (std::nothrow) cMainWebViewBridge(*mMainWebView));
        }
        else
            AppLog("game UI: the main web view could not be made (no web engine); its pages are skipped");
    }
    // Outside the creation branch on purpose: a view kept from an earlier sign-in gets its size,
    // its page and its bindings again.
    if (mMainWebView && mBridge)
    {
        mMainWebView->SetSize(kMainWebViewWidth, kMainWebViewHeight);
        mMainWebView->Load(cMainWebView::kPageURL);
        for (const char* name : cMainWebViewBridge::kFrontEndNames)
            mMainWebView->Bind(name, mBridge.get());
    }
    // 3. The survey and bug-report systems (each only when its App switch is on).
    mSurveySystem = SurveySystemCreate(this);
    mBugReporting = ::GetBugReportingSystem(this);
    // 4. The inventory.
    if (!mInventory)
        mInventory = cInventoryUI::Create();
    // 5. The Community panel, replacing an earlier one.
    if (mHostBrowser)
    {
        mHostBrowser->Hide();
        mHostBrowser->Close();
        mHostBrowser->Release();
        mHostBrowser = nullptr;
    }
    if (!mHostBrowserActions)
    {
        // Actions that were already set are used as they are. Otherwise the program's own are made
        // once: mProgramHostBrowserActions owns them and mHostBrowserActions only borrows the
        // pointer.
        if (!mProgramHostBrowserActions)
            mProgramHostBrowserActions.reset(new (std::nothrow) cProgramHostBrowserActions());
        mHostBrowserActions = mProgramHostBrowserActions.get();
    }
    mHostBrowser = new (std::nothrow) cOVUIHostBrowser(layouts, mWebWindowFactory.get(), mHostBrowserActions);
    if (mHostBrowser)
        mHostBrowser->Open(parent);
    // 6. The level select window, replacing an earlier one.
    delete mLevelSelect;
    mLevelSelect = new (std::nothrow) OV::UI::cLevelSelectUI(layouts, OV::UI::cLevelSelectUI::ProgramSources());
    if (mLevelSelect)
        mLevelSelect->CreateWindow(parent);
}

// Lets go of the windows before the inventory and the two web systems, roughly the reverse of the
// set-up. The main web view and its bridge are left in place, and the next SetUpFrontEnd uses them
// again. Pointers are nulled because ShowCommunityPanel, OpenLevelSelect and ToggleInventoryScreen
// test them before use.
void cGameUI::TearDownFrontEnd()
{
    if (mLevelSelect)
    {
        mLevelSelect->DestroyWindow();
        delete mLevelSelect;
        mLevelSelect = nullptr;
    }
    if (mHostBrowser)
    {
        mHostBrowser->Hide();
        mHostBrowser->Close();
        mHostBrowser->Release();
        mHostBrowser = nullptr;
    }
    cInventoryUI::Destroy(mInventory);
    mInventory = nullptr;
    // The pointer only tells whether the system was started; the shutdown goes through a free
    // function, which is skipped for a system that was never on.
    if (mBugReporting)
        ShutdownBugReportingSystem();
    mBugReporting = nullptr;
    if (mSurveySystem)
        SurveySystemShutdown();
    mSurveySystem = nullptr;
}

void cGameUI::ShowCommunityPanel(bool show)
{
    if (!mHostBrowser)
        return;
    if (show)
        mHostBrowser->Show();
    else
        mHostBrowser->Hide();
}

bool cGameUI::OpenLevelSelect(bool show, std::function<void(uint32_t)> callback, bool allowCancel)
{
    return mLevelSelect && mLevelSelect->Show(show, std::move(callback), allowCancel);
}

// Centres the view across the viewport, and vertically in the space above the chat. With a
// 1280x720 viewport and no chat position, x is (1280 - 870) / 2 = 205 and y is (720 - 600) / 2 =
// 60. With the chat at 590, y would be -5 and is raised to 10, which keeps the top edge on the
// screen.
void cGameUI::PlaceMainWebView()
{
    if (!mMainWebView)
        return;
    int32_t chatX = 0, chatY = 0;
    // The chat's top edge is the lower limit when its position is known; otherwise the full
    // viewport height is used.
    const int32_t height = cChatUI::GetChatClipPosition(mChatUI, chatX, chatY) ? chatY : mServices.mViewportHeight;
    const int32_t x = (mServices.mViewportWidth - kMainWebViewWidth) / 2;
    int32_t y = (height - 600) / 2;
    if (y < 10)
        y = 10;
    mMainWebView->SetRect(x, y, kMainWebViewWidth, kMainWebViewHeight);
}

void cGameUI::HideWebHost()
{
    if (mMainWebView)
        mMainWebView->SetVisible(false);
}

// Every full-screen screen but the one of the id hidden, and the one shown.
void cGameUI::HideOtherScreens(int32_t shown)
{
    // An id that matches none of these, such as kScreenNone or a web page's id, hides them all.
    // Callers rely on that to clear the way for a page.
    SetShown(mInventory, shown == kScreenInventory);
    SetShown(mSettings, shown == kScreenSettings);
    SetShown(mOptions, shown == kScreenOptions);
    SetShown(mRewards, shown == kScreenRewards);
    SetShown(mLevelResults, shown == kScreenLevelResults);
    SetShown(GetArenaResultsUI(), shown == kScreenArenaResults);
}

void cGameUI::HideMainWebViewPage()
{
    // The view is placed even though it is about to be hidden, so that ShowCreatureProfile, which
    // shows it again without placing it, finds the rectangle up to date.
    PlaceMainWebView();
    HideWebHost();
    RunMainPageScript("hide()");
    SendMainWebViewHidden();
}

void cGameUI::DisplayScreenAndHideOthers(int32_t screenId)
{
    HideOtherScreens(screenId);
    PlaceMainWebView();
    // Only pages that open without further data are listed. The creature profile needs an id and
    // goes through ShowCreatureProfile; its screen id passed here would take the hiding branch.
    const char* page = screenId == kScreenFriendsList     ? "showFriendsList()"
                       : screenId == kScreenStore         ? "showStore()"
                       : screenId == kScreenPlayerProfile ? "showPlayerProfile(0)"
                       : screenId == kScreenLeaderboards  ? "showLeaderBoards()"
                       : screenId == kScreenManual        ? "showWiki()"
                                                          : nullptr;
    if (page)
    {
        // The page is told to switch before the view is made visible, so that the earlier page is
        // not what appears first.
        RunMainPageScript(page);
        if (mMainWebView)
            mMainWebView->SetVisible(true);
    }
    else
    {
        HideWebHost();
        RunMainPageScript("hide()");
        SendMainWebViewHidden();
    }
    // Recorded for both branches, so closing everything with kScreenNone is reported too.
    RecordUITime(screenId);
}

void cGameUI::ToggleOptionsScreen()
{
    // Options and settings count as one: if either is visible the toggle passes kScreenNone, which
    // hides both, and only when both are hidden does it open the options.
    const bool shown = (mOptions && mOptions->IsVisible()) || (mSettings && mSettings->IsVisible());
    DisplayScreenAndHideOthers(shown ? kScreenNone : kScreenOptions);
}

void cGameUI::ToggleInventoryScreen()
{
    if (!mInventory)
        return;
    // Closing ends here; the other screens and the main web view are not touched.
    if (mInventory->IsVisible())
    {
        ShowInventory(mInventory, false);
        return;
    }
    ShowInventory(mInventory, true);
    // The inventory's own id is passed so that this sweep does not hide the screen opened on the
    // line before.
    HideOtherScreens(kScreenInventory);
    HideMainWebViewPage();
    // The stop event goes first, so that the time of the earlier screen is closed before the
    // inventory's begins.
    LogScreenTelemetry(kUITimeStopEvent, nullptr);
    LogScreenTelemetry(kUITimeStartEvent, UITimeScreenName(kScreenInventory));
}

void cGameUI::ShowRewardsScreen()
{
    // A stop event is logged below but no start event, so this method begins no new timing.
    HideOtherScreens(kScreenRewards);
    HideMainWebViewPage();
    LogScreenTelemetry(kUITimeStopEvent, nullptr);
}

void cGameUI::ShowCreatureProfile(uint64_t creatureId, bool owned)
{
    // kScreenNone hides the full-screen screens, and the next call resets the page, before the
    // profile is asked for.
    HideOtherScreens(kScreenNone);
    HideMainWebViewPage();
    LogScreenTelemetry(kUITimeStopEvent, nullptr);
    LogScreenTelemetry(kUITimeStartEvent, UITimeScreenName(kScreenCreatureProfile));
    // Large enough for any id: 20 characters up to the bracket, at most 20 for a signed 64-bit
    // number, 5 for the flag and its closing, and the terminator make 46. Creature 42, owned,
    // gives showCreatureProfile(42,'Y').
    char script[64];
    std::snprintf(script, sizeof script, "showCreatureProfile(%lld,'%c')", static_cast<long long>(creatureId),
                  owned ? 'Y' : 'N');
    RunMainPageScript(script);
    if (mMainWebView)
        mMainWebView->SetVisible(true);
}

bool cGameUI::IsMainPageActive() const { return mMessageHandler && mMessageHandler->IsMainPageActive(); }

int32_t cGameUI::GetActiveScreen()
{
    // Without a view of its own the UI asks the world. With one, the page is queried by script
    // only once the message handler reports it active.
    if (!mMainWebView)
        return mServices.mpWorld ? mServices.mpWorld->GetActiveWebScreen() : kScreenNone;
    if (!IsMainPageActive())
        return kScreenNone;
    WebJSValueNode result;
    // The script's answer counts only if it is a single string with data; a failed run, an array
    // or another type reads as no screen.
    if (!mMainWebView->Run("getActiveScreen()", result) || result.array ||
        (result.value.GetType() & cVariant::kTypeString) == 0 || !result.value.GetData())
        return kScreenNone;
    std::string name;
    // This exact type holds 16-bit characters and is converted; the other string types are read as
    // 8-bit text.
    if (result.value.GetType() == (cVariant::kTypeString | 3))
        name = ConvertToString8(static_cast<const char16_t*>(result.value.GetData()));
    else
        name = static_cast<const char*>(result.value.GetData());
    struct Page
    {
        const char* mName;
        int32_t mScreen;
    };
    static constexpr Page kPages[] = {{"creatureProfile", kScreenCreatureProfile},
                                      {"vadir_leaderboards", kScreenLeaderboards},
                                      {"vadir_playerprofile", kScreenPlayerProfile},
                                      {"friendslist", kScreenFriendsList},
                                      {"vadir_store", kScreenStore},
                                      {"vadir_manual", kScreenManual}};
    // Letter case is ignored, so "FriendsList" also gives kScreenFriendsList. A page name missing
    // from the table gives kScreenNone, so a new page needs an entry here.
    for (const Page& page : kPages)
        if (strcasecmp(name.c_str(), page.mName) == 0)
            return page.mScreen;
    return kScreenNone;
}

bool cGameUI::IsMainWebViewPage(Zo::Messaging::IMessageRC* notification)
{
    if (mMainWebView)
        return mMainWebView->IsPageOf(notification);
    return mServices.mpWorld && mServices.mpWorld->IsMainWebViewPage(notification);
}

void cGameUI::RunMainPageScript(const char* script)
{
    // The UI's own view takes precedence; the world gets the script only when there is no view,
    // and with neither the script is dropped.
    if (mMainWebView)
        mMainWebView->Run(script);
    else if (mServices.mpWorld)
        mServices.mpWorld->RunMainPageScript(script);
}

void cGameUI::ShowAbilityTooltip(uint32_t abilityId, float x, float y, const char* text)
{
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    FlashValue* container = mFlashUI ? mFlashUI->GetContainer() : nullptr;
    if (!ability || !container)
        return;
    // mNamespace is a fixed-size array that may be full with no terminator, so the length is
    // bounded by the array's size.
    const std::string nameKey(ability->mNamespace, strnlen(ability->mNamespace, sizeof ability->mNamespace));
    cFlashArguments arguments;
    // The arguments are positional: name, x, y, text, in the order the movie's function receives
    // them. A null text is sent as an empty string to keep the count at four.
    arguments.Text(nameKey).Number(x).Number(y).Text(text ? text : "");
    arguments.InvokeOn(*container, "ShowAbilityTooltip");
}

void cGameUI::HideAbilityTooltip(const char* name)
{
    FlashValue* container = mFlashUI ? mFlashUI->GetContainer() : nullptr;
    if (!container)
        return;
    cFlashArguments arguments;
    arguments.Text(name ? name : "");
    arguments.InvokeOn(*container, "HideToolTip");
}

// The front end of the game UI: its set-up and teardown, and the switching between the
// full-screen screens and the main web view's pages.

#include "ui/flash/manager/GameUI.h"

#include "app/shell/states/tests/support/FakeWebServices.h"
#include "editor/mode/game/EditorHost.h"
#include "ui/flash/manager/MainWebViewBridge.h"
#include "ui/flash/manager/tests/support/GameUIFakes.h"
#include "ui/flash/screens/HostBrowser.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/screens/LevelSelectUI.h"
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/screens/TarnSettings.h"
#include "ui/flash/tests/support/ScreenFakes.h"
#include "web/ui/tests/WebUiFakes.h"
#include "web/webkit/MainWebView.h"
#include "web/webkit/WebKitViewNotification.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;
using namespace WebPageValues;

// Counts the messages it receives without looking at their id, which works because SetUp
// subscribes it to the hidden message alone.
class cHiddenRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
    {
        ++mCount;
        return false;
    }
    int mCount = 0;
};

// Owns the game UI under test and the fakes it runs on. A test that destroys the UI itself must
// set mUI to null, because TearDown destroys whatever it points to.
class FrontEndTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        gNeighbourServices.mWebServices = &mWeb;
        mServer.AddHandler(&mHidden, kMsgMainWebViewHidden);
    }
    void TearDown() override
    {
        // The UI goes first, while the message server, the counting handler and the fake web
        // engine are still there for anything it does on the way out.
        cGameUI::Destroy(mUI);
        mServer.RemoveHandler(&mHidden, kMsgMainWebViewHidden, Zo::Messaging::kPriorityAny);
        cWebUiFixture::TearDown();
    }
    // The manager on a kit with the screens' movies (the chat clip at chatY), signed in.
    cGameUI& Make(double chatY = 500.0)
    {
        // The pair is taken by value, so moving the chat clip changes only the copy registered
        // with this kit.
        for (auto [file, movie] : ScreenMovies())
        {
            if (file == "Chat.swf")
                movie.mClips[0].mY = chatY;
            mKit.RegisterMovie(movie);
        }
        mServices.mpKit = &mKit;
        mServices.mpWorld = &mWorld;
        mServices.mViewportWidth = 1024;
        mServices.mViewportHeight = 768;
        mUI = cGameUI::Create(mServices);
        mUI->SetUpFrontEnd();
        // Set-up itself makes script calls and may log events. Clearing both lets a test compare
        // whole logs against its own actions.
        Engine().ClearCallLog();
        mWeb.mEvents.clear();
        return *mUI;
    }
    // Returns the web engine calls that start with the prefix, in call order.
    Strings Log(const std::string& prefix)
    {
        Strings out;
        for (const std::string& line : Engine().CallLog())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    void NotifyPage(cWebView* view)
    {
        auto* message = new cWebViewLoadedMessage(view);
        // The reference taken here keeps the message alive through the send; the release
        // afterwards drops it, and the message is not touched again.
        message->AddRef();
        mServer.Send(kMsgWebViewLoadFinished, message);
        message->Release();
    }

    FlashKit::cMovieStore mKit;
    // The log comes before the world, which is constructed from a reference to it.
    cUILog mUILog;
    cScriptedGameUIWorld mWorld{mUILog};
    cGameUIServices mServices;
    cGameUI* mUI = nullptr;
    cFakeWebServices mWeb;
    cHiddenRecorder mHidden;
};

TEST_F(FrontEndTest, SetUpBindsTheBridgeNamesInOrderOnTheSizedPageAndMakesTheWindows)
{
    // The set-up is written out instead of using Make, because Make clears the call log that holds
    // the binds.
    for (auto [file, movie] : ScreenMovies())
        mKit.RegisterMovie(movie);
    mServices.mpKit = &mKit;
    mServices.mpWorld = &mWorld;
    mUI = cGameUI::Create(mServices);
    // Creation alone makes no web view; it first exists after SetUpFrontEnd.
    EXPECT_EQ(mUI->GetMainWebView(), nullptr);
    mUI->SetUpFrontEnd();
    cMainWebView* view = mUI->GetMainWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetWidth(), 870);
    EXPECT_EQ(view->GetHeight(), 620);
    EXPECT_EQ(view->GetURL(), "game:///UI/XHTML/Tarn/Setup/mainwebview.html");
    const Strings expected = {
        "Bind(callOrvelNet)",          "Bind(closeWindow)",           "Bind(closeBRSWindow)",
        "Bind(closeSurveyWindow)",     "Bind(editCreature)",          "Bind(getLobbyMembersAsJSON)",
        "Bind(getFriendsAsJSON)",      "Bind(getBlockedPlayersAsJSON)", "Bind(followPlayer)",
        "Bind(unfollowPlayer)",        "Bind(blockPlayer)",           "Bind(unblockPlayer)",
        "Bind(inviteToGroup)",         "Bind(sendTellToPlayer)",      "Bind(setGameOption)",
        "Bind(setSelectedFriend)",     "Bind(registrationEmail)",     "Bind(retrieveLocaleString)",
        "Bind(retrieveAttributeString)", "Bind(getPlayerOnlineId)",   "Bind(getLocaleId)",
        "Bind(getOnApiHost)",          "Bind(getWebHost)",            "Bind(retrieveAbilityPngKey)",
        "Bind(getLootName)",           "Bind(openBrowser)"};
    Strings binds = Log("Bind(");
    // Only the first 26 binds are compared, so further ones may follow. The minimum keeps a short
    // log from being padded with empty strings, which would hide how many were bound.
    binds.resize(std::min(binds.size(), expected.size()));
    EXPECT_EQ(binds, expected);
    EXPECT_NE(mUI->GetInventoryUI(), nullptr);
    ASSERT_NE(mUI->GetHostBrowser(), nullptr);
    EXPECT_TRUE(mUI->GetHostBrowser()->IsOpen());
    EXPECT_NE(mUI->GetLevelSelectUI(), nullptr);
    EXPECT_EQ(mLog.Count("layout.load 58910575 0510a95b 40464100 0 05b598fa"), 1u);

    // A second set-up replaces the Community panel and the level select window.
    mLog.Clear();
    mUI->SetUpFrontEnd();
    // The old panel is unloaded before its replacement is loaded, so two of them do not exist side
    // by side.
    EXPECT_LT(mLog.Index("layout.unload"), mLog.Index("layout.load 88f2e922 0510a95b 40464100 0 05b598fa"));
    EXPECT_EQ(mLog.Count("layout.load 58910575 0510a95b 40464100 0 05b598fa"), 1u);

    mLog.Clear();
    mUI->TearDownFrontEnd();
    EXPECT_EQ(mUI->GetLevelSelectUI(), nullptr);
    EXPECT_EQ(mUI->GetHostBrowser(), nullptr);
    EXPECT_EQ(mUI->GetInventoryUI(), nullptr);
    EXPECT_EQ(mUI->GetSurveySystem(), nullptr);
    EXPECT_EQ(mUI->GetBugReportingSystem(), nullptr);
    // The level select window goes first, then the Community panel with its web window.
    EXPECT_EQ(mLog.Count("layout.unload"), 3u);
}

TEST_F(FrontEndTest, TheFrontEndWindowsGoUnderTheGlobalUILayerOrElseTheMainWindow)
{
    // Without the layer (and without a main window) the Community panel attaches to nothing.
    Make();
    EXPECT_GE(mLog.Index("layout.attach 0 1 95787258"), 0);
    cGameUI::Destroy(mUI);
    mUI = nullptr;

    cFakeUIWindow layer(mLog, "globalUI");
    // The layer has to be findable before Make, since the windows attach during set-up. It is a
    // local object, so the UI is destroyed and the entry cleared before the test ends.
    mLayouts.mDescendants[0x2EDD95CA] = &layer;
    mLog.Clear();
    Make();
    EXPECT_GE(mLog.Index("layout.attach 1 1 95787258"), 0);
    // A negative index means the line is not in the log. With the layer present, the attachment to
    // nothing must be gone, not merely joined by a second one.
    EXPECT_LT(mLog.Index("layout.attach 0 1 95787258"), 0);
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    mLayouts.mDescendants.clear();
}

TEST_F(FrontEndTest, EachScreenIdShowsItsPageOrHidesTheWebView)
{
    struct Case
    {
        int32_t mId;
        const char* mScript;
        bool mVisible;
        Strings mEvents;
    };
    const Case cases[] = {
        {0, "Execute(showFriendsList())", true, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_FRIENDSLOBBY"}},
        {5, "Execute(showStore())", true, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_VADIR"}},
        {6, "Execute(showPlayerProfile(0))", true, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_PROFILE"}},
        {10, "Execute(showLeaderBoards())", true, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_LEADERBOARD"}},
        {11, "Execute(showWiki())", true, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_WIKI"}},
        {2, "Execute(hide())", false, {"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_INVENTORY"}},
        {17, "Execute(hide())", false, {"TARN_local_UI_TIME_STOP"}},
        {-1, "Execute(hide())", false, {"TARN_local_UI_TIME_STOP"}},
    };
    cGameUI& ui = Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mId);
        // Going to no screen first gives each case the same start, whatever the case before left
        // open.
        ui.DisplayScreenAndHideOthers(-1);
        // The view is put into the opposite state, so the visibility checked below can only come
        // from the call under test.
        ui.GetMainWebView()->SetVisible(!c.mVisible);
        Engine().ClearCallLog();
        mWeb.mEvents.clear();
        // The reset above may send hidden messages too, so the check uses the difference from here
        // and not the total.
        const int hiddenBefore = mHidden.mCount;
        ui.DisplayScreenAndHideOthers(c.mId);
        // Exactly one script may run: the page's own, or hide() for a screen that is not a web
        // page.
        EXPECT_EQ(Log("Execute("), Strings{c.mScript});
        EXPECT_EQ(ui.GetMainWebView()->IsVisible(), c.mVisible);
        // Hiding the view sends one message, and showing it sends none.
        EXPECT_EQ(mHidden.mCount - hiddenBefore, c.mVisible ? 0 : 1);
        EXPECT_EQ(mWeb.mEvents, c.mEvents);
        EXPECT_EQ(ui.GetInventoryUI()->IsVisible(), c.mId == 2);
    }
}

// Walks from the inventory to the settings to a web page and then to none, checking at the first
// steps that a new screen takes the old one's place.
TEST_F(FrontEndTest, NoneHidesEveryScreenAndTheWebView)
{
    cGameUI& ui = Make();
    ui.DisplayScreenAndHideOthers(2);
    EXPECT_TRUE(ui.GetInventoryUI()->IsVisible());
    ui.DisplayScreenAndHideOthers(15);
    EXPECT_FALSE(ui.GetInventoryUI()->IsVisible());
    EXPECT_TRUE(ui.GetSettingsScreen()->IsVisible());
    ui.DisplayScreenAndHideOthers(5);
    EXPECT_TRUE(ui.GetMainWebView()->IsVisible());
    ui.DisplayScreenAndHideOthers(-1);
    EXPECT_FALSE(ui.GetSettingsScreen()->IsVisible());
    EXPECT_FALSE(ui.GetInventoryUI()->IsVisible());
    EXPECT_FALSE(ui.GetMainWebView()->IsVisible());
}

// The editor's screen request asks the game UI for panel 15, the settings screen: it shows
// that screen alone and hides the web view.
TEST_F(FrontEndTest, TheEditorHostsScreenRequestShowsTheSettingsScreenAlone)
{
    cGameUI& ui = Make();
    // The editor callback is given no game UI, so the one made here has to be the one published in
    // the neighbour table.
    ASSERT_EQ(gNeighbourServices.mGameUI, static_cast<IGameUI*>(&ui));
    ui.DisplayScreenAndHideOthers(2);
    ASSERT_TRUE(ui.GetInventoryUI()->IsVisible());
    EXPECT_TRUE(EditorHostCallbacks::ShowEditorScreen());
    EXPECT_TRUE(ui.GetSettingsScreen()->IsVisible());
    EXPECT_FALSE(ui.GetInventoryUI()->IsVisible());
    EXPECT_FALSE(ui.GetMainWebView()->IsVisible());
    // Settings must give way to an ordinary screen switch too, even though the editor's request
    // opened it.
    ui.DisplayScreenAndHideOthers(16);
    EXPECT_FALSE(ui.GetSettingsScreen()->IsVisible());
}

TEST_F(FrontEndTest, TheActiveScreenIsAskedOnlyWhileTheMainPageWasTheLastNotified)
{
    cGameUI& ui = Make();
    // The page answers with a name that is mapped to a screen id: "VADIR_Store" gives 5 and
    // "friendsList" gives 0.
    Engine().AnswerEvaluation(u"getActiveScreen()", Str(u"VADIR_Store"));
    EXPECT_EQ(ui.GetActiveScreen(), -1); // no notification yet
    // The same scripted answer counts from here on, so the notification alone turns -1 into 5.
    NotifyPage(ui.GetMainWebView()->GetView());
    EXPECT_EQ(ui.GetActiveScreen(), 5);
    Engine().AnswerEvaluation(u"getActiveScreen()", Str(u"friendsList"));
    EXPECT_EQ(ui.GetActiveScreen(), 0);
    // A friends notification refreshes the friends list now.
    Engine().ClearCallLog();
    OV::MessageBasicRC friends(0x0A41AACA, 0);
    mServer.Send(0x0A41AACA, &friends);
    EXPECT_EQ(Log("Execute("), Strings{"Execute(updateFriendsList())"});
    // The number 0 must not be taken for screen 0, the friends list.
    Engine().AnswerEvaluation(u"getActiveScreen()", Num(0));
    EXPECT_EQ(ui.GetActiveScreen(), -1); // not a string
    Engine().AnswerEvaluation(u"getActiveScreen()", Str(u"vadir_manual"));
    cWebView other(10, 10, false);
    // A load notification from another view takes the main page's place as the last one notified,
    // and the main page no longer counts as active.
    NotifyPage(&other);
    EXPECT_EQ(ui.GetActiveScreen(), -1);
}

TEST_F(FrontEndTest, TheCreatureProfileRunsItsScriptAndShowsTheView)
{
    cGameUI& ui = Make();
    ui.ShowCreatureProfile(12345, false);
    // The other screens are hidden first, which runs hide(), and the profile script follows. In
    // the reverse order the profile would be hidden again.
    EXPECT_EQ(Log("Execute("), (Strings{"Execute(hide())", "Execute(showCreatureProfile(12345,'N'))"}));
    EXPECT_TRUE(ui.GetMainWebView()->IsVisible());
    // One stop and one start are logged, so the hiding step adds no stop of its own.
    EXPECT_EQ(mWeb.mEvents, (Strings{"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_CREATUREPROFILE"}));
    Engine().ClearCallLog();
    ui.ShowCreatureProfile(7, true);
    // The longer prefix leaves out the hide() call and picks just the profile script; the flag
    // arrives as 'Y' or 'N'.
    EXPECT_EQ(Log("Execute(show"), Strings{"Execute(showCreatureProfile(7,'Y'))"});
}

TEST_F(FrontEndTest, TheViewIsCentredAboveTheChat)
{
    struct Case
    {
        double mChatY;
        int32_t mY;
    };
    // x = (1024 - 870) / 2; y = (chat y - 600) / 2, at least 10.
    for (const Case& c : {Case{800.0, 100}, Case{500.0, 10}, Case{611.0, 10}, Case{640.0, 20}})
    {
        SCOPED_TRACE(c.mChatY);
        cGameUI& ui = Make(c.mChatY);
        ui.DisplayScreenAndHideOthers(5);
        EXPECT_EQ(ui.GetMainWebView()->GetX(), 77);
        EXPECT_EQ(ui.GetMainWebView()->GetY(), c.mY);
        // Make overwrites mUI, so each UI is destroyed before the next chat position is tried; the
        // last pass leaves null for TearDown.
        cGameUI::Destroy(mUI);
        mUI = nullptr;
    }
}

TEST_F(FrontEndTest, TheInventoryToggleShowsItAloneAndRecordsItsTime)
{
    cGameUI& ui = Make();
    ui.DisplayScreenAndHideOthers(15);
    // Opening the settings logged its own time events, which must not mix with the toggle's.
    mWeb.mEvents.clear();
    ui.ToggleInventory();
    EXPECT_TRUE(ui.GetInventoryUI()->IsVisible());
    EXPECT_FALSE(ui.GetSettingsScreen()->IsVisible());
    EXPECT_FALSE(ui.GetMainWebView()->IsVisible());
    EXPECT_EQ(mWeb.mEvents, (Strings{"TARN_local_UI_TIME_STOP", "TARN_local_UI_TIME_START TARN_UI_TIME_INVENTORY"}));
    mWeb.mEvents.clear();
    ui.ToggleInventory();
    EXPECT_FALSE(ui.GetInventoryUI()->IsVisible());
    // Hiding records no switch of screen (the inventory closes its own time).
    for (const std::string& event : mWeb.mEvents)
        EXPECT_TRUE(event != "TARN_local_UI_TIME_STOP" && event.rfind("TARN_local_UI_TIME_START", 0) != 0) << event;
}

} // namespace

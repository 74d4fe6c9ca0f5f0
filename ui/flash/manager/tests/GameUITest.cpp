/*
 * Exercises the game UI manager against scripted neighbours and checks what it builds, publishes,
 * asks for and takes back. A test adjusts mServices or the scripted world, calls Make(), then
 * drives the manager by direct calls, by messages sent through mServer or by callbacks raised from
 * a movie in mKit. Results are read from mLog, which the world and the cursors share, from the
 * kit's own call log, and from global service tables. Those globals are set before the manager
 * exists and cleared after it is destroyed, so creation and destruction both run against the
 * fakes.
 */
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/cashout/CashOutData.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/window/CanvasMessage.h"
#include "client/input/TriggerSetManager.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/chat/ChatUI.h"
#include "app/kernel/DirectPropertyList.h"
#include "ui/flash/UIState.h"
#include "ui/flash/hud/GameplayUI.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/LobbyPanels.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"
#include "ui/flash/IPvpScreens.h"
#include "ui/flash/manager/GameUIMessageHandler.h"
#include "ui/flash/manager/tests/support/GameUIFakes.h"
#include "ui/flash/manager/texts/NpcNameTranslator.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/screens/TextAlerts.h"
#include "ui/flash/tests/support/ScreenFakes.h"
#include "ui/flash/host/SwfResource.h"
#include "ui/flash/host/tests/support/MovieDatabase.h"
#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "compat/flashkit/KitRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Knows exactly two ids, both in the quit table. For anything else it returns false and leaves
// text as it was, so a dialog showing "Leave?" and "Quit the game now?" proves that the manager
// looked up these two entries.
bool QuitTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table == cGameUI::kQuitTable && id == cGameUI::kQuitTitle)
        text = u"Leave?";
    else if (table == cGameUI::kQuitTable && id == cGameUI::kQuitText)
        text = u"Quit the game now?";
    else
        return false;
    return true;
}

// A plain message for the server.
class cPlainMessage final : public Zo::Messaging::IMessageRC
{
public:
    // The count is a constant because the tests keep these messages on the stack: no Release may
    // ever lead to a delete.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

// mUI holds the one manager of a test. A test that destroys it early must set mUI to null, because
// TearDown passes mUI to Destroy again.
class GameUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous server is kept so that TearDown can put it back. Until then, a handler that
        // registers with the current server ends up on mServer, which Send() uses.
        mSavedServer = Zo::Messaging::SetMessageServer(&mServer);
        SetFrontEndTextSource(&QuitTexts);
        SetCursorManager(static_cast<ICursorManager*>(&mCursors));
        for (const auto& [file, movie] : ScreenMovies())
            mKit.RegisterMovie(movie);
        for (const char* file : {cDialogBoxUI::kMovieFile, cTextAlerts::kMovieFile})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            mKit.RegisterMovie(movie);
        }
        // Make() hands over mServices as it stands, so a test that wants another kit, a start
        // block or a viewport must change it before calling Make().
        mServices.mpKit = &mKit;
        mServices.mpWorld = &mWorld;
    }
    void TearDown() override
    {
        // The manager goes first: its destruction still kills the Lua thread through mWorld, takes
        // its handler off the message server and unloads movies from the kit.
        cGameUI::Destroy(mUI);
        SetCursorManager(nullptr);
        SetFrontEndTextSource(nullptr);
        Zo::Messaging::SetMessageServer(mSavedServer);
        // Read after the destruction, so wrong kit calls made while the manager shuts down fail
        // the test as well.
        for (const std::string& misuse : mKit.Misuses())
            ADD_FAILURE() << misuse;
    }
    // Call it after the services and the world are set up. The pointer stays in mUI, so TearDown
    // destroys the manager even when the test body ends early on a failed ASSERT.
    cGameUI& Make()
    {
        mUI = cGameUI::Create(mServices);
        EXPECT_NE(mUI, nullptr);
        return *mUI;
    }
    void Send(uint32_t id, Zo::Messaging::IMessageRC* message) { mServer.Send(id, message, nullptr); }
    // The main window's close request; true when the window may close.
    bool CloseRequest()
    {
        // The message carries the address of allow, and a handler refuses the close by writing
        // false there. Starting from true means that a request nobody objects to lets the window
        // close.
        bool allow = true;
        CanvasMessage message(kCanvasMsgCloseRequest, nullptr, &allow);
        Send(kCanvasMsgCloseRequest, &message);
        return allow;
    }
    std::vector<std::string> Dialogs() const { return mKit.LogTextsOf("SetupDialog"); }
    // Plays the part of the dialog movie reporting the pressed button. For the quit confirmation
    // 1.0 means quit, while 2.0 dismisses it without quitting.
    void Answer(double result)
    {
        mKit.CallFromMovie(cDialogBoxUI::kResultCallback, {FlashKit::cLoggedValue::Number(result)});
    }
    std::vector<std::string> LogOf(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the line, so this is a starts-with
        // test: "lua" picks "lua resume" but not a line that has "lua" further in.
        for (const std::string& line : mLog)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // Pairs compare by id first and then by the flag, which makes the comparison independent of
    // the order in which the manager asks for its layout changes.
    static std::vector<std::pair<uint32_t, bool>> Sorted(std::vector<std::pair<uint32_t, bool>> changes)
    {
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    cFakeNeighbours mNeighbours;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mSavedServer = nullptr;
    FlashKit::cMovieStore mKit;
    // Must stay declared ahead of mWorld and mCursors: members are initialised in declaration
    // order and both take a reference to the log. Sharing one log also shows the order between
    // Lua, cursor and effect calls.
    cUILog mLog;
    cScriptedGameUIWorld mWorld{mLog};
    cRecordingCursors mCursors{mLog};
    cGameUIServices mServices;
    // A plain pointer, since the manager is ended by cGameUI::Destroy and not by a destructor of
    // the fixture.
    cGameUI* mUI = nullptr;
};

TEST_F(GameUITest, TheGettersAreNullBeforeCreationAndAfterDestruction)
{
    EXPECT_EQ(cGameUI::Get(), nullptr);
    cGameUI& ui = Make();
    EXPECT_EQ(cGameUI::Get(), &ui);
    // The manager is published under several interfaces. The casts select the matching base part,
    // whose address may differ from that of the whole object.
    EXPECT_EQ(gNeighbourServices.mGameUI, static_cast<IGameUI*>(&ui));
    EXPECT_EQ(gNeighbourServices.mLevelUI, static_cast<ILevelUI*>(&ui));
    EXPECT_EQ(gFlashScreenServices.mGameUI, static_cast<IGameUIManager*>(&ui));
    EXPECT_NE(ui.GetFlashUI(), nullptr);
    EXPECT_NE(ui.GetTextAlerts(), nullptr);
    EXPECT_NE(ui.GetDialogBox(), nullptr);
    EXPECT_NE(ui.GetNewPlayerFlow(), nullptr);
    EXPECT_NE(ui.GetWebEngine(), nullptr);
    EXPECT_NE(gFlashScreenServices.mLootTexts, nullptr) << "the cash-out's loot texts";
    cGameUI::Destroy(mUI);
    // Without this, TearDown would destroy the same manager a second time.
    mUI = nullptr;
    EXPECT_EQ(cGameUI::Get(), nullptr);
    EXPECT_EQ(gNeighbourServices.mGameUI, nullptr);
    EXPECT_EQ(gNeighbourServices.mLevelUI, nullptr);
    EXPECT_EQ(gFlashScreenServices.mGameUI, nullptr);
    EXPECT_EQ(gFlashScreenServices.mLootTexts, nullptr);
    EXPECT_FALSE(mKit.IsMovieLoaded(cTextAlerts::kMovieName));
    EXPECT_FALSE(mKit.IsMovieLoaded(cChatUI::kMovieName));
}

// The manager makes its two token translators and registers the program's one NPC name
// translator with the string detokenizer while it lives.
TEST_F(GameUITest, TheTranslatorsLiveWithTheManager)
{
    cStringDetokenizer detokenizer;
    cStringDetokenizer* previous = cLocalizedAssetString::GetDetokenizer();
    // Installed before Make(), because the manager adds its NPC name translator to the current
    // detokenizer while it is being created.
    cLocalizedAssetString::SetDetokenizer(&detokenizer);
    cGameUI& ui = Make();
    EXPECT_NE(ui.GetAbilityTokenTranslator(), nullptr);
    EXPECT_NE(ui.GetPluralityTokenTranslator(), nullptr);
    ASSERT_NE(ui.GetNpcNameTranslator(), nullptr);
    EXPECT_EQ(GetNpcNameTranslator(), ui.GetNpcNameTranslator());
    const auto& chain = detokenizer.GetTranslators();
    // Counting to exactly 1 catches a double registration as well as a missing one.
    EXPECT_EQ(std::count(chain.begin(), chain.end(), ui.GetNpcNameTranslator()), 1);
    std::u16string text;
    // Only the token between the tildes is replaced. With no NPC set it becomes nothing, while the
    // stars and the parentheses around it remain.
    detokenizer.DetokenizeToString(u"***Elite (~NPCName~)***", text);
    EXPECT_EQ(text, u"***Elite ()***") << "no NPC set: the empty name";
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    EXPECT_EQ(GetNpcNameTranslator(), nullptr);
    EXPECT_EQ(detokenizer.GetTranslators().size(), 1u) << "only the detokenizer itself is left";
    // The local detokenizer dies with this test, so the global pointer has to be moved off it. The
    // manager is already gone by then and has taken its translator out of the chain.
    cLocalizedAssetString::SetDetokenizer(previous);
}

TEST_F(GameUITest, SetUpAndShutDownRunInOrder)
{
    // Starting with no current pool makes the manager create and publish one of its own, which
    // must be gone again after Destroy.
    EXPECT_EQ(cTriggerSetManager::GetCurrent(), nullptr);
    cGameUI& ui = Make();
    // The pool made and published, the screens made (the chat registered), the Lua thread, the
    // three cursors, the message handler.
    EXPECT_NE(ui.GetTriggerSets(), nullptr);
    EXPECT_EQ(static_cast<ITriggerSets*>(cTriggerSetManager::GetCurrent()), ui.GetTriggerSets());
    // The whole list is compared, so adding a screen to the manager or changing the order of
    // creation means updating this line.
    EXPECT_EQ(ui.GetScreensMade(), (std::vector<std::string>{"text alerts", "dialog box", "chat", "arena results", "settings", "level results", "rewards", "options", "party"}));
    ASSERT_FALSE(ui.GetScreens().empty());
    EXPECT_EQ(std::string(ui.GetScreens()[0]->GetMovieName()), cChatUI::kMovieName);
    EXPECT_TRUE(mKit.IsMovieLoaded(cTextAlerts::kMovieName));
    // This is the complete log of a creation: the Lua thread is made before the cursors, and
    // nothing else is logged.
    EXPECT_EQ(mLog, (std::vector<std::string>{"lua create 1", "cursor 5000 cursor-combat_ready 0",
                                              "cursor 5001 cur-pickup 0", "cursor 5002 cursor_utility 0"}));
    EXPECT_EQ(ui.GetUILuaThreadHandle(), 77u);
    // The friends notification runs its script only while web screen 0 is active. Setting it here
    // makes the script line prove that the handler is registered.
    mWorld.mActiveWebScreen = 0;
    cPlainMessage message;
    Send(0x0A41AACA, &message);
    EXPECT_EQ(mLog.back(), "script updateFriendsList()");

    mLog.clear();
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    // The 77 is the thread handle read above, so the manager kills the very thread it created. The
    // cursors log nothing on the way out.
    EXPECT_EQ(mLog, (std::vector<std::string>{"lua kill 77"}));
    EXPECT_EQ(cTriggerSetManager::GetCurrent(), nullptr);
    // The handler is gone from the server.
    Send(0x0A41AACA, &message);
    EXPECT_EQ(mLog, (std::vector<std::string>{"lua kill 77"}));
}

// When a pool is already current, the manager borrows it instead of making one, and Destroy leaves
// it in place. The owner, here the test, has to clear it.
TEST_F(GameUITest, ThePoolOfTheGamesTriggersIsUsedAndLeftWhenItRuns)
{
    cTriggerSetManager triggers;
    cTriggerSetManager::SetCurrent(&triggers);
    cGameUI& ui = Make();
    EXPECT_EQ(ui.GetTriggerSets(), static_cast<ITriggerSets*>(&triggers));
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    EXPECT_EQ(cTriggerSetManager::GetCurrent(), &triggers);
    // triggers is a local, so the global pointer must be cleared before it goes out of scope.
    cTriggerSetManager::SetCurrent(nullptr);
}

// Covers the three optional neighbours at once: no kit, no Lua and no cursor manager. Creation
// still yields a manager, the thread handle is 0, a frame runs and the log stays empty. TearDown
// then covers the destruction in the same state.
TEST_F(GameUITest, WithoutTheKitLuaOrCursorsTheUIStillComesUpAndGoes)
{
    mServices.mpKit = nullptr;
    mWorld.mHasLua = false;
    SetCursorManager(nullptr);
    cGameUI& ui = Make();
    EXPECT_EQ(ui.GetUILuaThreadHandle(), 0u);
    ui.Update();
    EXPECT_TRUE(mLog.empty());
}

TEST_F(GameUITest, WithAStartTheHostStartsTheKitOnTheContainerMovieOfTheData)
{
    ClearAppDirectories();
    SetAppDirectory(kAppDirData, u"/game/Data");
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    // Serves the container movie from memory under the key the host looks up. The added line gives
    // it a shape from 0,0 to 10,10, which the hit test at 5,5 below relies on.
    cMovieDatabase database;
    database.AddText(Zo::ResourceKey{kContainerInstance, kFlashTypeGfx, 0},
                     std::string(kContainerMovieText) + "shape 0 0 10 10 - content\n");
    ASSERT_TRUE(resources.RegisterDatabase(true, &database, 0));
    FlashKit::cKitSystem system;
    FlashKit::cStockRenderer renderer;
    cFlashStart start;
    start.mpSystem = &system;
    start.mpResources = &resources;
    start.mpRenderer = &renderer;
    // start and the objects it points to are locals of this test, so the manager must not outlive
    // the test body.
    mServices.mpFlashStart = &start;
    mServices.mViewportWidth = 640;
    mServices.mViewportHeight = 480;
    {
        cGameUI& ui = Make();
        cFlashUI* flash = ui.GetFlashUI();
        ASSERT_NE(flash, nullptr);
        EXPECT_NE(flash->GetLoader(), nullptr);
        EXPECT_TRUE(flash->IsAdvancing());
        EXPECT_TRUE(system.IsRunning());
        EXPECT_EQ(mKit.View().GetViewport(), (FlashKit::cViewport{0, 0, 640, 480}));
        EXPECT_TRUE(flash->HitTest(5.0f, 5.0f)) << "the container movie's shape";
        // The screens load into the started container.
        EXPECT_TRUE(mKit.IsMovieLoaded("HarloTextAlerts"));
    }
    // Destroyed here and not in TearDown, because the system, renderer and resource manager are
    // gone by the time TearDown runs. It also has to come before the database is removed and the
    // resources shut down.
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    EXPECT_FALSE(system.IsRunning()) << "the host stopped the kit";
    // The host's factory for the Flash type must be withdrawn too, or the resource manager would
    // keep a pointer to a dead object.
    EXPECT_EQ(resources.FindFactory(kFlashTypeGfx, kFlashTypeGfx), nullptr);
    resources.RegisterDatabase(false, &database, 0);
    resources.Shutdown();
    ClearAppDirectories();
}

// The manager compares the wanted state of nine layouts with what is shown and asks only for the
// differences. With a modal screen open all nine are wanted hidden; with none, six are wanted
// shown and three hidden. For example, with no modal screen and all nine shown, only the three
// hide requests go out.
TEST_F(GameUITest, LayoutVisibilityFollowsTheModalCount)
{
    const uint32_t kAll[] = {0x05B598F8, 0x05B598F6, 0x5F1BFC10, 0x2EDD95CA, 0xCBDF6E1D,
                             0x0614DE4C, 0x062EFC8C, 0xE9F70DF9, 0x05B598FA};
    using tChanges = std::vector<std::pair<uint32_t, bool>>;
    const struct
    {
        // The wanted modal count, not the number of calls: the loops below push or pop from
        // wherever the case before left it.
        int32_t mPushes;
        bool mAllShown;
        tChanges mExpected;
    } kCases[] = {
        // One modal screen: every shown one hidden, none forced shown.
        {1, true,
         {{0x05B598F6, false}, {0x05B598F8, false}, {0x05B598FA, false}, {0x0614DE4C, false}, {0x062EFC8C, false},
          {0x2EDD95CA, false}, {0x5F1BFC10, false}, {0xCBDF6E1D, false}, {0xE9F70DF9, false}}},
        {1, false, {}},
        // None: the six shown, the three others hidden.
        {0, false,
         {{0x05B598F6, true}, {0x05B598FA, true}, {0x2EDD95CA, true}, {0x5F1BFC10, true}, {0xCBDF6E1D, true},
          {0xE9F70DF9, true}}},
        {0, true, {{0x05B598F8, false}, {0x0614DE4C, false}, {0x062EFC8C, false}}},
        // Pops below 0 count as none.
        {-2, true, {{0x05B598F8, false}, {0x0614DE4C, false}, {0x062EFC8C, false}}},
    };
    cGameUI& ui = Make();
    for (const auto& c : kCases)
    {
        // These loops end only if the getter reports the raw count. For the last case it goes from
        // 0 to -2 by two pops, so a count held at 0 would never reach its goal.
        while (ui.GetModalScreenCount() < c.mPushes)
            ui.PushModalScreen();
        while (ui.GetModalScreenCount() > c.mPushes)
            ui.PopModalScreen();
        // The shown set is replaced behind the manager's back, so the next frame has to compare
        // with the layouts themselves and not with a state it remembers.
        mWorld.mLayouts.mShown.clear();
        if (c.mAllShown)
            mWorld.mLayouts.mShown.insert(std::begin(kAll), std::end(kAll));
        mWorld.mLayouts.mChanges.clear();
        ui.Update();
        EXPECT_EQ(Sorted(mWorld.mLayouts.mChanges), c.mExpected) << c.mPushes << " " << c.mAllShown;
        // Only differences are asked: a second frame asks nothing.
        mWorld.mLayouts.mChanges.clear();
        ui.Update();
        EXPECT_TRUE(mWorld.mLayouts.mChanges.empty()) << c.mPushes << " " << c.mAllShown;
    }
}

TEST_F(GameUITest, TheAlwaysHiddenLayoutIsHiddenEveryFrame)
{
    cGameUI& ui = Make();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        // Shown again before each frame, as if other code had opened it. Hiding it once at
        // creation would pass the first round at most.
        mWorld.mLayouts.mShown.insert(cGameUI::kAlwaysHiddenLayout);
        ui.Update();
        EXPECT_FALSE(mWorld.mLayouts.IsLayoutShown(cGameUI::kAlwaysHiddenLayout)) << frame;
    }
}

// The indicator effect is rebuilt only when the wanted id differs from the current one. Going from
// 7 to 9, the old effect is stopped and freed before the new one is made, and the new one is
// placed before it starts so that it begins at the right spot. An unchanged id costs one placement
// per frame, and 0 means no effect.
TEST_F(GameUITest, TheAbilityIndicatorIsMadeWhenTheWantedIdChangesAndPlacedEachFrame)
{
    cGameUI& ui = Make();
    mLog.clear();
    const struct
    {
        uint32_t mWanted;
        std::vector<std::string> mExpected;
    } kFrames[] = {
        {0, {}},
        {7, {"effect 7 made", "effect 7 placed", "effect 7 start 0"}},
        {7, {"effect 7 placed"}},
        {9, {"effect 7 stop 0", "effect 7 freed", "effect 9 made", "effect 9 placed", "effect 9 start 0"}},
        {0, {"effect 9 stop 0", "effect 9 freed"}},
        {0, {}},
    };
    mWorld.mHasLua = false;
    for (const auto& frame : kFrames)
    {
        mLog.clear();
        mWorld.mWantedIndicator = frame.mWanted;
        ui.Update();
        EXPECT_EQ(LogOf("effect"), frame.mExpected) << frame.mWanted;
        EXPECT_EQ(ui.GetAbilityIndicatorId(), frame.mWanted);
    }
    // Leaves an effect running on purpose, to show that Destroy stops and frees it.
    mWorld.mWantedIndicator = 5;
    ui.Update();
    mLog.clear();
    cGameUI::Destroy(mUI);
    mUI = nullptr;
    EXPECT_EQ(LogOf("effect"), (std::vector<std::string>{"effect 5 stop 0", "effect 5 freed"}));
}

// All four combinations of the two conditions are tried, and only true with true resumes the
// thread. The wait is cleared before the resume, so the script does not wake with its old wait
// still set.
TEST_F(GameUITest, TheLuaThreadResumesOnlyWhenReadyOrSuspendedWithItsWaitSatisfied)
{
    const struct
    {
        bool mSuspendedOrReady;
        bool mCanResume;
        bool mResumed;
    } kCases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    cGameUI& ui = Make();
    for (const auto& c : kCases)
    {
        mWorld.mLua.mThread->mSuspendedOrReady = c.mSuspendedOrReady;
        mWorld.mLua.mThread->mCanResume = c.mCanResume;
        mLog.clear();
        ui.Update();
        EXPECT_EQ(LogOf("lua"), c.mResumed ? (std::vector<std::string>{"lua clear wait", "lua resume"})
                                           : std::vector<std::string>{})
            << c.mSuspendedOrReady << c.mCanResume;
    }
}

TEST_F(GameUITest, TheTargetHighlightFollowsTheKindOfTarget)
{
    // Object 1 is the player. In the table the first flag marks loot or an interactable and the
    // second a team-mate.
    mWorld.mLocalObject = 1;
    mWorld.mObjects[1] = {};
    mWorld.mObjects[2] = {false, false}; // an enemy
    mWorld.mObjects[3] = {false, true};  // a team-mate
    mWorld.mObjects[4] = {true, false};  // loot or an interactable
    mWorld.mObjects[5] = {true, true};   // a team-mate's interactable
    cGameUI& ui = Make();
    // The second number of an outline line is the style: 5 for an enemy, 4 for a team-mate, 6 for
    // loot or an interactable, 0 to take it off. Object 5 has both flags and gets 6, so
    // interactable wins over team-mate. On a change the old object is cleared first, as in
    // "outline 3 0" then "outline 4 6". The frames build on each other, so their order matters.
    const struct
    {
        uint32_t mTarget;
        std::vector<std::string> mExpected;
        uint32_t mHighlighted;
    } kFrames[] = {
        {2, {"outline 2 5"}, 2},
        {2, {}, 2},
        {3, {"outline 2 0", "outline 3 4"}, 3},
        {4, {"outline 3 0", "outline 4 6"}, 4},
        {5, {"outline 4 0", "outline 5 6"}, 5},
        {1, {"outline 5 0"}, 0}, // the player's own object
        {0, {}, 0},
        {2, {"outline 2 5"}, 2},
        {0, {"outline 2 0"}, 0}, // the target lost
        {99, {}, 0},             // no such object
    };
    for (const auto& frame : kFrames)
    {
        mLog.clear();
        mWorld.mTarget = frame.mTarget;
        ui.Update();
        EXPECT_EQ(LogOf("outline"), frame.mExpected) << frame.mTarget;
        EXPECT_EQ(ui.GetHighlightedObject(), frame.mHighlighted) << frame.mTarget;
    }
    // A highlighted object that is gone is only forgotten.
    mWorld.mTarget = 3;
    ui.Update();
    // Erased while highlighted: the usual "outline 3 0" must not be sent, as there is no object
    // left to take it.
    mWorld.mObjects.erase(3);
    mWorld.mTarget = 0;
    mLog.clear();
    ui.Update();
    EXPECT_TRUE(LogOf("outline").empty());
    EXPECT_EQ(ui.GetHighlightedObject(), 0u);
}

TEST_F(GameUITest, NotificationsRunTheirScriptOnlyWhileTheFriendsScreenIsActive)
{
    const struct
    {
        uint32_t mId;
        const char* mScript;
    } kCases[] = {
        {0x0A41AACA, "script updateFriendsList()"}, {0x0B74E591, "script updateFriendsList()"},
        {0x0B74E595, "script updateFriendsList()"}, {0x0B74A43D, "script updateLobbyList()"},
        {0x0B74A518, "script updateLobbyList()"},   {0x0B74A51C, "script updateLobbyList()"},
        {0x0B74EA6B, "script updateBlockedList()"}, {0x0B74EA75, "script updateBlockedList()"},
    };
    Make();
    cPlainMessage message;
    // Only 0 counts as the friends screen. -1 and 5 check that neither a negative nor another
    // positive index lets a script through.
    for (int32_t screen : {-1, 5, 0})
        for (const auto& c : kCases)
        {
            mWorld.mActiveWebScreen = screen;
            mLog.clear();
            Send(c.mId, &message);
            EXPECT_EQ(mLog, screen == 0 ? std::vector<std::string>{c.mScript} : std::vector<std::string>{})
                << std::hex << c.mId << " " << screen;
        }
}

TEST_F(GameUITest, TheHandlerAnswersItsIdsAndNoOthers)
{
    cGameUI& ui = Make();
    // Made without a server, so it is not registered and the test calls HandleMessage itself,
    // apart from the handler the manager owns.
    cGameUIMessageHandler handler(ui, nullptr);
    cPlainMessage page;
    cPlainMessage other;
    mWorld.mMainPage = &page;
    EXPECT_TRUE(handler.HandleMessage(cGameUIMessageHandler::kMsgPageNotification, &page));
    EXPECT_TRUE(handler.IsMainPageActive());
    // The main page is recognised by comparing the message object with the world's main page. A
    // notification from another page is still handled and returns true, but it turns the active
    // flag off.
    EXPECT_TRUE(handler.HandleMessage(cGameUIMessageHandler::kMsgPageNotification, &other));
    EXPECT_FALSE(handler.IsMainPageActive());
    EXPECT_TRUE(handler.HandleMessage(0x0B74EA75, &other));
    // One above the last known id: an id that is not the handler's own must return false.
    EXPECT_FALSE(handler.HandleMessage(0x0B74EA76, &other));
    EXPECT_FALSE(handler.IsRegistered());
}

// The close request is refused each time and a dialog is shown in its place. Quitting comes only
// from the answer 1, through the world's quit call. Answer 2 ends the dialog, which is why the
// second request can bring up a new one.
TEST_F(GameUITest, TheCloseRequestShowsTheQuitConfirmationWhoseAnswerOneQuits)
{
    Make();
    EXPECT_FALSE(CloseRequest());
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                             "HarloDialogBox#movie.SetupDialog(u\"Leave?\", u\"Quit the game now?\", 1, false, true)"}));
    Answer(2.0);
    EXPECT_TRUE(LogOf("quit").empty());
    EXPECT_FALSE(CloseRequest());
    Answer(1.0);
    EXPECT_EQ(LogOf("quit"), (std::vector<std::string>{"quit"}));
}

TEST_F(GameUITest, TheCloseRequestWithADialogOpenShowsNoSecondOneAndKeepsTheWindow)
{
    cGameUI& ui = Make();
    // This dialog has no callbacks of its own. The answer 1 further down must therefore not quit,
    // although the same number quits when the quit confirmation is the open dialog.
    EXPECT_TRUE(ui.ShowDialogBox(u"Trade", u"Accept?", 2, false, false, nullptr, nullptr));
    EXPECT_FALSE(CloseRequest());
    EXPECT_EQ(Dialogs(),
              (std::vector<std::string>{"HarloDialogBox#movie.SetupDialog(u\"Trade\", u\"Accept?\", 2, false, false)"}));
    // Only one dialog can be open at a time; the second call returns false and leaves the first
    // one as it is.
    EXPECT_FALSE(ui.ShowDialogBox(u"Other", u"No", 1, false, false, nullptr, nullptr));
    Answer(1.0);
    EXPECT_TRUE(LogOf("quit").empty());
}

TEST_F(GameUITest, TheWindowClosesWhenNoQuitConfirmationCanBeShown)
{
    Make();
    // The dialog movie fails to load, so there is nothing the player could answer. The request
    // then stays allowed, or the window could not be closed at all.
    mKit.FailNext(FlashKit::eFailure::kLoad, cDialogBoxUI::kMovieFile);
    EXPECT_TRUE(CloseRequest());
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(GameUITest, ScreenFiveIsTheQuitConfirmation)
{
    cGameUI& ui = Make();
    ui.ShowScreen(4);
    EXPECT_TRUE(Dialogs().empty());
    ui.ShowScreen(cGameUI::kQuitConfirmationScreen);
    // The second call meets the dialog already open and adds none, so the log holds one
    // SetupDialog.
    ui.ShowScreen(cGameUI::kQuitConfirmationScreen);
    EXPECT_EQ(Dialogs().size(), 1u);
    Answer(1.0);
    EXPECT_EQ(LogOf("quit"), (std::vector<std::string>{"quit"}));
}

// The list does not filter duplicates, and unregistering removes the first match only. Registering
// a, b, c, a and then removing a once leaves b, c, a. Removing a screen that was never registered
// changes nothing.
TEST_F(GameUITest, TheScreenListKeepsItsOrderAndIgnoresStrangers)
{
    cGameUI& ui = Make();
    class cScreen final : public IFlashScreen
    {
    public:
        bool IsVisible() override { return false; }
        void SetVisible(bool) override {}
        const char* GetMovieName() override { return "X"; }
    } a, b, c, stranger;
    // The manager's own screens are already in the list, so sizes and positions are measured from
    // here.
    const size_t base = ui.GetScreens().size();
    ui.RegisterScreen(&a);
    ui.RegisterScreen(&b);
    ui.RegisterScreen(&c);
    ui.RegisterScreen(&a);
    ui.UnregisterScreen(&a);
    ui.UnregisterScreen(&stranger);
    const std::vector<IFlashScreen*> tail(ui.GetScreens().begin() + std::ptrdiff_t(base), ui.GetScreens().end());
    EXPECT_EQ(tail, (std::vector<IFlashScreen*>{&b, &c, &a}));
    // Beyond the inline room of 32 entries the list grows.
    std::vector<cScreen> many(40);
    for (cScreen& screen : many)
        ui.RegisterScreen(&screen);
    // 43 is the three entries left from above plus the forty new ones.
    EXPECT_EQ(ui.GetScreens().size(), base + 43);
    for (cScreen& screen : many)
        ui.UnregisterScreen(&screen);
    // The list holds plain pointers to these locals, and the manager lives on until TearDown, so
    // they must all be taken out before the test ends.
    ui.UnregisterScreen(&b);
    ui.UnregisterScreen(&c);
    ui.UnregisterScreen(&a);
    EXPECT_EQ(ui.GetScreens().size(), base);
}

TEST_F(GameUITest, TextAlertsReachTheMovieThroughTheGameUI)
{
    cGameUI& ui = Make();
    ui.DisplayTextAlert(u"Watch out", 2);
    EXPECT_EQ(mKit.LogTextsOf("DisplayMessage"),
              (std::vector<std::string>{"HarloTextAlerts#movie.DisplayMessage(u\"Watch out\", 2)"}));
}

} // namespace

namespace {

// The level states reach the UI state block and the HUD through the manager.
TEST_F(GameUITest, TheLevelSettersLandOnTheUIStateBlock)
{
    cGameUI& ui = Make();
    cUIState& state = *ui.GetUIState();
    // The blink flags are a part of the state block and not a copy, so writes through either
    // pointer meet.
    ASSERT_EQ(ui.GetBlinkFlags(), &state.mBlinks);
    ui.SetExtendedInformation(true);
    EXPECT_EQ(state.mScoreboardHeld, 1);
    // 0x40A00000 is 5.0f, 0x400CCCCD is 2.2f.
    ui.SetArenaValue(0, 0x40A00000u);
    // Arena values arrive as the raw bits of a float. In 0x40A00000 the exponent field is 129,
    // which gives 2 to the power 2, and the fraction gives 1.25, so the value is 4 times 1.25, or
    // 5.0f. Index 0 sets the countdown and index 1 the swap timer.
    ui.SetArenaValue(1, 0x400CCCCDu);
    ui.SetArenaValue(2, 0x3F800000u);
    EXPECT_EQ(state.mCountdownSeconds, 5.0f);
    EXPECT_EQ(state.mSwapTimerSeconds, 2.2f);
    // Writes the same field as arena value 0, this time from a real float, so the later call wins.
    ui.SetArenaCountdown(3.0f);
    EXPECT_EQ(state.mCountdownSeconds, 3.0f);
    // The first argument goes to mFirst and the other three fill mValues in order, which puts 30
    // at index 2.
    ui.SetJuggernautValues(4, 10, 20, 30);
    EXPECT_EQ(state.mStatus.mFirst, 4);
    EXPECT_EQ(state.mStatus.mValues[2], 30);
    ui.SetWatching(true);
    EXPECT_EQ(state.mWatching, 1);
    ui.ResetUIState();
    EXPECT_EQ(state.mScoreboardHeld, 0);
    EXPECT_EQ(state.mCountdownSeconds, 0.0f);
    EXPECT_EQ(state.mStatus.mFirst, 0);
}

TEST_F(GameUITest, TheGameplayScreenIsTheHudMadeOnceAndGoneOnRelease)
{
    FlashKit::cMovieFixture movie;
    movie.mFile = "HUD_Base.swf";
    mKit.RegisterMovie(movie);
    cGameUI& ui = Make();
    EXPECT_EQ(ui.GetGameplayUI(), nullptr);
    const size_t screens = ui.GetScreens().size();
    ui.EnsureGameplayScreen();
    cGameplayUI* hud = ui.GetGameplayUI();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(ui.GetUIState()->mInLevel, 1);
    EXPECT_GT(ui.GetScreens().size(), screens);
    // A second call must keep the existing HUD: the pointer stays the same.
    ui.EnsureGameplayScreen();
    EXPECT_EQ(ui.GetGameplayUI(), hud);
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloHUDBase"));
    // Raised by hand as a level would do it; one Update() of the manager has to reach the HUD,
    // which consumes the request.
    ui.GetBlinkFlags()->mAbilityBlink[0] = 1;
    ui.Update();
    EXPECT_EQ(ui.GetBlinkFlags()->mAbilityBlink[0], 0) << "the HUD's frame clears its requests";
    ui.ReleaseGameplayScreen();
    EXPECT_EQ(ui.GetGameplayUI(), nullptr);
    EXPECT_EQ(ui.GetUIState()->mInLevel, 0);
    EXPECT_EQ(ui.GetScreens().size(), screens);
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloHUDBase"));
    // A HUD still there at destruction goes with the manager.
    ui.EnsureGameplayHud();
    // Not released here, so TearDown destroys the manager with a live HUD, and the kit's misuse
    // list shows whether that went well.
    EXPECT_NE(ui.GetGameplayUI(), nullptr);
}

TEST_F(GameUITest, TheInventoryComesWithTheSignedInScreensAndItsKeyShowsAndHidesIt)
{
    FlashKit::cMovieFixture movie;
    movie.mFile = cInventoryUI::kMovieFile;
    mKit.RegisterMovie(movie);
    cGameUI& ui = Make();
    EXPECT_EQ(ui.GetInventoryUI(), nullptr);
    // The key can arrive before sign-in, when there is no inventory to toggle. The call has to
    // pass without one.
    ui.ToggleInventory();
    const size_t screens = ui.GetScreens().size();
    ui.CreateSignedInScreens();
    cInventoryUI* inventory = ui.GetInventoryUI();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(ui.GetScreens().size(), screens + 1);
    EXPECT_NE(ui.GetInventoryLootTexts(), nullptr);
    // Repeating the call keeps the same inventory object, so pointers held elsewhere stay good.
    ui.CreateSignedInScreens();
    EXPECT_EQ(ui.GetInventoryUI(), inventory);

    ui.ToggleInventory();
    EXPECT_TRUE(mKit.IsMovieLoaded(cInventoryUI::kMovieName));
    ui.Update();
    ui.ToggleInventory();
    EXPECT_FALSE(mKit.IsMovieLoaded(cInventoryUI::kMovieName));

    ui.DestroySignedInScreens();
    EXPECT_EQ(ui.GetInventoryUI(), nullptr);
    EXPECT_EQ(ui.GetScreens().size(), screens);
    // Made again, it goes with the manager.
    ui.CreateSignedInScreens();
}

TEST_F(GameUITest, TheLetterboxIsMadeOnceAtDepth150AndUnloadedOnClose)
{
    FlashKit::cMovieFixture movie;
    movie.mFile = "letterbox.swf";
    mKit.RegisterMovie(movie);
    cGameUI& ui = Make();
    ui.CreateLetterbox();
    ui.CreateLetterbox();
    const std::vector<std::string> loads = mKit.LogTextsOf("LoadMovie");
    // Other screens log loads too, so the exact line is counted: two calls to create the letterbox
    // must give one load.
    EXPECT_EQ(std::count(loads.begin(), loads.end(),
                         "gContainer.LoadMovie(\"letterbox.swf\", \"HarloLetterbox\", 150)"),
              1);
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloLetterbox"));
    ui.CloseLetterbox();
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloLetterbox"));
    // Closing again with nothing loaded must be harmless; a wrong unload would show up among the
    // kit's misuses.
    ui.CloseLetterbox();
}

} // namespace

namespace {

// The front end's calls of a level reach the HUD's widgets, the overhead bars, the stats
// panel, the game-over screen and the lobby panels through the game UI.
class GameUIHudCallsTest : public GameUITest
{
protected:
    void SetUp() override
    {
        // The base part comes first, since it fills in the services that are extended here.
        GameUITest::SetUp();
        for (const char* file : {"HUD_Toaster.swf", "HUD_Death.swf", "HUD_HeadOverlay_NPCBar.swf"})
        {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            mKit.RegisterMovie(movie);
        }
        mServices.mpHudMatch = &mMatch;
        // The layout service is a global, so the old pointer is saved for TearDown. That also
        // undoes a test that sets it to null.
        mSavedLayouts = gNeighbourServices.mUILayouts;
        gNeighbourServices.mUILayouts = &mLayouts;
        AppPropertyList().SetBool(0x2BD37B54, true);
    }
    void TearDown() override
    {
        // The property list is shared by the whole program, so the flag set for these tests must
        // not stay on for later ones.
        AppPropertyList().SetBool(0x2BD37B54, false);
        gNeighbourServices.mUILayouts = mSavedLayouts;
        GameUITest::TearDown();
    }

    cScriptedHudMatch mMatch;
    cFakePanelLayouts mLayouts;
    IUILayouts* mSavedLayouts = nullptr;
};

TEST_F(GameUIHudCallsTest, LootToastsBarsAndTheStatsPanelFollowTheFrontEnd)
{
    cGameUI& ui = Make();
    cHudLootItem item;
    item.mName = u"Cap";
    mMatch.mLoot[21] = item;
    ui.NotifyNewInventoryItem(21);
    EXPECT_TRUE(ui.GetUIState()->mToasts.empty()) << "no HUD, no toast";
    ui.EnsureGameplayScreen();
    ui.NotifyNewInventoryItem(21);
    EXPECT_EQ(ui.GetUIState()->mToasts.size(), 1u);
    // The toast waits in the state block until a frame hands it to the movie, hence one queued
    // entry before Update() and one AddToastAlert after it.
    ui.Update();
    EXPECT_EQ(mKit.LogTextsOf("AddToastAlert").size(), 1u);
    // An overhead bar the game graphics made goes when the front end releases its combatant.
    cHudBarObject npc;
    npc.mHasGraphics = npc.mQualifies = npc.mCombatantByte = true;
    npc.mTeam = 2;
    // At 10 of 100 the object counts as damaged, which is what the setting below asks for before
    // it shows a bar.
    npc.mHealth = 10;
    npc.mMaxHealth = 100;
    mMatch.mObjects[5] = npc;
    mMatch.mSettings["ShowDamagedNPCHealthBars"] = 1;
    cGameplayUI* hud = ui.GetGameplayUI();
    ASSERT_NE(hud->GetHealthBars(), nullptr);
    EXPECT_TRUE(hud->WantsHealthBar(5));
    // The handle 0 means that no bar was made.
    const uint32_t bar = hud->AddHealthBar(5);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(mKit.IsMovieLoaded("0_HealthBar"));
    ui.ReleaseHudEntry(bar);
    EXPECT_FALSE(mKit.IsMovieLoaded("0_HealthBar"));
    EXPECT_EQ(hud->GetHealthBars()->GetCount(), 0u);
    // The same through the game UI, as the game graphics keep an object's plate.
    EXPECT_TRUE(ui.WantsHudEntry(5));
    EXPECT_FALSE(ui.WantsHudEntry(6)) << "no such object";
    const uint32_t entry = ui.AddHudEntry(5);
    ASSERT_NE(entry, 0u);
    EXPECT_TRUE(ui.HasHudEntry(entry));
    // Bar movies are named by a running number. The first one was 0 and has been released, yet
    // this one is 1: a freed number is not used again here.
    EXPECT_TRUE(mKit.IsMovieLoaded("1_HealthBar"));
    ui.ReleaseHudEntry(entry);
    EXPECT_FALSE(ui.HasHudEntry(entry)) << "a released plate is not live";
    EXPECT_FALSE(ui.HasHudEntry(0));
    // The scoreboard record lands on the stats panel as "%d" texts.
    for (uint32_t id : cStatsPanel::kTexts)
        mLayouts.Window(id);
    hud->CreateStatsPanel(nullptr);
    // After the first byte come three 16-bit values, low byte first: 7 and 0 give 7, 0x10 and 0x27
    // give 0x2710, which is 10000, and 3 and 0 give 3.
    const uint8_t record[7] = {1, 7, 0, 0x10, 0x27, 3, 0};
    ui.UpdateScoreboard(record);
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[0]).mCaption, u"7");
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[1]).mCaption, u"10000");
    EXPECT_EQ(mLayouts.Window(cStatsPanel::kTexts[2]).mCaption, u"3");
    ui.ReleaseGameplayScreen();
    EXPECT_EQ(mLayouts.mReleased, 1) << "the stats panel's layout goes with the HUD";
    // With the HUD and its stats panel gone, a late record has to be dropped without touching the
    // panel.
    ui.UpdateScoreboard(record);
}

// The closed state is true only between the press of the exit and the removal of the screen.
// Before creation and after CloseGameOverScreen it reads false, so a caller must ask while the
// screen still exists.
TEST_F(GameUIHudCallsTest, TheGameOverScreenIsClosedOnlyOnceItsExitIsPressed)
{
    cGameUI& ui = Make();
    EXPECT_FALSE(ui.IsGameOverScreenClosed());
    ui.CreateGameOverScreen();
    ui.CreateGameOverScreen();
    const std::vector<std::string> loads = mKit.LogTextsOf("LoadMovie");
    EXPECT_EQ(std::count(loads.begin(), loads.end(), "gContainer.LoadMovie(\"HUD_Death.swf\", \"HarloGameOver\", 198)"), 1);
    EXPECT_FALSE(ui.IsGameOverScreenClosed());
    mKit.CallFromMovie("HarloGameOver.OnExitClicked", {});
    EXPECT_TRUE(ui.IsGameOverScreenClosed());
    // Pressing the exit also asks the match for a fade, once.
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"fade 1.000000"}));
    ui.CloseGameOverScreen();
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloGameOver"));
    EXPECT_FALSE(ui.IsGameOverScreenClosed());
    ui.CloseGameOverScreen();
}

TEST_F(GameUIHudCallsTest, TheLobbyStateGetsTheLayoutPanelsOfBothModes)
{
    cGameUI& ui = Make();
    IPvpScreens* screens = ui.GetPvpScreens();
    ASSERT_NE(screens, nullptr);
    for (int32_t kind : {IPvpScreens::kLobbyJuggernaut, IPvpScreens::kLobbyKillRace})
    {
        IPvpLobbyScreen* panel = screens->CreateLobbyScreen(kind);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->BuildOnMainWindow());
        panel->SetVisible(true);
        panel->UnloadLayout();
        // Release returns the remaining count, so 0 shows that the caller held the last reference.
        EXPECT_EQ(panel->Release(), 0);
    }
    // One layout for each of the two panels in the loop, given back by UnloadLayout.
    EXPECT_EQ(mLayouts.mReleased, 2);
    // Without a layout service a lobby screen can still be created; it is BuildOnMainWindow that
    // reports the failure. The caller must check that result and still release the screen.
    gNeighbourServices.mUILayouts = nullptr;
    IPvpLobbyScreen* closed = screens->CreateLobbyScreen(IPvpScreens::kLobbyJuggernaut);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->BuildOnMainWindow());
    closed->Release();
}

} // namespace

namespace {

// A cash-out screen the game UI made is coming from the time its record arrives until its movie
// has had the record's data (a record the screen refuses brings nothing); a destroyed one is
// not, nor one whose record came after its movie had loaded (pushed at once).
TEST_F(GameUITest, ACashOutScreenIsComingFromItsRecordUntilItsMovieHasTheData)
{
    FlashKit::cMovieFixture chain = ScreenMovies()["Chain4.swf"];
    // Holds the load back until the next Advance(), which opens a gap between the arrival of the
    // record and the moment the movie can take its data.
    chain.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    mKit.RegisterMovie(chain);
    cGameUI& ui = Make();
    const std::vector<uint8_t> record(kCashOutRecordBytes, 0);
    EXPECT_FALSE(ui.IsCashOutComing());
    void* screen = ui.CreateCashOutScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(ui.IsCashOutComing()) << "no record yet";
    // One byte short of the full record size. A refused record leaves the screen waiting, so the
    // correct one below is still accepted.
    ui.SetCashOutRecord(screen, record.data(), record.size() - 1);
    EXPECT_FALSE(ui.IsCashOutComing()) << "a short record";
    ui.SetCashOutRecord(screen, nullptr, record.size());
    EXPECT_FALSE(ui.IsCashOutComing()) << "a full size without bytes is refused too";
    ui.SetCashOutRecord(screen, record.data(), record.size());
    EXPECT_TRUE(ui.IsCashOutComing());
    mKit.Advance();
    EXPECT_FALSE(ui.IsCashOutComing()) << "loaded and pushed";
    ui.DestroyCashOutScreen(screen);

    screen = ui.CreateCashOutScreen();
    ui.SetCashOutRecord(screen, record.data(), record.size());
    EXPECT_TRUE(ui.IsCashOutComing());
    // Destroyed with its load still pending. The manager must drop the screen from its count, or
    // it would report a cash-out as coming for ever.
    ui.DestroyCashOutScreen(screen);
    EXPECT_FALSE(ui.IsCashOutComing()) << "destroyed";

    // Registering the movie again switches later loads to finishing inside the call. The movie is
    // then ready before the record arrives, so the data goes out straight away and the coming
    // state is never seen.
    chain.mCompletion = FlashKit::eLoadCompletion::kAtOnce;
    mKit.RegisterMovie(chain);
    screen = ui.CreateCashOutScreen();
    ui.SetCashOutRecord(screen, record.data(), record.size());
    EXPECT_FALSE(ui.IsCashOutComing()) << "pushed at once";
    ui.DestroyCashOutScreen(screen);
}

} // namespace

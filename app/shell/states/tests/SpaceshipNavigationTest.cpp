// The spaceship's navigation bar over the Flash UI fake: the room clicks of its movie, the
// new-player unlocks by step, the room buttons, and the editor opened on arrival in the
// editor room. The scene moves with fake spline cameras of one frame.

#include "app/shell/states/SpaceshipNavigation.h"

#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Invokes = std::vector<std::string>;

// Runs the navigation bar against fakes with the real scene object. Three things outlive a single
// test and are therefore put back by SetUp and TearDown: the global scene, the installed message
// server and the bar itself. The helpers split the work so that ArriveIn moves only the scene,
// CreateLoaded adds a loaded bar, and Frame and Click then drive both.
class SpaceshipNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer.Init();
        // The call returns the server that was installed before, and TearDown needs it to put that
        // one back.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        GetSpaceshipScene() = cSpaceshipScene();
        // With one-frame cameras a move takes two scene updates: the first starts the camera, the
        // second reports the arrival. That is why the tests call Frame twice after a move.
        for (int list = 1; list <= 13; ++list)
            mFakes.mSimulator.mCameraFrames[cSpaceshipTuningFolder::ListCamera(list)] = 1;
        // One squad with its three slots filled, because the scene refuses to leave room 1 without
        // one.
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        // Step 9000 lies past the new-player steps, so a test sees the ordinary behaviour unless
        // it sets a step of its own.
        SetStep(9000);
    }
    void TearDown() override
    {
        // The bar goes first, while the server and the fakes it uses still exist. Tests that
        // destroy it themselves set mNavigation to null, which Destroy accepts.
        cSpaceshipNavigation::Destroy(mNavigation);
        GetSpaceshipScene() = cSpaceshipScene();
        Zo::Messaging::SetMessageServer(mPreviousServer);
    }

    // The step lives in the fake account, so Step also sees the changes made by the code under
    // test, such as 6000 becoming 6500.
    void SetStep(int32_t step) { mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = step; }
    int32_t Step() { return mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress; }
    // The tip waiting to be shown, -1 for none.
    int32_t PendingTip() { return mFlow->mRunning ? mFlow->mTipIndex : -1; }

    // Creates the bar with the scene in the room and lets the movie load.
    void CreateLoaded(int32_t room = 1)
    {
        if (room != 0)
            ArriveIn(room);
        // The scene has arrived before the bar exists, since a load during a camera move unlocks
        // nothing.
        mNavigation = cSpaceshipNavigation::Create();
        ASSERT_TRUE(Flash().CallCallback("SpaceshipNavigation.OnLoadComplete", {u"movie", u"root"}));
        // What the load itself invoked and logged is dropped here, so that a test compares only
        // what happens after it. Tests about the load call Create and the callback themselves.
        Flash().mInvokes.clear();
        mFakes.mWeb.mEvents.clear();
        mFakes.mLog.Clear();
        *mFlow = cNewPlayerFlow();
    }
    // Moves the scene and runs frames until the frame that reports the arrival.
    void ArriveIn(int32_t room)
    {
        ASSERT_TRUE(GetSpaceshipScene().Show(false, room, 0));
        // HasArrived is true for one frame only, so the loop has to stop on that very frame. The
        // limit of five keeps a camera that never ends from hanging the test.
        for (int frame = 0; frame < 5 && !GetSpaceshipScene().HasArrived(room); ++frame)
            GetSpaceshipScene().Update();
        ASSERT_TRUE(GetSpaceshipScene().HasArrived(room));
    }
    // The scene's next frame, then the bar's.
    void Frame()
    {
        // The scene is updated first so that the bar sees an arrival in the frame it happens. In
        // the other order the bar would react one frame later and the tests that count two frames
        // would fail.
        GetSpaceshipScene().Update();
        cSpaceshipNavigation::Update(mNavigation);
    }
    // A click of the movie on the room; the answer it got.
    bool Click(const std::u16string& room)
    {
        Flash().mResults.clear();
        EXPECT_TRUE(Flash().CallCallback("SpaceshipNavigation.OnGoToRoomClicked", {room}));
        // The movie must get exactly one answer for each click, refused clicks included.
        EXPECT_EQ(Flash().mResults.size(), 1u);
        return !Flash().mResults.empty() && Flash().mResults.back();
    }
    cFakeFlashUI& Flash() { return mFakes.mUI.Flash(); }
    Invokes Names()
    {
        Invokes names;
        for (const auto& invoke : Flash().mInvokes)
            names.push_back(invoke.first.substr(invoke.first.find('.') + 1));
        return names;
    }

    cSpaceshipTuningFolder mTuning;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cFakeNeighbours mFakes;
    // The UI fake holds the raw pointer to this flow. Tests reset the flow by assigning a fresh
    // value to the object, because replacing the object would leave that pointer dangling.
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    cSpaceshipNavigation* mNavigation = nullptr;
};

TEST_F(SpaceshipNavigationTest, CreateAsksForTheMovieAndInvokesNothingBeforeItLoads)
{
    mNavigation = cSpaceshipNavigation::Create();
    EXPECT_GE(mFakes.mLog.Index("flash.load FE_MapNav.swf SpaceshipNavigation 60"), 0);
    // Neither a frame nor the creature message may reach the movie before OnLoadComplete.
    cSpaceshipNavigation::Update(mNavigation);
    mServer.Send(cSpaceshipNavigation::kMsgCreatureJoinedCollection, nullptr);
    EXPECT_TRUE(Flash().mInvokes.empty());
    EXPECT_FALSE(mNavigation->IsLoaded());
    // A null bar is accepted, so a caller can update without checking first.
    cSpaceshipNavigation::Update(nullptr);
}

TEST_F(SpaceshipNavigationTest, LoadCompleteUnlocksByStep)
{
    // The step alone decides what the load invokes. Steps 3000 to 6000 also queue a tip, and 6000
    // is the one case that moves the step on, to 6500.
    const struct
    {
        int32_t step;
        Invokes invokes;
        int32_t tip;
        int32_t stepAfter;
    } kCases[] = {
        {0, {"disableAllSelections"}, -1, 0},
        {1000, {"disableAllSelections"}, -1, 1000},
        {2000, {"disableAllSelections"}, -1, 2000},
        {3000, {"NewPlayerUnlockedCollectionRoom"}, 0, 3000},
        {4000, {"NewPlayerUnlockedCollectionRoom"}, 1, 4000},
        {5000, {"NewPlayerUnlockedEditorRoom"}, 2, 5000},
        {6000, {"NewPlayerUnlockedMapRoom"}, 4, 6500},
        {9000, {"enableNewSelection"}, -1, 9000},
    };
    for (const auto& c : kCases)
    {
        SetStep(c.step);
        *mFlow = cNewPlayerFlow();
        Flash().mInvokes.clear();
        mFakes.mWeb.mEvents.clear();
        // SetRoom places the scene without playing a camera. The scene therefore does not count as
        // moving, which would hold the unlocks back.
        GetSpaceshipScene().SetRoom(2);
        auto* navigation = cSpaceshipNavigation::Create();
        ASSERT_TRUE(Flash().CallCallback("SpaceshipNavigation.OnLoadComplete", {u"movie", u"root"}));
        EXPECT_TRUE(navigation->IsLoaded());
        EXPECT_EQ(Names(), c.invokes) << c.step;
        EXPECT_EQ(PendingTip(), c.tip) << c.step;
        EXPECT_EQ(Step(), c.stepAfter) << c.step;
        EXPECT_EQ(mFakes.mWeb.mEvents.front(), "TARN_local_UI_TIME_START TARN_UI_TIME_ARSENAL") << c.step;
        if (c.step == 9000)
        {
            // At load the selection call carries the current room as text. The call made on an
            // arrival has no argument.
            EXPECT_EQ(Flash().mInvokes[0].second, std::vector<std::u16string>{u"2"});
        }
        cSpaceshipNavigation::Destroy(navigation);
    }
}

// At step 6000 a load in a resting scene would unlock the map room and advance to 6500. During the
// move neither happens, so the step is still there for the arrival to handle.
TEST_F(SpaceshipNavigationTest, NothingIsUnlockedAtLoadWhileTheCameraMoves)
{
    SetStep(6000);
    ASSERT_TRUE(GetSpaceshipScene().Show(false, 1, 0));
    ASSERT_TRUE(GetSpaceshipScene().IsMoving());
    mNavigation = cSpaceshipNavigation::Create();
    Flash().CallCallback("SpaceshipNavigation.OnLoadComplete", {u"movie", u"root"});
    EXPECT_TRUE(Flash().mInvokes.empty());
    EXPECT_EQ(PendingTip(), -1);
    EXPECT_EQ(Step(), 6000);
}

TEST_F(SpaceshipNavigationTest, ClicksMoveTheCameraAndLogTheScreenTimers)
{
    CreateLoaded(1);
    // Going from room 1 to room 2 stops the ARSENAL timer and starts the NAV timer; the way back
    // does the reverse.
    EXPECT_TRUE(Click(u"2"));
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), 2);
    EXPECT_EQ(mFakes.mWeb.mEvents, (Invokes{"TARN_local_UI_TIME_STOP TARN_UI_TIME_ARSENAL",
                                            "TARN_local_UI_TIME_START TARN_UI_TIME_NAV"}));
    // Two frames let the camera finish, because the scene ignores a move while one is playing.
    Frame();
    Frame();
    mFakes.mWeb.mEvents.clear();
    // The movie sends the room as text that may hold a fraction; 1.2 leads to room 1.
    EXPECT_TRUE(Click(u"1.2"));
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), 1);
    EXPECT_EQ(mFakes.mWeb.mEvents, (Invokes{"TARN_local_UI_TIME_START TARN_UI_TIME_ARSENAL",
                                            "TARN_local_UI_TIME_STOP TARN_UI_TIME_NAV"}));
    Frame();
    Frame();

    // The current room: refused, but the timers are still logged.
    mFakes.mWeb.mEvents.clear();
    mFakes.mLog.Clear();
    // The scene's GoToRoom answers true for the current room, so this false cannot be its answer
    // passed on.
    EXPECT_FALSE(Click(u"1"));
    EXPECT_EQ(mFakes.mLog.Index("spline.play " + cFakeGameClient::Hex(cSpaceshipTuningFolder::ListCamera(5))), -1);
    EXPECT_EQ(mFakes.mWeb.mEvents, (Invokes{"TARN_local_UI_TIME_START TARN_UI_TIME_ARSENAL"}));

    // The editor: only the arsenal timer stops.
    mFakes.mWeb.mEvents.clear();
    EXPECT_TRUE(Click(u"3"));
    EXPECT_EQ(mFakes.mWeb.mEvents, (Invokes{"TARN_local_UI_TIME_STOP TARN_UI_TIME_ARSENAL"}));
}

TEST_F(SpaceshipNavigationTest, AClickRefusedByTheSquadRuleAnswersFalse)
{
    CreateLoaded(1);
    // The last slot is 0, which counts as empty, so the squad is incomplete and the scene answers
    // with a dialog instead of a move.
    mFakes.mClient.SetSquads({{1, 2, 0}});
    EXPECT_FALSE(Click(u"2"));
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), 1);
    EXPECT_EQ(mFakes.mUI.mDialogs.size(), 1u);
}

TEST_F(SpaceshipNavigationTest, RoomsThatAreNoRoomChangeNothing)
{
    CreateLoaded(2);
    // NaN, Infinity and 1e300 parse as numbers but have no int32 value, and converting them
    // unchecked is undefined in C++, so the range has to be tested on the floating-point value.
    // The text -1 matters as well, since the scene's queries take -1 to mean any room.
    for (const char16_t* room : {u"7", u"-1", u"NaN", u"Infinity", u"1e300", u"", u"two"})
    {
        EXPECT_FALSE(Click(room));
        EXPECT_EQ(GetSpaceshipScene().GetRoom(), 2);
    }
    EXPECT_TRUE(mFakes.mWeb.mEvents.empty());
    EXPECT_FALSE(GetSpaceshipScene().IsMoving());
    Flash().mResults.clear();
    // A call without arguments is still handled and answered with false.
    EXPECT_TRUE(Flash().CallCallback("SpaceshipNavigation.OnGoToRoomClicked", {}));
    EXPECT_EQ(Flash().mResults, std::vector<bool>{false});
}

TEST_F(SpaceshipNavigationTest, TheMovieShowsOnceTheFirstStepsArePast)
{
    const struct
    {
        int32_t step;
        bool visible;
        // Step 0 becomes 1000 within a single frame while the movie stays hidden; from 2000 on it
        // is shown and the step is left alone.
        int32_t stepAfter;
    } kCases[] = {{0, false, 1000}, {1000, false, 1000}, {2000, true, 2000}, {9000, true, 9000}};
    CreateLoaded(2);
    for (const auto& c : kCases)
    {
        SetStep(c.step);
        Frame();
        EXPECT_EQ(Flash().mVisible["SpaceshipNavigation"], c.visible) << c.step;
        EXPECT_EQ(Step(), c.stepAfter) << c.step;
    }
}

TEST_F(SpaceshipNavigationTest, RoomButtonsFollowTheGamePhaseOnlyOnChange)
{
    CreateLoaded(2);
    const struct
    {
        int32_t phase;
        Invokes invokes;
    } kFrames[] = {{kGamePhaseNone, {}},
                   {kGamePhaseJoining, {"SetRoomButtonsEnabled"}},
                   {kGamePhaseInGame, {}},
                   {kGamePhaseNone, {"SetRoomButtonsEnabled"}},
                   {kGamePhaseNone, {}}};
    std::vector<std::u16string> values;
    for (const auto& f : kFrames)
    {
        Flash().mInvokes.clear();
        mFakes.mClient.mPhase = f.phase;
        Frame();
        EXPECT_EQ(Names(), f.invokes) << f.phase;
        for (const auto& invoke : Flash().mInvokes)
            values.push_back(invoke.second.at(0));
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"false", u"true"}));
}

TEST_F(SpaceshipNavigationTest, ArrivalsEnableSelectionCheckTheInventoryTipAndOfferRewards)
{
    CreateLoaded(2);
    // An unlock of type 1 makes the arrival queue the inventory tip, and the pending rewards make
    // it open panel 17.
    mFakes.mClient.mCatalogs.mUnlocks.emplace_back().mType = 1;
    mFakes.mClient.mPendingRewards = true;
    ASSERT_TRUE(GetSpaceshipScene().Show(false, 1, 0));
    Frame();
    // The first frame only starts the camera, and leaving room 2 must not invoke anything.
    EXPECT_TRUE(Names().empty());
    Frame(); // arrives in room 1
    EXPECT_EQ(Names(), Invokes{"enableNewSelection"});
    EXPECT_TRUE(Flash().mInvokes[0].second.empty());
    EXPECT_EQ(PendingTip(), kInventoryTip);
    EXPECT_GE(mFakes.mLog.Index("ui.panel 17"), 0);
}

TEST_F(SpaceshipNavigationTest, NewPlayerStepsOnArrival)
{
    // 3000: arriving in the collection room shows tip 0.
    SetStep(3000);
    CreateLoaded(2);
    GetSpaceshipScene().Show(false, 1, 0);
    Frame();
    Frame();
    EXPECT_EQ(Names(), Invokes{"NewPlayerArrivedCollectionRoom"});
    EXPECT_EQ(PendingTip(), 0);

    // 6000: arriving in the map room unlocks it and moves on to 6500.
    Flash().mInvokes.clear();
    SetStep(6000);
    // Leaving room 1 works here because SetUp filled a squad; the move fails without one.
    GetSpaceshipScene().Show(false, 2, 0);
    Frame();
    EXPECT_TRUE(Names().empty());
    Frame();
    EXPECT_EQ(Names(), Invokes{"NewPlayerUnlockedMapRoom"});
    EXPECT_EQ(PendingTip(), 4);
    EXPECT_EQ(Step(), 6500);
}

TEST_F(SpaceshipNavigationTest, TheEditorHintAtStep5000)
{
    // Created before the step reached 5000: the first frame there invokes the hint.
    SetStep(4000);
    CreateLoaded(2);
    // The step changes only after the load, since a load at 5000 would have invoked the hint
    // already and its invoke would have been cleared.
    SetStep(5000);
    Frame();
    EXPECT_EQ(Names(), Invokes{"NewPlayerUnlockedEditorRoom"});
    Flash().mInvokes.clear();
    Frame();
    EXPECT_TRUE(Names().empty());
    // Again on each arrival in the collection room, and when a creature joins the collection.
    GetSpaceshipScene().Show(false, 1, 0);
    Frame();
    Frame();
    EXPECT_EQ(Names(), Invokes{"NewPlayerUnlockedEditorRoom"});
    Flash().mInvokes.clear();
    // The message is handled inside Send, so the invoke can be checked without running a frame.
    mServer.Send(cSpaceshipNavigation::kMsgCreatureJoinedCollection, nullptr);
    EXPECT_EQ(Names(), Invokes{"NewPlayerUnlockedEditorRoom"});
    Flash().mInvokes.clear();
    SetStep(6500);
    mServer.Send(cSpaceshipNavigation::kMsgCreatureJoinedCollection, nullptr);
    EXPECT_TRUE(Names().empty());
}

TEST_F(SpaceshipNavigationTest, ArrivingInTheEditorRoomOpensTheEditorOnASquadCreature)
{
    const struct
    {
        int32_t step;
        std::vector<std::array<uint32_t, 3>> squads;
        // At step 9000 the first filled slot counts, squad by squad: {0, 0, 0}, {0, 7, 9} gives 7.
        // At step 5000 only the first slot is used: {0, 5, 6} gives 0 although 5 and 6 are there.
        uint32_t creature;
    } kCases[] = {
        {9000, {}, 0},
        {9000, {{0, 0, 0}, {0, 7, 9}}, 7},
        {9000, {{0, 0, 4}, {5, 0, 0}}, 4},
        {5000, {{0, 5, 6}}, 0},
        {5000, {{8, 5, 6}}, 8},
    };
    // 0x700000007 is 30064771079 in decimal and does not fit in 32 bits, so a creature id cut to
    // 32 bits would show up as 7 in the log.
    mFakes.mClient.mCatalogs.mHeroes[7].mCreatureId = 0x700000007ull;
    for (const auto& c : kCases)
    {
        // Each case starts from a fresh scene, which would otherwise still stand in room 3 from
        // the case before.
        GetSpaceshipScene() = cSpaceshipScene();
        SetStep(c.step);
        CreateLoaded(1);
        ASSERT_TRUE(GetSpaceshipScene().Show(false, 3, 0));
        // The case's squads are set only once the move has begun. Squads such as {0, 0, 4} are
        // incomplete and would have kept the scene in room 1.
        mFakes.mClient.SetSquads(c.squads);
        Frame();
        Frame();
        const std::string expectedId = c.creature == 7 ? "30064771079" : "0";
        EXPECT_GE(mFakes.mLog.Index("client.sharedInfo " + expectedId), 0) << c.step << " " << c.creature;
        EXPECT_GE(mFakes.mLog.Index("client.openEditor 1 " + expectedId + " none"), 0) << c.step << " " << c.creature;
        // The lookup leaves an entry in mHeroes for creatures that had none, 0 included; their
        // creature id is then 0.
        EXPECT_EQ(mFakes.mClient.mCatalogs.mHeroes.count(c.creature), 1u) << c.creature;
        cSpaceshipNavigation::Destroy(mNavigation);
        mNavigation = nullptr;
        mFakes.mClient.SetSquads({{1, 2, 3}});
    }
}

TEST_F(SpaceshipNavigationTest, OfflineTheEditorRoomOpensNothing)
{
    mFakes.mClient.mCatalogs.mOffline = true;
    CreateLoaded(1);
    GetSpaceshipScene().Show(false, 3, 0);
    Frame();
    Frame();
    // Confirms the arrival itself, so that the missing editor line is due to being offline and not
    // to a camera that never ended.
    ASSERT_TRUE(GetSpaceshipScene().HasArrived(3));
    EXPECT_EQ(mFakes.mLog.Index("client.openEditor 1 1 none"), -1);
    EXPECT_TRUE(std::none_of(mFakes.mLog.Lines().begin(), mFakes.mLog.Lines().end(),
                             [](const std::string& line) { return line.rfind("client.openEditor", 0) == 0; }));
}

TEST_F(SpaceshipNavigationTest, DestroyUnloadsTheMovieAndStopsTheNavigationTimer)
{
    CreateLoaded(1);
    cSpaceshipNavigation::Destroy(mNavigation);
    mNavigation = nullptr;
    EXPECT_EQ(mFakes.mLog.Lines(), (Invokes{"ui.hideWebHost", "flash.unload SpaceshipNavigation"}));
    // The NAV timer is stopped although the scene stands in room 1, whose clicks deal with the
    // ARSENAL timer.
    EXPECT_EQ(mFakes.mWeb.mEvents, Invokes{"TARN_local_UI_TIME_STOP TARN_UI_TIME_NAV"});
    // False means that no handler is registered under the name any more, so a late call from the
    // movie cannot reach the destroyed bar.
    EXPECT_FALSE(Flash().CallCallback("SpaceshipNavigation.OnGoToRoomClicked", {u"2"}));
    EXPECT_FALSE(Flash().CallCallback("SpaceshipNavigation.OnLoadComplete", {u"movie", u"root"}));
    // Step 5000 is where the creature message would invoke the hint, so silence here shows that
    // the bar no longer listens.
    SetStep(5000);
    mServer.Send(cSpaceshipNavigation::kMsgCreatureJoinedCollection, nullptr);
    EXPECT_TRUE(Flash().mInvokes.empty());
    cSpaceshipNavigation::Destroy(nullptr);
}

} // namespace

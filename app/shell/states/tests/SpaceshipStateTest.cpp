// The spaceship state over the fake neighbours: the room and camera of each entry, the wait
// for the scene, the half-second delay after sign-in, the three screens, the room asked for
// by the arena results, and what leaving undoes.

#include "app/shell/states/SpaceshipState.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/shell/states/MapRoomUI.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/SpaceshipNavigation.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "app/shell/states/tests/support/ShipTestScope.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "gameplay/SimClock.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Drives a spaceship state by hand, as a state machine would: OnEnter, then frames, then OnExit.
// The fakes write what the state asks of them to one text log; Index gives -1 for a line that is
// missing, so comparing two indices checks the order of two calls. SetUp fills the fakes before
// Init and starts at step 9000, which puts an entry in room 1. The clock moves only in Frame, so
// delays are counted in steps of 200 ms. The scene is global, so a test that enters twice assigns
// a fresh one where the old room would matter.
class SpaceshipStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFakes.mSimulator.mCameraFrames[cSpaceshipState::kFirstCamera] = 1;
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mClient.mpMachine = &mMachine;
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        SetStep(9000);
        mState->Init(&mMachine);
        Gameplay::ResetWallTime();
    }
    void TearDown() override
    {
        // The test that deletes the state itself leaves a null pointer here. After a test that has
        // already left, this OnExit is a second one in a row, so leaving has to bear being
        // repeated.
        if (mState)
        {
            mState->OnExit(kStateSpaceship, kStateLogin);
            mState->Shutdown();
        }
        // The property list belongs to the application, not to the fixture, so a flag left set
        // would change the entries of later tests.
        AppPropertyList().RemoveProperty(cSpaceshipState::kPropertyFixedFirstCamera);
        Gameplay::ResetWallTime();
    }

    void SetStep(int32_t step) { mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = step; }
    void Enter(int32_t previous) { mState->OnEnter(previous, kStateSpaceship); }
    // The camera the last move played, "" when none.
    std::string LastCamera() { return mFakes.mLog.LastAfter("spline.play "); }
    void RequestRoom(uint32_t room)
    {
        // AddRef keeps the message alive through Send and Release gives that reference back, so
        // the pointer must not be used afterwards. Field 0 carries the room.
        auto* message = new OV::MessageBasicRC(cSpaceshipState::kMsgRequestRoom);
        message->AddRef();
        message->SetUInt32(0, room);
        mServer.Send(cSpaceshipState::kMsgRequestRoom, message);
        message->Release();
    }
    // One frame of 200 ms on the global clock.
    void Frame()
    {
        // The order matters: the wall time takes its step from the clock just moved, and the scene
        // is updated before the state, so PostUpdate sees the scene as it is in this frame.
        mClock.AdvanceMilliseconds(200);
        Gameplay::AdvanceWallTime();
        GetSpaceshipScene().Update();
        mState->PostUpdate();
    }

    cSpaceshipTuningFolder mTuning;
    // Members are built in this order and destroyed in reverse. The ship scope needs the simulator
    // and the machine needs the log, so the fakes precede both; the state comes after them and is
    // deleted while they still exist.
    cFakeNeighbours mFakes;
    cShipTestScope mShip{mFakes.mSimulator};
    Zo::Messaging::MessageServer& mServer = mShip.mServer;
    cRequestRecordingMachine mMachine{mFakes.mLog};
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    std::unique_ptr<cSpaceshipState> mState = std::make_unique<cSpaceshipState>();
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mUseClock{mClock};
};

TEST_F(SpaceshipStateTest, EntryChoosesTheRoomAndCameraByTheNewPlayerStep)
{
    char firstCamera[16];
    std::snprintf(firstCamera, sizeof firstCamera, "%08x", cSpaceshipState::kFirstCamera);
    // The rooms do not follow a single threshold: steps 2000 and 6000 lead to room 2, while 3000,
    // which lies between them, leads to room 1 like 9000. The flag changes the camera only early
    // on: with it set, steps 0 and 1000 play the first camera, but step 2000 plays 00000102, the
    // same as step 0 without the flag.
    const struct
    {
        int32_t step;
        bool fixedCamera;
        int32_t room;
        std::string camera;
    } kCases[] = {
        {0, false, 2, "00000102"},    {0, true, 2, firstCamera},   {1000, true, 2, firstCamera},
        {2000, true, 2, "00000102"},  {6000, false, 2, "00000102"}, {3000, true, 1, "00000101"},
        {9000, false, 1, "00000101"},
    };
    for (const auto& c : kCases)
    {
        // Without a fresh scene the room of the previous row would be the starting point of this
        // row's camera move.
        GetSpaceshipScene() = cSpaceshipScene();
        mFakes.mLog.Clear();
        SetStep(c.step);
        AppPropertyList().SetBool(cSpaceshipState::kPropertyFixedFirstCamera, c.fixedCamera);
        Enter(kStateGameOver);
        EXPECT_EQ(GetSpaceshipScene().GetRoom(), c.room) << c.step;
        EXPECT_EQ(LastCamera(), c.camera) << c.step;
        mState->OnExit(kStateSpaceship, kStateLogin);
    }
}

TEST_F(SpaceshipStateTest, EntryWatchesTheConnectionJoinsTheLobbyChatAndHoldsTheLoading)
{
    mFakes.mClient.mWatchModes.clear();
    Enter(kStateLogin);
    // Mode 0 resets the watch and mode 1 then looks for a lost connection, so the reset has to
    // come first.
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1}));
    EXPECT_GE(mFakes.mLog.Index("platform.enterLobbyChat"), 0);
    EXPECT_GE(mFakes.mLog.Index("chat.mode 0"), 0);
    EXPECT_FALSE(mFakes.mClient.IsLoadingReleased());
    EXPECT_EQ(mFakes.mWeb.mRequests, std::vector<std::string>{"api.inventory.getPartList"});
    EXPECT_GE(mFakes.mLog.Index("cursor 1003"), 0);
    EXPECT_EQ(mState->GetPhase(), cSpaceshipState::kPhaseWaitForScene);
}

TEST_F(SpaceshipStateTest, TheScreensWaitForTheSceneAndAppearHalfASecondAfterSignIn)
{
    Enter(kStateLogin);
    // Two conditions hold the screens back, the level and the loading hold. Each is left unmet in
    // turn, so that neither can stand in for the other.
    mFakes.mGraphics.mLevelLoaded = false;
    Frame();
    mFakes.mGraphics.mLevelLoaded = true;
    Frame(); // the loading hold is still on
    EXPECT_EQ(mFakes.mLog.Index("ui.collection.create"), -1);
    EXPECT_EQ(mState->GetMapRoomUI(), nullptr);

    mFakes.mClient.ReleaseLoading();
    Frame();
    const int collection = mFakes.mLog.Index("ui.collection.create");
    const int mapRoom = mFakes.mLog.Index("flash.load FE_MM2b.swf MapRoomUI 153");
    const int navigation = mFakes.mLog.Index("flash.load FE_MapNav.swf SpaceshipNavigation 60");
    EXPECT_GE(collection, 0);
    EXPECT_GT(mapRoom, collection);
    EXPECT_GT(navigation, mapRoom);
    EXPECT_EQ(mState->GetPhase(), cSpaceshipState::kPhaseDelay);
    EXPECT_EQ(mFakes.mLog.Index("cursor 1002"), -1);

    // The frame that created the screens takes nothing off the half second. The next two bring it
    // from 0.5 to 0.3 and 0.1, and the third passes zero, so the screens are up 0.6 s after they
    // were created.
    Frame(); // 0.3 s left
    Frame(); // 0.1 s left
    EXPECT_EQ(mState->GetPhase(), cSpaceshipState::kPhaseDelay);
    Frame();
    EXPECT_EQ(mState->GetPhase(), cSpaceshipState::kPhaseScreensUp);
    EXPECT_GE(mFakes.mLog.Index("cursor 1002"), 0);
    EXPECT_GE(mFakes.mLog.Index("graphics.effect 3 off"), 0);
    // Four frames have run since the collection was created, counting that one, so it is updated
    // during the delay too and not just once the screens are up.
    EXPECT_GE(mFakes.mLog.Count("ui.collection.update"), 4u);
}

TEST_F(SpaceshipStateTest, EnteringFromAnyOtherStateSkipsTheDelay)
{
    Enter(kStateArenaRoundResults);
    mFakes.mClient.ReleaseLoading();
    Frame();
    EXPECT_EQ(mState->GetPhase(), cSpaceshipState::kPhaseScreensUp);
    EXPECT_GE(mFakes.mLog.Index("cursor 1002"), 0);
    // Turning this effect off belongs to the end of the delay, so an entry that skips the delay
    // must not do it.
    EXPECT_EQ(mFakes.mLog.Index("graphics.effect 3 off"), -1);
}

TEST_F(SpaceshipStateTest, ReturningFromTheEditorMovesFromTheEditorRoom)
{
    Enter(kStateEditor);
    // Leaving for the editor does not leave the lobby chat, so coming back must not enter it a
    // second time.
    EXPECT_EQ(mFakes.mLog.Index("platform.enterLobbyChat"), -1);
    EXPECT_EQ(LastCamera(), "00000108"); // editor to collection
    mState->OnExit(kStateSpaceship, kStateLogin);

    GetSpaceshipScene() = cSpaceshipScene();
    SetStep(2000);
    Enter(kStateEditor);
    EXPECT_EQ(LastCamera(), "00000109"); // editor to map
}

TEST_F(SpaceshipStateTest, TheArenaResultsRoomIsUsedByTheNextEntryOnly)
{
    Enter(kStateLogin);
    mState->OnExit(kStateSpaceship, kStateArenaLobby);
    // The request arrives after OnExit, so its handler has to stay registered between visits. Room
    // 3 then takes precedence over room 1, which step 9000 would give.
    RequestRoom(3);
    EXPECT_EQ(mState->GetRequestedRoom(), 3);
    mFakes.mSimulator.mActive = 0; // the first flight has ended
    GetSpaceshipScene().SetRoom(2);
    Enter(kStateArenaRoundResults);
    EXPECT_EQ(LastCamera(), "00000107"); // map to editor
    EXPECT_EQ(mState->GetRequestedRoom(), 0);
    mState->OnExit(kStateSpaceship, kStateLogin);

    // Zero stands for no request, so the entry below falls back to the room of the new player
    // step.
    RequestRoom(0);
    GetSpaceshipScene() = cSpaceshipScene();
    Enter(kStateArenaRoundResults);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), 1);
}

TEST_F(SpaceshipStateTest, ARoomOutsideTheShipChangesNothing)
{
    Enter(kStateLogin);
    mState->OnExit(kStateSpaceship, kStateArenaLobby);
    RequestRoom(7);
    // The first entry has already played a camera; unless the log is cleared, LastCamera would
    // return that one and not "".
    mFakes.mLog.Clear();
    Enter(kStateArenaRoundResults);
    EXPECT_EQ(GetSpaceshipScene().GetRoom(), 1);
    EXPECT_EQ(LastCamera(), "");
}

TEST_F(SpaceshipStateTest, ThePartListMessageRebuildsTheInventoryWhileTheStateIsCurrent)
{
    Enter(kStateLogin);
    // The message is sent without a body, so the handler may not read fields from it.
    mServer.Send(cSpaceshipState::kMsgPartListStored, nullptr);
    EXPECT_EQ(mFakes.mLog.Count("ui.inventory.rebuild"), 1u);
    mState->OnExit(kStateSpaceship, kStateArenaLobby);
    mServer.Send(cSpaceshipState::kMsgPartListStored, nullptr);
    EXPECT_EQ(mFakes.mLog.Count("ui.inventory.rebuild"), 1u);
}

TEST_F(SpaceshipStateTest, LeavingDestroysTheScreensAndKeepsTheSceneOnlyForStatesThatShareIt)
{
    const struct
    {
        int32_t next;
        bool shown;
        bool leavesChat;
    } kCases[] = {
        {kStatePreDungeon, true, true},
        {kStateChainVoting, true, true},
        {kStateLogin, false, true},
        {kStateEditor, false, false},
    };
    mFakes.mPlatform.mConnected = true; // the lobby chat is left only over a live connection
    for (const auto& c : kCases)
    {
        GetSpaceshipScene() = cSpaceshipScene();
        // A flight still active from the previous row would get in the way of this row's entry.
        mFakes.mSimulator.mActive = 0;
        // Entering from game over skips the delay after sign-in, so a single frame is enough to
        // create the screens.
        Enter(kStateGameOver);
        mFakes.mClient.ReleaseLoading();
        Frame();
        ASSERT_NE(mState->GetNavigationUI(), nullptr);
        mFakes.mLog.Clear();
        // The hold is taken again so that the release checked below can only come from OnExit.
        mFakes.mClient.HoldLoading();
        mState->OnExit(kStateSpaceship, c.next);
        EXPECT_TRUE(mFakes.mClient.IsLoadingReleased());
        EXPECT_GE(mFakes.mLog.Index("blocks.cancel 0609b763"), 0);
        EXPECT_GE(mFakes.mLog.Index("client.saveDecks"), 0);
        EXPECT_GE(mFakes.mLog.Index("ui.collection.destroy"), 0);
        EXPECT_GE(mFakes.mLog.Index("flash.unload MapRoomUI"), 0);
        EXPECT_GE(mFakes.mLog.Index("flash.unload SpaceshipNavigation"), 0);
        EXPECT_EQ(mState->GetMapRoomUI(), nullptr);
        EXPECT_EQ(mFakes.mLog.Index("platform.leaveLobbyChat") >= 0, c.leavesChat) << c.next;
        EXPECT_EQ(mFakes.mLog.Index("chat.mode 1") >= 0, c.leavesChat) << c.next;
        EXPECT_EQ(GetSpaceshipScene().IsShown(), c.shown) << c.next;
    }
    // Without a live connection the lobby chat is not left.
    mFakes.mPlatform.mConnected = false;
    Enter(kStateGameOver);
    mFakes.mLog.Clear();
    mState->OnExit(kStateSpaceship, kStateLogin);
    EXPECT_EQ(mFakes.mLog.Index("platform.leaveLobbyChat"), -1);
    EXPECT_GE(mFakes.mLog.Index("chat.mode 1"), 0);
}

TEST_F(SpaceshipStateTest, WhileTheMachineShutsDownEntryStopsAfterTheBaseSteps)
{
    mMachine.Shutdown();
    mFakes.mClient.mWatchModes.clear();
    Enter(kStateLogin);
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(GetSpaceshipScene().IsShown());
    EXPECT_TRUE(mFakes.mWeb.mRequests.empty());
    // The message goes unanswered because the entry stopped before the state began to act on it.
    mServer.Send(cSpaceshipState::kMsgPartListStored, nullptr);
    EXPECT_EQ(mFakes.mLog.Count("ui.inventory.rebuild"), 0u);
}

TEST_F(SpaceshipStateTest, TheRoomRequestIsRegisteredOnceAndGoneAfterShutdown)
{
    const uint32_t before = mServer.GetHandlerCount(cSpaceshipState::kMsgRequestRoom);
    for (int visit = 0; visit < 3; ++visit)
    {
        Enter(kStateLogin);
        mState->OnExit(kStateSpaceship, kStateArenaLobby);
    }
    // The handler may be registered by Init or by the first entry: the count before is then 1 or
    // 0, and the larger of it and 1 allows for both. A handler added on each visit would give 3.
    EXPECT_LE(mServer.GetHandlerCount(cSpaceshipState::kMsgRequestRoom), std::max(before, 1u));
    EXPECT_GE(mServer.GetHandlerCount(cSpaceshipState::kMsgRequestRoom), 1u);
    RequestRoom(3);
    EXPECT_EQ(mState->GetRequestedRoom(), 3);
    mState->Shutdown();
    mState.reset();
    EXPECT_EQ(mServer.GetHandlerCount(cSpaceshipState::kMsgRequestRoom), 0u);
    // A handler left behind would be called on the deleted state here.
    RequestRoom(3);
}

} // namespace

// The pre-dungeon state over the fake neighbours: its phases from the game server's connection
// to the game start, the progress it reports, the wait for the block data manager, the wait
// for every player, the camera flight and fade, the replay path and the arena countdown.

#include "app/shell/states/PreDungeonState.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NamedObjects.h"
#include "app/shell/AppFramework.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "app/shell/states/tests/support/ShipTestScope.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "src/online/GameServerMessageIds.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The status update's fields: local index 0, the status and the float's bits, little-endian.
Bytes Status(uint8_t status, uint32_t floatBits)
{
    // The message is nine bytes: the float starts at byte 5, after three zeros behind the status.
    // Status(2, kHalf) is 0 2 0 0 0 00 00 00 3F.
    return {0,
            status,
            0,
            0,
            0,
            uint8_t(floatBits),
            uint8_t(floatBits >> 8),
            uint8_t(floatBits >> 16),
            uint8_t(floatBits >> 24)};
}
// Bits of the floats the tests expect, worked out by hand.
constexpr uint32_t kOneThird = 0x3EAAAAAB;
// One half is 2 to the power -1: the exponent field holds 126 and the fraction bits are zero.
constexpr uint32_t kHalf = 0x3F000000;
constexpr uint32_t kOne = 0x3F800000;

// Counts launches instead of noting that one came, so a launch repeated in later frames would
// show.
struct cLaunchListener final : INamedObject
{
    void OnLevelLaunch() override { ++mCalls; }
    int mCalls = 0;
};

// The state runs over fakes and a clock that moves only by hand, one Frame at a time. Phases do
// not run in numeric order: 0, 1 and 2 lead to 4, the wait for all players, then 3, the camera
// flight, and on to 5, 6, 7 and 8.
class PreDungeonStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFakes.mClient.mpMachine = &mMachine;
        // The local player (index 0) owns creatures 11 and 12, player 1 creature 21 and 22
        // (22 without its asset, so it does not count).
        cFakeClientSimulator::Player local;
        local.mIndex = 0;
        local.mCreatureIds[0] = 11;
        local.mCreatureIds[1] = 12;
        local.mAssets[0] = local.mAssets[1] = Asset();
        cFakeClientSimulator::Player other;
        other.mIndex = 1;
        other.mCreatureIds[0] = 21;
        other.mCreatureIds[2] = 22;
        other.mAssets[0] = Asset();
        mFakes.mSimulator.mPlayers = {local, other};
        // Download status 0 means still running, 1 failed and 2 done; tests move the state on by
        // changing it.
        mFakes.mClient.mDownloadStatus = 0;
        // The framework is global to the process, so the earlier one is kept and put back in
        // TearDown.
        mPreviousFramework = GetAppFramework();
        SetAppFramework(&mFramework);
        mState.Init(&mMachine);
    }
    void TearDown() override
    {
        // A test may have left the state already, as the entry test does, so OnExit has to bear a
        // second call.
        mState.OnExit(kStatePreDungeon, kStateLogin);
        mState.Shutdown();
        // A listener is a local of its test, so its address must not stay registered for later
        // tests.
        RegisterNamedObject("launch", nullptr);
        SetAppFramework(mPreviousFramework);
        // The property list outlives the fixture; left set, the wait would hold later tests in the
        // creature phase.
        AppPropertyList().RemoveProperty(cPreDungeonState::kPropertyWaitForBlockData);
    }

    // Only tells "there" from "not there": the pointer leads to an int and must not be
    // dereferenced as an asset.
    OV::cAsset* Asset() { return reinterpret_cast<OV::cAsset*>(&mAssetStandIn); }
    void Enter() { mState.OnEnter(kStateSpaceship, kStatePreDungeon); }
    void Frame()
    {
        // The scene moves first, so PostUpdate sees where the camera stands in this same frame.
        GetSpaceshipScene().Update();
        mState.PostUpdate();
    }
    // The status updates sent since the last call.
    std::vector<Bytes> TakeStatuses()
    {
        std::vector<Bytes> out;
        for (const auto& sent : mFakes.mTransport.mSent)
            if (sent.mFamily == kGmsPlayerStatusUpdate)
                out.push_back(sent.mBytes);
        // Drops every sent message, not only the status updates, so messages of other families
        // must be checked before this call.
        mFakes.mTransport.mSent.clear();
        return out;
    }
    // Runs the state to the given phase with downloads done and every player ready.
    void RunToPhase(int32_t phase)
    {
        mFakes.mClient.mDownloadStatus = 2;
        for (auto& player : mFakes.mSimulator.mPlayers)
            player.mReady = true;
        // The phase is compared for equality after each frame, so a phase that begins and ends
        // within one frame is missed and the assertion below fails. Ten frames bound the loop;
        // time does not pass in it, so going beyond the fade needs the clock advanced first.
        for (int frame = 0; frame < 10 && mState.GetPhase() != phase; ++frame)
            Frame();
        ASSERT_EQ(mState.GetPhase(), phase);
    }

    cSpaceshipTuningFolder mTuning;
    cFakeNeighbours mFakes;
    // Takes a reference into mFakes, as mMachine does, so both must be declared after it: members
    // are built in declaration order.
    cShipTestScope mShip{mFakes.mSimulator};
    Zo::Messaging::MessageServer& mServer = mShip.mServer;
    cRequestRecordingMachine mMachine{mFakes.mLog};
    cAppFramework mFramework;
    void* mPreviousFramework = nullptr;
    cPreDungeonState mState;
    int mAssetStandIn = 0;
    Zo::Time::cManualClock mClock;
    // Declared after mClock so that it is destroyed first and does not outlast the clock it puts
    // in use.
    Zo::Time::cScopedClock mUseClock{mClock};
};

// The map room has to be on show before Enter, as the flight to the planet room plays only for a
// visible scene. Leaving for the level undoes the registration and the cursor but keeps the scene.
TEST_F(PreDungeonStateTest, EntryFliesToThePlanetRoomAndListensForTheArenaCountdown)
{
    ASSERT_TRUE(GetSpaceshipScene().Show(false, cSpaceshipScene::kRoomMap, 0));
    mFakes.mSimulator.mActive = 0;
    mFakes.mClient.mWatchModes.clear();
    Enter();
    EXPECT_GE(mFakes.mLog.Index("ui.state.reset"), 0);
    EXPECT_GE(mFakes.mLog.Index("spline.play 0000010a"), 0); // map to planet
    EXPECT_GE(mFakes.mLog.Index("transport.register 152"), 0);
    EXPECT_GE(mFakes.mLog.Index("cursor 1003"), 0);
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1}));

    // Sub-message 9 carries the countdown; a short one and other sub-messages are ignored.
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsArenaGameGMSMsgs, {9, 0x00, 0x00, 0x48, 0x41}));
    EXPECT_EQ(mFakes.mUI.mArenaCountdown, 12.5f);
    mFakes.mTransport.Deliver(kGmsArenaGameGMSMsgs, {9, 0x00, 0x00});
    mFakes.mTransport.Deliver(kGmsArenaGameGMSMsgs, {8, 0x00, 0x00, 0x80, 0x3F});
    EXPECT_EQ(mFakes.mUI.mArenaCountdown, 12.5f);

    mState.OnExit(kStatePreDungeon, kStateInLevel);
    EXPECT_GE(mFakes.mLog.Index("transport.unregister 152"), 0);
    EXPECT_GE(mFakes.mLog.Index("cursor 1002"), 0);
    EXPECT_TRUE(GetSpaceshipScene().IsShown()); // left to the next state
}

// Phase 0 lasts as long as the connection is down, and the first frame with it ends the phase.
TEST_F(PreDungeonStateTest, WithoutTheGameServerTheStateWaits)
{
    mFakes.mTransport.mConnected = false;
    Enter();
    EXPECT_EQ(mFakes.mLog.Index("transport.register 152"), -1);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mState.GetPhase(), 0);
    mFakes.mTransport.mConnected = true;
    Frame();
    EXPECT_EQ(mState.GetPhase(), 1);
}

// Downloads fill the first half of the bar: of the three creatures that count two have arrived,
// and 2 / 3 / 2 is one third. With all three it is one half, and only the finished download status
// raises it to 1.
TEST_F(PreDungeonStateTest, DownloadProgressGoesOutOnlyWhenItChanges)
{
    mFakes.mClient.mPendingDownloads = {12};
    Enter();
    Frame(); // connected
    Frame(); // 2 of 3 x 2 creatures have arrived
    EXPECT_EQ(TakeStatuses(), std::vector<Bytes>{Status(2, kOneThird)});
    Frame();
    EXPECT_TRUE(TakeStatuses().empty());
    // The stored value is what the next fraction is compared with. A difference of 0.00001 is
    // below 2^-16, about 0.000015, so nothing is sent.
    mFakes.mSimulator.mPlayers[0].mProgress = 1.0f / 3.0f + 1e-5f; // within 2^-16
    Frame();
    EXPECT_TRUE(TakeStatuses().empty());
    mFakes.mClient.mPendingDownloads.clear();
    Frame();
    EXPECT_EQ(TakeStatuses(), std::vector<Bytes>{Status(2, kHalf)});
    EXPECT_EQ(mFakes.mSimulator.mPlayers[0].mProgress, 0.5f);

    mFakes.mClient.mDownloadStatus = 2;
    Frame();
    EXPECT_EQ(TakeStatuses().front(), Status(2, kOne));
    EXPECT_GE(mFakes.mLog.Index("blocks.cancel 0609b763"), 0);
    EXPECT_EQ(mState.GetPhase(), 2);
}

// The failure asks the platform to leave but does not stop the phases: the state still goes on to
// phase 2, without reporting a finished download.
TEST_F(PreDungeonStateTest, AFailedDownloadLeavesTheGameTowardsTheSpaceshipAndCarriesOn)
{
    Enter();
    Frame();
    mFakes.mClient.mDownloadStatus = 1;
    Frame();
    EXPECT_GE(mFakes.mLog.Index("platform.leave 2"), 0);
    EXPECT_TRUE(TakeStatuses().empty());
    EXPECT_EQ(mState.GetPhase(), 2);
}

// The property is not set, so neither the queued block data nor the creature still pending in the
// graphics holds the phase.
TEST_F(PreDungeonStateTest, WithoutTheBlockDataWaitTheCreaturePhaseLastsOneFrame)
{
    mFakes.mBlockData.mQueuedWork = true; // not waited for
    mFakes.mGraphics.mPendingCreatures = {12};
    Enter();
    mFakes.mClient.mDownloadStatus = 2;
    Frame();
    Frame();
    ASSERT_EQ(mState.GetPhase(), 2);
    // Removes the download phase's messages, so that the list compared below comes from a single
    // frame.
    TakeStatuses();
    Frame();
    EXPECT_GE(mFakes.mLog.Index("graphics.request 11 high"), 0);
    EXPECT_GE(mFakes.mLog.Index("graphics.request 21 high"), 0);
    // This creature has no asset, so it is neither requested nor counted, and the total stays 3.
    EXPECT_EQ(mFakes.mLog.Index("graphics.request 22 high"), -1);
    // 2 of 3 creatures loaded (the downloads' 1.0 went out without being stored).
    EXPECT_EQ(TakeStatuses(), (std::vector<Bytes>{Status(2, 0x3F2AAAAB), Status(4, kOne)}));
    EXPECT_GE(mFakes.mLog.Index("render.clear 25 2"), 0);
    EXPECT_GE(mFakes.mLog.Index("graphics.releaseIdle"), 0);
    EXPECT_EQ(mFakes.mLog.Count("graphics.prepare"), 3u);
    // Reached within the same frame that requested the creatures.
    EXPECT_EQ(mState.GetPhase(), 4);
}

// The same queued work as in the test before, now with the property set: phase 2 lasts until the
// queue is empty, however many frames pass.
TEST_F(PreDungeonStateTest, TheBlockDataWaitHoldsTheCreaturePhaseAndMarksTheFrameworkBusy)
{
    AppPropertyList().SetBool(cPreDungeonState::kPropertyWaitForBlockData, true);
    mFakes.mBlockData.mQueuedWork = true;
    Enter();
    mFakes.mClient.mDownloadStatus = 2;
    Frame();
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(mState.GetPhase(), 2);
    EXPECT_GE(mFakes.mLog.Index("render.set 25 2"), 0);
    EXPECT_TRUE(mFramework.IsBusy());
    mFramework.SetBusy(false);
    EXPECT_FALSE(mFramework.IsBusy()); // made busy once, not once per frame
    // Puts back the mark the state believes it holds, as it will release it once the queue is
    // empty.
    mFramework.SetBusy(true);

    // One frame without queued work does it all: the busy mark and the render flag go and the
    // phase moves on.
    mFakes.mBlockData.mQueuedWork = false;
    Frame();
    EXPECT_FALSE(mFramework.IsBusy());
    EXPECT_GE(mFakes.mLog.Index("render.clear 25 2"), 0);
    EXPECT_EQ(mState.GetPhase(), 4);
}

// Walks the whole way with a visible scene and a clock under control, so each wait is seen to hold
// before its condition is met and to end once it is.
TEST_F(PreDungeonStateTest, TheSlowestPlayerHoldsTheLaunchThenTheCameraFliesAndTheScreenFades)
{
    cLaunchListener listener;
    RegisterNamedObject("launch", &listener);
    ASSERT_TRUE(GetSpaceshipScene().Show(false, cSpaceshipScene::kRoomMap, 0));
    mFakes.mSimulator.mActive = 0;
    Enter();
    mFakes.mSimulator.mActive = 0;
    mFakes.mClient.mDownloadStatus = 2;
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ASSERT_EQ(mState.GetPhase(), 4);
    // One ready player is not enough; the camera must not leave while another still loads.
    mFakes.mSimulator.mPlayers[0].mReady = true;
    Frame();
    EXPECT_EQ(mState.GetPhase(), 4);
    EXPECT_EQ(mFakes.mLog.Index("spline.play 0000010b"), -1);

    mFakes.mSimulator.mPlayers[1].mReady = true;
    Frame();
    EXPECT_GE(mFakes.mLog.Index("spline.play 0000010b"), 0); // planet to game
    EXPECT_EQ(mState.GetPhase(), 3);
    Frame(); // the camera starts
    EXPECT_EQ(mFakes.mLog.Index("graphics.fade 2 1.0"), -1);
    Frame(); // and ends
    Frame();
    EXPECT_GE(mFakes.mLog.Index("graphics.fade 2 1.0"), 0);
    EXPECT_EQ(mState.GetPhase(), 5);
    // The clock has stood still since the fade began, so frames alone must not launch the level.
    // After the 1000 milliseconds below, matching the fade's 1.0, the launch comes once and the
    // scene is hidden.
    Frame();
    EXPECT_EQ(listener.mCalls, 0);
    mClock.AdvanceMilliseconds(1000);
    Frame();
    EXPECT_EQ(listener.mCalls, 1);
    EXPECT_FALSE(GetSpaceshipScene().IsShown());
    EXPECT_EQ(mState.GetPhase(), 6);

    Frame();
    EXPECT_EQ(mState.GetPhase(), 6); // no level yet
    mFakes.mClient.mHasPendingLevel = true;
    // Set before the level starts, or phase 7 could pass before the test sees it.
    mFakes.mGraphics.mLevelLoaded = false;
    Frame();
    EXPECT_GE(mFakes.mLog.Index("client.startLevel 7 8"), 0);
    // Leaves the final status 8 as the only update to compare after the level has loaded.
    TakeStatuses();
    Frame();
    EXPECT_EQ(mState.GetPhase(), 7);
    mFakes.mGraphics.mLevelLoaded = true;
    Frame();
    EXPECT_EQ(TakeStatuses(), std::vector<Bytes>{Status(8, kOne)});
    EXPECT_GE(mFakes.mLog.Index("client.gameStart"), 0);
    EXPECT_EQ(mState.GetPhase(), 8);
    Frame();
    EXPECT_EQ(mFakes.mLog.Index("client.update"), -1); // only replays update here
}

// Show is not called, so there is no camera to wait for: the state gets from entry to phase 5
// without playing either spline.
TEST_F(PreDungeonStateTest, AHiddenSceneSkipsBothCameraMoves)
{
    Enter();
    RunToPhase(5);
    EXPECT_EQ(mFakes.mLog.Index("spline.play 0000010a"), -1);
    EXPECT_EQ(mFakes.mLog.Index("spline.play 0000010b"), -1);
}

// A replay needs no connection to leave phase 0. Its progress counts the replay's own list, 4
// creatures with 1 pending giving 0.75, and the players' creatures are not requested from the
// graphics.
TEST_F(PreDungeonStateTest, AReplayFetchesItsOwnCreaturesAndPlaysOnAfterTheStart)
{
    mFakes.mTransport.mConnected = false;
    mFakes.mClient.mReplaying = true;
    mFakes.mClient.mReplayCreatures = 4;
    mFakes.mClient.mReplayCreaturesPending = 1;
    // Starts away from 0, so the check below proves that the state wrote the 0 itself.
    mFakes.mSimulator.mPlayers[0].mProgress = 0.5f;
    mFakes.mClient.mPendingDownloads = {11, 12, 21};
    Enter();
    Frame();
    EXPECT_GE(mFakes.mLog.Index("client.replayAssets"), 0);
    EXPECT_EQ(mState.GetPhase(), 1);
    Frame(); // the fraction is 0 during a replay
    EXPECT_EQ(mFakes.mSimulator.mPlayers[0].mProgress, 0.0f);
    mFakes.mClient.mDownloadStatus = 2;
    Frame();
    mFakes.mTransport.mSent.clear();
    Frame(); // 3 of 4 from the replay's list
    EXPECT_EQ(mFakes.mSimulator.mPlayers[0].mProgress, 0.75f);
    EXPECT_EQ(mFakes.mLog.Index("graphics.request 11 high"), -1);
    RunToPhase(5);
    // RunToPhase moves no time, so without this the state would stay in the fade and the run to
    // phase 8 would fail.
    mClock.AdvanceMilliseconds(1000);
    // No pending level is set up: a replay starts its own level instead of waiting for one.
    RunToPhase(8);
    EXPECT_GE(mFakes.mLog.Index("client.startReplayLevel"), 0);
    Frame();
    Frame();
    // One update per frame, and none before phase 8 was reached.
    EXPECT_EQ(mFakes.mLog.Count("client.update"), 2u);
}

} // namespace

namespace {

// The fade and the level load are both waited for through the graphics service. With that pointer
// null the state must pass both waits, so phase 8 is reached although the clock is not advanced.
TEST_F(PreDungeonStateTest, WithoutGameGraphicsTheReplayStillReachesItsGameStart)
{
    mFakes.mTransport.mConnected = false;
    mFakes.mClient.mReplaying = true;
    Enter();
    // Nothing draws: no fade to wait for and no level graphics that would ever load.
    gNeighbourServices.mGameGraphics = nullptr;
    mFakes.mClient.mDownloadStatus = 2;
    for (auto& player : mFakes.mSimulator.mPlayers)
        player.mReady = true;
    // The loop is bounded, so a wait that does not end shows as a failed phase check instead of a
    // hanging test.
    for (int frame = 0; frame < 20 && mState.GetPhase() != 8; ++frame)
        Frame();
    EXPECT_EQ(mState.GetPhase(), 8);
    EXPECT_GE(mFakes.mLog.Index("client.startReplayLevel"), 0);
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("client.update"), 1u);
    // The pointer is global and has to be put back before TearDown. The checks above are EXPECT,
    // not ASSERT, so a failing one still lets this line run.
    gNeighbourServices.mGameGraphics = &mFakes.mGraphics;
}

} // namespace

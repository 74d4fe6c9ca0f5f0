// The sign-in state against the scripted online platform: the steps from connecting to the
// fade, the account reply and the connection-ready message in either order, the rejoin of a
// game in progress, the game server's reconnect message, a second sign-in in one run and the
// session telemetry.

#include "app/kernel/DirectPropertyList.h"
#include "app/shell/states/AccountDataIntake.h"
#include "app/shell/states/LoginState.h"
#include "app/shell/states/LoginUI.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "app/kernel/AppLog.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/OnlineObject.h"
#include "web/AccountReply.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the caller's vector. Together with NoAsset, which finds no asset for an id, it
// lets the login state run without asset data.
void NoNouns(std::vector<OV::cAsset*>&) {}
OV::cAsset* NoAsset(uint32_t)
{
    return nullptr;
}

// The reconnect message's transport id in the fake transport (family + 100).
const std::string kReconnectId = std::to_string(kGmsReconnectPlayer + 100);

// Runs the login state inside a real state machine, with its neighbours faked and time moved by
// hand. A test advances it with Frame() and feeds it through the message server, the fake
// transport and the movie's callbacks.
class LoginStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two queries and the message server are global, so they are installed before the
        // state is entered and put back in TearDown.
        SetHeroAssetQueries(&NoNouns, &NoAsset);
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mFakes.mClient.mpMachine = &mMachine;
        // Has to be set before the state is entered, as entering starts the platform. After three
        // frames the state is still in kStepWaitConnected; the fourth one moves it on.
        mFakes.mPlatform.mFramesToConnect = 3;
        mMachine.Start();
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
        // SetNextState only records the wish; the change happens here. No Update has run yet, so a
        // test starts with the state entered but none of its steps taken.
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), kStateLogin);
    }
    void TearDown() override
    {
        // Goes first, so that the states leave while the message server and the asset queries are
        // still installed.
        mMachine.Shutdown();
        // The property list is shared by the whole program; a value left there would decide the
        // rejoin in a later test.
        AppPropertyList().RemoveProperty(cLoginState::kPropertyAllowRejoin);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        SetHeroAssetQueries(nullptr, nullptr);
    }
    // Gives the login state even when another one is current, so a test can still look at it after
    // the change to the spaceship.
    cLoginState& State() { return *static_cast<cLoginState*>(mMachine.GetState(kStateLogin)); }
    // One frame as the game mode drives it, the online service's side first.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The platform goes first so that the state sees its news in the same frame. Pending
            // changes are applied before Update, so a change asked for during one frame takes
            // effect at the start of the next.
            mFakes.mPlatform.Frame();
            mMachine.ApplyPendingChange();
            mMachine.Update();
            mMachine.PostUpdate();
        }
    }
    void SendAccount(const cAccountReply& reply)
    {
        auto* message = new OV::MessageBasicRC(kMessageAccountDataReceived);
        // The message carries the address of the reply and not a copy, so the reply has to live
        // until Send returns. The handlers have run by then, which is why tests can check the
        // result without a frame.
        message->SetPointer(0, const_cast<cAccountReply*>(&reply));
        message->AddRef();
        mServer.Send(kMessageAccountDataReceived, message);
        message->Release();
    }
    void SendOnlineReady()
    {
        auto* message = new OV::MessageBasicRC(kMessageOnlineConnectionReady);
        message->AddRef();
        mServer.Send(kMessageOnlineConnectionReady, message);
        message->Release();
    }
    // Connected, the player logged in and the reconnect callback registered: step 2.
    void SignIn()
    {
        // Four frames bring the connection and the start of the login, the fifth registers the
        // reconnect callback. A failed ASSERT in this helper leaves only the helper, and the
        // calling test runs on.
        Frame(5);
        ASSERT_TRUE(State().GetScreen());
        ASSERT_TRUE(mFakes.mUI.Flash().CallCallback("HarloLoginScreen.OnLoginClicked", {u"wren", u"pw"}));
        Frame(2);
        ASSERT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
        ASSERT_TRUE(mFakes.mPlatform.mLoggedIn);
    }
    // The account is filled in for a failed reply too, so a test can show that a failure stores
    // nothing even when data is present. Game id 0 stands for an account that is in no game.
    static cAccountReply Reply(bool success, int32_t gameId = 0)
    {
        cAccountReply reply;
        reply.mSuccess = success;
        reply.mAccount.mId = 0x1122334455ull;
        reply.mAccount.mXp = 1234;
        reply.mAccount.mLevel = 7;
        reply.mAccount.mCurrentGameId = gameId;
        return reply;
    }
    void AllowRejoin(bool allow) { AppPropertyList().SetProperty(cLoginState::kPropertyAllowRejoin, ZoVariant(allow)); }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the clock still exists.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cFakeNeighbours mFakes;
    // Declared last and so destroyed first, before the fakes and the message server that its
    // states work with.
    cStateMachine mMachine;
};

TEST_F(LoginStateTest, EnteringSetsTheSceneAndConnects)
{
    // No frame has run here, so these lines come from entering alone. Index gives a line's
    // position in the log, and a negative number fails the check as a missing line.
    for (const char* line : {"client.mixOn b6755dd6", "ui.destroySignedIn", "graphics.resetFade", "graphics.effect 3 on",
                             "platform.init", "flash.load LoginScreen.swf HarloLoginScreen 225"})
        EXPECT_GE(mFakes.mLog.Index(line), 0) << line;
    EXPECT_LT(mFakes.mLog.Index("graphics.effect 3 on"), mFakes.mLog.Index("platform.init"));
    EXPECT_NE(State().GetScreen(), nullptr);
}

// The frame counts are part of what is checked: a step moves on in a frame's update and not at the
// moment its condition comes true.
TEST_F(LoginStateTest, ASignInRunsFromConnectingToTheSpaceship)
{
    Frame(3); // still connecting
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitConnected);
    EXPECT_EQ(mFakes.mLog.Count("platform.startLogin"), 0u);
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("platform.startLogin"), 1u);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitDispatcher);
    Frame();
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
    EXPECT_EQ(mFakes.mLog.Count("transport.register " + kReconnectId), 1u);

    ASSERT_TRUE(mFakes.mUI.Flash().CallCallback("HarloLoginScreen.OnLoginClicked", {u"wren", u"pw"}));
    EXPECT_TRUE(State().GetScreen()->HoldsPassword());
    Frame(2);
    EXPECT_TRUE(mFakes.mPlatform.mLoggedIn);
    EXPECT_FALSE(State().GetScreen()->HoldsPassword()); // handed on, then wiped
    EXPECT_EQ(mFakes.mSharing.mAccounts.size(), 1u);

    const cAccountReply reply = Reply(true);
    SendAccount(reply);
    SendOnlineReady();
    // A good reply puts the loading on hold at once, before the next frame. The state then stays
    // in kStepWaitLoading until mLoadingReleased is set below.
    EXPECT_EQ(mFakes.mLog.Count("client.holdLoading"), 1u);
    Frame(); // both flags set: no rejoin
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitLoading);
    Frame(3); // the creatures' assets are loading
    EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 0u);
    mFakes.mClient.mLoadingReleased = true;
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 1u);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitFade);
    // Checks both sides of the one-second fade: after 999 ms no change is pending, and one more
    // millisecond makes it 1000 and asks for the spaceship.
    mClock.AdvanceMilliseconds(999);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateNone);
    mClock.AdvanceMilliseconds(1);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateSpaceship);

    // Cleared so that the counts below cover only the exit, which happens when the next frame
    // applies the pending change.
    mFakes.mLog.Clear();
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateSpaceship);
    EXPECT_EQ(State().GetScreen(), nullptr);
    for (const char* line : {"flash.unload HarloLoginScreen", "client.mixOff b6755dd6 0", "ui.createSignedIn"})
        EXPECT_EQ(mFakes.mLog.Count(line), 1u) << line;
    // The fake transport is connected in this test, so leaving the state is enough to unregister
    // the callback.
    EXPECT_EQ(mFakes.mLog.Count("transport.unregister " + kReconnectId), 1u);
    EXPECT_EQ(mFakes.mWeb.mEvents.back(), "TARN_local_UI_TIME_STOP TARN_UI_TIME_LOGIN");
}

TEST_F(LoginStateTest, AnAccountBeforeTheConnectionWaitsForBoth)
{
    const cAccountReply reply = Reply(true);
    SignIn();
    SendAccount(reply);
    // Two frames with the account alone show that the step holds, and is not merely one frame
    // late.
    Frame(2);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
    SendOnlineReady();
    Frame();
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitLoading);
}

TEST_F(LoginStateTest, AConnectionBeforeTheAccountWaitsForBoth)
{
    // Arrives while the state is still waiting for the platform, so it has to be remembered across
    // the earlier steps.
    SendOnlineReady();
    SignIn();
    Frame(2);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
    const cAccountReply reply = Reply(false); // a failed reply counts as received
    SendAccount(reply);
    Frame();
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitLoading);
    EXPECT_EQ(mFakes.mLog.Count("client.holdLoading"), 0u); // nothing stored
    EXPECT_TRUE(mFakes.mWeb.mAccountIds.empty());
}

TEST_F(LoginStateTest, AGoodReplyLogsExperienceThenLevel)
{
    const cAccountReply reply = Reply(true);
    // Sent without any sign-in: the reply is taken in when the message arrives, whatever step the
    // state is in.
    SendAccount(reply);
    EXPECT_TRUE(State().IsAccountReceived());
    EXPECT_EQ(mFakes.mWeb.mAccountIds, std::vector<uint64_t>{0x1122334455ull});
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_PLAYERS_STARTSESSION_XP data=1234",
                                                              "TARN_PLAYERS_STARTSESSION_LEVEL data=7"}));
    EXPECT_EQ(mFakes.mClient.mCatalogs.mAccount.mXp, 1234);
}

TEST_F(LoginStateTest, ARejoinIsTriedOnlyWhenAllowedAndTheAccountIsInAGame)
{
    struct Case
    {
        bool mAllowed;
        int32_t mGameId;
        bool mAccepted;
        int32_t mStep;
    };
    // In order: no game to rejoin, rejoin not allowed, join refused by the platform, join
    // accepted. The refused case still logs "platform.join 77", so it counts as tried although the
    // step goes on to the loading.
    const Case cases[] = {{true, 0, true, cLoginState::kStepWaitLoading},
                          {false, 77, true, cLoginState::kStepWaitLoading},
                          {true, 77, false, cLoginState::kStepWaitLoading},
                          {true, 77, true, cLoginState::kStepWaitRejoin}};
    // One sign-in and one ready message serve all four cases, because a new entry keeps the ready
    // flag and clears only the account.
    SignIn();
    SendOnlineReady();
    for (const Case& c : cases)
    {
        AllowRejoin(c.mAllowed);
        mFakes.mPlatform.mJoinAccepted = c.mAccepted;
        mFakes.mClient.mPhase = kGamePhaseNone;
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin)); // a fresh entry waits for a new account
        // The first of these frames applies the new entry. The platform is already connected, so
        // three frames reach the account step where a first entry took five.
        Frame(3);
        ASSERT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
        mFakes.mLog.Clear();
        const cAccountReply reply = Reply(true, c.mGameId);
        SendAccount(reply);
        // Released in advance, so that loading cannot be what delays the fade. No fade in the
        // coming frame then shows that the step change and the fade take a frame each.
        mFakes.mClient.mLoadingReleased = true;
        Frame();
        EXPECT_EQ(State().GetStep(), c.mStep) << c.mGameId;
        const bool joined = mFakes.mLog.Count("platform.join 77") == 1;
        EXPECT_EQ(joined, c.mAllowed && c.mGameId != 0) << c.mGameId;
        EXPECT_EQ(mFakes.mClient.mPhase, c.mStep == cLoginState::kStepWaitRejoin ? kGamePhaseJoining : kGamePhaseNone);
        EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 0u); // at the earliest on the next frame
        Frame();
        EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), c.mStep == cLoginState::kStepWaitLoading ? 1u : 0u);
    }
}

TEST_F(LoginStateTest, TheLeaveMessageWhileRejoiningLeavesOnceAndWaitsForThePhase)
{
    AllowRejoin(true);
    SignIn();
    SendOnlineReady();
    const cAccountReply reply = Reply(true, 77);
    SendAccount(reply);
    Frame();
    ASSERT_EQ(State().GetStep(), cLoginState::kStepWaitRejoin);
    // Four 0xFF bytes read as -1, which asks to leave the game and names no state.
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsReconnectPlayer, {0xFF, 0xFF, 0xFF, 0xFF}));
    // Three frames but a single leave: the request must not be repeated while the phase is still
    // kGamePhaseLeaving.
    Frame(3);
    EXPECT_EQ(mFakes.mLog.Count("platform.leave 2"), 1u);
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitRejoin);
    // The fake client does not finish leaving by itself. Setting the phase by hand is what lets
    // the state go on to the loading.
    mFakes.mClient.mPhase = kGamePhaseNone;
    Frame();
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitLoading);
}

TEST_F(LoginStateTest, TheReconnectMessageNamesTheStateToEnter)
{
    SignIn();
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsReconnectPlayer, {0x01, 0x00})); // too short: ignored
    EXPECT_EQ(mMachine.GetPendingId(), kStateNone);
    // The first four bytes, lowest first, give 14, the arena lobby's id. The extra 0x99 shows that
    // a longer message is accepted and its tail ignored.
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsReconnectPlayer, {0x0E, 0x00, 0x00, 0x00, 0x99}));
    EXPECT_EQ(mMachine.GetPendingId(), kStateArenaLobby);
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsReconnectPlayer, {0x00, 0x01, 0x00, 0x00})); // 256: no such state
    // The refused id leaves the earlier choice pending and does not clear it.
    EXPECT_EQ(mMachine.GetPendingId(), kStateArenaLobby);
}

TEST_F(LoginStateTest, ASecondEntryKeepsOnlineReadyAndWaitsForANewAccount)
{
    SendOnlineReady();
    const cAccountReply reply = Reply(true);
    SendAccount(reply);
    mFakes.mLog.Clear();
    // Asking for the state that is already current is a full exit and entry, hence one unload and
    // one load of the movie below.
    ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("flash.unload HarloLoginScreen"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("flash.load LoginScreen.swf HarloLoginScreen 225"), 1u);
    EXPECT_TRUE(State().IsOnlineReady());
    // The old reply must not complete the new sign-in. Without this reset the ready flag, which is
    // kept, would let the state pass the account step at once.
    EXPECT_FALSE(State().IsAccountReceived());
    EXPECT_NE(State().GetScreen(), nullptr);
    Frame(6);
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitAccount);
    SendAccount(reply);
    Frame();
    EXPECT_EQ(State().GetStep(), cLoginState::kStepWaitLoading);
}

TEST_F(LoginStateTest, AnAlreadyConnectedPlatformIsNotAskedAgain)
{
    Frame(4);
    ASSERT_TRUE(mFakes.mPlatform.mConnected);
    mFakes.mLog.Clear();
    ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("platform.init"), 0u);
    EXPECT_EQ(mFakes.mLog.Count("platform.connect"), 0u);
    mFakes.mPlatform.mConnected = false; // lost, and not coming back by itself
    // Clearing this flag too rules out an attempt already under way, so the new entry has to ask
    // for the connection itself.
    mFakes.mPlatform.mConnecting = false;
    ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("platform.connect"), 1u);
}

TEST_F(LoginStateTest, ShuttingDownTakesTheReconnectCallbackBackFromTheTransport)
{
    mFakes.mTransport.mConnected = false; // the session is not connected: OnExit keeps it
    SignIn();
    ASSERT_EQ(mFakes.mTransport.mCallbacks.size(), 1u);
    // The callback must go here at the latest, or the transport could call it after the states are
    // gone. TearDown shuts the machine down once more, so Shutdown has to bear a second call.
    mMachine.Shutdown();
    EXPECT_TRUE(mFakes.mTransport.mCallbacks.empty());
}

TEST_F(LoginStateTest, TheProgramsOnlineObjectTakesTheReconnectCallbackAndDeliversToIt)
{
    // The program's online object in place of the fake: game-server message 2 has transport id 2.
    nOrvelNet::cOnlineObject online(false);
    // Replaced before SignIn, so that the callback is registered with this object. It is a local,
    // so the fake transport is put back before the test ends.
    gNeighbourServices.mOnline = &online;
    AppLogCapture(true);
    SignIn();
    EXPECT_TRUE(online.GetTransport().HasMessageHandler(uint8_t(kGmsReconnectPlayer)));
    const uint8_t bytes[] = {0x0E, 0x00, 0x00, 0x00};
    auto* message = new nOrvelNet::cMessage(kGmsReconnectPlayer, bytes, uint32_t(sizeof bytes));
    message->AddRef();
    EXPECT_TRUE(online.GetTransport().Dispatch(uint8_t(kGmsReconnectPlayer), message));
    message->Release();
    EXPECT_EQ(mMachine.GetPendingId(), kStateArenaLobby);
    // Has to happen while the online object exists and is still installed, because the state takes
    // its handler back from it.
    mMachine.Shutdown();
    EXPECT_FALSE(online.GetTransport().HasMessageHandler(uint8_t(kGmsReconnectPlayer)));
    // Neither the registration nor its removal was refused, and the id was mapped.
    EXPECT_TRUE(AppLogLines().empty());
    AppLogCapture(false);
    gNeighbourServices.mOnline = &mFakes.mTransport;
}

} // namespace

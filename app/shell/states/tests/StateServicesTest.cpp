// State services: level exits after the fade, leaving a game once, family callbacks through
// the transport, sub-messages too short for their fields, and the two-byte player messages.

#include "app/shell/states/LevelState.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Calls the state services as plain functions and reads their effects from the fake platform,
// client and transport. The machine is a real one with its real states, reached through the
// client, so requests pass through the actual transition table. A level exit is only noted at
// first and is carried out by later frames once the fade is over, which is why these tests move
// the clock and then run frames. The clock is declared before the machine and so outlives it.
class StateServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
    }
    void TearDown() override { mMachine.Shutdown(); }
    void Reach(int32_t id)
    {
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
        mMachine.ApplyPendingChange();
        if (id != kStateLogin)
        {
            ASSERT_TRUE(mMachine.SetNextState(id));
            mMachine.ApplyPendingChange();
        }
        ASSERT_EQ(mMachine.GetCurrentId(), id);
        mFakes.mLog.Clear();
    }
    void Frame()
    {
        // Changes are applied before the update, so a state asked for during an update is pending
        // at the end of that frame and becomes current in the next one.
        mMachine.ApplyPendingChange();
        mMachine.Update();
        mMachine.PostUpdate();
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};

} // namespace

TEST_F(StateServicesTest, LevelExitLeavingTheGameWaitsForTheFadeAndLeavesOnce)
{
    Reach(kStateInLevel);
    RequestLevelExit(2, true);
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"graphics.fade 2 1.0"}));
    mClock.AdvanceMilliseconds(500);
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("platform.leave 2"), 0u);
    // This brings the total to 1000 ms, the 1.0 in the fade line. Three frames follow because the
    // frames after the first must not ask the platform again.
    mClock.AdvanceMilliseconds(500);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(mFakes.mLog.Count("platform.leave 2"), 1u);
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving);
    EXPECT_EQ(mMachine.GetCurrentId(), kStateInLevel); // the platform's confirmation asks for 2
}

TEST_F(StateServicesTest, LevelExitWithoutLeavingAsksForTheStateAfterTheFade)
{
    Reach(kStateObserver);
    RequestLevelExit(12, false);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    mClock.AdvanceMilliseconds(1000);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), 12);
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), 12);
}

TEST_F(StateServicesTest, LevelExitOutsideALevelActsAtOnce)
{
    Reach(kStateSpaceship);
    RequestLevelExit(2, false); // refused by the table: 2 to 2
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 0u);
    RequestLevelExit(1, true);
    // No frame has run, so the exit did not wait for a fade. Comparing the whole log also shows
    // that the refused request above left no line in it.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"platform.leave 1", "client.phase 4"}));
}

TEST_F(StateServicesTest, LeavingTwiceAsksThePlatformOnce)
{
    LeaveGameToState(2);
    LeaveGameToState(2);
    EXPECT_EQ(mFakes.mLog.Count("platform.leave 2"), 1u);
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving);
    EXPECT_EQ(mFakes.mPlatform.mRefCount, 1); // the reference taken for the call is dropped
}

TEST_F(StateServicesTest, ConnectionDecidesRegistrationAndPlayerMessages)
{
    struct Case
    {
        bool transport, connected, expected;
    };
    // A connection needs both parts; in the last row the connected flag is set but there is no
    // transport to carry it.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}})
    {
        mFakes.mTransport.mHasTransport = c.transport;
        mFakes.mTransport.mConnected = c.connected;
        EXPECT_EQ(IsGameServerConnected(), c.expected);
        mFakes.mTransport.mSent.clear();
        EXPECT_EQ(SendPlayerMessage(kGmsChainPlayerMsgs, 3), c.expected);
        EXPECT_EQ(mFakes.mTransport.mSent.size(), c.expected ? 1u : 0u);
    }
}

TEST_F(StateServicesTest, PlayerMessagesAreTwoBytes)
{
    mFakes.mTransport.mLocalIndex = 2;
    ASSERT_TRUE(SendPlayerMessage(kGmsArenaPlayerMsgs, 7));
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    const cFakeTransport::Sent& sent = mFakes.mTransport.mSent[0];
    EXPECT_EQ(sent.mFamily, 50u);
    // The message id comes first and the local player index second; 7 and 2 differ, so swapped
    // bytes would fail here.
    EXPECT_EQ(sent.mBytes, (std::vector<uint8_t>{7, 2}));
    EXPECT_EQ(sent.mPriority, 1);
    EXPECT_EQ(sent.mReliability, 3);
    EXPECT_EQ(sent.mChannel, 0);
}

namespace {

// A family with one sub-message (id 1) of a 32-bit field.
struct Received
{
    std::vector<uint32_t> mValues;
};
// The handlers are plain function pointers and cannot capture anything, so the values go to a
// global that the test empties first.
Received gReceived;

void OnValue(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    uint32_t value = 0;
    message.Read(&value, 4, context);
    gReceived.mValues.push_back(value);
}

// The second number is the size of the fields in bytes, without the id byte in front of them.
const cSubMessageEntry kFamily[] = {{1, 4, &OnValue}};

void OnFamily(cState* target, nOrvelNet::cMessage* message)
{
    DispatchSubMessage(target, *message, kFamily, 1);
}

} // namespace

TEST_F(StateServicesTest, SubMessagesShorterThanTheirFieldsAreIgnored)
{
    gReceived = {};
    cState state;
    // The callback points at the local state, and the transport is handed a pointer to the
    // callback, so both have to live until the family is unregistered.
    cStateMessageCallback callback(&OnFamily, &state);
    ASSERT_TRUE(RegisterStateCallback(kGmsChainGameGMSMsgs, &callback));
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"transport.register 144"}));
    EXPECT_FALSE(RegisterStateCallback(kGmsChainGameGMSMsgs, &callback)); // the id is taken

    // The first byte is the sub-message id and the rest is the value, lowest byte first: 78 56 34
    // 12 reads as 0x12345678. The next delivery has two bytes where four are needed, so OnValue is
    // not called for it.
    ASSERT_TRUE(mFakes.mTransport.Deliver(kGmsChainGameGMSMsgs, {1, 0x78, 0x56, 0x34, 0x12}));
    mFakes.mTransport.Deliver(kGmsChainGameGMSMsgs, {1, 0x78, 0x56});  // short
    mFakes.mTransport.Deliver(kGmsChainGameGMSMsgs, {});                // no id
    mFakes.mTransport.Deliver(kGmsChainGameGMSMsgs, {9, 1, 2, 3, 4});   // not named
    EXPECT_EQ(gReceived.mValues, (std::vector<uint32_t>{0x12345678}));

    EXPECT_TRUE(UnregisterStateCallback(kGmsChainGameGMSMsgs));
    EXPECT_FALSE(mFakes.mTransport.Deliver(kGmsChainGameGMSMsgs, {1, 0, 0, 0, 0}));
}

TEST_F(StateServicesTest, ClosingTheSessionNeedsATransport)
{
    CloseGameServerSession();
    mFakes.mTransport.mHasTransport = false;
    CloseGameServerSession();
    EXPECT_EQ(mFakes.mLog.Count("transport.close"), 1u);
}

TEST_F(StateServicesTest, EveryEntryResetsTheConnectionWatch)
{
    mFakes.mClient.mWatchModes.clear();
    Reach(kStateSpaceship);
    // Sign-in and the spaceship reset it; the spaceship then watches for a lost connection.
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 0, 1}));
    Frame();
    EXPECT_GT(mFakes.mClient.mConnectionChecks, 0);
}

TEST(StateServicesNames, MixModeIdsAreLowerCaseFnv1)
{
    // FNV-1 of "mixmode_inlevel" with basis 0x811c9dc5 and prime 16777619, worked out apart.
    EXPECT_EQ(MixModeId("mixmode_inLevel"), 0xD0C73344u);
    // The letters are lowered before hashing, so both spellings give one id. FNV-1 multiplies
    // before it mixes in each byte; the other order, FNV-1a, would give a different number.
    EXPECT_EQ(MixModeId("MIXMODE_INLEVEL"), 0xD0C73344u);
}

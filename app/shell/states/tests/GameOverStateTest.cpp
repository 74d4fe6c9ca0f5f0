// The game over state: what entering it does and in which order, the party kept together, the
// online layer's later request for 12 refused, and the way back to the spaceship only after the
// screen is closed and the fade has finished.

#include "app/shell/states/PartyManager.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "src/online/PartyMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class GameOverStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mParty.RegisterMessages();
        mFakes.mPlatform.mLocalUserId = 1;
        mFakes.mPlatform.AddUser(1, "Me");
        mFakes.mPlatform.AddUser(2, "Ann");
        mFakes.mPlatform.mMembers = {{1, "Me"}, {2, "Ann"}};
        mFakes.mPlatform.mCurrentPlaygroup = 7;
        auto* joined = new OV::MessageBasicRC(kMessagePlaygroupJoined);
        joined->AddRef();
        joined->SetUInt64(0, 7);
        mServer.Send(kMessagePlaygroupJoined, joined);
        joined->Release();
        gNeighbourServices.mPartyManager = &mParty;

        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
        mMachine.SetNextState(kStateLogin);
        mMachine.ApplyPendingChange();
        mMachine.SetNextState(kStateInLevel);
        mMachine.ApplyPendingChange();
        // The level's exit faded the screen out.
        mFakes.mGraphics.StartScreenFade(2, 1.0f);
        mClock.AdvanceMilliseconds(1000);
        mFakes.mLog.Clear();
        mFakes.mWeb.mEvents.clear(); // the sign-in screen's timer, stopped when it went
        mMachine.SetNextState(kStateGameOver);
        mMachine.ApplyPendingChange();
    }
    void TearDown() override
    {
        mMachine.Shutdown();
        gNeighbourServices.mPartyManager = nullptr;
        mParty.UnregisterMessages();
        Zo::Messaging::SetMessageServer(mPrevious);
    }
    void Frame()
    {
        mMachine.ApplyPendingChange();
        mMachine.Update();
        mMachine.PostUpdate();
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cFakeNeighbours mFakes;
    PartyManager mParty;
    cStateMachine mMachine;
};

} // namespace

TEST_F(GameOverStateTest, EnteringLeavesTheGameTowardsItselfAndShowsTheDeathScreen)
{
    ASSERT_EQ(mMachine.GetCurrentId(), kStateGameOver);
    const std::vector<std::string> expected = {
        "graphics.effect 3 on", "graphics.fade 1 1.0", "platform.leave 12", "client.phase 4",
        "ui.gameOver",          "client.mixOn 187afc8e", "client.event f7da68a5",
    };
    // What the in-level state's exit logged comes first.
    const auto& lines = mFakes.mLog.Lines();
    std::vector<std::string> got;
    for (size_t i = size_t(std::max(mFakes.mLog.Index("graphics.effect 3 on"), 0)); i < lines.size(); ++i)
        if (const std::string& line = lines[i];line.rfind("graphics.", 0) == 0 || line.rfind("platform.leave", 0) == 0 || line.rfind("client.", 0) == 0 ||
            line.rfind("ui.", 0) == 0)
            got.push_back(line);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_ALL_PCS_DIED"}));
    EXPECT_EQ(mFakes.mPlatform.mPlaygroupAttributes["StayInParty"], "true");
    EXPECT_EQ(mFakes.mClient.mWatchModes.back(), 0);

    // The online layer's confirmation asks for 12: refused, the state stays.
    EXPECT_FALSE(mMachine.SetNextState(kStateGameOver));
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateGameOver);
}

TEST_F(GameOverStateTest, ClosingTheScreenDuringAFadeWaitsForTheFadeBeforeTheSpaceship)
{
    mClock.AdvanceMilliseconds(500); // the fade-in runs until 1 s
    mFakes.mLevelUI.mGameOverClosed = true;
    Frame();
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateGameOver);
    mClock.AdvanceMilliseconds(500);
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateSpaceship);
    mFakes.mLog.Clear();
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateSpaceship);
    EXPECT_EQ(mFakes.mLog.Count("graphics.effect 3 off"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("ui.gameOverClose"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("client.mixOff 187afc8e 0"), 1u);
}

// The chat keys through the game mode's real frame: the front-end states that ask for them and
// the spaceship scene shown behind them share one game client, and a key press reaches the chat
// screen once, as the player pressed it once.

#include "client/tests/support/InputFixture.h"
#include "client/tests/support/RecordingUI.h"

#include "app/kernel/AppLog.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/states/ClientParts.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/game/GameClient.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kEnter = 13;
constexpr uint32_t kSlash = 0xBF;
constexpr uint32_t kR = 'R';
constexpr uint32_t kSay = 0x10000008;
constexpr uint32_t kCommand = 0x10000022;
constexpr uint32_t kReply = 0x10000009;

class ChatPollFrameTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        AppLogCapture(true);
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        GetSpaceshipScene() = cSpaceshipScene();
        InstallClientParts();
        mClient = cGameClient::Create();
        ASSERT_NE(mClient, nullptr);
        cGameClient::SetCurrent(mClient);
        mClient->GetClientStateMachine()->Start();
        mPreviousTriggers = cTriggerSetManager::GetCurrent();
        cTriggerSetManager::SetCurrent(mTriggers.get());
        mFakes.mUI.mpTriggerSets = mTriggers.get();
        mFakes.mUI.mpChat = &mChat;
        const uint32_t set = mTriggers->CreateTriggerSet();
        mTriggers->AddBinding(set, kSay, kEnter);
        mTriggers->AddBinding(set, kCommand, kSlash);
        mTriggers->AddBinding(set, kReply, kR);
        mMode = new cTrundleMode();
        mMode->AddRef();
    }
    void TearDown() override
    {
        if (mMode)
            mMode->Release();
        if (mClient)
        {
            cGameClient::Destroy(mClient);
            cGameClient::SetCurrent(nullptr);
        }
        GetSpaceshipScene() = cSpaceshipScene();
        cTriggerSetManager::SetCurrent(mPreviousTriggers);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        mServer.Shutdown();
        AppLogCapture(false);
        InputFixture::TearDown();
    }

    void EnterState(int32_t state)
    {
        cStateMachine* machine = mClient->GetStateMachine();
        ASSERT_TRUE(machine->SetNextState(kStateLogin));
        machine->ApplyPendingChange();
        ASSERT_TRUE(machine->SetNextState(state));
        machine->ApplyPendingChange();
        ASSERT_EQ(machine->GetCurrentId(), state);
    }
    // One frame of the game mode, with the key pressed (and let go) before it when not 0.
    void Frame(uint32_t key = 0)
    {
        if (key != 0)
        {
            SetKey(key, true);
            mMode->OnKeyDown(key, 0);
            SetKey(key, false);
            mMode->OnKeyUp(key, 0);
        }
        mMode->Update(0.016f, 0.016f);
    }

    cFakeNeighbours mFakes;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cGameClient* mClient = nullptr;
    cTriggerSetManager* mPreviousTriggers = nullptr;
    cTrundleMode* mMode = nullptr;
    cRecordingChat mChat;
};

// The chain's cash-out and the Kill Race lobby ask for the chat keys themselves, with the scene
// shown behind them; the spaceship state leaves it to the scene. Either way each press is one
// chat action, and a frame without a press is none.
TEST_F(ChatPollFrameTest, OnePressIsOneChatActionWhoeverAsks)
{
    for (const int32_t state : {kStateChainCashOut, kStateKillRaceLobby, kStateSpaceship})
    {
        SCOPED_TRACE(state);
        mChat.mTriggers.clear();
        EnterState(state);
        ASSERT_TRUE(GetSpaceshipScene().IsShown());

        Frame(kEnter);
        EXPECT_EQ(mChat.mTriggers, std::vector<uint32_t>{kSay}) << "Enter opens the chat once";
        Frame();
        Frame();
        EXPECT_EQ(mChat.mTriggers, std::vector<uint32_t>{kSay}) << "no press, no chat action";
        Frame(kEnter);
        Frame(kR);
        Frame(kSlash);
        EXPECT_EQ(mChat.mTriggers, (std::vector<uint32_t>{kSay, kSay, kReply, kCommand}));
    }
}

} // namespace

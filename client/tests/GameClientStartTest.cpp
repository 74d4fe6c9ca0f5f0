// The game client's start and stop as the game module (or the game mode) runs them.

#include "client/game/GameClientStart.h"

#include "client/game/ClientPartsFactory.h"
#include "client/game/GameClient.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/ClientParts.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/IGameplayData.h"
#include "ui/flash/FlashScreenServices.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

namespace {

// Starts and stops the client against a local message server and a freshly reset table of
// neighbour services. A start builds the client through the installed makers and publishes it in
// global slots, a stop empties those slots again, and a start that lacks a needed maker fails with
// the slots still empty. Server and log capture are process-wide, so each test stops the client
// first, then restores the previous server and ends the capture.
TEST(GameClientStartTest, StartRunsTheStateMachineFromBootAndStopClearsEverySlot)
{
    AppLogCapture(true);
    Zo::Messaging::MessageServer server;
    server.Init();
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    gNeighbourServices = cNeighbourServices();
    InstallClientParts();

    ASSERT_TRUE(StartGameClient());
    cGameClient* client = cGameClient::Get();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, static_cast<IGameClient*>(client));
    EXPECT_EQ(client->GetStateMachine()->GetCurrentId(), kStateBoot);
    // The screens ask the gameplay rules of the loaded data: a player without experience is at
    // level 1 (the first level whose threshold is at least 0, or 1 without a table).
    ASSERT_NE(gFlashScreenServices.mGameplay, nullptr);
    EXPECT_EQ(gFlashScreenServices.mGameplay->GetExperienceLevel(0), 1);
    // A second start reports success but keeps the running client; the log count of 1 further down
    // confirms that nothing was started twice.
    EXPECT_TRUE(StartGameClient());
    EXPECT_EQ(cGameClient::Get(), client);

    StopGameClient();
    EXPECT_EQ(cGameClient::Get(), nullptr);
    EXPECT_EQ(gFlashScreenServices.mGameplay, nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, nullptr);
    EXPECT_EQ(gNeighbourServices.mPartyManager, nullptr);
    EXPECT_EQ(gNeighbourServices.mReplayClient, nullptr);
    // No handler may stay behind for this id, since the server is a local object that ends with
    // the test.
    EXPECT_EQ(server.GetHandlerCount(0x0886DA16), 0u);
    // Stopping with no client running has to be harmless.
    StopGameClient();

    size_t started = 0;
    for (const std::string& line : AppLogLines())
        started += line == "GameClient: the game client started";
    EXPECT_EQ(started, 1u);
    Zo::Messaging::SetMessageServer(previous);
    AppLogCapture(false);
}

TEST(GameClientStartTest, StartFailsAndPublishesNothingWhileNoMakerOfTheShellsPartsIsInstalled)
{
    AppLogCapture(true);
    Zo::Messaging::MessageServer server;
    server.Init();
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    gNeighbourServices = cNeighbourServices();
    InstallClientParts();
    // Just one maker is taken away after a full installation, so a partly filled factory must
    // already make the start fail.
    gClientPartsFactory.mMakePartyManager = nullptr;

    EXPECT_FALSE(StartGameClient());
    EXPECT_EQ(cGameClient::Get(), nullptr);
    EXPECT_EQ(gNeighbourServices.mGameClient, nullptr);
    EXPECT_EQ(gNeighbourServices.mPartyManager, nullptr);
    bool traced = false;
    for (const std::string& line : AppLogLines())
        traced = traced || line == "GameClient: no maker of the state machine and the party manager is installed";
    EXPECT_TRUE(traced);

    // Puts the missing maker back. The start now succeeds, so the failed attempt left nothing that
    // blocks a later one.
    InstallClientParts();
    EXPECT_TRUE(StartGameClient());
    EXPECT_NE(cGameClient::Get(), nullptr);
    StopGameClient();
    Zo::Messaging::SetMessageServer(previous);
    AppLogCapture(false);
}

} // namespace

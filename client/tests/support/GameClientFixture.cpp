/*
 * Builds a game client among fakes and undoes it again. SetUp fills the global service tables and
 * installs the message server before Create, and TearDown destroys the client while they are still
 * in place. GoToState moves the client's state machine in between.
 */
#include "client/tests/support/GameClientFixture.h"

#include "client/game/ClientNeighbours.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/ClientParts.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/SimClock.h"

void GameClientFixture::SetUp()
{
    AppLogCapture(true);
    Gameplay::ResetWallTime();
    Gameplay::AdvanceWallTime();
    mServer.Init();
    mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
    gNeighbourServices.mWebServices = &mWeb;
    gNeighbourServices.mOnlinePlatform = &mPlatform;
    gNeighbourServices.mGameGraphics = &mGraphics;
    gNeighbourServices.mOnline = &mTransport;
    gClientNeighbours.mSharedAssets = &mCache;
    gClientNeighbours.mReplayPlayback = &mReplay;
    nOrvelNet::cOrvelOnline::Set(&mOnline);
    InstallClientParts();
    mClient = cGameClient::Create();
    ASSERT_NE(mClient, nullptr);
    cGameClient::SetCurrent(mClient);
}

void GameClientFixture::TearDown()
{
    cGameClient::Destroy(mClient);
    cGameClient::SetCurrent(nullptr);
    nOrvelNet::cOrvelOnline::Set(nullptr);
    // Assigning fresh tables drops the pointers into this fixture, which would dangle once it is
    // destroyed.
    gNeighbourServices = cNeighbourServices();
    gClientNeighbours = cClientNeighbours();
    Zo::Messaging::SetMessageServer(mPreviousServer);
    mServer.Shutdown();
    AppLogCapture(false);
}

void GameClientFixture::GoToState(int32_t state)
{
    cStateMachine* machine = mClient->GetStateMachine();
    // SetNextState only asks for the change; ApplyPendingChange carries it out. A failed ASSERT
    // leaves just this helper, and the calling test runs on.
    ASSERT_TRUE(machine->SetNextState(kStateLogin));
    machine->ApplyPendingChange();
    if (state != kStateLogin)
    {
        ASSERT_TRUE(machine->SetNextState(state));
        machine->ApplyPendingChange();
    }
    ASSERT_EQ(machine->GetCurrentId(), state);
}

/*
 * Keeps the arena lobby screen and feeds it while the state is active. The callback object lives
 * from Init to Shutdown, but is registered only between OnEnter and OnExit. A message goes from
 * OnLobbyFamily through the sub-message table to OnLobby, which makes the screen that PostUpdate
 * then updates and OnExit destroys.
 */
#include "app/shell/states/ArenaLobbyState.h"

#include "app/shell/states/ArenaResultsRecord.h"
#include "app/shell/states/PvpStateSteps.h"
#include "app/shell/states/SpaceshipScene.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IPvpScreens.h"

#include <iterator>

namespace {

constexpr const char* kMixMode = "mixmode_inPrePvp";

// The results record has to fill the message exactly after the lobby data: 5 + 1174 = 1179.
static_assert(cArenaLobbyState::kResultsOffset + kArenaResultsRecordBytes == cArenaLobbyState::kLobbyDataBytes);

} // namespace

void cArenaLobbyState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    mpCallback = new cPvpFamilyCallback(kGmsArenaLobbyGMSMsgs, &OnLobbyFamily, this);
}

void cArenaLobbyState::Shutdown()
{
    delete mpCallback;
    mpCallback = nullptr;
}

void cArenaLobbyState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    ShowPvpScene(cSpaceshipScene::kRoomPlanet);
    // Listening starts before the server is told of the player, so a prompt answer finds the
    // callback registered.
    if (mpCallback)
        mpCallback->Register();
    SendPlayerMessage(kGmsArenaPlayerMsgs, kPlayerInLobby, true);
    SetPvpConnectionWatch(1);
    SetPvpMixMode(kMixMode, true);
}

void cArenaLobbyState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    SetPvpMixMode(kMixMode, false);
    if (mpCallback)
        mpCallback->Unregister();
    if (mpLobbyScreen)
    {
        mpLobbyScreen->Close();
        delete mpLobbyScreen;
        // Cleared so that PostUpdate skips the screen and the first message of the next visit
        // makes a new one.
        mpLobbyScreen = nullptr;
    }
    HidePvpSceneFor(nextId);
}

void cArenaLobbyState::PostUpdate()
{
    if (mpLobbyScreen)
        mpLobbyScreen->Update();
}

void cArenaLobbyState::OnLobbyFamily(cState* target, nOrvelNet::cMessage* message)
{
    static const cSubMessageEntry kTable[] = {{kSubLobby, kLobbyDataBytes, &OnLobby}};
    DispatchSubMessage(target, *message, kTable, uint32_t(std::size(kTable)));
}

void cArenaLobbyState::OnLobby(cState* target, nOrvelNet::cMessage& message,
                               nOrvelNet::cMessageReadContext& context)
{
    auto* self = static_cast<cArenaLobbyState*>(target);
    uint8_t data[kLobbyDataBytes];
    if (message.Read(data, kLobbyDataBytes, context) != kLobbyDataBytes)
        return;
    IPvpScreens* screens = PvpScreens();
    if (!screens)
        return;
    // Later messages keep the existing screen, so their leading lobby bytes go unused.
    if (!self->mpLobbyScreen)
        self->mpLobbyScreen = screens->CreateArenaLobbyScreen(data, kLobbyDataBytes);
    screens->SetArenaResults(data + kResultsOffset, kArenaResultsRecordBytes);
}

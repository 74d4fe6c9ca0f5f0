/*
 * Announces the player at the arena results and leaves the online game once the results record has
 * arrived. The callback made in Init is registered on entry when the game server is connected;
 * OnResultsFamily then passes the record to OnResults, which logs it, shows it and leaves.
 */
#include "app/shell/states/ArenaRoundResultsState.h"

#include "app/shell/states/ArenaResultsRecord.h"
#include "app/shell/states/PvpStateSteps.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IPvpScreens.h"

#include <iterator>

namespace {

constexpr const char* kMixMode = "mixmode_pvpResults";

} // namespace

void cArenaRoundResultsState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    mpCallback = new cPvpFamilyCallback(kGmsArenaResultsGMSMsgs, &OnResultsFamily, this);
}

void cArenaRoundResultsState::Shutdown()
{
    delete mpCallback;
    mpCallback = nullptr;
}

void cArenaRoundResultsState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    ShowPvpScene(cSpaceshipScene::kRoomPlanet);
    // Without a connection the state still shows its scene and mix mode, but neither listens nor
    // reports.
    if (IsGameServerConnected())
    {
        if (mpCallback)
            mpCallback->Register();
        SendPlayerMessage(kGmsArenaPlayerMsgs, kPlayerAtResults);
    }
    SetPvpMixMode(kMixMode, true);
}

void cArenaRoundResultsState::OnExit(int32_t thisId, int32_t nextId)
{
    cState::OnExit(thisId, nextId);
    SetPvpMixMode(kMixMode, false);
    // Also reached after an entry without a connection, when Register was not called.
    if (mpCallback)
        mpCallback->Unregister();
    HidePvpSceneFor(nextId);
}

void cArenaRoundResultsState::OnResultsFamily(cState* target, nOrvelNet::cMessage* message)
{
    static const cSubMessageEntry kTable[] = {{kSubResults, kArenaResultsRecordBytes, &OnResults}};
    DispatchSubMessage(target, *message, kTable, uint32_t(std::size(kTable)));
}

void cArenaRoundResultsState::OnResults(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context)
{
    uint8_t record[kArenaResultsRecordBytes];
    // A short read ends the handling here, so the game is not left on an incomplete record.
    if (message.Read(record, kArenaResultsRecordBytes, context) != kArenaResultsRecordBytes)
        return;
    // Logged while still in the game, because the lookup asks the online object for the local
    // player's index.
    LogArenaResultsTelemetry(record, sizeof record);
    if (IPvpScreens* screens = PvpScreens())
    {
        screens->SetArenaResults(record, kArenaResultsRecordBytes);
        screens->ShowArenaResults(1);
    }
    // Done even when there are no screens to show the record on.
    LeaveGameToState(kStateArenaRoundResults);
}

/*
 * Shows the map room after a match, reports the player's arrival to the server and then asks each
 * frame to leave for the spaceship. The base class holds the whole sequence, and the two modes
 * supply message ids through its constructor. Juggernaut also fills the EnterMode and ExitMode
 * hooks with a key-trigger set that lives from entry to exit.
 */
#include "app/shell/states/PvpResultsState.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PvpStateSteps.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "client/input/ITriggerSets.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/IGameUI.h"

namespace {

constexpr uint8_t kJuggernautResultsSub = 2;
constexpr uint8_t kKillRaceResultsSub = 5;
constexpr uint8_t kJuggernautAtResults = 0;
constexpr uint8_t kKillRaceAtResults = 1;

// The results sub-messages carry nothing the client keeps.
void ConsumeResults(cState*, nOrvelNet::cMessage&, nOrvelNet::cMessageReadContext&) {}

ITriggerSets* TriggerSets()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetTriggerSets() : nullptr;
}

} // namespace

void cPvpResultsState::Init(cStateMachine* machine)
{
    cState::Init(machine);
    // Lives from Init to Shutdown, across visits; deleting it also unregisters it if it still is
    // registered.
    mpResultsHandler = new cPvpFamilyCallback(mResultsFamily, &OnResultsFamily, this);
}

void cPvpResultsState::Shutdown()
{
    delete mpResultsHandler;
    mpResultsHandler = nullptr;
}

void cPvpResultsState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    ShowPvpScene(cSpaceshipScene::kRoomMap);
    EnterMode();
    if (IsGameServerConnected())
    {
        // Registered before the arrival message goes out, so that results sent in answer find
        // their handler.
        if (mpResultsHandler)
            mpResultsHandler->Register();
        SendPlayerMessage(mPlayerFamily, mPlayerSubMessage);
    }
}

void cPvpResultsState::OnExit(int32_t, int32_t nextId)
{
    ExitMode();
    // Needs no connection check, since Unregister does nothing unless Register succeeded.
    if (mpResultsHandler)
        mpResultsHandler->Unregister();
    HidePvpSceneFor(nextId);
}

void cPvpResultsState::PostUpdate()
{
    LeaveGameToState(kStateSpaceship);
}

void cPvpResultsState::OnResultsFamily(cState* target, nOrvelNet::cMessage* message)
{
    auto* self = static_cast<cPvpResultsState*>(target);
    // Built on each call because the id belongs to the object: 2 for Juggernaut, 5 for Kill Race.
    // A static table would keep the id of whichever mode came first.
    const cSubMessageEntry table[] = {{self->mResultsSubMessage, 0, &ConsumeResults}};
    DispatchSubMessage(target, *message, table, 1);
}

cJuggernautResultsState::cJuggernautResultsState()
    : cPvpResultsState(kGmsJuggernautResultsGMSMsgs, kGmsJuggernautPlayerMsgs, kJuggernautAtResults,
                       kJuggernautResultsSub)
{
}

void cJuggernautResultsState::EnterMode()
{
    if (ITriggerSets* triggers = TriggerSets())
    {
        mTriggerSet = triggers->CreateSet();
        triggers->BindKey(mTriggerSet, kEnterKey, kChatTrigger);
        triggers->BindKey(mTriggerSet, kRKey, kReplyTrigger);
    }
}

void cJuggernautResultsState::ExitMode()
{
    // Zero means that no set is held, as when there was no UI on entry.
    if (mTriggerSet == 0)
        return;
    if (ITriggerSets* triggers = TriggerSets())
        triggers->ReleaseSet(mTriggerSet);
    mTriggerSet = 0;
}

void cJuggernautResultsState::Update()
{
    PollPvpChatTriggers();
}

cKillRaceResultsState::cKillRaceResultsState()
    : cPvpResultsState(kGmsKillRaceResultsGMSMsgs, kGmsKillRacePlayerMsgs, kKillRaceAtResults, kKillRaceResultsSub)
{
}

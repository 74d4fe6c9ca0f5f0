/*
 * Owns one object per state id and changes between them in two steps. SetNextState only records a
 * target the table allows; ApplyPendingChange later runs exit, message and entry together, so a
 * state can ask for a change from inside its own update without being left there. Start has to
 * come first: before it, and after Shutdown, the table is empty, GetState returns null and the
 * calls meant for the current state do nothing.
 */
#include "app/shell/states/StateMachine.h"

#include "app/shell/states/BootState.h"
#include "app/shell/states/CinematicState.h"
#include "app/shell/states/GameOverState.h"
#include "app/shell/states/InLevelState.h"
#include "app/shell/states/LevelState.h"
#include "app/shell/states/LoginState.h"
#include "app/shell/states/ObserverState.h"
#include "app/shell/states/State.h"
#include "app/shell/states/ArenaLobbyState.h"
#include "app/shell/states/ArenaRoundResultsState.h"
#include "app/shell/states/PvpLobbyState.h"
#include "app/shell/states/PvpResultsState.h"
#include "app/shell/states/EditorState.h"
#include "app/shell/states/ReplayGameState.h"
#include "app/shell/states/ChainStates.h"
#include "app/shell/states/PreDungeonState.h"
#include "app/shell/states/SpaceshipState.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

// Space reserved up front, not a limit; the vector grows past it.
constexpr size_t kHistoryInPlace = 16;

bool IsStateId(int32_t id)
{
    return id >= 0 && id < kStateCount;
}

} // namespace

cStateMachine::cStateMachine()
{
    mHistory.reserve(kHistoryInPlace);
}

// The table holds raw pointers, so the states are freed by Shutdown and not by this destructor.
cStateMachine::~cStateMachine() = default;

void cStateMachine::Start()
{
    mShutDown = false;
    mHistoryMode = kHistoryNone;
    CreateStates();
    InitStates();
    // Both ids are set before OnEnter so that a request made by the boot state is checked against
    // state 0 and is still pending afterwards.
    mCurrentId = kStateBoot;
    mPendingId = kStateNone;
    if (cState* state = GetState(kStateBoot))
        state->OnEnter(kStateNone, kStateBoot);
}

void cStateMachine::Shutdown()
{
    if (mShutDown)
        return;
    // Set before the exit, so the state being left can see that the machine is shutting down and a
    // nested call returns at once.
    mShutDown = true;
    // 13 is only the next id told to the state being left; state 13 is not entered.
    ExitCurrent(kStatePlain13);
    mPendingId = kStateNone;
    // All states are shut down before the first is deleted, so each Shutdown can still reach the
    // other objects.
    ShutdownStates();
    DeleteStates();
    mHistory.clear();
}

bool cStateMachine::RequestState(int32_t id)
{
    // A refused request leaves an earlier one pending. In state 2, asking for 3 and then for 6
    // still leads to 3.
    if (!IsTransitionAllowed(mCurrentId, id))
        return false;
    mPendingId = id;
    return true;
}

bool cStateMachine::IsTransitionAllowed(int32_t from, int32_t to) const
{
    // Checked first, so not even the sign-in rule can let a bad id through. It also refuses -1,
    // which keeps that value free to mean that nothing is pending.
    if (!IsStateId(to))
        return false;
    if (to == kStateLogin)
        return true;
    if (to == kStateSpaceship)
        return from != kStateSpaceship;
    switch (from)
    {
    // These states may go to any valid id, themselves included, so 6 to 6 leaves and enters the
    // level state again.
    case kStateLogin:
    case kStateInLevel:
    case kStateObserver:
    case kStateCinematic:
        return true;
    case kStateSpaceship:
        return to == kStateEditor || to == kStatePlain4 || to == kStatePreDungeon || to == kStateReplay ||
               to == kStateChainVoting || to == kStateArenaLobby || to == kStateJuggernautLobby ||
               to == kStateKillRaceLobby;
    case kStatePlain4:
    case kStateReplay:
    case kStateArenaLobby:
    case kStateJuggernautLobby:
    case kStateKillRaceLobby:
        return to == kStatePreDungeon;
    case kStatePreDungeon:
        return to == kStateInLevel || to == kStateReplay;
    case kStateChainVoting:
        return to == kStatePreDungeon || to == kStateChainCashOut;
    case kStateArenaRoundResults:
        return to == kStateArenaLobby;
    // States 0, 3, 11, 12, 13, 17 and 19 end here: they can only go to sign-in or the spaceship,
    // which were accepted above.
    default:
        return false;
    }
}

cState* cStateMachine::CreateState(int32_t id)
{
    switch (id)
    {
    case kStateBoot:
        return new cBootState();
    case kStateLogin:
        return new cLoginState();
    case kStateInLevel:
        return new cInLevelState();
    case kStateObserver:
        return new cObserverState();
    case kStateCinematic:
        return new cCinematicState();
    case kStateGameOver:
        return new cGameOverState();
    case kStateArenaLobby:
        return new cArenaLobbyState();
    case kStateArenaRoundResults:
        return new cArenaRoundResultsState();
    case kStateJuggernautLobby:
        return new cJuggernautLobbyState();
    case kStateJuggernautResults:
        return new cJuggernautResultsState();
    case kStateKillRaceLobby:
        return new cKillRaceLobbyState();
    case kStateKillRaceResults:
        return new cKillRaceResultsState();
    case kStateEditor:
        return new cEditorState();
    case kStateReplay:
        return new cReplayGameState();
    case kStateSpaceship:
        return new cSpaceshipState();
    case kStatePreDungeon:
        return new cPreDungeonState();
    case kStateChainVoting:
        return new cChainVotingState();
    case kStateChainCashOut:
        return new cChainCashOutState();
    // Ids 4 and 13 take this branch.
    default:
        // States whose own behaviour is not part of this program yet act as plain states.
        return new cState();
    }
}

void cStateMachine::CreateStates()
{
    mStates.assign(kStateCount, nullptr);
    // The index in the table is the state id, which GetState relies on.
    for (int32_t id = 0; id < kStateCount; ++id)
        mStates[size_t(id)] = CreateState(id);
}

void cStateMachine::InitStates()
{
    for (cState* state : mStates)
        if (state)
            state->Init(this);
}

void cStateMachine::ShutdownStates()
{
    for (cState* state : mStates)
        if (state)
            state->Shutdown();
}

void cStateMachine::DeleteStates()
{
    // The loop variable is a reference so that the slot itself is cleared; a lookup from a later
    // destructor then finds null instead of a deleted object.
    for (cState*& state : mStates)
    {
        delete state;
        state = nullptr;
    }
    mStates.clear();
}

int32_t cStateMachine::ChangeState(int32_t previousId, int32_t nextId)
{
    // A request made through RequestState alone does not set a mode. It stops here and stays
    // pending until SetNextState supplies one.
    if (mHistoryMode == kHistoryNone)
        return -1;
    // Push remembers the state being left and pop drops the latest entry. Replace, the mode
    // SetNextState uses, leaves the history as it is.
    if (mHistoryMode == kHistoryPush)
        mHistory.push_back(previousId);
    else if (mHistoryMode == kHistoryPop && !mHistory.empty())
        mHistory.pop_back();
    ExitCurrent(nextId);
    // Reset before the new state's OnEnter, so the mode set by a request made there is not wiped.
    mHistoryMode = kHistoryNone;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        // The parameters are read from the two ids, so the message has to go out before they are
        // updated below. The extra reference keeps it alive until Send has returned.
        auto* message = new OV::MessageBasicRC(kMsgStateChanged);
        message->AddRef();
        message->SetInt32(0, mPendingId);
        message->SetInt32(1, mCurrentId);
        server->Send(kMsgStateChanged, message);
        message->Release();
    }
    // Updated before entry: a request from OnEnter is then checked against the new state and waits
    // for the next ApplyPendingChange.
    mCurrentId = mPendingId;
    mPendingId = kStateNone;
    EnterCurrent(previousId);
    return mCurrentId;
}

void cStateMachine::EnterCurrent(int32_t previousId)
{
    if (cState* state = GetState(mCurrentId))
        state->OnEnter(previousId, mCurrentId);
}

void cStateMachine::ExitCurrent(int32_t nextId)
{
    if (cState* state = GetState(mCurrentId))
        state->OnExit(mCurrentId, nextId);
}

void cStateMachine::Update()
{
    UpdateCurrent();
}

void cStateMachine::UpdateCurrent()
{
    if (cState* state = GetState(mCurrentId))
        state->Update();
}

void cStateMachine::PostUpdate()
{
    PostUpdateCurrent();
}

void cStateMachine::PostUpdateCurrent()
{
    if (cState* state = GetState(mCurrentId))
        state->PostUpdate();
}

bool cStateMachine::SetNextState(int32_t id)
{
    mHistoryMode = kHistoryReplace;
    return RequestState(id);
}

void cStateMachine::ApplyPendingChange()
{
    if (mPendingId != kStateNone)
        ChangeState(mCurrentId, mPendingId);
}

void cStateMachine::DrawCurrent(void* a, void* b, void* c, void* d)
{
    if (cState* state = GetState(mCurrentId))
        state->Draw(a, b, c, d);
}

cState* cStateMachine::GetState(int32_t id) const
{
    // The size test covers the empty table before Start and after Shutdown.
    return IsStateId(id) && size_t(id) < mStates.size() ? mStates[size_t(id)] : nullptr;
}

// The target goes to the editor state's object whichever state is current.
void cStateMachine::SetEditorTarget(IEditingTarget* target) { cEditorState::SetTarget(GetEditorState(), target); }

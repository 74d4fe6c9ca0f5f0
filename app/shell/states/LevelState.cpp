#include "app/shell/states/LevelState.h"

#include "app/shell/states/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "graphics/objects/IGameGraphics.h"

void cLevelState::OnEnter(int32_t previousId, int32_t thisId)
{
    cState::OnEnter(previousId, thisId);
    mExitTarget = -1;
    mExitLeavesGame = false;
    mExitDone = false;
}

void cLevelState::PostUpdate()
{
    cState::PostUpdate();
    CarryOutPendingExit();
}

void cLevelState::SetPendingExit(int32_t stateId, bool leaveGame)
{
    mExitTarget = stateId;
    mExitLeavesGame = leaveGame;
}

void cLevelState::CarryOutPendingExit()
{
    if (mExitDone || mExitTarget == -1)
        return;
    // Without the graphics there is no fade to wait for.
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (graphics && !graphics->IsFadeFinished())
        return;
    if (mExitLeavesGame)
    {
        mExitDone = true;
        LeaveGameToState(mExitTarget);
    }
    else if (cStateMachine* machine = GetMachine())
    {
        machine->SetNextState(mExitTarget);
    }
}

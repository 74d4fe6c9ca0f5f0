#pragma once
// cLevelState: the common part of the three level states (in a level, observing, cinematic):
// the pending level exit. RequestLevelExit stores a target there and starts a fade-out; the
// PostUpdate carries the exit out once the fade has finished: leaving the online game once,
// or asking for the target every frame until the machine changes state.

#include "app/shell/states/State.h"

class cLevelState : public cState
{
public:
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void PostUpdate() override;

    void SetPendingExit(int32_t stateId, bool leaveGame);
    int32_t GetPendingExitTarget() const { return mExitTarget; }
    bool GetPendingExitLeavesGame() const { return mExitLeavesGame; }
    bool IsExitDone() const { return mExitDone; }

protected:
    void CarryOutPendingExit();

private:
    int32_t mExitTarget = -1;
    bool mExitLeavesGame = false;
    bool mExitDone = false;
};

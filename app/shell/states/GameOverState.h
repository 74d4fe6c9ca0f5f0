#pragma once
// cGameOverState (state 12): after a chain level in which every player creature died. It takes
// the player out of the online game (towards 12 itself, which the machine then refuses, so the
// state stays), keeps the party together, shows the death screen over a cleared scene with its
// own mix, and returns to the spaceship once the player has closed the screen and any fade has
// finished.

#include "app/shell/states/State.h"

class cGameOverState : public cState
{
public:
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

private:
    bool mScreen = false;
};

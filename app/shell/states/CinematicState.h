#pragma once
// cCinematicState (state 8): a cinematic the server announced. The camera glides from the local
// creature to the cinematic's spot in 2 s (smooth-step), holds, glides back during the last
// second, with letterbox bars, and the state returns to play (6) at the deadline. Entered
// without a pending cinematic it returns at once.

#include "app/shell/states/LevelState.h"
#include "client/ILevelClient.h"

class cCinematicState : public cLevelState
{
public:
    void Init(cStateMachine* machine) override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

private:
    cPoint3 mStart;
    cPoint3 mSpot;
    int64_t mDeadlineMs = 0;
    int64_t mEntryMs = 0;
};

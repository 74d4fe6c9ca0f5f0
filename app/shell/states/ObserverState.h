#pragma once
// cObserverState (state 7): watching the level while the local player is out of the fight. The
// camera follows another player's living creature; the squad's first trigger switches to the
// next player with a living creature, and with nobody watched after 10 s the state looks for
// one every frame. The server's level messages still end the level or put the player back in
// play (state 6).

#include "app/shell/states/LevelState.h"

class cObserverState : public cLevelState
{
public:
    void Init(cStateMachine* machine) override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void Update() override;
    void PostUpdate() override;

    // -1 when nobody is watched.
    int32_t GetWatchedPlayer() const { return mWatched; }
    // The next player after the watched one, in the simulator's order and wrapping around,
    // whose creature lives; unchanged when there is none.
    void SwitchWatchedPlayer();

private:
    int32_t mWatched = -1;
    uint64_t mEntryMs = 0;
};

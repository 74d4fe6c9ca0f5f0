#pragma once
// cArenaRoundResultsState (state 15): the arena results after a round. While connected it
// tells the game server that the player reached the results (player message 1) and listens to
// the results family: its sub-message 4 (an arena results record) logs the local player's
// numbers as telemetry, shows the record on the arena results screen and leaves the online
// game. The player continues to the spaceship from that screen.

#include "app/shell/states/State.h"

#include <cstdint>

class cPvpFamilyCallback;
namespace nOrvelNet {
class cMessage;
class cMessageReadContext;
}

class cArenaRoundResultsState : public cState
{
public:
    static constexpr uint8_t kSubResults = 4;
    static constexpr uint8_t kPlayerAtResults = 1;

    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;

private:
    static void OnResultsFamily(cState* target, nOrvelNet::cMessage* message);
    static void OnResults(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context);

    cPvpFamilyCallback* mpCallback = nullptr;
};

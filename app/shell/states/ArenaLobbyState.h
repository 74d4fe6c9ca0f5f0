#pragma once
// cArenaLobbyState (state 14): the arena lobby before a round, over the spaceship's planet
// room, until the game server starts the round. On entry it tells the game server that the
// player is in the lobby (player message 0) and listens to the lobby family: its sub-message
// 3 (1,179 bytes: 5 bytes of lobby data, then an arena results record) makes the lobby screen
// the first time and hands the results record to the arena results screen every time. The
// base PostUpdate (the connection check) does not run here.

#include "app/shell/states/State.h"

#include <cstdint>

class IArenaLobbyScreen;
class cPvpFamilyCallback;
namespace nOrvelNet {
class cMessage;
class cMessageReadContext;
}

class cArenaLobbyState : public cState
{
public:
    static constexpr uint8_t kSubLobby = 3;
    static constexpr uint8_t kPlayerInLobby = 0;
    static constexpr uint32_t kLobbyDataBytes = 1179;
    static constexpr uint32_t kResultsOffset = 5;

    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    IArenaLobbyScreen* GetLobbyScreen() const { return mpLobbyScreen; }

private:
    static void OnLobbyFamily(cState* target, nOrvelNet::cMessage* message);
    static void OnLobby(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context);

    cPvpFamilyCallback* mpCallback = nullptr;
    IArenaLobbyScreen* mpLobbyScreen = nullptr;
};

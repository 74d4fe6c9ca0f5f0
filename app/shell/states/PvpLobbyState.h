#pragma once
// The Juggernaut (state 16) and Kill Race (state 18) lobbies, shown while the players of a
// match gather, over the spaceship's map room. The lobby screen is made on the first frame
// connected to the game server and lives until the state is left; re-entering builds a new
// one. The base PostUpdate (the connection check) does not run here.

#include "app/shell/states/State.h"

#include <cstdint>

class IPvpLobbyScreen;

class cPvpLobbyState : public cState
{
public:
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    IPvpLobbyScreen* GetLobbyScreen() const { return mpLobbyScreen; }
    bool IsScreenCreated() const { return mScreenCreated; }

protected:
    // kind: the lobby screen's kind (IPvpScreens); lobbyFamily: the family whose handler
    // leaving takes back while connected, 0 for none.
    cPvpLobbyState(int32_t kind, uint32_t lobbyFamily) : mKind(kind), mLobbyFamily(lobbyFamily) {}

private:
    int32_t mKind;
    uint32_t mLobbyFamily;
    bool mScreenCreated = false;
    IPvpLobbyScreen* mpLobbyScreen = nullptr;
};

class cJuggernautLobbyState final : public cPvpLobbyState
{
public:
    cJuggernautLobbyState();
};

// Polls the chat key triggers every frame.
class cKillRaceLobbyState final : public cPvpLobbyState
{
public:
    cKillRaceLobbyState();
    void Update() override;
};

#pragma once
// The arena's Flash screens as the front end reaches them (IPvpScreens): it owns the arena
// results screen, made with it, and makes arena lobby screens for the lobby state. The lobby
// layout panels of Juggernaut and Kill Race are made by the factory the game UI gives it.

#include "ui/flash/IPvpScreens.h"

class cArenaResultsUI;

class cFlashPvpScreens final : public IPvpScreens
{
public:
    // Makes the arena results screen (none without the Flash UI).
    cFlashPvpScreens();
    ~cFlashPvpScreens();
    cFlashPvpScreens(const cFlashPvpScreens&) = delete;
    cFlashPvpScreens& operator=(const cFlashPvpScreens&) = delete;

    IArenaLobbyScreen* CreateArenaLobbyScreen(const uint8_t* lobbyData, uint32_t size) override;
    void SetArenaResults(const uint8_t* record, uint32_t size) override;
    // Non-zero shows (loads) the results screen, 0 hides (unloads) it.
    void ShowArenaResults(int32_t show) override;
    // The factory's panel of the kind (one reference, the caller's); null without a factory.
    IPvpLobbyScreen* CreateLobbyScreen(int32_t kind) override;
    using LobbyFactory = IPvpLobbyScreen* (*)(int32_t kind, void* context);
    void SetLobbyFactory(LobbyFactory factory, void* context)
    {
        mLobbyFactory = factory;
        mLobbyContext = context;
    }
    cArenaResultsUI* GetArenaResultsUI() { return mpResults; }

private:
    cArenaResultsUI* mpResults = nullptr;
    LobbyFactory mLobbyFactory = nullptr;
    void* mLobbyContext = nullptr;
};

#pragma once
// The arena's Flash screens as the front end reaches them (IPvpScreens): it owns the arena
// results screen, made with it, and makes arena lobby screens for the lobby state. The lobby
// layout screens of Juggernaut and Kill Race belong to the window layer and are not made here.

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
    // Null: no lobby layout screens here.
    IPvpLobbyScreen* CreateLobbyScreen(int32_t kind) override;
    cArenaResultsUI* GetArenaResultsUI() { return mpResults; }

private:
    cArenaResultsUI* mpResults = nullptr;
};

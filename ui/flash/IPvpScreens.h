#pragma once
// The screens of the player-versus-player modes as the front-end states reach them: the arena
// lobby and results screens, and the lobby layout screens of Juggernaut and Kill Race.

#include <cstdint>

// The arena lobby screen, made from the lobby message and owned by the arena lobby state.
class IArenaLobbyScreen
{
public:
    virtual ~IArenaLobbyScreen() = default;
    // The per-frame update.
    virtual void Update() = 0;
    // Closes the screen; the owner deletes it afterwards.
    virtual void Close() = 0;
};

// A lobby layout screen (reference-counted: Create hands one reference to the caller).
class IPvpLobbyScreen
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Builds the layout on the window manager's main window; false when it could not.
    virtual bool BuildOnMainWindow() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void UnloadLayout() = 0;
    // The per-frame update of the player list.
    virtual void Update() = 0;

protected:
    ~IPvpLobbyScreen() = default;
};

class IPvpScreens
{
public:
    enum LobbyKind : int32_t
    {
        kLobbyJuggernaut = 0,
        kLobbyKillRace = 1,
    };
    static constexpr uint32_t kArenaLobbyDataBytes = 1179;
    static constexpr uint32_t kArenaResultsBytes = 1174;

    // A new arena lobby screen from the lobby data (kArenaLobbyDataBytes); null when it failed.
    virtual IArenaLobbyScreen* CreateArenaLobbyScreen(const uint8_t* lobbyData, uint32_t size) = 0;
    // Copies a results record (kArenaResultsBytes) into the arena results screen.
    virtual void SetArenaResults(const uint8_t* record, uint32_t size) = 0;
    virtual void ShowArenaResults(int32_t show) = 0;
    // A new lobby layout screen of the kind with one reference for the caller; null when it failed.
    virtual IPvpLobbyScreen* CreateLobbyScreen(int32_t kind) = 0;

protected:
    ~IPvpScreens() = default;
};

#pragma once
// cArenaLobbyUI: the screen before an arena match. It lists the players of both sides with
// their ready marks, offers the local player's complete squads and sends the squad chosen to
// the game server. Movie "HarloArenaLobby" from "PvPMatchmaking.swf" at depth 61; owned by the
// arena lobby state (Update sends the new ready marks, Close unloads, the owner deletes).

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IPvpScreens.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

class cFlashUI;

// The squad-chosen message to the game server (kGmsArenaPlayerMsgs, 7 bytes): kind 2, the
// local gameplay index, 1, the squad id little-endian.
inline constexpr uint32_t kArenaSquadChosenBytes = 7;
std::array<uint8_t, kArenaSquadChosenBytes> EncodeArenaSquadChosen(uint8_t localIndex, uint32_t squadId);

class cArenaLobbyUI final : public IArenaLobbyScreen
{
public:
    static constexpr const char* kMovieName = "HarloArenaLobby";
    static constexpr const char* kMovieFile = "PvPMatchmaking.swf";
    static constexpr double kDepth = 61.0;
    static constexpr const char* kAcceptMission = "ArenaLobby.AcceptMission";
    static constexpr size_t kLobbyFlagCount = 5;

    // Copies the lobby flags (the record's first five bytes), registers the callback and starts
    // the load; null without the Flash UI or with a record shorter than the flags.
    static cArenaLobbyUI* Create(const uint8_t* lobbyRecord, size_t size);
    // Sends the ready marks that are new; nothing for null or while not loaded.
    static void RefreshReadyMarks(cArenaLobbyUI* screen);
    // Unloads and deletes; nothing for null.
    static void Destroy(cArenaLobbyUI* screen);

    ~cArenaLobbyUI() override;
    void Update() override { RefreshReadyMarks(this); }
    void Close() override { Unload(); }
    bool IsLoaded() const { return mLoaded; }

private:
    struct cPlayerEntry
    {
        bool mReadyMarked = false;
        bool mSecondFlag = false;
        std::string mClipText;
    };

    explicit cArenaLobbyUI(cFlashUI& ui) : mUI(ui) {}
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnAcceptMission(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void LoadComplete(const FlashValue* arguments, uint32_t count);
    void AddPlayers();
    void SendSquadData();
    void AcceptMission(int32_t position);
    void Unload();

    cFlashUI& mUI;
    FlashValue mClip;
    FlashValue mMovie;
    bool mLoaded = false;
    bool mUnloaded = false;
    uint8_t mLobbyFlags[kLobbyFlagCount] = {};
    std::unordered_map<uint64_t, cPlayerEntry> mPlayers;
};

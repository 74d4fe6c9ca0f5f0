#pragma once
// cTextAlerts: the HUD message line, short texts that appear over the game and fade. Movie
// "HarloTextAlerts" from "HUD_Messages.swf" at depth 800, loaded at creation and kept. Any part
// of the game shows one with DisplayTextAlert; once a frame UpdateDeathAlerts announces when
// another player's creature dies and when all of a player's creatures are dead. The App
// property "noTextAlerts" switches the alerts off (the dead flags still follow the game).

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>
#include <vector>

class cFlashUI;

// What the death alerts read of the match.
struct cAlertPlayer
{
    uint8_t mIndex = 0;
    uint64_t mAccountId = 0;
    bool mLocal = false;
    float mHealth[3] = {0.0f, 0.0f, 0.0f};
    // The localized names of the three deck creatures.
    std::u16string mCreatureName[3];
};

class ITextAlertWorld
{
public:
    // The game client is connected to a running game (connection state 2).
    virtual bool IsConnectedToGame() = 0;
    // The simulator's player records by index 0 .. min(count, 4) - 1; false for a missing one.
    virtual uint32_t GetPlayerCount() = 0;
    virtual bool GetPlayer(uint32_t index, cAlertPlayer& player) = 0;
    // The replay's name for the account while a replay plays, else the online name; empty
    // when unknown.
    virtual std::u16string GetPlayerName(uint64_t accountId) = 0;

protected:
    ~ITextAlertWorld() = default;
};

class cTextAlerts
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cTextAlerts";
    static constexpr const char* kMovieName = "HarloTextAlerts";
    static constexpr const char* kMovieFile = "HUD_Messages.swf";
    static constexpr double kDepth = 800.0;
    static constexpr uint32_t kStringTable = 0xB6F72728;
    static constexpr uint32_t kCreatureDiedText = 0x0AD7C699; // ~playerName~, ~heroName~
    static constexpr uint32_t kAllDeadText = 0x0AD7EDD3;      // ~playerName~
    static constexpr int32_t kPlayers = 4;
    static constexpr int32_t kDeckSlots = 3;

    // Made and its movie requested at once; null without the Flash UI.
    static cTextAlerts* Create();
    // Unloads the movie and deletes; nothing for null.
    static void Destroy(cTextAlerts* alerts);

    explicit cTextAlerts(cFlashUI& ui);
    ~cTextAlerts();
    cTextAlerts(const cTextAlerts&) = delete;
    cTextAlerts& operator=(const cTextAlerts&) = delete;

    // "DisplayMessage" (text, kind) on the movie once it has loaded, unless "noTextAlerts" is
    // set; dropped otherwise.
    void DisplayMessage(const std::u16string& text, int32_t kind);
    // The death alerts of the frame; nothing without a world.
    void UpdateDeathAlerts(ITextAlertWorld* world);
    bool IsLoaded() const { return mLoaded; }
    bool WasCreatureDead(int32_t player, int32_t slot) const { return mCreatureDead[player][slot]; }

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mCreatureDead[kPlayers][kDeckSlots] = {};
};

// The App property that switches the alerts off.
bool AreTextAlertsSwitchedOff();
// Null-safe forms.
void DisplayTextAlert(cTextAlerts* alerts, const std::u16string& text, int32_t kind);
void UpdateDeathAlerts(cTextAlerts* alerts, ITextAlertWorld* world);

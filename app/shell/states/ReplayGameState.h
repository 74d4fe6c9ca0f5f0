#pragma once
// cReplayGameState: state 9, the playback of a recorded match. Every frame it advances the
// replay at the chosen speed, follows one of the replay's players with the game camera, sets
// the music tempo by the speed, draws the status overlay and, in auto-play, fetches the next
// round (or a new random game) from the web service when a replay ends.
//
// The player steers it through the "ReplayControl" layout, whose buttons send commands to the
// state's window procedure, and through key triggers it polls each frame:
//   Space next player, F2 restart, 1-8 speed 1-8, 0 quarter speed, ` pause (no effect), 9 and
//   Escape bound but not acted on.
// Commands (compared as signed 32-bit ids, all reported as handled): 0x10000005 pause (reads
// the pause state only), 0xB0000001 quarter speed, 0xC0000000 open a replay file, 0xD0000000
// play random games, 0xE0000000 stop, 0xF0000000 overlay on/off, 0xFFFF0000 next player,
// 0xFFFF0001 restart; any other id with bit 31 or bit 29 set sets the speed to the id with
// both bits cleared (0xA0000003 speed 3, 0xB0000000 speed 268435456, 0x20000001 speed 1).

#include "app/shell/MainLoopTotals.h"
#include "app/shell/states/State.h"
#include "ui/flash/IUIPanel.h"
#include "ui/windows/IUILayouts.h"
#include "web/IWebServices.h"

#include <cstdint>
#include <string>

// The program's start-up replay (the switch "replay:<file>"): the sign-in state opens it once,
// as the replay control's open command opens a chosen file; with quitAtEnd the replay state
// ends the program with 0 once the replay has played to its end.
void SetStartupReplay(const std::u16string& path, bool quitAtEnd);
// The start-up replay not yet opened; false when there is none (it is handed out once).
bool TakeStartupReplay(std::u16string& path);
bool QuitsAtReplayEnd();
// The switch "replayLoops:<n>": a replay that has played to its end (and written the moments it
// captures) plays again from its start, as the replay controls' restart does, n times in all
// from now on; only then does -quitAtReplayEnd end the run. 0 plays each replay once.
void SetReplayLoops(uint32_t loops);
// The playings again still to come.
uint32_t ReplayLoopsLeft();

class cReplayGameState : public cState, public IWindowProcedure, public IUIPanel
{
public:
    static constexpr uint32_t kCommandPause = 0x10000005;
    static constexpr uint32_t kCommandQuarterSpeed = 0xB0000001;
    static constexpr uint32_t kCommandOpenFile = 0xC0000000;
    static constexpr uint32_t kCommandRandomGames = 0xD0000000;
    static constexpr uint32_t kCommandStop = 0xE0000000;
    static constexpr uint32_t kCommandOverlay = 0xF0000000;
    static constexpr uint32_t kCommandNextPlayer = 0xFFFF0000;
    static constexpr uint32_t kCommandRestart = 0xFFFF0001;
    // Speed n (1 to 8) is 0xA0000000 + n, as trigger, command and button window id.
    static constexpr uint32_t kCommandSpeedBase = 0xA0000000;
    static constexpr uint32_t kCommandFast = 0xB0000000;
    static constexpr uint32_t kTriggerEscape = 0x10000007;
    // The most frames the replay's end waits for the level results to come up.
    static constexpr uint32_t kEndScreenFrames = 150;

    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    // A new key-trigger set with the replay's keys; its id (0 without a trigger-set pool).
    virtual uint32_t CreateKeyBindings();

    // The layout's root window procedure: the command message as listed above.
    bool HandleWindowMessage(uint32_t message, uint32_t command) override;
    // The "ReplayUI" panel: shows or hides the layout.
    const char* GetPanelName() override { return "ReplayUI"; }
    void SetPanelVisible(bool visible) override;

    // The status overlay, while it is on and there is a debug text drawer.
    void DrawOverlay();

    float GetSpeed() const { return mSpeed; }
    int32_t GetWatchedPlayer() const { return mWatchedPlayer; }
    float GetMusicTempo() const { return mMusicTempo; }
    const std::string& GetReplayName() const { return mReplayName; }
    int32_t GetReplayBytes() const { return mReplayBytes; }
    bool IsOverlayOn() const { return mOverlayOn; }
    bool IsAutoPlay() const { return mAutoPlay; }
    bool IsAwaitingReplay() const { return mAwaitingReplay; }
    bool IsAwaitingGame() const { return mAwaitingGame; }
    uint64_t GetRoundId() const { return mRoundId; }
    const cWebGameRecord& GetGame() const { return mGame; }
    bool IsPanelVisible() const { return mPanelVisible; }

    // The music tempo of a speed.
    static float TempoForSpeed(float speed);

private:
    void SetSpeed(float speed);
    void ApplySpeed();
    void NextPlayer();
    // False without a loaded replay.
    bool Restart();
    void Stop();
    void OpenReplayFile();
    void StartReplay(const std::u16string& path);
    void RequestRandomGame();
    void RequestReplay(uint64_t roundId);
    void Follow();
    void UpdateMusicTempo();
    void ContinueAutoPlay();
    // Logs the posed joints of each player's creature for a captured frame, with its root's and
    // its object's places, and the followed creature's joints on a line of their own.
    void LogPoses(float elapsedSeconds);
    // Logs the end of the replay once; plays it again while -replayLoops asks for more, else ends
    // the program when the start-up replay asks for it.
    // Once the replay has played to its end and the end screen its last records brought up (the
    // level results) has its page, or kEndScreenFrames frames on: logs the end, captures the
    // moments at or past it, and with -quitAtReplayEnd ends the run once they are written.
    void ReportEnd();
    void OnReplayDownloaded(Zo::Messaging::IMessageRC* message);
    void OnRandomGame(Zo::Messaging::IMessageRC* message);

    int32_t mWatchedPlayer = 0;
    float mSpeed = 1.0f;
    float mMusicTempo = 0.0f;
    std::string mReplayName;
    int32_t mReplayBytes = 0;
    IUILayout* mpLayout = nullptr;
    bool mPanelVisible = false;
    uint32_t mTriggerSet = 0;
    bool mAutoPlay = false;
    bool mAwaitingReplay = false;
    bool mAwaitingGame = false;
    bool mOverlayOn = false;
    uint64_t mRoundId = 0;
    cWebGameRecord mGame;
    // The end of the playing replay was reported.
    bool mEndReported = false;
    // Frames the end has waited for the level's results screen to come up; the run's quit or the
    // replay's next playing was asked for.
    uint32_t mEndWaitFrames = 0;
    bool mEndActedOn = false;
    // The speed the log last named.
    float mLoggedSpeed = 1.0f;
    // The main loop's totals when the replay began to play (its frames' cost at the end).
    cMainLoopTotals mLoopAtStart;
};

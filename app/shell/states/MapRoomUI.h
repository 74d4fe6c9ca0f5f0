#pragma once
// cMapRoomUI: the screen of the spaceship's map room, the Flash movie "FE_MM2b.swf" loaded as
// "MapRoomUI" at depth 153 and placed in 3D where the map room's spawn point stands. The player
// (alone or as party leader) picks a chain of levels at a difficulty, or a player-versus-player
// match with optional custom teams, and starts matchmaking; the screen turns that into a
// game-creation request to the online platform, passes the matchmaking messages of the online
// layer on to the movie, keeps the movie's party indicators current, and once the player is in
// a game plays the outro and asks for the state of the game's type.
//
// Numbers from the movie are taken only when valid (see MovieNumber.h): a start whose kind,
// difficulty or mode is not a valid number is ignored. Nothing is invoked before the movie has
// loaded. Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zo {
class ICoreAllocator;
}

class cMapRoomUI : public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kMovieFile = "FE_MM2b.swf";
    static constexpr const char* kMovieName = "MapRoomUI";
    static constexpr int32_t kMovieDepth = 153;
    static constexpr float kOutroSeconds = 0.5f;
    // Unlocks player versus player and the full progression.
    static constexpr uint32_t kPropertyUnlockAll = 0x95380486;
    static constexpr int32_t kMaxProgression = 72;
    static constexpr int32_t kLevelsPerChapter = 4;

    cMapRoomUI() = default;
    ~cMapRoomUI() override = default;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    bool IsLoaded() const { return mLoaded; }
    bool IsIntroShown() const { return mIntroShown; }
    int32_t GetTargetState() const { return mTargetState; }
    const float* GetAnchor() const { return mAnchor; }

    // The telemetry name of a game type ("UnknownGameMode" for any other).
    static const char* GameTypeName(int32_t type);
    // The state entered after the outro for a game type, -1 for none.
    static int32_t StateOfGameType(int32_t type);
    // The level text of a level number: chapter (rounded up), then the level within it.
    static std::u16string LevelText(int32_t level);

private:
    friend cMapRoomUI* CreateMapRoomScreen(Zo::ICoreAllocator* allocator);
    friend void UpdateMapRoomScreen(cMapRoomUI* screen);
    friend void DestroyMapRoomScreen(cMapRoomUI* screen);

    void SetUp();
    void TearDown();
    void Tick();
    void UpdateIndicators();
    void ShowIntro();
    void Invoke(const char* method, const std::vector<std::u16string>& arguments = {});

    static void OnLoadComplete(void* target, const std::vector<std::u16string>& arguments);
    static void OnStartGame(void* target, const std::vector<std::u16string>& arguments);
    static void OnNotReady(void* target, const std::vector<std::u16string>& arguments);
    static void OnCancelMatchmaking(void* target, const std::vector<std::u16string>& arguments);
    static void OnGetProgressionWarning(void* target, const std::vector<std::u16string>& arguments);
    static void OnSetCustomTeams(void* target, const std::vector<std::u16string>& arguments);
    void LoadComplete();
    void StartGame(const std::vector<std::u16string>& arguments);

    float mAnchor[3] = {0.0f, 0.0f, 0.0f};
    bool mLoaded = false;
    bool mIntroShown = false;
    bool mFirstMoveSeen = false;
    bool mLastPvpUnlocked = false;
    bool mLastIsPartyLeader = true;
    bool mLastMembersReady = true;
    bool mLastCanStartPvp = true;
    int32_t mLastPartySize = 1;
    int32_t mLastProgression = 1;
    int32_t mTargetState = -1;
    float mOutroTimer = 0.0f;
};

// Allocates the screen (from allocator, null: the default) and sets it up: the four messages,
// the anchor from the spawn point objects (the last one found wins), the five callbacks and the
// movie. Null, with nothing set up, when the allocation fails.
cMapRoomUI* CreateMapRoomScreen(Zo::ICoreAllocator* allocator = nullptr);
// Every frame; null is ignored.
void UpdateMapRoomScreen(cMapRoomUI* screen);
// Unregisters, unloads the movie and deletes the screen; null is ignored.
void DestroyMapRoomScreen(cMapRoomUI* screen);
// "TARN_GAME_TYPE" with "type=" and the type's telemetry name.
void LogGameTypeTelemetry(int32_t type);

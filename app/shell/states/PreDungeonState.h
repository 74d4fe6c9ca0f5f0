#pragma once
// cPreDungeonState (state 5): the loading stage between the front end and a level. It fetches
// and loads the creatures of every player, reports its progress to the game server, waits for
// every player to be ready, flies the spaceship camera to the launch room, fades the screen
// out, unloads the spaceship and starts the level; the game server's game-start message then
// moves on to the level (or replay) state. Phases:
//   0 wait for a replay or the game server, 1 creature downloads, 2 creature assets (and, with
//   property 0x46CCA29, the block data manager's queued work), 4 every player ready, 3 the
//   camera flight, 5 the fade, 6 the level start, 7 the level's graphics, 8 the game start.
// Progress (status 2) is sent only when it moved by more than 2^-16.

#include "app/shell/states/State.h"

#include <cstdint>
#include <memory>

class cStateMessageCallback;

class cPreDungeonState : public cState
{
public:
    // Status values of the player status update.
    enum : uint32_t
    {
        kStatusProgress = 2,
        kStatusCreaturesLoaded = 4,
        kStatusLevelLoaded = 8,
    };
    // Wait for the block data manager's queued work before the level.
    static constexpr uint32_t kPropertyWaitForBlockData = 0x46CCA29;
    static constexpr int32_t kBusyRenderFeature = 25;
    static constexpr uint32_t kBusyRenderBit = 2;
    static constexpr float kProgressStep = 1.52587890625e-05f; // 2^-16
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr uint8_t kSubMessageArenaCountdown = 9;

    cPreDungeonState();
    ~cPreDungeonState() override;
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void PostUpdate() override;

    int32_t GetPhase() const { return mPhase; }

private:
    void DownloadPhase();
    void CreatureAssetPhase();
    // Stores the fraction in the local player's record and sends it when it moved enough.
    void ReportProgress(float fraction);

    int32_t mPhase = 0;
    std::unique_ptr<cStateMessageCallback> mArenaGameHandler;
};

// The single instance while it exists (the game client reaches it so), else null.
cPreDungeonState* GetPreDungeonState();

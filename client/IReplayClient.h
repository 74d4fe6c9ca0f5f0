#pragma once
// What the replay state needs of the game client while a replay plays: the loaded replay and
// its progress, loading one from a file, rewinding and unloading it, the players it shows, the
// local-player override that makes one of them the watched player, and the per-frame steps.
// The game client answers for the simulator, its clock and the physics scene it holds.
// Handles are the simulator's object handles (0 = none).

#include <cstdint>
#include <string>
#include <vector>

struct cReplayProgress
{
    int32_t mVersion = 0;
    float mLengthSeconds = 0.0f;
    float mElapsedSeconds = 0.0f;
};

class IReplayClient
{
public:
    // A replay object is loaded.
    virtual bool IsReplaying() = 0;
    // The next record index has reached the record count; false without a replay.
    virtual bool IsReplayAtEnd() = 0;
    // The loaded replay's format version, total length and elapsed time; false without one.
    virtual bool GetReplayProgress(cReplayProgress& out) = 0;
    // Opens the file as a replay, loads it and asks for state 5; the bytes read, or -1.
    virtual int32_t StartReplayFromFile(const std::u16string& path) = 0;
    virtual void RewindReplay() = 0;
    virtual void UnloadReplay() = 0;
    // The gameplay index that counts as the local player during the replay.
    virtual void SetLocalPlayerOverride(uint8_t index) = 0;

    // The simulator's non-observer players' gameplay indices, in table order.
    virtual std::vector<uint8_t> ListNonObserverPlayers() = 0;
    // The player's current creature; 0 when none.
    virtual uint32_t GetPlayerCreature(uint8_t index) = 0;
    virtual bool GetObjectPosition(uint32_t handle, float out[3]) = 0;
    // The local player record exists and has a current creature.
    virtual bool LocalPlayerHasCreature() = 0;

    // The input manager's pick under the pointer.
    virtual void PickUnderCursor() = 0;
    virtual bool IsSimulationPaused() = 0;
    // The simulator clock's time scale.
    virtual void SetTimeScale(float scale) = 0;
    // The current level's pitch, yaw and distance overrides (negative: none).
    virtual void GetLevelCameraOverrides(float out[3]) = 0;
    // The active view's centre ray cast into the physics scene; true with the hit point.
    virtual bool CastViewCentreRay(float hit[3]) = 0;
    // The per-frame update; it plays the replay forward. focus is null when there is none.
    virtual void Update(const float* focus) = 0;
    // Ends the level: telemetry, the simulator's level torn down, the level sound stopped.
    virtual void EndLevel() = 0;
    // Operation 9 of every object in the App's named-object registry.
    virtual void NotifyNamedObjects() = 0;

protected:
    ~IReplayClient() = default;
};

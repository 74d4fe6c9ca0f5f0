#pragma once
// The game client as the replay state sees it while a replay plays: the attached replay and
// its progress, loading one from a file, rewinding and unloading it, the watched player, the
// simulator's players and objects, its clock and the per-frame step. Steps that belong to
// subsystems not built yet (picking, the level's camera overrides, the view ray, the named
// objects) answer nothing with one log line each.

#include "client/IReplayClient.h"

class cGameClient;

class cReplayClientFace final : public IReplayClient
{
public:
    explicit cReplayClientFace(cGameClient& client) : mClient(client) {}

    bool IsReplaying() override;
    bool IsReplayAtEnd() override;
    bool GetReplayProgress(cReplayProgress& out) override;
    int32_t StartReplayFromFile(const std::u16string& path) override;
    void RewindReplay() override;
    void UnloadReplay() override;
    void SetLocalPlayerOverride(uint8_t index) override;
    std::vector<uint8_t> ListNonObserverPlayers() override;
    uint32_t GetPlayerCreature(uint8_t index) override;
    bool GetObjectPosition(uint32_t handle, float out[3]) override;
    bool LocalPlayerHasCreature() override;
    void PickUnderCursor() override;
    bool IsSimulationPaused() override;
    void SetTimeScale(float scale) override;
    void GetLevelCameraOverrides(float out[3]) override;
    bool CastViewCentreRay(float hit[3]) override;
    void Update(const float* focus) override;
    void EndLevel() override;
    void NotifyNamedObjects() override;

private:
    cGameClient& mClient;
};

namespace nOrvelNet {
class cTransportMessageCallback;
}
// The receiver of the playing replay's messages: it hands each to the current game client
// (HandleReplayMessage); without one they are dropped.
nOrvelNet::cTransportMessageCallback& ReplayMessageReceiver();

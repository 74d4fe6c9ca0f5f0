#pragma once
// The feedback's view of the match through the game client: its simulator's clock, players
// and objects, the online platform and the application's options and properties. The game
// client publishes it while it exists.

#include "client/feedback/IFeedbackWorld.h"

class cGameClient;

class cGameClientFeedbackWorld final : public IFeedbackWorld
{
public:
    explicit cGameClientFeedbackWorld(cGameClient& client) : mClient(client) {}

    uint64_t NowMs() override;
    uint8_t LocalPlayerIndex() override;
    bool FindPlayer(uint8_t index, cFeedbackPlayer& out) override;
    bool FindObject(uint32_t handle, cFeedbackObject& out) override;
    bool GetPersonaName(uint64_t userId, std::u16string& out) override;
    int32_t GetOptionValue(uint32_t optionId) override;
    float GetTuningValue(uint32_t propertyId) override;
    bool GetAppPropertyBool(uint32_t propertyId) override;
    bool IsLevelTimerOn(bool& second) override;
    bool GetJoinedGameType(int32_t& type) override;
    bool GetGameCameraZoom(float& fraction) override;
    bool IsOffline() override;
    bool IsConnected() override;
    void Reconnect() override;
    void SetMatchJoinState(int32_t state) override;
    uint32_t GetActiveModeId() override;
    void SetNextState(int32_t state) override;
    void SetObjectVisible(uint32_t handle, bool visible) override;
    void StartSplineCameraChain(uint32_t handle) override;

private:
    cGameClient& mClient;
};

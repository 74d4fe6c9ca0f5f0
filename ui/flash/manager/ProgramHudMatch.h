#pragma once
// The running game as the HUD's match widgets read it: the game client's local player and
// simulator, its state machine and account catalogs, the game-server sends of the front end,
// the online platform's names, the display settings of the configuration manager, the
// renderer's viewer and the game graphics' fade. What the game does not offer yet (the
// overdrive request, the beam-out flags, NPC kinds, the loot's plain-colour flag) answers
// "none"; the overdrive request is logged once.

#include "ui/flash/hud/HudMatch.h"

class cProgramHudMatch final : public IHudMatch
{
public:
    bool GetLocalStatus(cHudLocalStatus& out) override;
    double GetOverdriveMaximum() override { return 100.0; }
    double GetLowHealthThreshold() override { return 0.25; }
    double GetMatchSeconds() override { return 300.0; }
    bool CanOverdrive() override;
    void RequestOverdrive() override;
    bool GetCreaturePosition(float position[3]) override;
    int32_t GetGameMode() override;
    int32_t GetCurrentState() override;
    void RequestState(int32_t state) override;
    int64_t GetElapsedMs() override;
    double GetFrameSeconds() override;
    // A new level: the beam-out request may be made again.
    void BeginLevel() override { mBeamOutRequested = false; }
    bool IsBeamOutAvailable() override { return false; }
    bool IsBeamOutRequested() override { return mBeamOutRequested; }
    void SetBeamOutRequested() override { mBeamOutRequested = true; }
    void SendClientCommand(int32_t command, float value) override;
    void GetCrystalUnlocks(int32_t& unlocked, bool& diagonal) override;
    bool GetCrystalSlot(int32_t slot, double& displayValue) override;
    bool FindCrystalAsset(uint32_t assetId, double& secondValue) override;
    bool IsGameServerConnected() override;
    bool SendToGameServer(uint32_t family, const uint8_t* bytes, uint32_t count) override;
    void GetPlayerIndices(std::vector<uint8_t>& out) override;
    bool GetPlayer(uint8_t index, cHudPlayer& out) override;
    bool GetPlayerName(uint64_t onlineId, std::string& name) override;
    bool GetReplayPlayerName(uint64_t onlineId, std::string& name) override;
    bool LookupSharedAssetKey(uint64_t assetId, Zo::ResourceKey& key) override;
    uint8_t GetGameplayIndex() override;
    std::string GetPlayerCreatureImage(uint8_t, int32_t, int32_t& classId, int32_t& kind) override
    {
        classId = kind = 0;
        return std::string();
    }
    bool GetLootItem(uint32_t handle, cHudLootItem& out) override;
    void LogTelemetry(const char* name, const std::string& data) override;
    void DisplayTextAlert(const std::u16string& text, int32_t kind) override;
    void StartFadeOut(float seconds) override;
    bool IsFadeFinished() override;
    int32_t GetDisplaySetting(const char* name) override;
    bool GetCameraAxes(float eye[3], float forward[3], float up[3], float right[3]) override;
    void ProjectPoint(const float point[3], float out[3]) override;
    bool GetScreenSize(float& width, float& height) override;
    bool GetBarObject(uint32_t handle, cHudBarObject& out) override;


private:
    bool mBeamOutRequested = false;
    bool mOverdriveLogged = false;
};

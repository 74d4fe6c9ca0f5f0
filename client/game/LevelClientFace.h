#pragma once
// The game client as the level states see it while a level is loaded (published from
// LevelReady to the level's end): the simulator's clock, the local player, the players and
// the objects, the spawn point, and the level's own steps. The player commands go to the
// client action requests, the slot abilities come from the action world the local cast state
// reads, the line and ray queries from the client world (game world and physics), the
// navigation queries from the simulator's path-finding glue, the pointer ray from the viewer
// under the cursor, the hot keys from the current trigger sets.

#include "client/ILevelClient.h"

class cGameClient;

class cLevelClientFace final : public ILevelClient
{
public:
    explicit cLevelClientFace(cGameClient& client) : mClient(client) {}

    uint64_t GetSimTimeMs() override;
    bool HasLocalPlayer() override;
    uint8_t GetLocalPlayerIndex() override;
    uint32_t GetLocalCreature() override;
    bool GetLocalSpawnPoint(cPoint3& out) override;
    std::vector<uint8_t> ListPlayerIndices(bool skipObservers) override;
    bool GetPlayer(uint8_t index, cLevelPlayerInfo& out) override;
    bool GetObjectInfo(uint32_t handle, cLevelObjectInfo& out) override;
    std::vector<uint32_t> GetObjectsAlongLine(const cPoint3& start, const cPoint3& end, uint32_t maxCount) override;
    bool RayHitsObjectShape(uint32_t handle, const cPoint3& start, const cPoint3& end, float& distance) override;
    bool RaycastPhysics(const cPoint3& start, const cPoint3& direction, cPoint3& hit) override;
    float GetPathDistance(uint32_t handle, const cPoint3& point, int32_t budget) override;
    bool FindClosestNavPosition(uint32_t handle, const cPoint3& point, cPoint3& out) override;
    bool FindPathPoints(uint32_t handle, const cPoint3& target, std::vector<cPoint3>& out) override;
    bool GetPointerRay(cPoint3& start, cPoint3& end) override;
    bool IsPointerInEdgeMargin() override;
    bool GetDefinitionFilePath(uint32_t handle, std::string& path) override;
    bool GetSlotAbility(int32_t slot, cSlotAbility& out) override;
    bool IsAbilitySlotUsable(int32_t slot) override;
    void MoveTo(const cPoint3& point, bool follow) override;
    void StopMove() override;
    void UseAbility(int32_t slot, const cPoint3& point, const cPoint3& targetPoint, uint32_t target, bool repeat,
                    bool clamp, bool final) override;
    void StopAbility() override;
    void PickUp(uint32_t handle, const cPoint3& position, uint8_t value) override;
    void Interact(uint32_t handle) override;
    void HandleClientEvent(uint32_t eventId) override;
    void RequestOverdrive() override;
    void SelectSquadCreature(int32_t index) override;
    ILuaThread* GetReticleThread() override;
    void Update(int32_t argument) override;
    void ApplyCameraHudValues() override;
    void ToggleGameMenuOnEscape() override;
    void PollChatTriggers() override;
    void ResetLevelFeedback() override;
    void ResetGameAudio() override;
    void EndLevel() override;
    void SelectListener(uint32_t listenerId) override;
    bool FindMarkerObject(uint32_t type, cPoint3& out) override;
    void GetLevelCameraValues(float out[3]) override;
    std::string GetLocaleName() override;
    void CompleteTutorial(uint32_t experience) override;

private:
    cGameClient& mClient;
};

#pragma once
// The action requests' view of the match through the game client: its simulator's clock,
// players and objects, the ability definitions of the global data, the online client's game
// server session, the client feedback and the telemetry. What later subsystems will answer
// (the models' animations and status effects, the locomotion's move orders, the UI's pointer
// tracking and used-slot marks, the ability script's warmup data) is skipped, with one log
// line each, until they exist; the gameplay checks of range and mana stand in as noted.

#include "client/actions/IActionWorld.h"

class cGameClient;
class cGameObject;

class cGameClientActionWorld final : public IActionWorld
{
public:
    explicit cGameClientActionWorld(cGameClient& client) : mClient(client) {}

    int64_t NowMs() override;
    int64_t ServerToClientMs(int64_t serverMs) override;
    bool IsReplayAttached() override;
    bool GetLocalPlayer(cActionPlayer& out) override;
    bool GetAbilitySlotState(int32_t slot) override;
    uint32_t GetSlotAbilityId(int32_t slot) override;
    uint32_t GetSlotRank(int32_t slot) override;
    int32_t FindAbilitySlot(uint32_t abilityId) override;
    float GetDeckCreatureHealth(int32_t deck) override;
    int32_t CheckActionPayload(uint32_t type, uint32_t word) override;
    uint32_t GetLocalCreature() override;
    bool ObjectExists(uint32_t handle) override;
    float GetHitPoints(uint32_t handle) override;
    float GetManaPoints(uint32_t handle) override;
    float GetAttribute(uint32_t handle, int32_t index) override;
    bool IsPlayerControlled(uint32_t handle) override;
    bool HasLocomotion(uint32_t handle) override;
    bool HasModel(uint32_t handle) override;
    bool GetActionFlag(uint32_t handle) override;
    cAgentSummary* GetSummary(uint32_t handle) override;
    uint32_t GetInteractionAbility(uint32_t handle) override;
    void FillRecordHeader(uint32_t handle, nOrvelNet::sActionHeader& header) override;
    uint32_t GetNetworkId(uint32_t handle) override;
    void GetPosition(uint32_t handle, float out[3]) override;
    const OV::ability* FindAbility(uint32_t abilityId) override;
    bool IsInRange(const OV::ability& ability, uint32_t creature, uint32_t target, const float point[3],
                   int32_t slot) override;
    float GetManaCost(const OV::ability& ability, uint32_t creature, uint32_t rank) override;
    float GetGlobalDefaultRange() override;
    bool IsNullPoint(const float point[3]) override;
    bool IsPointerTracking() override;
    void GetPointerFraction(float& x, float& y) override;
    void SendAction(const nOrvelNet::sActionHeader& header, uint32_t networkId, const uint8_t* payload,
                    size_t length) override;
    void RaiseFeedbackEvent(uint32_t eventId) override;
    void LogTelemetry(const char* name, const char* data, int32_t value) override;
    const char* GetAbilityName(uint32_t abilityId) override;
    void MarkSlotUsed(int32_t slot) override;
    void MoveTo(uint32_t handle, const float point[3], uint32_t flags) override;
    void StopMovement(uint32_t handle) override;
    void TurnToward(uint32_t handle, const float point[3]) override;
    void MoveIntoRange(uint32_t handle, uint32_t target, const float point[3], float range, uint32_t flagA,
                       uint32_t flagB) override;
    void PlayAnimation(uint32_t handle, uint32_t stateId, bool interrupt, float speed) override;
    uint32_t GetWarmupState(uint32_t abilityId, uint32_t caster, uint32_t target, const float point[3], int32_t slot,
                            uint32_t combatTarget) override;
    bool IsWarmupState(uint32_t stateId, uint32_t handle) override;
    void SetModelStatusEffect(uint32_t handle, int32_t modelSlot, uint32_t effect) override;

private:
    cGameObject* Object(uint32_t handle);
    // One log line per absent neighbour (bit = which).
    void Absent(uint32_t bit, const char* what);

    cGameClient& mClient;
    uint32_t mLogged = 0;
};

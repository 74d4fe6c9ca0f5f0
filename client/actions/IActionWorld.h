#pragma once
// What the action requests, the local cast state and the agent summaries read of the running
// match and ask of it: the simulator's clock, the local player and creature, objects by
// handle, ability definitions and the gameplay checks on them, the pointer, the game server,
// the feedback and the graphics of models. The game client publishes its own world while it
// exists (SetActionWorld); tests publish a scripted one. Main thread only.

#include <cstddef>
#include <cstdint>

namespace OV {
struct ability;
}
namespace nOrvelNet {
struct sActionHeader;
}
struct cAgentSummary;

// The local player as the checks see it.
struct cActionPlayer
{
    uint8_t mIndex = 255;
    // The deck position of the creature the player controls now.
    int32_t mCurrentDeck = 0;
    bool mOverdriveReady = false;
    bool mOverdriveRunning = false;
};

// Attribute indexes the checks read.
inline constexpr int32_t kAttrNonCombatSpeed = 11;
inline constexpr int32_t kAttrCombatSpeed = 12;
inline constexpr int32_t kAttrSilence = 14;
inline constexpr int32_t kAttrImmobilized = 15;
inline constexpr int32_t kAttrCastSpeed = 23;
inline constexpr int32_t kAttrMindControlled = 57;
inline constexpr int32_t kAttrSwapDisabled = 58;
inline constexpr int32_t kAttrOverdriveDuration = 70;

class IActionWorld
{
public:
    virtual ~IActionWorld() = default;

    // The simulator clock in ms.
    virtual int64_t NowMs() = 0;
    // A server time as client simulation time (0 stays 0).
    virtual int64_t ServerToClientMs(int64_t serverMs) = 0;
    virtual bool IsReplayAttached() = 0;

    // The local player; false when there is none.
    virtual bool GetLocalPlayer(cActionPlayer& out) = 0;
    virtual bool GetAbilitySlotState(int32_t slot) = 0;
    // The ability id and rank of a slot of the active creature (kNoAbilityId / 0 when none).
    virtual uint32_t GetSlotAbilityId(int32_t slot) = 0;
    virtual uint32_t GetSlotRank(int32_t slot) = 0;
    // The slot 0..8 that holds the ability for the active creature, or -1.
    virtual int32_t FindAbilitySlot(uint32_t abilityId) = 0;
    virtual float GetDeckCreatureHealth(int32_t deck) = 0;
    // The player's check of a swap (2) or object (5) action's first payload word: 0 allowed.
    virtual int32_t CheckActionPayload(uint32_t type, uint32_t word) = 0;

    // The local creature's handle, 0 when there is none.
    virtual uint32_t GetLocalCreature() = 0;

    // Objects by handle (false, 0 or null for an unknown handle).
    virtual bool ObjectExists(uint32_t handle) = 0;
    virtual float GetHitPoints(uint32_t handle) = 0;
    virtual float GetManaPoints(uint32_t handle) = 0;
    virtual float GetAttribute(uint32_t handle, int32_t index) = 0;
    virtual bool IsPlayerControlled(uint32_t handle) = 0;
    virtual bool HasLocomotion(uint32_t handle) = 0;
    virtual bool HasModel(uint32_t handle) = 0;
    virtual bool GetActionFlag(uint32_t handle) = 0;
    virtual cAgentSummary* GetSummary(uint32_t handle) = 0;
    virtual uint32_t GetInteractionAbility(uint32_t handle) = 0;
    // The header fields of a record made for the object: its state word, position and the
    // four orientation words; the network id stands for it on the wire.
    virtual void FillRecordHeader(uint32_t handle, nOrvelNet::sActionHeader& header) = 0;
    virtual uint32_t GetNetworkId(uint32_t handle) = 0;
    virtual void GetPosition(uint32_t handle, float out[3]) = 0;

    // Ability definitions and the gameplay checks (null: no definition).
    virtual const OV::ability* FindAbility(uint32_t abilityId) = 0;
    // True when the target object (or, without one, the point) lies within the ability's
    // range of the creature for that slot.
    virtual bool IsInRange(const OV::ability& ability, uint32_t creature, uint32_t target, const float point[3],
                           int32_t slot) = 0;
    virtual float GetManaCost(const OV::ability& ability, uint32_t creature, uint32_t rank) = 0;
    virtual float GetGlobalDefaultRange() = 0;
    virtual bool IsNullPoint(const float point[3]) = 0;

    // The pointer: whether the graphics code tracks it, and its place as fractions of the
    // window (0..1 from the top left).
    virtual bool IsPointerTracking() = 0;
    virtual void GetPointerFraction(float& x, float& y) = 0;

    // Out to the game server (never called while a replay is attached).
    virtual void SendAction(const nOrvelNet::sActionHeader& header, uint32_t networkId, const uint8_t* payload,
                            size_t length) = 0;
    // A client feedback event.
    virtual void RaiseFeedbackEvent(uint32_t eventId) = 0;
    virtual void LogTelemetry(const char* name, const char* data, int32_t value) = 0;
    // The display name of an ability (8-bit) for telemetry.
    virtual const char* GetAbilityName(uint32_t abilityId) = 0;
    // The used mark of a slot's ability button in the UI state.
    virtual void MarkSlotUsed(int32_t slot) = 0;

    // Changes to objects.
    virtual void MoveTo(uint32_t handle, const float point[3], uint32_t flags) = 0;
    virtual void StopMovement(uint32_t handle) = 0;
    virtual void TurnToward(uint32_t handle, const float point[3]) = 0;
    // Moves toward the target object (or the point) until within range.
    virtual void MoveIntoRange(uint32_t handle, uint32_t target, const float point[3], float range, uint32_t flagA,
                               uint32_t flagB) = 0;
    virtual void PlayAnimation(uint32_t handle, uint32_t stateId, bool interrupt, float speed) = 0;
    // The warmup state the ability script names for a use (0 none).
    virtual uint32_t GetWarmupState(uint32_t abilityId, uint32_t caster, uint32_t target, const float point[3],
                                    int32_t slot, uint32_t combatTarget) = 0;
    // True when the state (meta states resolved for the object's creature) exists and is a
    // warmup state.
    virtual bool IsWarmupState(uint32_t stateId, uint32_t handle) = 0;
    // A status effect in a model slot (17 head, 18 body, 19 foot): 0 clears it.
    virtual void SetModelStatusEffect(uint32_t handle, int32_t modelSlot, uint32_t effect) = 0;
};

// The published world (null while there is none).
IActionWorld* GetActionWorld();
void SetActionWorld(IActionWorld* world);

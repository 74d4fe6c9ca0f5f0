#pragma once
// The simulator's game-server event messages: one sender per message builds its payload
// (little-endian, no padding, fixed sizes below) and queues it on the current simulator for
// one player or for every player (255). A client's queue is released at the end of each tick;
// a server's transmitter takes it. No current simulator: nothing is sent.
//
//   16 object teleport (32)     id, position, orientation
//   17 object jump (44)         id, landing point, direction, four jump parameters
//   18 player move (80)         the locomotion goal of a player-controlled object (server only)
//   19 force physics (40)       id, position, three angles in radians, linear velocity
//   27 server event             the record's non-zero fields: index byte and value, then 0xFF
//   35 modifier created (37), 36 modifier updated (21), 37 modifier deleted (8)
//   38 animation state (25), 39 graphics state (16)
//   62 combat event             a presence mask byte, then the record's non-zero fields
//   65 cooldown update (32), 67 crystal message (29)
//
// The server and combat events go through the record writers of the replication library.

#include <cstdint>

class cGameObject;
namespace OV {
struct CombatEvent;
struct ServerEvent;
struct cOVQuaternion;
struct cOVVector3;
} // namespace OV

namespace nSimMessages {

inline constexpr uint8_t kAllPlayers = 255;

enum : uint32_t
{
    kGmsObjectTeleport = 16,
    kGmsObjectJump = 17,
    kGmsObjectPlayerMove = 18,
    kGmsForcePhysicsUpdate = 19,
    kGmsServerEvent = 27,
    kGmsModifierCreated = 35,
    kGmsModifierUpdated = 36,
    kGmsModifierDeleted = 37,
    kGmsSetAnimationState = 38,
    kGmsSetObjectGfxState = 39,
    kGmsCombatEvent = 62,
    kGmsCooldownUpdate = 65,
    kGmsCrystalMessage = 67,
};

void SendObjectTeleport(uint32_t objectId, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation);
// Nothing for a missing object or one without locomotion data; then the player-move message.
void SendObjectJump(uint32_t objectId);
// Nothing in client mode, for a missing object, one not player-controlled or one without
// locomotion data; to the object's player.
void SendObjectPlayerMove(uint32_t objectId);
void SendForcePhysicsUpdate(uint32_t objectId, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                            const OV::cOVVector3& linearVelocity);
// Nothing unless the event names an asset, a simple effect, a removal (bRemove with an effect
// index) or a client event id. sendNow: released at once instead of queued.
void SendServerEvent(const OV::ServerEvent& event, bool sendNow = false, uint8_t target = kAllPlayers);
void SendCombatEvent(const OV::CombatEvent& event);
void SendModifierCreated(uint32_t agentId, uint32_t instanceId, uint32_t abilityId, uint32_t durationMs,
                         uint32_t startLow, uint32_t startHigh, uint32_t rank, uint32_t one, uint32_t assetNameId,
                         bool requiresAgent);
void SendModifierUpdated(uint32_t agentId, uint32_t instanceId, uint32_t startLow, uint32_t startHigh,
                         uint32_t stackCount, bool holdsAI);
void SendModifierDeleted(uint32_t agentId, uint32_t instanceId);
void SendSetAnimationState(uint32_t objectId, uint32_t state, uint32_t startLow, uint32_t startHigh, bool overlay,
                           float speed, uint32_t lastWord);
// The animation-state message as a client reads it: the object (the server's id), the state
// (0: back to the default), the server time it started at, the overlay layer or the main one,
// the play speed and the last word (the playing ability instance's player slot, else 0).
struct cSetAnimationState
{
    uint32_t objectId = 0;
    uint32_t state = 0;
    uint64_t startTimeMs = 0;
    bool overlay = false;
    float speed = 1.0f;
    uint32_t lastWord = 0;
};
inline constexpr uint32_t kSetAnimationStateSize = 25;
// False, leaving out as it was, for a payload of another size.
bool ReadSetAnimationState(const uint8_t* payload, uint32_t length, cSetAnimationState& out);
void SendSetObjectGfxState(uint32_t objectId, uint32_t state, uint32_t startLow, uint32_t startHigh);
void SendCooldownUpdate(uint32_t objectId, uint32_t abilityId, int64_t value, uint64_t stamp,
                        uint64_t globalCooldownEnd, uint8_t targetPlayer);
void SendCrystalAdded(uint8_t targetPlayer, uint32_t slot, uint32_t crystalType, uint32_t crystalLevel,
                      uint32_t assetNameId);
void SendCrystalDragResult(uint8_t targetPlayer, bool succeeded, uint32_t sourceSlot, uint32_t destinationSlot);
// A payload built elsewhere, queued as a message of that id for the target.
void SendPayload(uint8_t targetPlayer, uint32_t messageId, const uint8_t* payload, uint32_t size);

// The three angles of the force-physics message: never a negative zero.
void ForcePhysicsAngles(const OV::cOVQuaternion& orientation, float outRadians[3]);

// Makes these senders the program's game-message sender (doors, crystals, loot events).
void InstallSimulatorMessages();

} // namespace nSimMessages

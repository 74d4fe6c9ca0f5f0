/*
 * Turns simulator events into byte payloads and queues them on the current simulator for one
 * player or for all. Messages of fixed layout are built field by field in cPayload, while server
 * and combat events go through WriteEventRecord, which keeps only what the record writers emit.
 * Both routes end in Queue, which owns the message's reference handling and drops the event when
 * there is no simulator. Simulator code that knows only IGameMessageSender reaches the same
 * functions through gSender, once InstallSimulatorMessages has run. ReadSetAnimationState is the
 * one decoder here and must change together with SendSetAnimationState.
 */
#include "ai/messages/SimulatorMessages.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/ServerEventRules.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/components/CrystalGrid.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/RotationMath.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/replication/CatalogReplicatedAssets.h"
#include "simulator/replication/ObjectDeltaReaders.h"
#include "simulator/replication/RecordDelta.h"
#include "src/Message.h"

#include <cstring>
#include <vector>

namespace nSimMessages {

namespace {

// A payload built front to back in little-endian order.
class cPayload
{
public:
    // The size only reserves memory. The message's length is the number of bytes written, so a
    // changed layout needs its fields changed, not just this number.
    explicit cPayload(uint32_t size) { mBytes.reserve(size); }
    void U8(uint8_t v) { mBytes.push_back(v); }
    void U32(uint32_t v)
    {
        // Shifting gives the same order on any host: 0x00020005 goes out as 05 00 02 00.
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(uint8_t(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        // Low word first, so the eight bytes together are little-endian too.
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void F32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern without reading a float through an integer pointer, which the
        // language doesn't allow. 1.0f becomes 0x3F800000.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Vec(const OV::cOVVector3& v)
    {
        // The comma operator runs left to right, so the order x, y, z is guaranteed.
        F32(v.x), F32(v.y), F32(v.z);
    }
    void Quat(const OV::cOVQuaternion& q)
    {
        F32(q.x), F32(q.y), F32(q.z), F32(q.w);
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Wraps the bytes in a message of exactly their size and queues it (or releases it at once).
void Queue(uint32_t messageId, const uint8_t* bytes, uint32_t size, uint8_t target, bool sendNow = false)
{
    // Checked before anything is allocated, so a call without a simulator costs nothing and leaves
    // nothing to release.
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator)
        return;
    auto* message = new nOrvelNet::cMessage(messageId, size);
    // Pairs with the Release at the end. This function holds its own reference while it fills and
    // queues the message; afterwards a queued message lives on through the queue.
    message->AddRef();
    message->Write(bytes, size);
    // Sending at once has no transport in this program: the message is released unsent.
    if (!sendNow)
        simulator->QueueMessageEvent(message, target);
    message->Release();
}

void Queue(uint32_t messageId, const cPayload& payload, uint8_t target)
{
    // Takes the size from the bytes written, not from the number given to the payload's
    // constructor.
    Queue(messageId, payload.Bytes().data(), uint32_t(payload.Bytes().size()), target);
}

// The event records through the replication writers: every non-zero field, in field order.
template <class Record, class Writer>
bool WriteEventRecord(const Record& record, const char* typeName, Writer write, std::vector<uint8_t>& out)
{
    // The descriptor is found by the hash of its name, ignoring case. A type that isn't registered
    // makes the function return false, and the callers then send nothing.
    const OV::TypeDescriptor* type = OV::FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(typeName));
    if (!type)
        return false;
    OV::RecordDelta delta;
    delta.Init();
    delta.mFlags = OV::RecordDelta::kFlagAllFields;
    // There is no earlier record to compare with, hence the null second argument.
    OV::BuildRecordDelta(&record, nullptr, *type, 0, delta);
    // The buffer writes straight into out's storage, so out gets its full size first and must not
    // be resized until the writer is done. Only then is it cut to the bytes really used.
    out.resize(delta.GetMessageSize());
    OV::cDeltaWriteBuffer buffer(out.data(), out.size());
    OV::cCatalogReplicatedAssets assets;
    // On failure out keeps its full, partly written size, so callers must look at the result
    // before using the bytes.
    if (!write(record, buffer, &delta, &assets))
        return false;
    out.resize(buffer.Size());
    return true;
}

// Adapts the interface to the free functions of this namespace and holds no state, so one shared
// instance is enough.
class cSimulatorMessageSender final : public IGameMessageSender
{
public:
    void SendObjectGfxState(uint32_t objectHandle, uint32_t state, uint64_t startTimeMs) override
    {
        // The message carries the start time as two words, low word first; reader and sender must
        // agree on that order.
        nSimMessages::SendSetObjectGfxState(objectHandle, state, uint32_t(startTimeMs), uint32_t(startTimeMs >> 32));
    }
    void SendToPlayer(uint8_t playerIndex, uint32_t messageId, const uint8_t* payload, size_t size) override
    {
        SendPayload(playerIndex, messageId, payload, uint32_t(size));
    }
    void SendObjectTeleport(uint32_t objectHandle, const OV::cOVVector3& position,
                            const OV::cOVQuaternion& orientation) override
    {
        // The namespace has to be named: inside the class the bare name finds this method first,
        // and the call would recurse without end.
        nSimMessages::SendObjectTeleport(objectHandle, position, orientation);
    }
    void SendServerEvent(const OV::ServerEvent& event, uint8_t playerIndex) override
    {
        nSimMessages::SendServerEvent(event, false, playerIndex);
    }
};

// A static object, because the installed pointer stays in use after InstallSimulatorMessages
// returns.
cSimulatorMessageSender gSender;

} // namespace

void SendObjectTeleport(uint32_t objectId, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation)
{
    // 4 bytes of id, 12 of position and 16 of orientation make 32.
    cPayload p(32);
    p.U32(objectId);
    p.Vec(position);
    p.Quat(orientation);
    Queue(kGmsObjectTeleport, p, kAllPlayers);
}

void SendObjectJump(uint32_t objectId)
{
    // Without an object or its locomotion data the function returns before the move as well, so
    // neither message goes out.
    cGameObject* object = cGameSimulator::FindCurrentObject(objectId);
    const cLocomotionData* locomotion = object ? object->mLocomotionData : nullptr;
    if (!locomotion)
        return;
    cPayload p(44);
    p.U32(objectId);
    p.Vec(locomotion->mLandingPosition);
    p.Vec(locomotion->mLandingFacing);
    for (float value : locomotion->mJumpParams)
        p.F32(value);
    Queue(kGmsObjectJump, p, kAllPlayers);
    // Queued after the jump. The jump goes to every player, the move only to the object's own, and
    // the move makes its own checks: an object no player controls sends a jump alone.
    SendObjectPlayerMove(objectId);
}

void SendObjectPlayerMove(uint32_t objectId)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || simulator->IsClientMode())
        return;
    cGameObject* object = cGameSimulator::FindCurrentObject(objectId);
    if (!object || !object->IsPlayerControlled() || !object->mLocomotionData)
        return;
    const cLocomotionData& l = *object->mLocomotionData;
    // Two words, four vectors, two floats, a vector and a word: 8 + 48 + 8 + 12 + 4 = 80 bytes.
    // The target object's id therefore starts at byte 76.
    cPayload p(80);
    p.U32(objectId);
    p.U32(l.mGoalFlags);
    p.Vec(l.mGoalPosition);
    p.Vec(l.mFacing);
    p.Vec(l.mExternalLinearVelocity);
    p.Vec(l.mExternalForce);
    p.F32(l.mAllowedStopDistance);
    p.F32(l.mDesiredStopDistance);
    p.Vec(l.mTargetPosition);
    p.U32(l.mTargetObjectId);
    Queue(kGmsObjectPlayerMove, p, object->mPlayerIdx);
}

void ForcePhysicsAngles(const OV::cOVQuaternion& orientation, float outRadians[3])
{
    OV::QuaternionToEuler(outRadians, orientation.x, orientation.y, orientation.z, orientation.w);
    // Negative zero compares equal to zero, so the test catches it and the assignment replaces it
    // with positive zero. The values are equal but their bytes are not: 0x80000000 against 0.
    for (int i = 0; i < 3; ++i)
        if (outRadians[i] == 0.0f)
            outRadians[i] = 0.0f; // a negative zero never goes on the wire
}

void SendForcePhysicsUpdate(uint32_t objectId, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                            const OV::cOVVector3& linearVelocity)
{
    // The angles follow the id and the position, at bytes 16, 20 and 24.
    float angles[3];
    ForcePhysicsAngles(orientation, angles);
    cPayload p(40);
    p.U32(objectId);
    p.Vec(position);
    p.Vec({angles[0], angles[1], angles[2]});
    p.Vec(linearVelocity);
    Queue(kGmsForcePhysicsUpdate, p, kAllPlayers);
}

void SendServerEvent(const OV::ServerEvent& event, bool sendNow, uint8_t target)
{
    // Tested before the record is encoded, so an event with nothing to play costs no work.
    if (!OV::ShouldSendServerEvent(event))
        return;
    std::vector<uint8_t> bytes;
    if (!WriteEventRecord(event, "ServerEvent",
                          [](const OV::ServerEvent& r, OV::cDeltaWriteBuffer& out, const OV::RecordDelta* d,
                             OV::IReplicatedAssets* a) { return OV::WriteServerEvent(r, out, d, a); },
                          bytes))
        return;
    Queue(kGmsServerEvent, bytes.data(), uint32_t(bytes.size()), target, sendNow);
}

void SendCombatEvent(const OV::CombatEvent& event)
{
    // Unlike a server event, a combat event passes no filter first.
    std::vector<uint8_t> bytes;
    if (!WriteEventRecord(event, "CombatEvent",
                          [](const OV::CombatEvent& r, OV::cDeltaWriteBuffer& out, const OV::RecordDelta* d,
                             OV::IReplicatedAssets* a) { return OV::WriteCombatEvent(r, out, d, a); },
                          bytes))
        return;
    Queue(kGmsCombatEvent, bytes.data(), uint32_t(bytes.size()), kAllPlayers);
}

void SendModifierCreated(uint32_t agentId, uint32_t instanceId, uint32_t abilityId, uint32_t durationMs,
                         uint32_t startLow, uint32_t startHigh, uint32_t rank, uint32_t one, uint32_t assetNameId,
                         bool requiresAgent)
{
    // The wire order isn't the parameter order: the ability comes before the instance, and the
    // rank and the word after it come before the start time. Nine words and a flag make 37 bytes,
    // the flag at byte 36.
    cPayload p(37);
    p.U32(agentId);
    p.U32(abilityId);
    p.U32(instanceId);
    p.U32(durationMs);
    p.U32(rank);
    p.U32(one);
    p.U32(startLow);
    p.U32(startHigh);
    p.U32(assetNameId);
    p.U8(requiresAgent ? 1 : 0);
    Queue(kGmsModifierCreated, p, kAllPlayers);
}

void SendModifierUpdated(uint32_t agentId, uint32_t instanceId, uint32_t startLow, uint32_t startHigh,
                         uint32_t stackCount, bool holdsAI)
{
    // Here the instance id comes directly after the agent, where the created message has the
    // ability. Five words and a flag make 21 bytes.
    cPayload p(21);
    p.U32(agentId);
    p.U32(instanceId);
    p.U32(startLow);
    p.U32(startHigh);
    p.U32(stackCount);
    p.U8(holdsAI ? 1 : 0);
    Queue(kGmsModifierUpdated, p, kAllPlayers);
}

void SendModifierDeleted(uint32_t agentId, uint32_t instanceId)
{
    cPayload p(8);
    p.U32(agentId);
    p.U32(instanceId);
    Queue(kGmsModifierDeleted, p, kAllPlayers);
}

void SendSetAnimationState(uint32_t objectId, uint32_t state, uint32_t startLow, uint32_t startHigh, bool overlay,
                           float speed, uint32_t lastWord)
{
    // The single overlay byte at 16 puts the speed at byte 17 and the last word at 21, both
    // unaligned. ReadSetAnimationState uses these same offsets.
    cPayload p(kSetAnimationStateSize);
    p.U32(objectId);
    p.U32(state);
    p.U32(startLow);
    p.U32(startHigh);
    p.U8(overlay ? 1 : 0);
    p.F32(speed);
    p.U32(lastWord);
    Queue(kGmsSetAnimationState, p, kAllPlayers);
}

bool ReadSetAnimationState(const uint8_t* payload, uint32_t length, cSetAnimationState& out)
{
    // The exact length is required, so the fixed offsets below can't run past the payload.
    if (!payload || length != kSetAnimationStateSize)
        return false;
    auto u32 = [payload](uint32_t at) {
        // Each byte is widened to an unsigned word before its shift; as a plain int, a byte of
        // 0x80 or more shifted by 24 would reach the sign bit.
        return uint32_t(payload[at]) | uint32_t(payload[at + 1]) << 8 | uint32_t(payload[at + 2]) << 16 |
               uint32_t(payload[at + 3]) << 24;
    };
    cSetAnimationState message;
    message.objectId = u32(0);
    message.state = u32(4);
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    message.startTimeMs = uint64_t(u32(8)) | uint64_t(u32(12)) << 32;
    // Any non-zero byte counts as true, though the sender writes only 0 or 1.
    message.overlay = payload[16] != 0;
    const uint32_t speed = u32(17);
    std::memcpy(&message.speed, &speed, 4);
    message.lastWord = u32(21);
    out = message;
    return true;
}

void SendSetObjectGfxState(uint32_t objectId, uint32_t state, uint32_t startLow, uint32_t startHigh)
{
    cPayload p(16);
    p.U32(objectId);
    p.U32(state);
    p.U32(startLow);
    p.U32(startHigh);
    Queue(kGmsSetObjectGfxState, p, kAllPlayers);
}

void SendCooldownUpdate(uint32_t objectId, uint32_t abilityId, int64_t value, uint64_t stamp,
                        uint64_t globalCooldownEnd, uint8_t targetPlayer)
{
    cPayload p(32);
    p.U32(objectId);
    p.U32(abilityId);
    // The conversion keeps the two's complement bits: -5 goes out as the words 0xFFFFFFFB and
    // 0xFFFFFFFF.
    p.U64(uint64_t(value));
    p.U64(stamp);
    p.U64(globalCooldownEnd);
    Queue(kGmsCooldownUpdate, p, targetPlayer);
}

void SendCrystalAdded(uint8_t targetPlayer, uint32_t slot, uint32_t crystalType, uint32_t crystalLevel,
                      uint32_t assetNameId)
{
    uint8_t message[kCrystalMessageSize];
    // The builder takes the asset id before the type, unlike this function's parameters. Only the
    // level's low 16 bits are kept: 0x00050011 becomes 0x11.
    BuildCrystalPickedUpMessage(slot, assetNameId, crystalType, crystalLevel & 0xFFFFu, message);
    SendPayload(targetPlayer, kGmsCrystalMessage, message, kCrystalMessageSize);
}

void SendCrystalDragResult(uint8_t targetPlayer, bool succeeded, uint32_t sourceSlot, uint32_t destinationSlot)
{
    uint8_t message[kCrystalMessageSize];
    BuildCrystalDragResult(succeeded, sourceSlot, destinationSlot, message);
    SendPayload(targetPlayer, kGmsCrystalMessage, message, kCrystalMessageSize);
}

void SendPayload(uint8_t targetPlayer, uint32_t messageId, const uint8_t* payload, uint32_t size)
{
    Queue(messageId, payload, size, targetPlayer);
}

void InstallSimulatorMessages()
{
    // Replaces the sender in place without handing it back. A caller that wants the earlier one
    // again must fetch it before this call.
    SetGameMessageSender(&gSender);
}

} // namespace nSimMessages

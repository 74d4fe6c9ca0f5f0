#pragma once
// The readers of the object messages and the player message, and the event writers.
//
// Object update: an orveltarnObject delta (22 fields, list form), then effect slot records to
// the end of the message, 21 bytes each: slot index (byte), effect asset id (u32), value (u32),
// vector (3 x f32), little-endian.
// Player message: byte 0 picks the player (the caller's), bytes 1..2 the section mask (u16 LE);
// then, each only when its bit is set: the player record (bit 12), characters 0..2 (bits 0..2)
// and crystals 0..8 (bits 3..11), each a delta body of its own type.

#include "simulator/replication/TypedDeltaReaders.h"

#include <cstddef>
#include <cstdint>

class cGameObject;
class cSimPlayer;
struct cGameObjectCreateData;

namespace OV {

class cDeltaWriteBuffer;
struct RecordDelta;
struct cDeltaReadContext;

// The object's replicated fields, then its effect slots. A slot record whose index is not
// below 16 is skipped; a record cut short at the end fails. False for an unknown type, a bad
// offset or a malformed delta (the fields read before stay applied).
bool ReadGameObjectDelta(const cDeltaPayload& message, cGameObject& object, size_t offset,
                         IReplicatedAssets* assets, FieldOnReceiveFn callerHook = nullptr);

// The create record at the context's position (the object's own delta follows it in the same
// message). False, so that nothing is created, when the record cannot be read whole or when it
// names a noun id the catalog does not know.
bool ReadGameObjectCreateData(const cDeltaPayload& message, cDeltaReadContext& context,
                              cGameObjectCreateData& record, IReplicatedAssets* assets,
                              FieldOnReceiveFn callerHook = nullptr);

// The sections of a player message into the player record, stopping at the first section that
// fails; false then, or for a message shorter than its 3 header bytes.
bool ReadPlayerDelta(const cDeltaPayload& message, cSimPlayer& player, IReplicatedAssets* assets,
                     FieldOnReceiveFn callerHook = nullptr);

// The event record whole (delta null) or the delta's fields; false when the body does not fit.
bool WriteServerEvent(const ServerEvent& record, cDeltaWriteBuffer& out, const RecordDelta* delta,
                      IReplicatedAssets* assets = nullptr);
bool WriteCombatEvent(const CombatEvent& record, cDeltaWriteBuffer& out, const RecordDelta* delta,
                      IReplicatedAssets* assets = nullptr);

} // namespace OV

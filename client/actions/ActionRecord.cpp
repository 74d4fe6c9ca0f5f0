/*
 * Converts action records between their in-memory struct and the little-endian byte form that the
 * header describes. The four word helpers do all byte access, and the move and ability payload
 * functions are matching writers and readers over the same offsets. Store flattens a header and an
 * already encoded payload into one buffer, and Load takes such a buffer apart again, trusting the
 * type byte for the payload length. The assertions at the end tie the offsets to the declared
 * sizes.
 */
#include "client/actions/ActionRecord.h"

#include "src/online/GameServerMessages.h"

#include <cstring>

namespace ActionRecord {

// Assembles the word from single bytes, so the address needs no alignment and the host's byte
// order does not matter: bytes 01 02 00 00 give 513. The casts come before the shifts because a
// byte of 0x80 or more shifted by 24 would overflow a signed int.
uint32_t ReadU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void WriteU32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

float ReadF32(const uint8_t* at)
{
    const uint32_t bits = ReadU32(at);
    float value;
    // Copying the bits keeps the exact pattern, NaNs included, without breaking the aliasing rules
    // as a pointer cast would.
    std::memcpy(&value, &bits, 4);
    return value;
}

void WriteF32(uint8_t* at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteU32(at, bits);
}

void WriteMove(uint8_t* payload, const cMovePayload& move)
{
    // ReadMove skips this word, but it must be written because the caller's buffer may hold old
    // bytes.
    WriteU32(payload + kMoveZeroAt, 0);
    for (int i = 0; i < 3; ++i)
        WriteF32(payload + kMovePointAt + 4 * i, move.mPoint[i]);
    WriteU32(payload + kMoveFlagsAt, move.mFlags);
    WriteU32(payload + kMoveValueAt, move.mValue);
}

cMovePayload ReadMove(const uint8_t* payload)
{
    cMovePayload move;
    for (int i = 0; i < 3; ++i)
        move.mPoint[i] = ReadF32(payload + kMovePointAt + 4 * i);
    move.mFlags = ReadU32(payload + kMoveFlagsAt);
    move.mValue = ReadU32(payload + kMoveValueAt);
    return move;
}

void WriteAbility(uint8_t* payload, const cAbilityPayload& ability)
{
    WriteU32(payload + kAbilityTargetAt, ability.mTarget);
    for (int i = 0; i < 3; ++i)
    {
        WriteF32(payload + kAbilityAimAt + 4 * i, ability.mAim[i]);
        WriteF32(payload + kAbilityPointAt + 4 * i, ability.mPoint[i]);
    }
    // The slot is signed in memory and travels as its unsigned bit pattern; ReadAbility casts it
    // back, so -1 survives the round trip.
    WriteU32(payload + kAbilitySlotAt, uint32_t(ability.mSlot));
    WriteU32(payload + kAbilityValueAt, ability.mValue);
    WriteU32(payload + kAbilityModeAt, ability.mModeIsOne);
    WriteU32(payload + kAbilityCombatTargetAt, ability.mCombatTarget);
}

cAbilityPayload ReadAbility(const uint8_t* payload)
{
    cAbilityPayload ability;
    ability.mTarget = ReadU32(payload + kAbilityTargetAt);
    for (int i = 0; i < 3; ++i)
    {
        ability.mAim[i] = ReadF32(payload + kAbilityAimAt + 4 * i);
        ability.mPoint[i] = ReadF32(payload + kAbilityPointAt + 4 * i);
    }
    ability.mSlot = int32_t(ReadU32(payload + kAbilitySlotAt));
    ability.mValue = ReadU32(payload + kAbilityValueAt);
    ability.mModeIsOne = ReadU32(payload + kAbilityModeAt);
    ability.mCombatTarget = ReadU32(payload + kAbilityCombatTargetAt);
    return ability;
}

nOrvelNet::sActionHeader ToHeader(const cRecord& record)
{
    nOrvelNet::sActionHeader header;
    header.mType = record.mType;
    header.mSequence = record.mSequence;
    header.mCreatureState = record.mCreatureState;
    header.mCreatureHandle = record.mCreature;
    std::memcpy(header.mTransform, record.mTransform, sizeof header.mTransform);
    return header;
}

size_t Store(const cRecord& record, uint8_t* out)
{
    // Bytes 2 and 3 belong to no field, so this clear is what makes them zero.
    std::memset(out, 0, kHeaderSize);
    out[kTypeAt] = record.mType;
    out[kSequenceAt] = record.mSequence;
    WriteU32(out + kCreatureStateAt, record.mCreatureState);
    WriteU32(out + kCreatureAt, record.mCreature);
    for (int i = 0; i < 7; ++i)
        WriteU32(out + kTransformAt + 4 * i, record.mTransform[i]);
    // An oversized length is cut to 64 bytes, and the returned size uses the cut length, so at
    // most 104 bytes are written.
    const size_t length = record.mPayloadLength <= kMaxPayload ? record.mPayloadLength : kMaxPayload;
    std::memcpy(out + kHeaderSize, record.mPayload, length);
    return kHeaderSize + length;
}

// Leaves out untouched on failure. Bytes beyond the type's payload are ignored, and a type of 12
// or more loads with an empty payload.
bool Load(const uint8_t* bytes, size_t length, cRecord& out)
{
    if (!bytes || length < kHeaderSize)
        return false;
    const size_t payload = PayloadSize(bytes[kTypeAt]);
    // The length test above keeps this subtraction from wrapping around.
    if (length - kHeaderSize < payload)
        return false;
    out = cRecord();
    out.mType = bytes[kTypeAt];
    out.mSequence = bytes[kSequenceAt];
    out.mCreatureState = ReadU32(bytes + kCreatureStateAt);
    out.mCreature = ReadU32(bytes + kCreatureAt);
    for (int i = 0; i < 7; ++i)
        out.mTransform[i] = ReadU32(bytes + kTransformAt + 4 * i);
    // Fits without a further check, as the largest payload size in the table is 44 and the array
    // holds 64.
    std::memcpy(out.mPayload, bytes + kHeaderSize, payload);
    out.mPayloadLength = payload;
    return true;
}

} // namespace ActionRecord

// 12 + 7 * 4 = 40: the transform must end exactly where the payload starts.
static_assert(ActionRecord::kTransformAt + 7 * 4 == ActionRecord::kHeaderSize);
static_assert(ActionRecord::kHeaderSize == nOrvelNet::kActionHeaderSize);
static_assert(ActionRecord::kMoveValueAt + 4 == ActionRecord::PayloadSize(ActionRecord::kMoveTo));
static_assert(ActionRecord::kAbilityCombatTargetAt + 4 == ActionRecord::PayloadSize(ActionRecord::kAbilityLow));
static_assert(ActionRecord::PayloadSize(ActionRecord::kAbilityHigh) == ActionRecord::PayloadSize(ActionRecord::kAbilityLow));

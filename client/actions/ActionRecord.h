#pragma once
// The action record: the unit a player's command becomes, sent to the game server and applied
// to the client simulator. Stored form, little-endian:
//   0  type u8 (0..11)            1  sequence u8            2  two zero bytes
//   4  creature state u32         8  creature u32 (the network id on the wire, the handle here)
//  12  seven 32-bit words: the creature's position (three floats) and orientation (four)
//  40  the payload, of the size the type names (ActionPayloadSize).
// Move payload (type 3, 24 bytes): 0, target point (three floats), movement flags, value.
// Ability payload (types 7 and 8, 44 bytes): target object handle, aim point, target point,
// ability slot, value, mode-is-1 flag, combat target.

#include <cstddef>
#include <cstdint>

namespace nOrvelNet {
struct sActionHeader;
}

namespace ActionRecord {

inline constexpr size_t kHeaderSize = 40;
inline constexpr size_t kMaxPayload = 64;

enum : uint8_t
{
    kSwapCreature = 2,
    kMoveTo = 3,
    kStop = 4,
    kObjectAction = 5,
    kOverdrive = 6,
    kAbilityLow = 7,  // ability slots 0..4
    kAbilityHigh = 8, // ability slots 5 and up
    kLocalAbility = 9,
    kCancelAbility = 10,
    kInteract = 11,
};

// The payload size of a type; 0 for a type without one.
constexpr size_t PayloadSize(uint32_t type)
{
    constexpr size_t kSizes[12] = {0, 12, 16, 24, 24, 4, 1, 44, 44, 20, 24, 4};
    return type < 12 ? kSizes[type] : 0;
}

// Field offsets of the stored form (header offsets from the record's start, payload offsets
// from the payload's start).
inline constexpr size_t kTypeAt = 0, kSequenceAt = 1, kCreatureStateAt = 4, kCreatureAt = 8, kTransformAt = 12;
inline constexpr size_t kMoveZeroAt = 0, kMovePointAt = 4, kMoveFlagsAt = 16, kMoveValueAt = 20;
inline constexpr size_t kAbilityTargetAt = 0, kAbilityAimAt = 4, kAbilityPointAt = 16, kAbilitySlotAt = 28,
                        kAbilityValueAt = 32, kAbilityModeAt = 36, kAbilityCombatTargetAt = 40;

struct cMovePayload
{
    float mPoint[3] = {};
    uint32_t mFlags = 0;
    uint32_t mValue = 0;
};

struct cAbilityPayload
{
    uint32_t mTarget = 0;
    float mAim[3] = {};
    float mPoint[3] = {};
    int32_t mSlot = 0;
    uint32_t mValue = 0;
    uint32_t mModeIsOne = 0;
    uint32_t mCombatTarget = 0;
};

// An action record in memory: the header fields and the payload bytes (already in stored
// form).
struct cRecord
{
    uint8_t mType = 0;
    uint8_t mSequence = 0;
    uint32_t mCreatureState = 0;
    uint32_t mCreature = 0;
    uint32_t mTransform[7] = {};
    uint8_t mPayload[kMaxPayload] = {};
    size_t mPayloadLength = 0;
};

// Little-endian word access to stored bytes.
uint32_t ReadU32(const uint8_t* at);
void WriteU32(uint8_t* at, uint32_t value);
float ReadF32(const uint8_t* at);
void WriteF32(uint8_t* at, float value);

void WriteMove(uint8_t* payload, const cMovePayload& move);
cMovePayload ReadMove(const uint8_t* payload);
void WriteAbility(uint8_t* payload, const cAbilityPayload& ability);
cAbilityPayload ReadAbility(const uint8_t* payload);

// The header as the game-server encoder takes it.
nOrvelNet::sActionHeader ToHeader(const cRecord& record);
// The record's stored form: header then payload (kHeaderSize + mPayloadLength bytes into out,
// which holds kHeaderSize + kMaxPayload).
size_t Store(const cRecord& record, uint8_t* out);
// Reads a stored record; false when it is shorter than its header or than its type's payload.
bool Load(const uint8_t* bytes, size_t length, cRecord& out);

} // namespace ActionRecord

#pragma once
// The game server's object messages, as the server writes them and the client reads them:
//
// Object create (kGmsObjectCreate): u32 server object id, the object's cGameObjectCreateData
// (a mask-form delta of every field), then the object's orveltarnObject delta (list form, every
// replicated field).
// Object update (kGmsObjectUpdate): u32 server object id, then the orveltarnObject delta of the
// fields whose value changed since the last message about the object (list form).
// Player update (kGmsTarnPlayerUpdate): the player message of ObjectDeltaReaders.h: byte 0 the
// player index, bytes 1..2 the section mask (0x1000, and bit d for each deck creature d), then
// the tarnPlayer delta holding mCurrentDeckIndex, mTeam, mPlayerOnlineId and mCurrentCreatureId
// (the server id of the player's creature object), then for each deck creature in deck order the tarnCharacter
// delta holding staticData.nounDef (its asset id), mHealthPoints, mMaxHealthPoints,
// mManaPoints and mMaxManaPoints.
// Combatant update (kGmsCombatantDataUpdate): u32 server object id, then the cCombatantData
// delta (mask form: one mask byte, then the set fields' values: bit 0 mHitPoints, bit 1
// mManaPoints, each a float) of the fields that changed since the last message about the
// object's combatant data; the first message about it carries every field it names.
// Attribute update (kGmsAttributeDataUpdate): u32 server object id, then the cAttributeData
// delta (list form: entries of field index byte and f32 value, then the byte 0xFF) of the named
// attributes that changed since the last message about the object's attribute data; the first
// carries every one it names. The match names the maxima, MaxHealth (field 4) and MaxMana
// (field 5), which the client's bars divide by.
// All integers little-endian. The server keeps, per object it replicates, the value hash of
// each field it sent (ObjectSentHashes); the client maps server ids to its own objects.

#include <cstddef>
#include <cstdint>
#include <vector>

class cGameObject;
class cSimPlayer;

namespace OV {

class IReplicatedAssets;

inline constexpr uint32_t kGmsObjectCreate = 20;
inline constexpr uint32_t kGmsObjectUpdate = 21;
inline constexpr uint32_t kGmsCombatantDataUpdate = 23;
inline constexpr uint32_t kGmsAttributeDataUpdate = 25;
inline constexpr uint32_t kGmsTarnPlayerUpdate = 34;

// The value hashes of an object's fields last sent, one per orveltarnObject field.
using ObjectSentHashes = std::vector<uint32_t>;

// The create message of an object: its create record (noun, place, rotation from its
// orientation, asset id, scale, team, collision, player control) and every replicated field,
// whose hashes are noted. False, with out empty, when the types are not registered.
bool WriteObjectCreate(const cGameObject& object, ObjectSentHashes& sent, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets);
// The update message of the fields that changed since the hashes were noted; false, with out
// empty, when none did.
bool WriteObjectUpdate(const cGameObject& object, ObjectSentHashes& sent, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets);
// The player message carrying the player's deck index, team, online id, current creature
// (its server object id), avatar level and experience, and its deck creatures (asset ids through assets); false, with out empty, when the
// player or creature type is not registered.
bool WritePlayerRecord(uint8_t playerIndex, const cSimPlayer& player, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets);

// The combatant update of the object's combatant fields named in fieldNames (field-name hashes)
// whose value differs from the hash last sent; sent holds one hash per cCombatantData field
// (empty before the first message, which carries every named field whatever its value). False,
// with out empty, when the object has no combatant data, the type is not registered or nothing
// changed.
bool WriteCombatantUpdate(const cGameObject& object, ObjectSentHashes& sent, const uint32_t* fieldNames,
                          size_t fieldCount, std::vector<uint8_t>& out);

// The attribute update of the object's attribute fields named in fieldNames, as the combatant
// update above; false, with out empty, when the object has no attribute data, the type is not
// registered or nothing changed.
bool WriteAttributeUpdate(const cGameObject& object, ObjectSentHashes& sent, const uint32_t* fieldNames,
                          size_t fieldCount, std::vector<uint8_t>& out);

// The server object id that leads an object message; false when the payload is shorter.
bool ReadObjectMessageId(const uint8_t* payload, uint32_t length, uint32_t& serverId);

} // namespace OV

#pragma once
// The crystal grid of a player: nine slots (row slot / 3, column slot % 3) unlocked by the
// player's crystal unlock level, lines of three matching colours (wild matches any) that earn
// a bonus, the drop rolls, and the crystal-drag requests players send.

#include <cstddef>
#include <cstdint>

class cGameObject;
class cSimPlayer;
namespace OV {
struct CrystalTuning;
struct cOVVector3;
struct tarnCrystal;
} // namespace OV

enum : uint32_t
{
    kCrystalBlue = 0,
    kCrystalWild = 1,
    kCrystalGold = 2,
    kCrystalRed = 3,
    kCrystalGreen = 4,
};

inline constexpr uint32_t kCrystalSlotCount = 9;
inline constexpr uint32_t kCrystalLineCount = 8;
// The ability event that gives a crystal its line bonus: argument 1 the modifier instance,
// argument 2 the bonus percent.
inline constexpr uint32_t kCrystalBonusEventKind = 0x4000;
inline constexpr uint32_t kGmsCrystalMessage = 67;
inline constexpr size_t kCrystalMessageSize = 29;
// The part of a crystal-drag request read here: source slot, action, point, destination slot.
inline constexpr size_t kCrystalDragRecordSize = 24;

bool CrystalLineTest(uint32_t a, uint32_t b, uint32_t c);
bool IsCrystalSlotUnlocked(uint32_t slot, const cSimPlayer& player);
// The lowest empty unlocked slot, or -1.
int32_t FindFreeCrystalSlot(const cSimPlayer& player);
bool IsCrystalSlotAvailable(const cSimPlayer& player);
// The colour of a crystal noun (red without a crystal definition).
uint32_t CrystalColour(uint32_t nounSlot);
// The instance id of a crystal noun's modifier (0 without a crystal definition).
uint32_t CrystalModifier(uint32_t nounSlot);

// Sets the line bonus flags; counts (may be null) gets, per slot, the complete lines through it.
// Then ends the modifiers the crystals applied and applies them again to the player's current
// creature, raising the line bonus event for every crystal in a complete line. Modifiers and
// bonus events are server-mode work: a client only sets the flags.
void RecomputeCrystalGrid(cSimPlayer& player, uint32_t* counts = nullptr);

// Puts the crystal of a pickup object (its noun and the level of its loot data) into the first
// free slot, destroys the pickup, tells the player and recomputes. Nothing without a free slot,
// for a pickup that is gone or one without loot data.
void PlaceCrystal(cSimPlayer& player, uint32_t pickupHandle);

// A new object of the crystal's noun at from, lobbed toward to, with the crystal's level in
// its loot data; null (nothing left behind) when the noun gives no object with loot data.
cGameObject* SpawnCrystal(const OV::tarnCrystal& crystal, const OV::cOVVector3& from, const OV::cOVVector3& to);
// Where a crystal dropped by an object lands: a walkable point 1 to 3 units beyond its
// footprint around it, or along the way toward point (at least 3 beyond the footprint).
void GetCrystalDropPositionNear(OV::cOVVector3& out, const cGameObject& object);
void GetCrystalDropPositionToward(OV::cOVVector3& out, const cGameObject& object, const OV::cOVVector3& point);

// The encoded level of a drop for a level: 10 x band + step, plus a rolled offset.
uint32_t PickCrystalLevel(const OV::CrystalTuning& tuning, int32_t level);
// The noun slot of a crystal whose level range holds the encoded level; false for none.
bool PickCrystalNoun(const OV::CrystalTuning& tuning, uint32_t encodedLevel, uint32_t& outNounSlot);
// The drop chance in percent for a chance value and the killer (by handle).
float CrystalDropPercent(int32_t chance, uint32_t killerHandle);
bool RollCrystalDrop(const OV::CrystalTuning& tuning, int32_t level, OV::tarnCrystal& out, int32_t chance,
                     uint32_t killerHandle);
// The same with "CrystalTuning.CrystalTuning"; false when it has no record.
bool RollCrystalDrop(int32_t level, OV::tarnCrystal& out, int32_t chance, uint32_t killerHandle);
// Rolls a drop and spawns it from the dropper toward a point near it; the new object's handle,
// or 0.
uint32_t DropRandomCrystal(const OV::CrystalTuning& tuning, int32_t level, int32_t chance, uint32_t dropperHandle,
                           uint32_t killerHandle);
uint32_t DropRandomCrystal(int32_t level, int32_t chance, uint32_t dropperHandle, uint32_t killerHandle);

// The 29-byte crystal messages.
void BuildCrystalPickedUpMessage(uint32_t slot, uint32_t assetId, uint32_t colour, uint32_t level,
                                 uint8_t (&out)[kCrystalMessageSize]);
void BuildCrystalDragResult(bool success, uint32_t source, uint32_t destination, uint8_t (&out)[kCrystalMessageSize]);

struct cCrystalDragRequest
{
    uint32_t mSource;
    uint32_t mAction; // 0 drop at the creature, 1 drop toward the point, 2 move to a slot
    float mPoint[3];
    uint32_t mDestination;
};
// The fields of a crystal-drag message record; false for a record shorter than they need.
bool ReadCrystalDragRequest(const uint8_t* record, size_t size, cCrystalDragRequest& out);

enum class eCrystalMove
{
    kMoved,    // moved to an empty slot or swapped
    kLocked,   // the destination is locked: nothing changes, no answer
    kRefused,  // a slot outside the grid or an empty source
};
// Moves the source slot's crystal to the destination, swapping with one already there.
eCrystalMove MoveCrystal(cSimPlayer& player, uint32_t source, uint32_t destination);

// Handles a crystal-drag request of the player (size bytes of the message record): drops the
// crystal at the creature or toward a point, or moves it to a slot. Slots outside 0..8, short
// records, a drop toward a point that is not finite and a drop whose crystal cannot be spawned
// answer failure (the crystal stays); a move to a locked slot gets no answer.
void ApplyCrystalDrag(cSimPlayer& player, const uint8_t* record, size_t size);

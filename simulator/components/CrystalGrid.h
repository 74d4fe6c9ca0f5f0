#pragma once
// The crystal grid of a player: nine slots (row slot / 3, column slot % 3) unlocked by the
// player's crystal unlock level, lines of three matching colours (wild matches any) that earn
// a bonus, the drop rolls, and the crystal-drag requests players send.

#include <cstddef>
#include <cstdint>

class cSimPlayer;
namespace OV {
struct CrystalTuning;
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

// Sets the line bonus flags; counts (may be null) gets, per slot, the complete lines through it.
void RecomputeCrystalGrid(cSimPlayer& player, uint32_t* counts = nullptr);

// The encoded level of a drop for a level: 10 x band + step, plus a rolled offset.
uint32_t PickCrystalLevel(const OV::CrystalTuning& tuning, int32_t level);
// The noun slot of a crystal whose level range holds the encoded level; false for none.
bool PickCrystalNoun(const OV::CrystalTuning& tuning, uint32_t encodedLevel, uint32_t& outNounSlot);
// The drop chance in percent for a chance value and the killer (by handle).
float CrystalDropPercent(int32_t chance, uint32_t killerHandle);
bool RollCrystalDrop(const OV::CrystalTuning& tuning, int32_t level, OV::tarnCrystal& out, int32_t chance,
                     uint32_t killerHandle);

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

// Handles a crystal-drag request of the player (size bytes of the message record). Slots
// outside 0..8 and short records answer failure; a move to a locked slot gets no answer.
void ApplyCrystalDrag(cSimPlayer& player, const uint8_t* record, size_t size);

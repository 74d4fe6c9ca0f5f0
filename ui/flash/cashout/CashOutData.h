#pragma once
// The chain cash-out record from the game server (708 bytes, little-endian 32-bit words; a
// field per player is four words, player slots 0 to 3):
//   0    planets completed (signed)
//   4    DNA gained           20  experience at the start   36  experience at the end
//   52   gold medals          68  silver medals             84  bronze medals
//   100  first rarity threshold (percent)                   116 second rarity threshold
//   132  loot rolls, 4 players x 4 rolls of 36 bytes, player p and roll r at 132 + 144 p + 36 r:
//          +0, +4 two words the screen does not read   +8 item asset id (0 = no item)
//          +12 to +24 four item parameters             +28 rarity (0 to 6; 6 = epic)
//          +32 the roll
// ReadCashOutData is the one reader of its fields.

#include <cstddef>
#include <cstdint>

inline constexpr size_t kCashOutRecordBytes = 708;
inline constexpr size_t kCashOutRollsOffset = 132;
inline constexpr size_t kCashOutRollBytes = 36;
inline constexpr int32_t kCashOutPlayers = 4;
inline constexpr int32_t kCashOutRolls = 4;
static_assert(kCashOutRollsOffset + size_t(kCashOutPlayers * kCashOutRolls) * kCashOutRollBytes == kCashOutRecordBytes);

// Offsets in the record (a field per player: its first word) and in a roll.
namespace CashOutLayout {
inline constexpr size_t kPlanets = 0;
inline constexpr size_t kDna = 4;
inline constexpr size_t kStartExperience = 20;
inline constexpr size_t kEndExperience = 36;
inline constexpr size_t kGold = 52;
inline constexpr size_t kSilver = 68;
inline constexpr size_t kBronze = 84;
inline constexpr size_t kFirstThreshold = 100;
inline constexpr size_t kSecondThreshold = 116;
inline constexpr size_t kRollAsset = 8;
inline constexpr size_t kRollParameters = 12;
inline constexpr size_t kRollRarity = 28;
inline constexpr size_t kRollNumber = 32;
static_assert(kSecondThreshold + 4 * size_t(kCashOutPlayers) == kCashOutRollsOffset);
static_assert(kRollNumber + 4 == kCashOutRollBytes);
// The roll's place: player p's roll r.
inline constexpr size_t Roll(int32_t player, int32_t roll)
{
    return kCashOutRollsOffset + kCashOutRollBytes * size_t(player * kCashOutRolls + roll);
}
} // namespace CashOutLayout

struct cCashOutRoll
{
    uint32_t mAssetId = 0;
    uint32_t mParameters[4] = {};
    uint32_t mRarity = 0;
    int32_t mRoll = 0;
};

struct cCashOutData
{
    int32_t mPlanets = 0;
    int32_t mDna[kCashOutPlayers] = {};
    int32_t mStartExperience[kCashOutPlayers] = {};
    int32_t mEndExperience[kCashOutPlayers] = {};
    int32_t mGold[kCashOutPlayers] = {};
    int32_t mSilver[kCashOutPlayers] = {};
    int32_t mBronze[kCashOutPlayers] = {};
    int32_t mFirstThreshold[kCashOutPlayers] = {};
    int32_t mSecondThreshold[kCashOutPlayers] = {};
    cCashOutRoll mRolls[kCashOutPlayers][kCashOutRolls];

    // A player slot is valid when its first roll has an item.
    bool IsValid(int32_t player) const { return mRolls[player][0].mAssetId != 0; }
};

// The fields of the record; false (data untouched) when it is shorter than kCashOutRecordBytes.
bool ReadCashOutData(const uint8_t* record, size_t size, cCashOutData& data);

#pragma once
// The level-results record: the last 260 bytes of the game server's level-results message,
// little-endian and packed. Two blocks of four 25-byte player entries (the level just played
// at 40, the whole planet run at 160) hold their floats unaligned, so every field is read
// with memcpy at its offset.

#include <cstddef>
#include <cstdint>

inline constexpr size_t kLevelResultsRecordBytes = 260;
inline constexpr uint32_t kLevelResultsSlots = 4;

struct cLevelResultsPlayer
{
    uint8_t mIndex = 0;
    int32_t mKills = 0;
    float mDamageDealt = 0.0f;
    float mDamageTaken = 0.0f;
    float mHealingDealt = 0.0f;
    float mFourthFigure = 0.0f;
};

struct cLevelResults
{
    uint32_t mDifficulty = 0;
    int32_t mDna[kLevelResultsSlots] = {};
    int32_t mExperience[kLevelResultsSlots] = {};
    cLevelResultsPlayer mLevel[kLevelResultsSlots];
    int32_t mSeconds = 0;
    cLevelResultsPlayer mPlanet[kLevelResultsSlots];
};

// Offsets in the record and in a player entry.
namespace LevelResultsLayout {
inline constexpr size_t kDifficulty = 4;
inline constexpr size_t kDna = 8;
inline constexpr size_t kExperience = 24;
inline constexpr size_t kLevelPlayers = 40;
inline constexpr size_t kSeconds = 152;
inline constexpr size_t kPlanetPlayers = 160;
inline constexpr size_t kPlayerBytes = 25;
inline constexpr size_t kPlayerKills = 1;
inline constexpr size_t kPlayerDamageDealt = 9;
inline constexpr size_t kPlayerDamageTaken = 13;
inline constexpr size_t kPlayerHealingDealt = 17;
inline constexpr size_t kPlayerFourth = 21;
static_assert(kExperience == kDna + 4 * kLevelResultsSlots);
static_assert(kLevelPlayers == kExperience + 4 * kLevelResultsSlots);
static_assert(kLevelPlayers + kLevelResultsSlots * kPlayerBytes == 140);
static_assert(kPlanetPlayers + kLevelResultsSlots * kPlayerBytes == kLevelResultsRecordBytes);
static_assert(kPlayerFourth + 4 == kPlayerBytes);
} // namespace LevelResultsLayout

// False, out untouched, unless size is exactly the record's.
bool ReadLevelResults(const uint8_t* data, size_t size, cLevelResults& out);

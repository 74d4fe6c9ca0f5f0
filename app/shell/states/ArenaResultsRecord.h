#pragma once
// The arena's results record as the game server sends it: 1,174 bytes, little-endian.
//   offset 4    uint32  non-zero when the record holds results
//   offset 16   six player entries of 193 bytes each:
//                 +0  uint8   gameplay index of the player
//                 +1  int32   kills
//                 +9  float   damage dealt
//                 +13 float   damage taken
//                 +17 float   healing dealt
// Fields are unaligned; the rest of the record belongs to the results screen.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kArenaResultsRecordBytes = 1174;
inline constexpr uint32_t kArenaResultsEntryCount = 6;
inline constexpr uint32_t kArenaResultsEntriesOffset = 16;
inline constexpr uint32_t kArenaResultsEntryBytes = 193;
static_assert(kArenaResultsEntriesOffset + kArenaResultsEntryCount * kArenaResultsEntryBytes ==
              kArenaResultsRecordBytes);

struct cArenaPlayerNumbers
{
    uint8_t mIndex = 0;
    int32_t mKills = 0;
    float mDamageDealt = 0.0f;
    float mDamageTaken = 0.0f;
    float mHealingDealt = 0.0f;
};

// The numbers of the first entry whose gameplay index is index. False when the record is
// shorter than kArenaResultsRecordBytes, holds no results, or no entry has the index.
bool FindArenaPlayerNumbers(const uint8_t* record, size_t size, uint8_t index, cArenaPlayerNumbers& numbers);

// The local player's numbers of a results record as four telemetry events (damage dealt,
// damage taken, healing dealt, kills); nothing without the online object or without the
// local player's entry.
void LogArenaResultsTelemetry(const uint8_t* record, size_t size);

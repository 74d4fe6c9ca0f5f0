#pragma once
// The arena's results record as the game server sends it: 1,174 bytes, packed, little-endian.
//   0    uint32  team (1 or 2) that won the last round played
//   4    uint32  team that won the match, 0 while the match goes on (non-zero: the record
//                holds final results)
//   8    uint32  rounds won by team 1
//   12   uint32  rounds won by team 2
//   16   six player entries of 193 bytes each:
//          +0  uint8   gameplay index of the player
//          +1  uint32  kills
//          +5  uint32  a second count
//          +9  float   damage dealt
//          +13 float   damage taken
//          +17 float   healing dealt
//          +21 float   a fourth figure
//          +25 three round entries of 56 bytes each, rounds 1 to 3:
//                +0  uint32     first round count
//                +4  uint32     second round count
//                +8  3 x uint64 the asset ids of the player's three creatures (0 = none)
//                +32 3 x float  first figure of each creature
//                +44 3 x float  second figure of each creature
// Fields are unaligned; ReadArenaResults is the one reader of the record.

#include "app/kernel/RecordBytes.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kArenaResultsRecordBytes = 1174;
inline constexpr uint32_t kArenaResultsEntryCount = 6;
inline constexpr uint32_t kArenaResultsEntriesOffset = 16;
inline constexpr uint32_t kArenaResultsEntryBytes = 193;
inline constexpr uint32_t kArenaResultsRoundCount = 3;
inline constexpr uint32_t kArenaResultsRoundsOffset = 25;
inline constexpr uint32_t kArenaResultsRoundBytes = 56;
static_assert(kArenaResultsEntriesOffset + kArenaResultsEntryCount * kArenaResultsEntryBytes ==
              kArenaResultsRecordBytes);
static_assert(kArenaResultsRoundsOffset + kArenaResultsRoundCount * kArenaResultsRoundBytes == kArenaResultsEntryBytes);

struct cArenaRoundResult
{
    uint32_t mFirstCount = 0;
    uint32_t mSecondCount = 0;
    uint64_t mAssetIds[3] = {};
    float mFirstFigures[3] = {};
    float mSecondFigures[3] = {};
};

struct cArenaPlayerResult
{
    uint8_t mIndex = 0;
    uint32_t mKills = 0;
    uint32_t mSecondCount = 0;
    float mDamageDealt = 0.0f;
    float mDamageTaken = 0.0f;
    float mHealingDealt = 0.0f;
    float mFourthFigure = 0.0f;
    cArenaRoundResult mRounds[kArenaResultsRoundCount];
};

struct cArenaResults
{
    uint32_t mLastRoundWinner = 0;
    uint32_t mMatchWinner = 0;
    uint32_t mTeam1Rounds = 0;
    uint32_t mTeam2Rounds = 0;
    cArenaPlayerResult mPlayers[kArenaResultsEntryCount];
};

// The record's fields; false (results untouched) when it is shorter than
// kArenaResultsRecordBytes.
inline bool ReadArenaResults(const uint8_t* record, size_t size, cArenaResults& results)
{
    const cRecordBytes bytes(record, size);
    if (bytes.Size() < kArenaResultsRecordBytes)
        return false;
    cArenaResults read;
    bytes.U32(0, read.mLastRoundWinner);
    bytes.U32(4, read.mMatchWinner);
    bytes.U32(8, read.mTeam1Rounds);
    bytes.U32(12, read.mTeam2Rounds);
    for (uint32_t i = 0; i < kArenaResultsEntryCount; ++i)
    {
        const size_t entry = kArenaResultsEntriesOffset + size_t(i) * kArenaResultsEntryBytes;
        cArenaPlayerResult& player = read.mPlayers[i];
        bytes.U8(entry, player.mIndex);
        bytes.U32(entry + 1, player.mKills);
        bytes.U32(entry + 5, player.mSecondCount);
        bytes.Float(entry + 9, player.mDamageDealt);
        bytes.Float(entry + 13, player.mDamageTaken);
        bytes.Float(entry + 17, player.mHealingDealt);
        bytes.Float(entry + 21, player.mFourthFigure);
        for (uint32_t r = 0; r < kArenaResultsRoundCount; ++r)
        {
            const size_t round = entry + kArenaResultsRoundsOffset + size_t(r) * kArenaResultsRoundBytes;
            cArenaRoundResult& result = player.mRounds[r];
            bytes.U32(round, result.mFirstCount);
            bytes.U32(round + 4, result.mSecondCount);
            for (uint32_t j = 0; j < 3; ++j)
            {
                bytes.U64(round + 8 + 8 * j, result.mAssetIds[j]);
                bytes.Float(round + 32 + 4 * j, result.mFirstFigures[j]);
                bytes.Float(round + 44 + 4 * j, result.mSecondFigures[j]);
            }
        }
    }
    results = read;
    return true;
}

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

/*
 * Turns the raw level-results bytes into a cLevelResults. ReadLevelResults checks the size once,
 * and every read after that relies on this check and on the fixed offsets of the layout.
 */
#include "ui/flash/screens/LevelResultsRecord.h"

#include <cstring>

namespace {

// Copies the bytes out because fields such as the floats sit at unaligned offsets. It checks no
// bounds.
template <typename T> T At(const uint8_t* data, size_t offset)
{
    // The record is little-endian, as this machine is.
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

void ReadPlayers(const uint8_t* data, size_t offset, cLevelResultsPlayer (&players)[kLevelResultsSlots])
{
    using namespace LevelResultsLayout;
    for (uint32_t slot = 0; slot < kLevelResultsSlots; ++slot)
    {
        // For slot 2 of the level block this is 40 + 2 * 25 = 90, so its kills are read at 91 and
        // its damage dealt at 99.
        const size_t at = offset + slot * kPlayerBytes;
        cLevelResultsPlayer& player = players[slot];
        player.mIndex = data[at];
        player.mKills = At<int32_t>(data, at + kPlayerKills);
        player.mDamageDealt = At<float>(data, at + kPlayerDamageDealt);
        player.mDamageTaken = At<float>(data, at + kPlayerDamageTaken);
        player.mHealingDealt = At<float>(data, at + kPlayerHealingDealt);
        player.mFourthFigure = At<float>(data, at + kPlayerFourth);
    }
}

} // namespace

static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);

bool ReadLevelResults(const uint8_t* data, size_t size, cLevelResults& out)
{
    using namespace LevelResultsLayout;
    if (!data || size != kLevelResultsRecordBytes)
        return false;
    // Filled apart and copied to out only when complete.
    cLevelResults results;
    results.mDifficulty = At<uint32_t>(data, kDifficulty);
    for (uint32_t i = 0; i < kLevelResultsSlots; ++i)
    {
        results.mDna[i] = At<int32_t>(data, kDna + 4 * i);
        results.mExperience[i] = At<int32_t>(data, kExperience + 4 * i);
    }
    ReadPlayers(data, kLevelPlayers, results.mLevel);
    results.mSeconds = At<int32_t>(data, kSeconds);
    ReadPlayers(data, kPlanetPlayers, results.mPlanet);
    out = results;
    return true;
}

#pragma once
// What the level director reads of its configurations: the theme configurations by planet
// type, classes in their difficulty window, the creature data of a class (its noun's
// non-player class: cost, NPC rank, captain affixes), the level's own, first-time and planet
// configurations, the shuffles over the simulator's generator, and the program-wide generator
// the wave picker and spawn spots draw from.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV {
class cAsset;
struct DirectorClass;
struct Level;
struct LevelConfig;
} // namespace OV

namespace Director {

// "Cyber.LevelConfig" (0) to "Generic.LevelConfig" (5); null for another theme or when the
// catalog holds none.
OV::cAsset* GetThemeLevelConfig(int32_t theme);

// minDifficulty <= d <= maxDifficulty.
bool InWindow(const OV::DirectorClass& entry, int32_t d);

// A class's creature data: its noun's non-player class record gives the cost (challengeValue),
// the NPC type (npcRank: 1 a plain minion, 5 a captain) and the captain-affix count (its elite
// affixes). All 0 without the records.
struct cClassData
{
    int32_t mCost = 0;
    int32_t mNpcType = 0;
    int32_t mCaptainAffixes = 0;
};
cClassData ReadClassData(OV::cAsset* classNoun);

// The configurations of a level record (null where it has none); the theme one by its
// secondary type.
struct cLevelConfigs
{
    const OV::LevelConfig* mOwn = nullptr;
    const OV::LevelConfig* mFirstTime = nullptr;
    const OV::LevelConfig* mReferenced = nullptr;
    const OV::LevelConfig* mTheme = nullptr;
};
cLevelConfigs GetLevelConfigs(const OV::Level* level);

// Forward Fisher-Yates over the elements from first on, with the simulator's generator: for i
// from first + 1 to n - 1, j in [first, i], swap.
template <class T>
void ShuffleFrom(std::vector<T>& list, size_t first);
// When the list holds more than k elements, shuffles it and keeps the first k.
template <class T>
void ShuffleDown(std::vector<T>& list, size_t k)
{
    if (list.size() > k) {
        ShuffleFrom(list, 0);
        list.resize(k);
    }
}

// A uniform index below n from the simulator's generator (0 for n = 0).
uint32_t SimRandomIndex(uint32_t n);

// The program-wide generator of the director's program-random draws: a float in [0, 1).
float ProgramRandomFloat();
// Restarts it (tests; 0 seeds from the time-stamp counter at the next draw).
void SeedProgramRandom(uint32_t seed);

} // namespace Director

#pragma once
// Waves: up to 15 creature classes drawn from the spawn sets under a cost budget. A class
// joins while the wave's score, (count x F + 1) x summed cost with F the wave cost factor,
// stays within the budget. Eight kinds: one creature, minions, mixed, elite, agent, section,
// boss and victims. Class choices draw from the simulator's generator; the kinds' caps and
// chances from the program-wide one (Director::ProgramRandomFloat).

#include <cstdint>
#include <vector>

namespace OV {
class cAsset;
struct LevelConfig;
struct Level;
} // namespace OV

namespace Director {

struct cSpawnSets;

inline constexpr int32_t kMaxWaveSize = 15;

// What a pick reads: the rows, the level and its difficulty, the captains the director has
// spawned and the number of players.
struct cWaveContext
{
    const cSpawnSets* mSets = nullptr;
    const OV::Level* mLevel = nullptr;
    int32_t mDifficulty = 0;
    int32_t mCaptainsSpawned = 0;
    int32_t mPlayers = 1;
};

struct cWave
{
    OV::cAsset* mClasses[kMaxWaveSize] = {};
    int32_t mCount = 0;
    int32_t mCost = 0;
    float mScore = 0.0f;
};

// Wave kinds.
enum : int32_t
{
    kWaveOneCreature = 1,
    kWaveMinions = 2,
    kWaveMixed = 3,
    kWaveElite = 4,
    kWaveAgent = 5,
    kWaveSection = 6,
    kWaveBoss = 7,
    kWaveVictims = 8,
};

// Class kinds of the lists.
enum : int32_t
{
    kClassMinion = 0,
    kClassSpecial = 1,
    kClassBoss = 2,
    kClassAgent = 5,
    kClassCaptain = 7,
};

// Empties out, then appends the class of every entry in window at the difficulty (with horde
// only: that is horde-legal). Rows 0 to 3: minions (kind 0) or specials (1) of the row; any other
// row reads the level: minions and specials of its own, planet and theme configurations,
// bosses of its own and planet ones, agents of the planet one, captains of its own.
void ListSpawnClasses(const cWaveContext& context, int32_t kind, int32_t difficulty, std::vector<OV::cAsset*>& out,
                      int32_t row, bool hordeOnly);
// The same over one configuration: minions, specials, bosses or agents.
void ListConfigClasses(int32_t kind, int32_t difficulty, std::vector<OV::cAsset*>& out,
                       const OV::LevelConfig* config);
// ListSpawnClasses shuffled, its first class; null for none.
OV::cAsset* PickRandomClass(const cWaveContext& context, int32_t kind, int32_t difficulty, int32_t row);
// One candidate picked at random joins when the new score stays within the budget; otherwise
// it leaves the candidates. False for no candidates.
bool AddRandomClassToWave(std::vector<OV::cAsset*>& candidates, cWave& wave, float budget);
// Fills the wave by its kind from a fresh start and writes the final score (truncated) back to
// the budget; the class count (0 for an unknown kind).
int32_t PickWave(const cWaveContext& context, int32_t kind, int32_t& budget, cWave& wave, int32_t row);

} // namespace Director

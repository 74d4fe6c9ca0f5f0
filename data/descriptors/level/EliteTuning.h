#pragma once
// The elite chance of a difficulty level from the global elite tuning ("Tuning.EliteNPCGlobals").

#include <cstdint>

namespace OV {

struct EliteNPCGlobals;
struct cAffixDifficultyTuning;

// chanceToSpawn of the per-level entry of the difficulty level; 0 for a level outside the
// table (negative, or past its last entry), so short tuning data makes no elites rather than
// reading past its end.
float EliteChanceToSpawn(const EliteNPCGlobals& globals, int32_t difficultyLevel);
float EliteChanceToSpawn(const cAffixDifficultyTuning* entries, uint32_t count, int32_t difficultyLevel);

} // namespace OV

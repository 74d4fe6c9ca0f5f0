/*
 * Looks up the elite spawn chance in a per-level table; the overload taking the globals forwards
 * to the bounds-checked one.
 */
#include "data/descriptors/level/EliteTuning.h"

#include "data/descriptors/tables/EliteCrystalRecords.h"

namespace OV {

float EliteChanceToSpawn(const cAffixDifficultyTuning* entries, uint32_t count, int32_t difficultyLevel)
{
    // With 3 entries, levels 0 to 2 are read and level 3 gives 0.
    if (!entries || difficultyLevel < 0 || uint32_t(difficultyLevel) >= count)
        return 0.0f;
    return entries[difficultyLevel].mChanceToSpawn;
}

float EliteChanceToSpawn(const EliteNPCGlobals& globals, int32_t difficultyLevel)
{
    return EliteChanceToSpawn(globals.mPerLevelTuning.Get(), globals.mPerLevelTuningCount, difficultyLevel);
}

} // namespace OV

#include "data/descriptors/level/EliteTuning.h"

#include "data/descriptors/tables/EliteCrystalRecords.h"

namespace OV {

float EliteChanceToSpawn(const EliteNPCGlobals& globals, int32_t difficultyLevel)
{
    const cAffixDifficultyTuning* entries = globals.mPerLevelTuning.Get();
    if (!entries || difficultyLevel < 0 || uint32_t(difficultyLevel) >= globals.mPerLevelTuningCount)
        return 0.0f;
    return entries[difficultyLevel].mChanceToSpawn;
}

} // namespace OV

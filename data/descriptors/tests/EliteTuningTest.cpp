// The elite chance of a difficulty level: read only inside the per-level table.

#include "data/descriptors/level/EliteTuning.h"

#include "data/descriptors/tables/EliteCrystalRecords.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(EliteTuningTest, TheChanceOfALevelInsideTheTableAndNoneOutside)
{
    // Levels 0 to 72, the chance of level i being i / 100.
    cAffixDifficultyTuning entries[73] = {};
    for (int i = 0; i < 73; ++i)
        entries[i].mChanceToSpawn = float(i) / 100.0f;
    const struct
    {
        int32_t level;
        float chance;
    } cases[] = {{0, 0.0f}, {10, 0.10f}, {72, 0.72f}, {73, 0.0f}, {1000, 0.0f}, {-1, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(EliteChanceToSpawn(entries, 73, c.level), c.chance) << c.level;
    EXPECT_EQ(EliteChanceToSpawn(entries, 10, 10), 0.0f) << "one past a short table";
    EXPECT_EQ(EliteChanceToSpawn(nullptr, 73, 5), 0.0f);
    EliteNPCGlobals empty = {};
    EXPECT_EQ(EliteChanceToSpawn(empty, 0), 0.0f);
}

} // namespace
} // namespace OV

#pragma once
// The spawn sets of a level: four rows, each a minion list and a special list of classes,
// drawn at level start from the level's own, first-time, planet and theme configurations.
// Rows 0 to 2 follow the section buckets of the level's major difficulty; row 3 holds the
// level's candidates. Server work: the simulator's generator makes every draw.

#include "data/descriptors/tables/DirectorRecords.h"

#include <cstdint>
#include <vector>

namespace OV {
struct Level;
struct SectionConfig;
} // namespace OV

namespace Director {

struct cSpawnRow
{
    std::vector<OV::DirectorClass> mMinions;
    std::vector<OV::DirectorClass> mSpecials;
};

inline constexpr int32_t kSpawnRowCount = 4;

struct cSpawnSets
{
    cSpawnRow mRows[kSpawnRowCount];
    void Clear();
};

// What one build reads besides the level: the difficulty d and its major part, whether some
// player is new to d (progress below it), and the section buckets (null: none).
struct cSpawnSetInputs
{
    int32_t mDifficulty = 0;
    int32_t mMajor = 0;
    bool mNewPlayer = false;
    const OV::SectionConfig* mSections = nullptr;
};

// Nothing without a level or when the level has no configuration of its own; otherwise every
// row is emptied and filled again.
void BuildSpawnSets(cSpawnSets& sets, const OV::Level* level, const cSpawnSetInputs& inputs);

} // namespace Director

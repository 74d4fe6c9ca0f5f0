#pragma once
// The health factor of a game's difficulty, from the difficulty tuning record.

#include <cstdint>

namespace OV {

struct DifficultyTuning;

// 1 when HealthPercentIncrease is empty; otherwise its element min(count - 1, difficulty - 1),
// compared as unsigned numbers, so that difficulty 0 takes the last element.
float GetDifficultyHealthFactor(const DifficultyTuning& tuning, int32_t difficulty);

} // namespace OV

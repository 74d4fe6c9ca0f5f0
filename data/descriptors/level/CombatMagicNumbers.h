#pragma once
// The combat rules that read "MagicNumbers.MagicNumbers": ratings per percent by difficulty
// and the critical-hit test.
//
// Rating per percent: round(multiplier * base ^ (10 * major + minor)), the power in double
// precision, the product rounded to float and then to the nearest unsigned integer (0 for a
// product that is not above 0). The critical chance is rating / (rating per percent * 100),
// at most 1; a rating per percent of 0 gives the chance 0 rather than a division by zero.

#include "data/descriptors/tables/MagicNumbers.h"

#include <cstdint>

namespace OV {

uint32_t RatingPerPercent(float multiplier, float base, int32_t exponent);
// The exponent of a difficulty split into its major and minor step.
inline int32_t DifficultyExponent(int32_t major, int32_t minor) { return 10 * major + minor; }

uint32_t CriticalRatingPerPercent(const MagicNumbers& numbers, int32_t major, int32_t minor);
uint32_t DefenseRatingPerPercent(const MagicNumbers& numbers, int32_t major, int32_t minor);

float CriticalChance(float criticalRating, uint32_t ratingPerPercent);
// Auto-crit above 0 always hits critically; otherwise the random float in [0, 1) must be
// below the chance.
bool IsCriticalHit(float autoCrit, float criticalRating, uint32_t ratingPerPercent, float random01);

} // namespace OV

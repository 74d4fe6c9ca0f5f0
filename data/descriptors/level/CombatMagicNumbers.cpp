/*
 * Derives a rating per percent from tuning numbers and a difficulty, then turns a critical rating
 * into a chance that is tested against the caller's random number.
 */
#include "data/descriptors/level/CombatMagicNumbers.h"

#include <cmath>

namespace OV {

uint32_t RatingPerPercent(float multiplier, float base, int32_t exponent)
{
    const float product = float(double(multiplier) * std::pow(double(base), double(exponent)));
    // The negated comparison also catches NaN, which a plain <= 0 test would let through.
    if (!(product > 0.0f))
        return 0;
    if (product >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return uint32_t(std::lround(double(product)));
}

uint32_t CriticalRatingPerPercent(const MagicNumbers& numbers, int32_t major, int32_t minor)
{
    return RatingPerPercent(numbers.mCriticalRatingDecreaseMultiplier, numbers.mCriticalRatingDecreaseBase,
                            DifficultyExponent(major, minor));
}

uint32_t DefenseRatingPerPercent(const MagicNumbers& numbers, int32_t major, int32_t minor)
{
    return RatingPerPercent(numbers.mDefenseRatingDecreaseMultiplier, numbers.mDefenseRatingDecreaseBase,
                            DifficultyExponent(major, minor));
}

float CriticalChance(float criticalRating, uint32_t ratingPerPercent)
{
    if (ratingPerPercent == 0 || !(criticalRating > 0.0f))
        return 0.0f;
    // With 50 rating per percent, a rating of 500 gives 500 / 5000 = 0.1.
    const float chance = criticalRating / (float(ratingPerPercent) * 100.0f);
    return chance > 1.0f ? 1.0f : chance;
}

bool IsCriticalHit(float autoCrit, float criticalRating, uint32_t ratingPerPercent, float random01)
{
    if (autoCrit > 0.0f)
        return true;
    // The comparison is strict, so a chance of 0 fails even when the random number is 0.
    return random01 < CriticalChance(criticalRating, ratingPerPercent);
}

} // namespace OV

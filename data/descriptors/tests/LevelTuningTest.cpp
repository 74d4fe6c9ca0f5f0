// The navigation layer choice and the combat rules of the magic numbers.

#include "data/descriptors/level/CombatMagicNumbers.h"
#include "data/descriptors/level/NavigationTuning.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

// Checks free functions on plain tuning values, without the type registry: the choice of a
// navigation layer by agent radius or by layer count, the rating that buys one percent, and the
// critical hits built on it. The difficulty exponent goes into the rating per percent, which goes
// into the critical chance, which is compared with a roll.
TEST(NavigationTuningTest, TheLayerOfAnAgentRadius)
{
    NavMeshLayer layers[3] = {};
    layers[0].mAgentRadius = 0.5f;
    layers[1].mAgentRadius = 1.5f;
    layers[2].mAgentRadius = 3.0f;
    // The choice is the first layer whose radius is not below the agent's: 1.0 passes over 0.5 and
    // takes 1.5, an exact match stays on its layer, and 4.0, larger than all three, falls back to
    // the last.
    const struct
    {
        float radius;
        int32_t layer;
    } cases[] = {{1.0f, 1}, {1.5f, 1}, {4.0f, 2}, {0.2f, 0}, {0.5f, 0}, {3.0f, 2}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseNavMeshLayer(layers, 3, c.radius), c.layer) << c.radius;
    // Without layers the result is -1, so it has to be tested before it is used as an index.
    EXPECT_EQ(ChooseNavMeshLayer(layers, 0, 1.0f), -1);
    EXPECT_EQ(ChooseNavMeshLayer(nullptr, 3, 1.0f), -1);
    NavPowerTuning none = {};
    EXPECT_EQ(ChooseNavMeshLayer(none, 1.0f), -1);
}

TEST(NavigationTuningTest, TheClosestPositionLayer)
{
    // The layer is the count minus 2, held at 0 from below: 4 gives 2 and 1 gives 0. No layers
    // give -1.
    const struct
    {
        uint32_t count;
        int32_t layer;
    } cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ClosestPositionLayer(c.count), c.layer) << c.count;
}

TEST(CombatMagicNumbersTest, RatingPerPercent)
{
    // One major step counts as ten minor ones, so 1.0 gives the exponent 10. The result is rounded
    // to the nearest whole number, and a multiplier of zero or less gives 0.
    const struct
    {
        float multiplier, base;
        int32_t major, minor;
        uint32_t rating;
    } cases[] = {
        {10.0f, 1.1f, 1, 0, 26},  // 10 x 1.1^10 = 25.937
        {10.0f, 1.1f, 0, 0, 10},  // 1.1^0 = 1
        {10.0f, 1.1f, 0, 5, 16},  // 10 x 1.61051 = 16.105
        {7.6f, 1.0f, 2, 3, 8},    // a base of 1 gives the rounded multiplier
        {7.4f, 1.0f, 0, 9, 7},
        {0.0f, 1.1f, 1, 0, 0},
        {-5.0f, 1.1f, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RatingPerPercent(c.multiplier, c.base, DifficultyExponent(c.major, c.minor)), c.rating)
            << c.multiplier << " " << c.base << " " << c.major << "." << c.minor;
    MagicNumbers numbers = {};
    numbers.mCriticalRatingDecreaseMultiplier = 10.0f;
    numbers.mCriticalRatingDecreaseBase = 1.1f;
    numbers.mDefenseRatingDecreaseMultiplier = 3.0f;
    numbers.mDefenseRatingDecreaseBase = 1.0f;
    EXPECT_EQ(CriticalRatingPerPercent(numbers, 1, 0), 26u);
    // 3 x 1.0^10 = 3 shows that defense reads its own pair of numbers; the critical pair would
    // give 26.
    EXPECT_EQ(DefenseRatingPerPercent(numbers, 1, 0), 3u);
}

TEST(CombatMagicNumbersTest, CriticalHits)
{
    // Rating 26 per percent: a rating of 520 is a 20 % chance.
    EXPECT_FLOAT_EQ(CriticalChance(520.0f, 26), 0.2f);
    // Far more rating than 100 percent needs is capped at a chance of 1.
    EXPECT_EQ(CriticalChance(1e9f, 26), 1.0f);
    EXPECT_EQ(CriticalChance(0.0f, 26), 0.0f);
    EXPECT_EQ(CriticalChance(520.0f, 0), 0.0f) << "a zero rating per percent gives no chance, not a division by zero";
    // The last argument is the roll, which must lie strictly below the chance: at 20 percent 0.19
    // hits and 0.2 does not. For the same reason a roll of 0 misses when the chance is 0.
    EXPECT_TRUE(IsCriticalHit(0.0f, 520.0f, 26, 0.19f));
    EXPECT_FALSE(IsCriticalHit(0.0f, 520.0f, 26, 0.2f));
    EXPECT_FALSE(IsCriticalHit(0.0f, 0.0f, 26, 0.0f)) << "critical rating 0 never hits critically";
    EXPECT_FALSE(IsCriticalHit(0.0f, 520.0f, 0, 0.0f)) << "a zero MagicNumbers record makes no hit critical";
    EXPECT_TRUE(IsCriticalHit(1.0f, 0.0f, 0, 0.99f)) << "auto-crit";
}

} // namespace
} // namespace OV

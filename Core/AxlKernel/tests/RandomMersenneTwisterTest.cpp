#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/RandomMersenneTwister.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Zo::StdC::RandomMersenneTwister;

// Expected draws were worked out apart from the code under test, in python3: the 624 words of
// the seeding rule computed with plain integer arithmetic, handed to CPython's own MT19937
// (random.setstate with the index at 624, so that the first draw regenerates), and read with
// getrandbits(32); limits and floats from those draws by the written rules.

TEST(RandomMersenneTwisterTest, SequenceMatchesAnIndependentGenerator)
{
    struct Case
    {
        uint32_t seed;
        std::pair<int, uint32_t> draws[8]; // draw index (from 0), value
    };
    // Draws 623/624 and 1247/1248 lie on either side of a regeneration.
    const Case cases[] = {
        {1u,
         {{0, 3556162021u}, {1, 4012392791u}, {2, 221657543u}, {623, 2524562135u}, {624, 2383753642u},
          {1247, 232418228u}, {1248, 1157195907u}, {1252, 881265385u}}},
        {4357u,
         {{0, 2867219139u}, {1, 1585203162u}, {2, 3113124129u}, {623, 589403970u}, {624, 1044672925u},
          {1247, 330565676u}, {1248, 4125320456u}, {1252, 1837957693u}}},
        {0xDEADBEEFu,
         {{0, 1446745592u}, {1, 353357745u}, {2, 905235918u}, {623, 1868098800u}, {624, 4162753390u},
          {1247, 2545225832u}, {1248, 2871472611u}, {1252, 3532381173u}}},
    };
    for (const Case& c : cases) {
        RandomMersenneTwister generator(c.seed);
        int next = 0;
        for (const auto& [index, value] : c.draws) {
            uint32_t draw = 0;
            while (next <= index) {
                draw = generator.RandomUint32();
                ++next;
            }
            EXPECT_EQ(draw, value) << c.seed << " draw " << index;
        }
    }
}

TEST(RandomMersenneTwisterTest, EvenSeedsAreMadeOdd)
{
    RandomMersenneTwister two(2);
    RandomMersenneTwister three(3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(two.RandomUint32(), three.RandomUint32());
}

TEST(RandomMersenneTwisterTest, SeedFromTheCounter)
{
    Zo::Time::cManualClock clock(0x1234567ull);
    Zo::Time::cScopedClock scope(clock);
    RandomMersenneTwister fromCounter;
    RandomMersenneTwister explicitSeed(uint32_t(clock.TimeStampCounter()));
    EXPECT_EQ(fromCounter.RandomUint32(), explicitSeed.RandomUint32());
}

TEST(RandomMersenneTwisterTest, LimitsAndFloats)
{
    // Seed 99; each round draws RandomLimit (1), RandomLimit (0), RandomLimit (10) and
    // RandomFloat, every one of them taking a draw.
    const std::pair<uint32_t, double> expected[] = {
        {4, 0x1.91f2ceecp-2}, {1, 0x1.bc4d00d8p-2}, {8, 0x1.7823a35cp-1}, {6, 0x1.b7cbfffap-1}, {1, 0x1.a6a1fc56p-1},
    };
    RandomMersenneTwister generator(99);
    for (const auto& [limit, value] : expected) {
        EXPECT_EQ(generator.RandomLimit(1), 0u);
        EXPECT_EQ(generator.RandomLimit(0), 0u);
        EXPECT_EQ(generator.RandomLimit(10), limit);
        EXPECT_EQ(generator.RandomFloat(), value);
    }
}

TEST(RandomMersenneTwisterTest, CopiesContinueIndependently)
{
    RandomMersenneTwister original(7);
    original.RandomUint32();
    RandomMersenneTwister copy(original);
    const uint32_t next = original.RandomUint32();
    EXPECT_EQ(copy.RandomUint32(), next);
}

} // namespace

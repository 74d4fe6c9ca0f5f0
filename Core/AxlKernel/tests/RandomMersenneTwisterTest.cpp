#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/RandomMersenneTwister.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using Zo::StdC::RandomMersenneTwister;

// The standard library's MT19937 over the words of this generator's seeding rule: the
// regeneration and tempering come from an independent implementation.
std::mt19937 ReferenceFor(uint32_t seed)
{
    uint32_t x = seed | 1u;
    std::ostringstream words;
    for (int i = 0; i < 624; ++i) {
        const uint32_t word = (x & 0xFFFF0000u) | (uint32_t(x * 69069u) >> 16);
        x = x * 69069u * 69069u + 69070u;
        words << word << ' ';
    }
    std::mt19937 reference;
    std::istringstream in(words.str());
    in >> reference; // the next draw regenerates, as after Seed
    return reference;
}

TEST(RandomMersenneTwisterTest, SequenceMatchesTheReference)
{
    for (uint32_t seed : {1u, 4357u, 0xDEADBEEFu}) {
        RandomMersenneTwister generator(seed);
        std::mt19937 reference = ReferenceFor(seed);
        for (int i = 0; i < 624 * 2 + 5; ++i) // across two regenerations
            ASSERT_EQ(generator.RandomUint32(), uint32_t(reference())) << seed << " draw " << i;
    }
}

TEST(RandomMersenneTwisterTest, FirstWordOfTheSeedingRule)
{
    // Seed 1: the first word is 1 & 0xFFFF0000 | (69069 >> 16) = 1; then one regeneration.
    RandomMersenneTwister generator(1);
    std::mt19937 reference = ReferenceFor(1);
    EXPECT_EQ(generator.RandomUint32(), uint32_t(reference()));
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
    RandomMersenneTwister generator(99);
    std::mt19937 reference = ReferenceFor(99);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(generator.RandomLimit(1), 0u);
        EXPECT_EQ(generator.RandomLimit(0), 0u);
        const uint32_t limited = generator.RandomLimit(10);
        EXPECT_LT(limited, 10u);
        const double value = generator.RandomFloat();
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
        reference();
        reference();
        EXPECT_EQ(limited, uint32_t((uint64_t(10) * uint32_t(reference())) >> 32));
        EXPECT_EQ(value, double(int32_t(uint32_t(reference()))) / 4294967296.0 + 0.5);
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

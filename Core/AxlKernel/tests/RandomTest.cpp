#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/Random.h"
#include "Core/AxlKernel/time/RandomBytes.h"
#include "Core/AxlKernel/time/RandomFloat.h"

#include <gtest/gtest.h>

namespace {

using Zo::StdC::Random;

TEST(RandomTest, SeedRules)
{
    Zo::Time::cManualClock clock(0x123456789ull);
    Zo::Time::cScopedClock scope(clock);
    Random random(5);
    EXPECT_EQ(random.GetState(), 5u);
    EXPECT_EQ(random.Seed(0), 0xAAAAAAAAu);
    EXPECT_EQ(random.Seed(5), 5u);
    EXPECT_EQ(random.Seed(Random::kSeedFromCounter), uint32_t(clock.TimeStampCounter()));
    EXPECT_EQ(Random().GetState(), uint32_t(clock.TimeStampCounter()));
}

TEST(RandomTest, FirstValuesAfterSeedOne)
{
    Random random(1);
    EXPECT_EQ(random.RandomUint32(), 16838u);
    EXPECT_EQ(random.GetState(), 1103527590u);
    // Bits 16 to 47 of state * 1103515245 + 12345: the high half of the state in the low 16 bits.
    const uint64_t second = uint64_t(1103527590u) * 1103515245u + 12345u;
    EXPECT_EQ(random.RandomUint32(), uint32_t(second >> 16));
    EXPECT_EQ(random.GetState(), uint32_t(second));
}

TEST(RandomTest, RandomFloatFromStateOne)
{
    uint32_t state = 1;
    EXPECT_EQ(Zo::StdC::RandomFloat(state), float(663608941.0 / 4294967296.0 + 0.5));
    EXPECT_EQ(state, 663608941u);
}

TEST(RandomTest, RandomFloatNeverReachesOne)
{
    // The state whose successor is 0x7FFFFFFF: 0x7FFFFFFF times the inverse of the multiplier.
    uint32_t inverse = 663608941u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 663608941u * inverse;
    ASSERT_EQ(inverse * 663608941u, 1u);
    uint32_t state = 0x7FFFFFFFu * inverse;
    EXPECT_EQ(Zo::StdC::RandomFloat(state), 0.0f); // 0.5 + 0.5 in float
    EXPECT_EQ(state, 0x7FFFFFFFu);
}

TEST(RandomTest, UnsetFloatStateIsSeededFromTheCounter)
{
    Zo::Time::cManualClock clock(0x2000000001ull);
    Zo::Time::cScopedClock scope(clock);
    uint32_t state = 0;
    const float value = Zo::StdC::RandomFloat(state);
    EXPECT_EQ(state, uint32_t(clock.TimeStampCounter()) * 663608941u);
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 1.0f);
}

TEST(RandomTest, RandomBytesRepeatOneCounterReading)
{
    Zo::Time::cManualClock clock(0x0102030405060708ull);
    Zo::Time::cScopedClock scope(clock);
    const uint64_t reading = clock.TimeStampCounter();
    unsigned char bytes[10] = {};
    Zo::StdC::GetRandomBytes(bytes, sizeof(bytes));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], static_cast<unsigned char>(reading >> (8 * (i % 8)))) << i;
    EXPECT_EQ(bytes[8], bytes[0]);
    EXPECT_EQ(bytes[9], bytes[1]);
    Zo::StdC::GetRandomBytes(nullptr, 4); // nothing to fill
}

} // namespace

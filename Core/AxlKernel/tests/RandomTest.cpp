#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/Random.h"
#include "Core/AxlKernel/time/RandomBytes.h"
#include "Core/AxlKernel/time/RandomFloat.h"

#include <gtest/gtest.h>

// Expected values were worked out apart from the code under test, by a few lines of python3
// that follow the written rules with plain integer arithmetic (for example the second draw of
// seed 1: 1103527590 * 1103515245 + 12345, bits 16 to 47). The manual clock's counter reads
// three ticks per nanosecond.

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
    // 0x123456789 ns: counter 0x369D0369B, low 32 bits 1775253147.
    EXPECT_EQ(random.Seed(Random::kSeedFromCounter), 1775253147u);
    EXPECT_EQ(Random().GetState(), 1775253147u);
}

TEST(RandomTest, FirstValuesAfterSeedOne)
{
    Random random(1);
    EXPECT_EQ(random.RandomUint32(), 16838u);
    EXPECT_EQ(random.GetState(), 1103527590u);
    EXPECT_EQ(random.RandomUint32(), 1507104382u);
    EXPECT_EQ(random.GetState(), 2524885223u);
}

TEST(RandomTest, GeneratorFloatTakesTheTopBitsOfTheNextValue)
{
    // Seed 0x12345678: next values 0x64030B71, 0xB33D6F47; their top 24 bits over 2^24.
    Random random(0x12345678u);
    EXPECT_EQ(Random::RandomFloat(random), float(0x64030B) / 16777216.0f);
    EXPECT_EQ(Random::RandomFloat(random), float(0xB33D6F) / 16777216.0f);
}

TEST(RandomTest, GeneratorFloatStaysBelowOne)
{
    // The state whose next value is 0xFFFFFFFF would give 1.0 if all 32 bits were scaled.
    for (uint32_t seed : {1u, 2u, 0xFFFFFFFEu})
    {
        Random random(seed);
        for (int i = 0; i < 1000; ++i)
        {
            const float value = Random::RandomFloat(random);
            ASSERT_GE(value, 0.0f);
            ASSERT_LT(value, 1.0f);
        }
    }
}

TEST(RandomTest, RandomFloatFromStateOne)
{
    uint32_t state = 1;
    EXPECT_EQ(Zo::StdC::RandomFloat(state), 0x1.4f1bbcp-1f); // 0.65451...
    EXPECT_EQ(state, 663608941u);
}

TEST(RandomTest, RandomFloatNeverReachesOne)
{
    // The state whose successor is 0x7FFFFFFF (0x7FFFFFFF times the multiplier's inverse
    // modulo 2^32, python3's pow(663608941, -1, 2**32)).
    uint32_t state = 0x313F249Bu;
    EXPECT_EQ(Zo::StdC::RandomFloat(state), 0.0f); // 0.5 + 0.5 in float
    EXPECT_EQ(state, 0x7FFFFFFFu);
}

TEST(RandomTest, UnsetFloatStateIsSeededFromTheCounter)
{
    Zo::Time::cManualClock clock(0x2000000001ull);
    Zo::Time::cScopedClock scope(clock);
    uint32_t state = 0;
    const float value = Zo::StdC::RandomFloat(state);
    // Counter 0x6000000003, low 32 bits 3: 3 * 663608941.
    EXPECT_EQ(state, 1990826823u);
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 1.0f);
}

TEST(RandomTest, RandomBytesRepeatOneCounterReading)
{
    Zo::Time::cManualClock clock(0x0102030405060708ull);
    Zo::Time::cScopedClock scope(clock);
    // Counter 0x0306090C0F121518, least significant byte first, then again from byte 0.
    unsigned char bytes[10] = {};
    Zo::StdC::GetRandomBytes(bytes, sizeof(bytes));
    const unsigned char expected[10] = {0x18, 0x15, 0x12, 0x0F, 0x0C, 0x09, 0x06, 0x03, 0x18, 0x15};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
    Zo::StdC::GetRandomBytes(nullptr, 4); // nothing to fill
}

} // namespace

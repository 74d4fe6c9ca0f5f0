#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <gtest/gtest.h>

#include <vector>

// Expected values were worked out apart from the code under test with python3's integers
// (p = state * 1103515245 + 12345, v = bits 16 to 47 of p, result = (v * n) >> 32).

namespace {

using Zo::StdC::RandomLCG;

TEST(RandomLCGTest, RandomLimitSteps)
{
    struct Case
    {
        uint32_t state, n, result, next;
    };
    const Case cases[] = {
        {1, 100, 0, 1103527590u},          // p = 1103527590, v = 16838
        {1103527590u, 100, 35, 2524885223u}, // v = 1507104382
        {0, 1000, 0, 12345},               // v = 0
        {1103527590u, 0, 0, 2524885223u},  // n = 0 still steps the state
        {1103527590u, 1, 0, 2524885223u},
        {0xFFFFFFFFu, 1, 0, 0xBE39E1CCu},   // 2^32-1 wraps: (-1 * a + 12345) mod 2^32
    };
    for (const Case& c : cases)
    {
        RandomLCG random(c.state);
        EXPECT_EQ(random.RandomLimit(c.n), c.result) << c.state << " " << c.n;
        EXPECT_EQ(random.GetState(), c.next) << c.state << " " << c.n;
    }
}

TEST(RandomLCGTest, NextValueIsTheSharedStep)
{
    RandomLCG random(1);
    EXPECT_EQ(random.NextValue(), 16838u);
    EXPECT_EQ(random.NextValue(), 1507104382u);
}

TEST(RandomLCGTest, SeedsZeroAndAllOnesTakeTheCounter)
{
    Zo::Time::cManualClock clock(0x123456789ull); // counter 0x369D0369B
    Zo::Time::cScopedClock scope(clock);
    RandomLCG a, b;
    EXPECT_EQ(a.Seed(0), 1775253147u);
    clock.Advance(7); // counter moves by 21
    EXPECT_EQ(b.Seed(0xFFFFFFFFu), 1775253168u);
    EXPECT_NE(a.NextValue(), b.NextValue());

    RandomLCG c, d;
    EXPECT_EQ(c.Seed(0xAAAAAAAAu), 0xAAAAAAAAu);
    clock.Advance(1000);
    EXPECT_EQ(d.Seed(0xAAAAAAAAu), 0xAAAAAAAAu);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.RandomLimit(1000), d.RandomLimit(1000));
}

TEST(RandomLCGTest, UnitDrawsStayBelowOne)
{
    // Starting states whose successors are 0x80000000 and 0x7FFFFFFF (0x313F249B is
    // 0x7FFFFFFF times the inverse of 663608941 modulo 2^32), and a sweep of others.
    std::vector<uint32_t> states = {0x80000000u, 0x313F249Bu, 0x7FFFFFFFu, 1, 0xFFFFFFFFu};
    for (uint32_t i = 1; i < 256; ++i)
        states.push_back(i * 0x00FF00FFu);
    for (uint32_t start : states)
    {
        uint32_t fs = start, ds = start;
        const float f = Zo::StdC::RandomFloat(fs);
        const double d = Zo::StdC::RandomDouble(ds);
        EXPECT_GE(f, 0.0f) << start;
        EXPECT_LT(f, 1.0f) << start;
        EXPECT_GE(d, 0.0) << start;
        EXPECT_LT(d, 1.0) << start;
        EXPECT_EQ(fs, ds);
    }
    uint32_t state = 1;
    EXPECT_EQ(Zo::StdC::RandomDouble(state), 0.6545084968674928); // 663608941 / 2^32 + 0.5
    state = 0x313F249Bu;
    EXPECT_EQ(Zo::StdC::RandomDouble(state), 0.9999999997671694); // (2^31 - 1) / 2^32 + 0.5
}

} // namespace

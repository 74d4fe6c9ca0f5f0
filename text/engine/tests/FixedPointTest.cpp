#include "text/engine/FixedPoint.h"

#include <gtest/gtest.h>

using namespace ZoText;

TEST(FixedPoint, MultiplyTruncatesTowardZero)
{
    EXPECT_EQ(FixedMul(0x18000, -0x8000), -0xC000);
    EXPECT_EQ(FixedMul(1, 1), 0);
    EXPECT_EQ(FixedMul(-1, 1), 0);
    EXPECT_EQ(FixedMul(0x20000, 0x30000), 0x60000);
    EXPECT_EQ(FixedMul(-0x10000, -0x28000), 0x28000);
    EXPECT_EQ(FixedMul(0x10001, 0x10001), 0x10002); // 1 + 2/65536, the 1/65536^2 truncated
}

TEST(FixedPoint, DivideTruncatesAndShrinksLargeRemainders)
{
    EXPECT_EQ(FixedDiv(1, 3), 0x5555);
    EXPECT_EQ(FixedDiv(-0x10000, 0x20000), -0x8000);
    EXPECT_EQ(FixedDiv(0x60000, 0x30000), 0x20000);
    // 0x30000 / 0x20001: q 1, r 0xFFFF fits; 0xFFFF0000 / 0x20001 = 0x7FFF.
    EXPECT_EQ(FixedDiv(0x30000, 0x20001), 0x10000 + 0x7FFF);
    // 0x50000 / 0x30001: q 1, r 0x1FFFF halves to 0xFFFF and the divisor to 0x18000:
    // 0xFFFF0000 / 0x18000 = 0xAAAA.
    EXPECT_EQ(FixedDiv(0x50000, 0x30001), 0x10000 + 0xAAAA);
    // A zero divisor answers the largest magnitude with the dividend's sign.
    EXPECT_EQ(FixedDiv(5, 0), 0x7FFFFFFF);
    EXPECT_EQ(FixedDiv(-5, 0), -0x7FFFFFFF);
    EXPECT_EQ(FixedDiv(0, 0), 0x7FFFFFFF);
}

TEST(FixedPoint, SineOfDegrees)
{
    EXPECT_EQ(FixedSinDegrees(0), 2);
    EXPECT_EQ(FixedSinDegrees(-0x10000), 2);
    EXPECT_EQ(FixedSinDegrees(45 << 16), 46343);
    EXPECT_EQ(FixedSinDegrees(90 << 16), 0x10000);
    EXPECT_EQ(FixedSinDegrees(91 << 16), 0x10000);
    EXPECT_EQ(FixedSinDegrees(30 << 16), 32767);
}

TEST(FixedPoint, LengthOfAVector)
{
    EXPECT_EQ(FixedLength(0, -5), 5);
    EXPECT_EQ(FixedLength(-7, 0), 7);
    EXPECT_NEAR(FixedLength(3 << 16, 4 << 16), 5 << 16, 2);
    EXPECT_NEAR(FixedLength(-(3 << 16), 4 << 16), 5 << 16, 2);
    EXPECT_NEAR(FixedLength(1 << 16, 1 << 16), 92682, 2); // sqrt(2)
    // Near the top of the range: sqrt(2) x 2^30 = 1518500249.98 (Python), within the division's
    // precision there (2e-5).
    EXPECT_NEAR(FixedLength(1 << 30, 1 << 30), 1518500250, 30370);
    // Past it (a glyph's outline transform from a fuzzed Type 1 font: the exact length is
    // 2147483804) and at the most negative component: the largest length, not a wrapped one.
    EXPECT_EQ(FixedLength(0x7FFFFFF3, 13 << 16), 0x7FFFFFFF);
    EXPECT_EQ(FixedLength(13 << 16, -0x7FFFFFF3), 0x7FFFFFFF);
    EXPECT_EQ(FixedLength(INT32_MIN, 0), 0x7FFFFFFF);
    EXPECT_EQ(FixedLength(INT32_MIN, INT32_MIN), 0x7FFFFFFF);
}

// Expected values from a small Python transcription of the operations' definitions.
TEST(FixedPoint, TwentySixSixMultiply)
{
    const struct { int32_t a, b, product; } cases[] = {
        {100 * 64, 3 * 64, 19200}, // 100 px x 3 px
        {-5 * 64, 0x123, -1455},   // -5 px x 4.546875 px = -22.734375, truncated
        {0x12345, 0x6789A, 494097982},
        {0x7FFF00, 64, 0x7FFF00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedMulShift6(c.a, c.b), c.product) << c.a << " x " << c.b;
}

TEST(FixedPoint, TwoFourteenMultiplyRoundsTheLowHalf)
{
    const struct { int32_t a; int16_t f; int32_t product; } cases[] = {
        {0x10000, 0x2000, 0x8000}, {-100, 0x4000, -100}, {0x12345, -0x1234, -21208},
        {3, 0x1555, 1}, // (3 x 5461 + 0x2000) >> 14
        {0x30005, 0x7FFF, 393214},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedMul2Dot14(c.a, c.f), c.product) << c.a << " x " << c.f;
}

TEST(FixedPoint, LineIntersections)
{
    const struct { int32_t p[8]; int32_t x, y; } cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, 5, 5},
        {{0, 0, 10, 0, 0, 5, 10, 5}, 5, 2}, // parallel: midpoint of (10, 0) and (0, 5)
        {{0, 0, 100, 0, 50, -50, 50, 50}, 50, 0},
        {{-3, 0, 7, 0, 0, -2, 0, 8}, 0, -1}, // t = 0.2 truncated to 13107: 10 x t = 1
        {{0, 0, 7, 3, 1, -4, 2, 9}, 1, 0},
        {{0x10000, 0, 0x1000A, 0x1000A, 0, 0x1000A, 0x1000A, 0}, 5, 5}, // low 16 bits only
    };
    for (const auto& c : cases) {
        int32_t x = -99, y = -99;
        IntersectLines(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

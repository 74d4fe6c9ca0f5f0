#include "text/engine/FixedPoint.h"

#include <gtest/gtest.h>

using namespace ZoText;

TEST(FixedPoint, MultiplyTruncatesTowardZero)
{
    EXPECT_EQ(FixMul(0x18000, -0x8000), -0xC000);
    EXPECT_EQ(FixMul(1, 1), 0);
    EXPECT_EQ(FixMul(-1, 1), 0);
    EXPECT_EQ(FixMul(0x20000, 0x30000), 0x60000);
    EXPECT_EQ(FixMul(-0x10000, -0x28000), 0x28000);
    EXPECT_EQ(FixMul(0x10001, 0x10001), 0x10002); // 1 + 2/65536, the 1/65536^2 truncated
}

TEST(FixedPoint, DivideTruncatesAndShrinksLargeRemainders)
{
    EXPECT_EQ(FixDiv(1, 3), 0x5555);
    EXPECT_EQ(FixDiv(-0x10000, 0x20000), -0x8000);
    EXPECT_EQ(FixDiv(0x60000, 0x30000), 0x20000);
    // 0x30000 / 0x20001: q 1, r 0xFFFF fits; 0xFFFF0000 / 0x20001 = 0x7FFF.
    EXPECT_EQ(FixDiv(0x30000, 0x20001), 0x10000 + 0x7FFF);
    // 0x50000 / 0x30001: q 1, r 0x1FFFF halves to 0xFFFF and the divisor to 0x18000:
    // 0xFFFF0000 / 0x18000 = 0xAAAA.
    EXPECT_EQ(FixDiv(0x50000, 0x30001), 0x10000 + 0xAAAA);
    EXPECT_EQ(FixDiv(5, 0), INT32_MAX);
    EXPECT_EQ(FixDiv(-5, 0), INT32_MIN);
}

TEST(FixedPoint, SineOfDegrees)
{
    EXPECT_EQ(FixSinDegrees(0), 2);
    EXPECT_EQ(FixSinDegrees(-0x10000), 2);
    EXPECT_EQ(FixSinDegrees(45 << 16), 46343);
    EXPECT_EQ(FixSinDegrees(90 << 16), 0x10000);
    EXPECT_EQ(FixSinDegrees(91 << 16), 0x10000);
    EXPECT_EQ(FixSinDegrees(30 << 16), 32767);
}

TEST(FixedPoint, LengthOfAVector)
{
    EXPECT_EQ(FixLength(0, -5), 5);
    EXPECT_EQ(FixLength(-7, 0), 7);
    EXPECT_NEAR(FixLength(3 << 16, 4 << 16), 5 << 16, 2);
    EXPECT_NEAR(FixLength(-(3 << 16), 4 << 16), 5 << 16, 2);
    EXPECT_NEAR(FixLength(1 << 16, 1 << 16), 92682, 2); // sqrt(2)
}

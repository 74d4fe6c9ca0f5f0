#include "graphics/core/maths/UnitByte.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Zo::Maths::eByteRounding;
using Zo::Maths::UnitToByte;

// Expected bytes worked out by hand: v x 255, then + 0.5 for half-up, truncated.
TEST(UnitByte, ClampsThenRoundsAsNamed)
{
    struct Case
    {
        double value;
        uint8_t truncated;
        uint8_t halfUp;
    };
    const Case cases[] = {
        {0.0, 0, 0},         {1.0, 255, 255},   {0.5, 127, 128},     {0.25, 63, 64},
        {0.999, 254, 255},   {1.0 / 255.0, 1, 1}, {-3.0, 0, 0},       {7.5, 255, 255},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UnitToByte(c.value, eByteRounding::kTruncate), c.truncated) << c.value;
        EXPECT_EQ(UnitToByte(c.value, eByteRounding::kHalfUp), c.halfUp) << c.value;
        EXPECT_EQ(UnitToByte(float(c.value), eByteRounding::kTruncate), c.truncated) << c.value;
    }
}

// A tie goes to the even byte (worked with Python's round, which rounds ties to even, over
// the products in float and double alike: (k / 255) x 255 gives k back for these halves).
TEST(UnitByte, HalfEvenSendsTiesToTheEvenByte)
{
    struct Case
    {
        double scaled; // value x 255
        uint8_t expected;
    };
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {127.5, 128}, {254.5, 254}, {254.745, 255}, {2.4, 2}, {2.6, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UnitToByte(c.scaled / 255.0, eByteRounding::kHalfEven), c.expected) << c.scaled;
        EXPECT_EQ(UnitToByte(float(c.scaled) / 255.0f, eByteRounding::kHalfEven), c.expected) << c.scaled;
    }
    EXPECT_EQ(UnitToByte(std::numeric_limits<float>::quiet_NaN(), eByteRounding::kHalfEven), 0);
    EXPECT_EQ(UnitToByte(-1.0f, eByteRounding::kHalfEven), 0);
    EXPECT_EQ(UnitToByte(7.0f, eByteRounding::kHalfEven), 255);
    EXPECT_EQ(Zo::Maths::UnitsToARGB(1.0f, 0.0f, 0.5f, 0.25f, eByteRounding::kHalfUp), 0x40FF0080u);
}

} // namespace

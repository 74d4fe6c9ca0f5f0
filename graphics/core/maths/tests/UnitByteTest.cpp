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

} // namespace

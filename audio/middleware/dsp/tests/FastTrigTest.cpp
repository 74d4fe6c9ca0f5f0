#include "audio/middleware/dsp/FastTrig.h"

#include <gtest/gtest.h>

namespace tz::audio::dsp {
namespace {

// The truncated series evaluated in double precision at the whole-turn-reduced
// argument; past pi/2 they part from the library functions (at 2 pi the cosine
// series gives 2.465).
TEST(FastTrigTest, TheSeriesNotTheLibraryFunctions)
{
    struct Case
    {
        float x, sine, cosine;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f},
        {0.5f, 0.479425539f, 0.877582562f},
        {1.5707964f, 1.0f, -3.73899181e-08f},
        {3.1415927f, 2.10551536e-05f, -0.99989953f},
        {5.0f, -0.937584049f, 0.346939812f},
        {6.2831855f, 0.624876974f, 2.46528953f}, // exactly 2 pi is not reduced
        {7.0f, 0.656986467f, 0.753902369f},      // reduced by one turn
        {9.5f, -0.0751208471f, -0.997032514f},
        {12.566371f, 0.624876974f, 2.46528953f}, // 4 pi: one turn off, then 2 pi stays
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FastSine(c.x), c.sine, 4e-6) << c.x;
        EXPECT_NEAR(FastCosine(c.x), c.cosine, 4e-6) << c.x;
    }
}

TEST(FastTrigTest, NegativeArgumentsAreNotReduced)
{
    // -2 pi straight into the series: sine -0.624876974, cosine 2.46528953.
    EXPECT_NEAR(FastSine(-6.2831855f), -0.624876974f, 4e-6);
    EXPECT_NEAR(FastCosine(-6.2831855f), 2.46528953f, 4e-6);
}

} // namespace
} // namespace tz::audio::dsp

/*
 * Brings large angles down to at most 2 pi, then sums the series from powers built by repeated
 * multiplication with x squared, without tables or library calls.
 */
#include "audio/middleware/dsp/FastTrig.h"

namespace tz::audio::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;

float Reduce(float x)
{
    // An argument of 7 becomes about 0.7168; exactly 2 pi and anything below it pass through
    // unchanged.
    while (x > kTwoPi)
        x -= kTwoPi;
    return x;
}

} // namespace

float FastSine(float x)
{
    x = Reduce(x);
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x5 = x3 * x2;
    const float x7 = x5 * x2;
    const float x9 = x7 * x2;
    const float x11 = x9 * x2;
    const float x13 = x11 * x2;
    return x - x3 / 6.0f + x5 / 120.0f - x7 / 5040.0f + x9 / 362880.0f - x11 / 39916800.0f + x13 / 6227020800.0f;
}

float FastCosine(float x)
{
    x = Reduce(x);
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;
    const float x8 = x6 * x2;
    const float x10 = x8 * x2;
    const float x12 = x10 * x2;
    return 1.0f - x2 / 2.0f + x4 / 24.0f - x6 / 720.0f + x8 / 40320.0f - x10 / 3628800.0f + x12 / 479001600.0f;
}

} // namespace tz::audio::dsp

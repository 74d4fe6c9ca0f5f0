#pragma once
// Digital Butterworth low and high passes of order 1 to 4: the bilinear transform of the
// analogue prototype with the cutoff prewarped, normalised to unity gain in the pass band,
// run as one direct-form order-4 recursion per channel (lower orders leave the upper
// coefficients at 0) on 256-frame blocks.

#include <cstdint>

namespace tz::audio::dsp {

struct ButterworthState
{
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr uint32_t kBlockFrames = 256;

    // Coefficients and histories are double: an order-4 direct form with single-precision
    // coefficients is off by a fifth of a decibel in the pass band at low cutoffs.
    double b[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    double a[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    // Per channel: the previous four inputs and outputs, the latest first.
    double mX[kMaxChannels][4] = {};
    double mY[kMaxChannels][4] = {};
    uint32_t mChannels = 0;
};

namespace Butterworth {

// order is kept within 1..4; rate must be positive.
void Design(ButterworthState& state, float cutoff, int order, float rate, bool highPass);
void ClearHistory(ButterworthState& state);
// Filters 256 frames of each of the state's channels from input into output (may be the same).
void FilterBlock(ButterworthState& state, const float* const* input, float* const* output);

} // namespace Butterworth
} // namespace tz::audio::dsp

#pragma once
// The second-order recursive filter (biquad) shared by the IIR filter plug-ins and the 3D
// panner, and the cookbook designs of its coefficients. Designs take the normalised
// frequency w in radians per frame, evaluate in double and round the coefficients to float.

#include <cstdint>

namespace tz::audio::dsp {

// Already divided by a0.
struct BiquadCoefficients
{
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
};

// One channel's history: the last two inputs and outputs.
struct BiquadState
{
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
};
static_assert(sizeof(BiquadState) == 16);

namespace Biquad {

inline constexpr uint32_t kBlockFrames = 256;

// Filters exactly 256 samples from input into output (they may be the same buffer); adds
// 1e-18 to every output against denormal numbers.
void ProcessBlock(BiquadState& state, float* output, const float* input, const BiquadCoefficients& c);
void Reset(BiquadState& state);

// Peaking equaliser with linear gain (A = sqrt(gain)) and quality q.
BiquadCoefficients DesignPeaking(float w, float gain, float q);
// Shelves with the slope fixed at 1.
BiquadCoefficients DesignLowShelf(float w, float gain);
BiquadCoefficients DesignHighShelf(float w, float gain);
// Low and high pass with Q = 1.
BiquadCoefficients DesignLowPass(float w);
BiquadCoefficients DesignHighPass(float w);
// Band pass with a peak gain of 0 dB.
BiquadCoefficients DesignBandPass(float w, float q);

} // namespace Biquad
} // namespace tz::audio::dsp

#pragma once
// The 65-tap linear-phase (symmetric) windowed-sinc filter of the FIR filter plug-ins: 32
// frames of delay, a 64-frame history per channel, 256-frame blocks. A design fills the 33
// distinct coefficients c[0..32] (c[32] the centre tap); the kernel is h[k] = c[k] for
// k <= 32 and c[64 - k] above.

#include <cstdint>

namespace tz::audio::dsp {

struct Fir64State
{
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr uint32_t kHistory = 64;
    static constexpr uint32_t kTaps = 65;
    static constexpr uint32_t kCoefficients = 33;
    static constexpr uint32_t kBlockFrames = 256;

    uint32_t mChannels = 0;
    float mHistory[kMaxChannels][kHistory] = {};
};

namespace Fir64 {

using Coefficients = float[Fir64State::kCoefficients];

// w in radians per frame (0..pi); every design ends with the Hamming window.
void DesignLowPass(Coefficients& c, float w);
void DesignHighPass(Coefficients& c, float w);
void DesignBandPass(Coefficients& c, float w0, float bandwidth);
// c[i] *= 0.54 - 0.46 cos(2 pi i / length) for i = 0..32.
void ApplyHammingWindow(Coefficients& c, uint32_t length);

void ClearHistory(Fir64State& state);
// Filters 256 frames of each of the state's channels from input into output (distinct buffers).
void FilterBlock(Fir64State& state, const float* const* input, float* const* output, const Coefficients& c);

} // namespace Fir64
} // namespace tz::audio::dsp

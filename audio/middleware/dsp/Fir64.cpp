/*
 * Designs windowed-sinc filters and runs them over blocks of audio. Each design writes the left
 * half and centre of a symmetric kernel, then tapers it with the Hamming window. FilterBlock
 * mirrors that half into the full kernel and carries the last input frames of each channel in the
 * state, so consecutive blocks join without a gap.
 */
#include "audio/middleware/dsp/Fir64.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::dsp::Fir64 {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kInversePi = 0.31830987f;
constexpr uint32_t kCentre = 32;

float Sine(float m, float w) { return float(std::sin(double(m) * double(w))); }

} // namespace

void ApplyHammingWindow(Coefficients& c, uint32_t length)
{
    // With length 64 the factor rises from 0.08 at i = 0 to 1 at i = 32, so the centre tap keeps
    // its value.
    for (uint32_t i = 0; i < Fir64State::kCoefficients; ++i)
        c[i] *= float(0.54 - 0.46 * std::cos(2.0 * double(kPi) * i / length));
}

void DesignLowPass(Coefficients& c, float w)
{
    // Stops before m = 0, where the quotient would be 0 / 0; the centre gets the limit w / pi
    // instead.
    for (int m = -32; m < 0; ++m)
        c[m + 32] = Sine(float(m), w) / (kPi * float(m));
    c[kCentre] = w * kInversePi;
    ApplyHammingWindow(c, 64);
}

void DesignHighPass(Coefficients& c, float w)
{
    for (int m = -32; m < 0; ++m)
        c[m + 32] = (Sine(float(m), kPi) - Sine(float(m), w)) / (kPi * float(m));
    c[kCentre] = 1.0f - w * kInversePi;
    ApplyHammingWindow(c, 64);
}

void DesignBandPass(Coefficients& c, float w0, float bandwidth)
{
    // Clamping keeps the band within 0..pi: w0 = 0.1 with bandwidth 0.4 gives 0..0.3, not
    // -0.1..0.3.
    const float lower = std::max(w0 - bandwidth / 2, 0.0f);
    const float upper = std::min(w0 + bandwidth / 2, kPi);
    for (int m = -32; m < 0; ++m)
        c[m + 32] = (Sine(float(m), upper) - Sine(float(m), lower)) / (kPi * float(m));
    c[kCentre] = (upper - lower) * kInversePi;
    ApplyHammingWindow(c, 64);
}

void ClearHistory(Fir64State& state) { std::memset(state.mHistory, 0, sizeof state.mHistory); }

void FilterBlock(Fir64State& state, const float* const* input, float* const* output, const Coefficients& c)
{
    constexpr uint32_t kHistory = Fir64State::kHistory;
    float h[Fir64State::kTaps];
    for (uint32_t k = 0; k <= kCentre; ++k)
        h[k] = h[64 - k] = c[k];
    const uint32_t channels = std::min(state.mChannels, Fir64State::kMaxChannels);
    for (uint32_t ch = 0; ch < channels; ++ch) {
        const float* x = input[ch];
        float* y = output[ch];
        // The history followed by the block: frame n reads line[n .. n + 64].
        float line[kHistory + Fir64State::kBlockFrames];
        std::memcpy(line, state.mHistory[ch], sizeof(float) * kHistory);
        std::memcpy(line + kHistory, x, sizeof(float) * Fir64State::kBlockFrames);
        for (uint32_t n = 0; n < Fir64State::kBlockFrames; ++n) {
            const float* p = line + n;
            float sum = 0.0f;
            for (uint32_t k = 0; k < Fir64State::kTaps; ++k)
                sum += h[k] * p[k];
            y[n] = sum;
        }
        // Saves input, not output, after y is written; if y shared x's buffer, filtered samples
        // would enter the history.
        std::memcpy(state.mHistory[ch], x + Fir64State::kBlockFrames - kHistory, sizeof(float) * kHistory);
    }
}

} // namespace tz::audio::dsp::Fir64

#include "audio/middleware/dsp/Biquad.h"

#include <cmath>

namespace tz::audio::dsp::Biquad {

namespace {

// Keeps the feedback from decaying into denormals during silence, yet is far too small to alter
// audible samples.
constexpr float kDenormalOffset = 1e-18f;
// The shelf slope of 1 gives sqrt(2)/2; this is the constant the shelves have always used.
constexpr double kShelfSlope = double(0.70710653f);

// Takes the a terms first; the returned order must match the fields of BiquadCoefficients.
BiquadCoefficients Normalised(double a0, double a1, double a2, double b0, double b1, double b2)
{
    return {float(a1 / a0), float(a2 / a0), float(b0 / a0), float(b1 / a0), float(b2 / a0)};
}

} // namespace

void ProcessBlock(BiquadState& state, float* output, const float* input, const BiquadCoefficients& c)
{
    float x1 = state.x1, x2 = state.x2, y1 = state.y1, y2 = state.y2;
    for (uint32_t n = 0; n < kBlockFrames; n += 8) {
        for (uint32_t k = n; k < n + 8; ++k) {
            // The input is read before the output is written, which is what allows filtering in
            // place.
            const float x = input[k];
            const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + kDenormalOffset - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            output[k] = y;
        }
    }
    state = {x1, x2, y1, y2};
}

void Reset(BiquadState& state) { state = {}; }

// The gain must be above zero, since alpha is divided by its root, and q must not be zero. A gain
// of 1 makes numerator and denominator equal, so the signal passes unchanged.
BiquadCoefficients DesignPeaking(float w, float gain, float q)
{
    const double a = std::sqrt(double(gain));
    const double alpha = std::sin(double(w)) / (2.0 * q);
    const double cw = std::cos(double(w));
    return Normalised(1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a);
}

// The gain is linear: 4 gives a = 2 and a response of a * a = 4 at the lowest frequencies, falling
// to 1 at the highest.
BiquadCoefficients DesignLowShelf(float w, float gain)
{
    const double a = std::sqrt(double(gain));
    const double cw = std::cos(double(w));
    const double beta = 2.0 * std::sqrt(a) * (kShelfSlope * std::sin(double(w)));
    return Normalised((a + 1) + (a - 1) * cw + beta, -2.0 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - beta,
                      a * ((a + 1) - (a - 1) * cw + beta), 2.0 * a * ((a - 1) - (a + 1) * cw),
                      a * ((a + 1) - (a - 1) * cw - beta));
}

// Mirrors the low shelf by flipping the sign of the cosine terms, so the gain applies at the top.
BiquadCoefficients DesignHighShelf(float w, float gain)
{
    const double a = std::sqrt(double(gain));
    const double cw = std::cos(double(w));
    const double beta = 2.0 * std::sqrt(a) * (kShelfSlope * std::sin(double(w)));
    return Normalised((a + 1) - (a - 1) * cw + beta, 2.0 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - beta,
                      a * ((a + 1) + (a - 1) * cw + beta), -2.0 * a * ((a - 1) + (a + 1) * cw),
                      a * ((a + 1) + (a - 1) * cw - beta));
}

// At w = pi/2, a0 is 1.5 and b becomes 1/3, 2/3, 1/3 with a2 = 1/3: both sums are 4/3, so a
// constant signal keeps its level.
BiquadCoefficients DesignLowPass(float w)
{
    const double alpha = std::sin(double(w)) / 2.0;
    const double cw = std::cos(double(w));
    return Normalised(1.0 + alpha, -2.0 * cw, 1.0 - alpha, (1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0);
}

// The b terms sum to zero, which removes any constant offset.
BiquadCoefficients DesignHighPass(float w)
{
    const double alpha = std::sin(double(w)) / 2.0;
    const double cw = std::cos(double(w));
    return Normalised(1.0 + alpha, -2.0 * cw, 1.0 - alpha, (1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0);
}

BiquadCoefficients DesignBandPass(float w, float q)
{
    const double alpha = std::sin(double(w)) / (2.0 * q);
    const double cw = std::cos(double(w));
    return Normalised(1.0 + alpha, -2.0 * cw, 1.0 - alpha, alpha, 0.0, -alpha);
}

} // namespace tz::audio::dsp::Biquad

/*
 * Turns each input block into per-frame gains and multiplies them in, using the output buffers as
 * working space for the gains. ComputeGains tracks envelope and exponent frame by frame and hands
 * them to PowerGains in batches of 32. Both values carry over from block to block in the channel's
 * state, so blocks must arrive in order, and Reset clears that state but keeps the configuration.
 */
#include "audio/middleware/dsp/DynamicsCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::dsp {

namespace {

// log2 of a positive normal float: its exponent field plus a polynomial in the mantissa's
// fraction.
float FastLog2(float d)
{
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // For d = 10 the exponent field is 130, so e is 3; the mantissa is 1.25, and the polynomial
    // adds log2(1.25), about 0.322.
    const float e = float(int32_t((bits >> 23) & 0xFF) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float f = m - 1.0f;
    const float f2 = f * f;
    const float low = f * (1.4426899f + f * (-0.7211659f + f * 0.4786848f));
    const float high =
        f2 * f2 * (-0.34730548f + f * (0.2418737f + f * (-0.13753124f + f * (0.05206469f - f * 0.009310496f))));
    return e + (low + high);
}

// Rounds to the nearest integer, ties to even, for |x| < 2^22 (adding and taking away 1.5 x
// 2^23 leaves no fraction bits).
float RoundToNearest(float x) { return (x + 12582912.0f) - 12582912.0f; }

// 2^y as 2^n x e^-b.
float FastExp2(float y)
{
    // Negative y moves up by almost 1 before rounding: -2.3 gives n = -1 and b = 1.3 ln 2, so the
    // result is about 0.406 x 0.5 = 0.203.
    const float shifted = y < 0.0f ? y + 0.99999994f : y;
    const float rounded = std::fabs(shifted) < 4194304.0f ? RoundToNearest(shifted) : shifted;
    // The clamp keeps the value within what int32_t can hold before the conversion.
    const int32_t n = int32_t(std::clamp(rounded, -1000.0f, 1000.0f));
    const float b = (float(n) - y) * 0.6931472f;
    const float b2 = b * b;
    const float e = 1.0f - b + 0.4999999f * b2 - 0.1666653f * b2 * b +
                    b2 * b2 * (0.041657347f - 0.00830136f * b + 0.001329882f * b2 - 0.0001413161f * b2 * b);
    // The exponent field built below covers normal floats only; ldexp handles scales outside that
    // range.
    if (n < -126 || n > 127)
        return std::ldexp(e, n);
    const uint32_t bits = uint32_t(n + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return e * scale;
}

} // namespace

void DynamicsCore::Configure(float upper, float lower, float target, int32_t attackFrames, int32_t releaseFrames,
                             bool linked)
{
    mUpper = upper;
    mLower = lower;
    mTarget = target;
    mAttackFrames = std::max(attackFrames, 1);
    mReleaseFrames = std::max(releaseFrames, 1);
    // A step carries the target's sign: a target of -0.9 over 90 frames gives -0.01 a frame.
    mAttackStep = target / float(mAttackFrames);
    mReleaseStep = target / float(mReleaseFrames);
    mLinked = linked;
}

void DynamicsCore::Reset()
{
    for (ChannelState& state : mChannels)
        state = {};
}

void DynamicsCore::PowerGains(const float* envelopes, float inverseUpper, const float* exponents, float* gains,
                              uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        const float d = envelopes[k] * inverseUpper;
        // An exponent of 0 gives a gain of exactly 1; an envelope at twice the upper threshold
        // with exponent -0.9 gives about 0.54. The test keeps zero away from the logarithm.
        gains[k] = d > 0.0f ? FastExp2(exponents[k] * FastLog2(d)) : 0.0f;
    }
}

void DynamicsCore::ComputeGains(const float* input, float* gains, uint32_t channel)
{
    ChannelState& state = mChannels[channel];
    float envelope = state.envelope;
    float exponent = state.exponent;
    float envelopes[kBatch];
    float exponents[kBatch];
    const float inverseUpper = 1.0f / mUpper;
    for (uint32_t start = 0; start < kBlockFrames; start += kBatch) {
        for (uint32_t k = 0; k < kBatch; ++k) {
            // The weights 0.003 and 0.997 sum to 1, so a steady magnitude settles at itself and
            // compares directly with the thresholds. The tiny offset stops silence from decaying
            // into denormals.
            const float m = std::fabs(0.003f * input[start + k] + 1e-18f);
            envelope = 0.997f * envelope + m;
            if (envelope > mUpper) {
                if (exponent > mTarget)
                    exponent += mAttackStep;
            } else if (envelope < mLower) {
                // Subtracting the negative step moves towards 0, and the last partial step lands
                // on it exactly: with a step of -0.01, -0.025 goes to -0.015, -0.005, then 0.
                if (exponent < mReleaseStep)
                    exponent -= mReleaseStep;
                else
                    exponent = 0.0f;
            }
            envelopes[k] = envelope;
            exponents[k] = exponent;
        }
        PowerGains(envelopes, inverseUpper, exponents, gains + start, kBatch);
    }
    state.envelope = envelope;
    state.exponent = exponent;
}

void DynamicsCore::ProcessBlock(const float* const* input, float* const* output, uint32_t channels)
{
    channels = std::min(channels, kMaxChannels);
    if (channels == 0)
        return;
    if (!mLinked) {
        for (uint32_t c = 0; c < channels; ++c) {
            ComputeGains(input[c], output[c], c);
            for (uint32_t k = 0; k < kBlockFrames; ++k)
                output[c][k] *= input[c][k];
        }
        return;
    }
    // output[0] collects the smallest gain while each other output holds its own channel's gains:
    // 0.8 and 0.5 leave 0.5 for both.
    float* shared = output[0];
    ComputeGains(input[0], shared, 0);
    for (uint32_t c = 1; c < channels; ++c) {
        ComputeGains(input[c], output[c], c);
        for (uint32_t k = 0; k < kBlockFrames; ++k)
            shared[k] = std::min(shared[k], output[c][k]);
    }
    // Channel 0 comes last because its output still holds the shared gains the other channels
    // need.
    for (uint32_t c = channels; c-- > 0;)
        for (uint32_t k = 0; k < kBlockFrames; ++k)
            output[c][k] = input[c][k] * shared[k];
}

} // namespace tz::audio::dsp

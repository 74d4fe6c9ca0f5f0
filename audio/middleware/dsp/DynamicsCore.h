#pragma once
// The gain computer of the compressor and the limiter. Per channel it follows the mean
// magnitude with a one-pole smoother and moves an exponent between 0 and a (negative)
// target with linear attack and release steps, holding it between the two thresholds; the
// gain is (envelope / upper threshold) raised to the exponent. Linked channels all take the
// smallest gain. Works on 256-frame blocks.

#include <cstdint>

namespace tz::audio::dsp {

class DynamicsCore
{
public:
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr uint32_t kBlockFrames = 256;
    static constexpr uint32_t kBatch = 32; // frames turned into gains at once

    struct ChannelState
    {
        float envelope = 0.0f;
        float exponent = 0.0f;
    };

    // Frame counts below 1 count as 1.
    void Configure(float upper, float lower, float target, int32_t attackFrames, int32_t releaseFrames, bool linked);
    void Reset();

    // 256 frames of channels channels (at most six) from input into output: output = input x
    // gain. Input and output buffers must be distinct.
    void ProcessBlock(const float* const* input, float* const* output, uint32_t channels);
    // Envelope, exponent and gain of one channel for 256 frames.
    void ComputeGains(const float* input, float* gains, uint32_t channel);
    // gains[k] = (envelopes[k] x inverseUpper) ^ exponents[k] with a polynomial log2 and 2^y;
    // a zero envelope gives 0. count is a multiple of 8.
    static void PowerGains(const float* envelopes, float inverseUpper, const float* exponents, float* gains,
                           uint32_t count);

    ChannelState mChannels[kMaxChannels];
    float mUpper = 1.0f;
    float mLower = 0.95f;
    float mTarget = -0.9f;
    int32_t mAttackFrames = 1;
    int32_t mReleaseFrames = 1;
    float mAttackStep = -0.9f;
    float mReleaseStep = -0.9f;
    bool mLinked = false;
};

} // namespace tz::audio::dsp

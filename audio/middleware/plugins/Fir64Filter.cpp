/*
 * Runs one FIR filter class as low pass, high pass or band pass, the type being fixed in Init from
 * the descriptor. Process turns the slot frequencies into radians per frame, decides for that type
 * whether the filter would let everything through, and if so leaves the block alone. Otherwise it
 * designs the coefficients when the angles have changed, filters all channels with that one set
 * into the renderer's spare buffer and swaps the buffers.
 */
#include "audio/middleware/plugins/Fir64Filter.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Fir64Filter); }

// The result is 1 whether the block was filtered or left alone.
int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Fir64Filter*>(instance)->Process(renderer);
    return 1;
}

const FieldInfo kFrequency96k = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Cutoff frequency.", "hz", 96000.0, 0.0,
                                 24000.0, nullptr, 0};
const FieldInfo kFrequency0 = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Cutoff or centre frequency.", "hz", 0.0, 0.0,
                               24000.0, nullptr, 0};
const FieldInfo kBandwidth = {"ATTRIBUTE_SETBANDWIDTH", "Bandwidth", "Width of the band.", "Hz", 192000.0, 0.0,
                              48000.0, nullptr, 0};
const PlugInFieldEntry kLowPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 24000.0, &kFrequency96k, 0}};
const PlugInFieldEntry kHighPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 24000.0, &kFrequency0, 0}};
const PlugInFieldEntry kBandPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 24000.0, &kFrequency0, 0},
                                            {kFieldInput, kFieldFloat, 0.0, 48000.0, &kBandwidth, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"65-tap linear-phase FIR filter (32 frames of delay)."};

} // namespace

PlugInDescriptor& Fir64Filter::LowPassDescriptor()
{
    static PlugInDescriptor d = {"LowPassFir64", &InstanceSize,  &CreatePlugIn<Fir64Filter>, nullptr, &RunBlock,
                                 kChannels,      kLowPassFields, nullptr, &kDocumentation,   nullptr,
                                 FourCC("LF60"), kPlugInProcessor, 0, 1, 0, {0, 0}, 0, 0};
    return d;
}

PlugInDescriptor& Fir64Filter::HighPassDescriptor()
{
    static PlugInDescriptor d = {"HighPassFir64", &InstanceSize,   &CreatePlugIn<Fir64Filter>, nullptr, &RunBlock,
                                 kChannels,       kHighPassFields, nullptr, &kDocumentation,   nullptr,
                                 FourCC("HF60"),  kPlugInProcessor, 0, 1, 0, {0, 0}, 0, 0};
    return d;
}

PlugInDescriptor& Fir64Filter::BandPassDescriptor()
{
    static PlugInDescriptor d = {"BandPassFir64", &InstanceSize,   &CreatePlugIn<Fir64Filter>, nullptr, &RunBlock,
                                 kChannels,       kBandPassFields, nullptr, &kDocumentation,   nullptr,
                                 FourCC("BF60"),  kPlugInProcessor, 0, 2, 0, {0, 0}, 0, 0};
    return d;
}

bool Fir64Filter::Init(const void*)
{
    mpAttributes = mSlots;
    if (mpDescriptor == &HighPassDescriptor()) {
        mType = kHighPass;
        mSlots[0].mFloat = 0.0f;
    } else if (mpDescriptor == &BandPassDescriptor()) {
        mType = kBandPass;
        // With both values at 1000000 Hz the centre is clamped to pi and the width is far above 2
        // * pi at usual rates, so the band pass starts out standing aside.
        mSlots[0].mFloat = 1000000.0f;
        mSlots[1].mFloat = 1000000.0f;
    } else {
        mType = kLowPass;
        mSlots[0].mFloat = 1000000.0f;
    }
    mState.mChannels = std::min<uint32_t>(mOutputChannels, dsp::Fir64State::kMaxChannels);
    dsp::Fir64::ClearHistory(mState);
    // With 65 taps an input frame still contributes to the output 64 frames later, so the tail is
    // 64 frames long.
    SetDecay(64.0f);
    return true;
}

void Fir64Filter::Process(BlockRenderer& renderer)
{
    const float rate = mpSystem->GetSampleRate();
    if (!(rate > 0.0f))
        return;
    // Half the rate corresponds to pi: 12000 Hz at 48000 Hz gives pi / 2.
    float w = kTwoPi * mSlots[0].mFloat / rate;
    // Stays 0 for the low and high pass, so the comparison with mLastBandwidth matters to the band
    // pass alone.
    float bandwidth = 0.0f;
    bool aside = false;
    switch (mType) {
    case kLowPass:
        // A cutoff at or above half the rate removes nothing. The high pass is the mirror case,
        // where a cutoff of 0 or less removes nothing.
        aside = w >= kPi;
        w = std::max(w, 0.0f);
        break;
    case kHighPass:
        aside = w <= 0.0f;
        w = std::min(w, kPi);
        break;
    case kBandPass:
        // The width is judged before it is clamped to pi: clamped, no band would ever count as
        // too wide and the filter's pass-through values would design a half-band high pass.
        w = std::clamp(w, 0.0f, kPi);
        bandwidth = std::max(kTwoPi * mSlots[1].mFloat / rate, 0.0f);
        // The band counts as too wide when it reaches past the farther end of the range 0 to pi.
        // For a centre of 6000 Hz at 48000 Hz, w is pi / 4 and the limit is 2 * (pi - pi / 4) =
        // 1.5 * pi, or 36000 Hz; a centre of 18000 Hz gives the same limit through 2 * w.
        aside = (w <= kPi / 2 && 2 * (kPi - w) < bandwidth) || (w > kPi / 2 && bandwidth > 2 * w);
        bandwidth = std::min(bandwidth, kPi);
        break;
    }
    if (aside) {
        // Clearing once on entry is enough, as nothing is filtered while bypassed; the filter
        // later resumes without samples from before the pause.
        if (!mBypassed)
            dsp::Fir64::ClearHistory(mState);
        mBypassed = true;
        return;
    }
    mBypassed = false;
    // The angles already contain the rate, so a rate change that moves them leads to a new design
    // without a test of its own.
    if (w != mLastW || bandwidth != mLastBandwidth) {
        switch (mType) {
        case kLowPass: dsp::Fir64::DesignLowPass(mCoefficients, w); break;
        case kHighPass: dsp::Fir64::DesignHighPass(mCoefficients, w); break;
        case kBandPass: dsp::Fir64::DesignBandPass(mCoefficients, w, bandwidth); break;
        }
        mLastW = w;
        mLastBandwidth = bandwidth;
    }
    const float* input[dsp::Fir64State::kMaxChannels];
    float* output[dsp::Fir64State::kMaxChannels];
    // Init limited mChannels to kMaxChannels, so the pointer arrays cannot overflow.
    for (uint32_t c = 0; c < mState.mChannels; ++c) {
        input[c] = renderer.Current().Channel(c);
        output[c] = renderer.Spare().Channel(c);
    }
    dsp::Fir64::FilterBlock(mState, input, output, mCoefficients);
    renderer.SwapCurrentAndSpare();
}

} // namespace tz::audio::plugins

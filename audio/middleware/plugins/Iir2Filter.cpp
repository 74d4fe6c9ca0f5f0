/*
 * Runs six kinds of second-order filter through one class. Each kind has its own descriptor, from
 * which Init sets the type and the starting attributes. For each block Process asks Prepare, which
 * converts the frequency to radians per frame, decides whether the filter has anything to do and
 * redesigns the coefficients only when their inputs changed. The mLast fields carry that
 * comparison from block to block, also while standing aside, so a filter that resumes gets a fresh
 * design. When Prepare returns false there is no swap, and the block stays in the current buffer.
 */
#include "audio/middleware/plugins/Iir2Filter.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Iir2Filter); }

// The first-call flag is not needed: Init leaves last values that make the first filtered block
// design its coefficients.
int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Iir2Filter*>(instance)->Process(renderer);
    return 1;
}

// Half of any rate up to 192000 Hz is at most 96000, so a high shelf left at this default stands
// aside.
const FieldInfo kFrequency96k = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Frequency of the filter.", "hz", 96000.0,
                                 0.0, 24000.0, nullptr, 0};
const FieldInfo kFrequency0 = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Frequency of the filter.", "hz", 0.0,
                               0.0, 24000.0, nullptr, 0};
const FieldInfo kGain = {"ATTRIBUTE_SETGAIN", "Gain", "Gain of the filter.", "linear", 1.0, 0.05, 20.0, nullptr, 0};
const FieldInfo kQ = {"ATTRIBUTE_SETQ", "Q", "Quality of the peak.", "N/A", 3.0, 0.2, 20.0, nullptr, 0};
const FieldInfo kBandwidth = {"ATTRIBUTE_SETBANDWIDTH", "Bandwidth", "Width of the band.", "Hz", 192000.0,
                              0.0, 48000.0, nullptr, 0};

const PlugInFieldEntry kPeakingFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency96k, 0},
                                           {kFieldInput, kFieldFloat, 0.05, 20.0, &kGain, 0},
                                           {kFieldInput, kFieldFloat, 0.2, 20.0, &kQ, 0}};
const PlugInFieldEntry kLowShelfFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency0, 0},
                                            {kFieldInput, kFieldFloat, 0.05, 20.0, &kGain, 0}};
const PlugInFieldEntry kHighShelfFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency96k, 0},
                                             {kFieldInput, kFieldFloat, 0.05, 20.0, &kGain, 0}};
const PlugInFieldEntry kLowPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency96k, 0}};
const PlugInFieldEntry kHighPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency0, 0}};
const PlugInFieldEntry kBandPassFields[] = {{kFieldInput, kFieldFloat, 0.0, 96000.0, &kFrequency0, 0},
                                            {kFieldInput, kFieldFloat, 0.0, 192000.0, &kBandwidth, 0}};

const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Second-order IIR filter, one biquad per channel."};

// Packs the id with its first character in the top byte: "PI20" becomes 0x50493230. The uint8_t
// casts keep a character above 127 from spreading its sign into the other bytes. The id needs at
// least four characters.
PlugInDescriptor MakeDescriptor(const char* name, const char* id, const PlugInFieldEntry* fields, uint8_t count)
{
    const uint32_t packed = uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
                            uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
    return {name,    &InstanceSize, &CreatePlugIn<Iir2Filter>, nullptr, &Process, kChannels, fields, nullptr,
            &kDocumentation, nullptr, packed, kPlugInProcessor, 0, count, 0, {0, 0}, 0, 0};
}

// Whether a band of width d around w covers the whole spectrum.
bool CoversAll(float w, float d) { return (w <= kPi / 2 && 2 * (kPi - w) < d) || (w > kPi / 2 && d > 2 * w); }

} // namespace

PlugInDescriptor& Iir2Filter::PeakingDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("PeakingIir2", "PI20", kPeakingFields, 3);
    return d;
}
PlugInDescriptor& Iir2Filter::LowShelfDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("LowShelfIir2", "LS20", kLowShelfFields, 2);
    return d;
}
PlugInDescriptor& Iir2Filter::HighShelfDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("HighShelfIir2", "HS20", kHighShelfFields, 2);
    return d;
}
PlugInDescriptor& Iir2Filter::LowPassDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("LowPassIir2", "LI20", kLowPassFields, 1);
    return d;
}
PlugInDescriptor& Iir2Filter::HighPassDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("HighPassIir2", "HI20", kHighPassFields, 1);
    return d;
}
PlugInDescriptor& Iir2Filter::BandPassDescriptor()
{
    static PlugInDescriptor d = MakeDescriptor("BandPassIir2", "BI20", kBandPassFields, 2);
    return d;
}

bool Iir2Filter::Init(const void*)
{
    mpAttributes = mSlots;
    float decay = 0.0f;
    // Compares addresses, which works because each descriptor function returns the same static
    // object on every call. An unknown descriptor makes Init fail.
    if (mpDescriptor == &PeakingDescriptor()) {
        mType = kPeaking;
        mSlots[0].mFloat = mLastW = 96000.0f;
        mSlots[1].mFloat = 1.0f;
        mSlots[2].mFloat = 3.0f;
        decay = 1500.0f;
    } else if (mpDescriptor == &LowShelfDescriptor()) {
        mType = kLowShelf;
        mSlots[0].mFloat = mLastW = 0.0f;
        mSlots[1].mFloat = mLastGain = 1.0f;
        decay = 700.0f;
    } else if (mpDescriptor == &HighShelfDescriptor()) {
        mType = kHighShelf;
        mSlots[0].mFloat = mLastW = 96000.0f;
        mSlots[1].mFloat = mLastGain = 1.0f;
        decay = 700.0f;
    } else if (mpDescriptor == &LowPassDescriptor()) {
        mType = kLowPass;
        // Read as radians, 1000000 is far above kMaxW. A first block that stands aside therefore
        // does no reset, and one in range differs from it and gets its design.
        mSlots[0].mFloat = mLastW = 1000000.0f;
        decay = 450.0f;
    } else if (mpDescriptor == &HighPassDescriptor()) {
        mType = kHighPass;
        mSlots[0].mFloat = mLastW = 0.0f;
        decay = 450.0f;
    } else if (mpDescriptor == &BandPassDescriptor()) {
        mType = kBandPass;
        mSlots[0].mFloat = mLastW = 1000000.0f;
        mSlots[1].mFloat = mLastBandwidth = 1000000.0f;
        decay = 1000.0f;
    } else {
        return false;
    }
    SetDecay(decay);
    return true;
}

void Iir2Filter::ResetStates()
{
    // Clears all six channels, in use or not, so old samples are not heard when filtering resumes.
    for (dsp::BiquadState& state : mStates)
        dsp::Biquad::Reset(state);
}

bool Iir2Filter::Prepare(float rate)
{
    // Radians per frame, with pi at half the rate: at 48000 Hz a frequency of 12000 Hz gives
    // 1.5708, and kMinW and kMaxW fall at about 24 and 23976 Hz. The rate must be above zero,
    // which Process checks first.
    const float w = kTwoPi * mSlots[0].mFloat / rate;
    switch (mType) {
    case kPeaking: {
        const float wc = std::clamp(w, kMinW, kMaxW);
        const float gain = mSlots[1].mFloat;
        if (gain == 1.0f) {
            // Only the first block after filtering resets; mActive then stays 0 until the gain
            // moves away from 1.
            if (mActive)
                ResetStates();
            mActive = 0;
            mLastW = wc;
            // With 1 stored here, the next gain that is not 1 differs from it and forces a design.
            mLastGain = gain;
            mLastQ = mSlots[2].mFloat;
            return false;
        }
        mActive = 1;
        const float q = std::clamp(mSlots[2].mFloat, 0.2f, 20.0f);
        // Writes the limited value back, so a Q set to 50 reads as 20 afterwards.
        mSlots[2].mFloat = q;
        if (wc != mLastW || gain != mLastGain || q != mLastQ) {
            mCoefficients = dsp::Biquad::DesignPeaking(wc, gain, q);
            mLastW = wc;
            mLastGain = gain;
            mLastQ = q;
        }
        return true;
    }
    case kLowShelf:
    case kHighShelf: {
        const float gain = mSlots[1].mFloat;
        const bool low = mType == kLowShelf;
        // A low shelf at or below kMinW, or a high shelf at or above kMaxW, has next to no
        // spectrum left to act on, and a gain of 1 changes nothing.
        if ((low ? w <= kMinW : w >= kMaxW) || gain == 1.0f) {
            if (mActive)
                ResetStates();
            mActive = 0;
            mLastW = w;
            mLastGain = gain;
            return false;
        }
        mActive = 1;
        const float wc = low ? std::min(w, kMaxW) : std::max(w, kMinW);
        if (wc != mLastW || gain != mLastGain) {
            mCoefficients = low ? dsp::Biquad::DesignLowShelf(wc, gain) : dsp::Biquad::DesignHighShelf(wc, gain);
            mLastW = wc;
            mLastGain = gain;
        }
        return true;
    }
    case kLowPass:
        if (w >= kMaxW) {
            // This type does not use mActive; a last w below kMaxW shows that the block before was
            // filtered.
            if (mLastW < kMaxW)
                ResetStates();
            mLastW = w;
            return false;
        }
        if (const float wc = std::max(w, kMinW); wc != mLastW) {
            mCoefficients = dsp::Biquad::DesignLowPass(wc);
            mLastW = wc;
        }
        return true;
    case kHighPass:
        if (w <= kMinW) {
            if (mLastW > kMinW)
                ResetStates();
            mLastW = w;
            return false;
        }
        if (const float wc = std::min(w, kMaxW); wc != mLastW) {
            mCoefficients = dsp::Biquad::DesignHighPass(wc);
            mLastW = wc;
        }
        return true;
    case kBandPass: {
        const float wc = std::clamp(w, kMinW, kMaxW);
        const float d = std::max(kTwoPi * mSlots[1].mFloat / rate, kMinW);
        // True when half of d reaches past the farther end of the range 0 to pi: for w = 1 that
        // end is 2.14 away, so d has to exceed about 4.28.
        if (CoversAll(wc, d)) {
            if (!CoversAll(mLastW, mLastBandwidth))
                ResetStates();
            mLastW = wc;
            mLastBandwidth = d;
            return false;
        }
        if (wc != mLastW || d != mLastBandwidth) {
            // Centre divided by width is the Q. At 48000 Hz, 1000 Hz with a width of 100 Hz gives
            // 10, while a width of 25 Hz gives 40 and is held at 20. The lower limit on d above
            // keeps the divisor from being zero.
            mCoefficients = dsp::Biquad::DesignBandPass(wc, std::min(wc / d, 20.0f));
            mLastW = wc;
            mLastBandwidth = d;
        }
        return true;
    }
    }
    return false;
}

void Iir2Filter::Process(BlockRenderer& renderer)
{
    // No design means anything before the output device has set the rate.
    const float rate = mpSystem->GetSampleRate();
    // The negated test also turns away a NaN rate. It has to come before Prepare, which divides by
    // the rate.
    if (!(rate > 0.0f) || !Prepare(rate))
        return;
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, kMaxChannels);
    for (uint32_t c = 0; c < channels; ++c)
        dsp::Biquad::ProcessBlock(mStates[c], renderer.Spare().Channel(c), renderer.Current().Channel(c),
                                  mCoefficients);
    renderer.SwapCurrentAndSpare();
}

} // namespace tz::audio::plugins

/*
 * Runs one filter class as two plug-ins, a low pass and a high pass, which Init tells apart by
 * descriptor. Init also fills the slots with values that keep the filter out of the signal until a
 * cutoff is set. For each block RunBlock calls Process, which reads the slots, redesigns the
 * coefficients if the clamped cutoff or the order has changed, filters from the renderer's current
 * buffer into its spare one and swaps the two.
 */
#include "audio/middleware/plugins/ButterworthFilter.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(ButterworthFilter); }

// Returns 1 in every case, also when Process has stood aside and left the block as it was.
int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<ButterworthFilter*>(instance)->Process(renderer);
    return 1;
}

const FieldInfo kLowFrequency = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Cutoff frequency.", "hz", 96000.0, 0.0,
                                 24000.0, nullptr, 0};
const FieldInfo kHighFrequency = {"ATTRIBUTE_SETFREQUENCY", "Frequency", "Cutoff frequency.", "hz", 0.0, 0.0,
                                  24000.0, nullptr, 0};
const FieldInfo kOrder = {"ATTRIBUTE_SETORDER", "Order", "Order of the filter, 1 to 4.", "linear", 4.0, 1.0, 4.0,
                          nullptr, 0};
const PlugInFieldEntry kLowFields[] = {{kFieldInput, kFieldFloat, 0.0, 24000.0, &kLowFrequency, 0},
                                       {kFieldInput, kFieldFloat, 1.0, 4.0, &kOrder, 0}};
const PlugInFieldEntry kHighFields[] = {{kFieldInput, kFieldFloat, 0.0, 24000.0, &kHighFrequency, 0},
                                        {kFieldInput, kFieldFloat, 1.0, 4.0, &kOrder, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Butterworth filter of order 1 to 4."};

} // namespace

PlugInDescriptor& ButterworthFilter::LowPassDescriptor()
{
    static PlugInDescriptor d = {"LowPassButterworth", &InstanceSize, &CreatePlugIn<ButterworthFilter>, nullptr,
                                 &RunBlock, kChannels, kLowFields, nullptr, &kDocumentation, nullptr,
                                 FourCC("LPB0"), kPlugInProcessor, 0, 2, 0, {0, 0}, 0, 0};
    return d;
}

PlugInDescriptor& ButterworthFilter::HighPassDescriptor()
{
    static PlugInDescriptor d = {"HighPassButterworth", &InstanceSize, &CreatePlugIn<ButterworthFilter>, nullptr,
                                 &RunBlock, kChannels, kHighFields, nullptr, &kDocumentation, nullptr,
                                 FourCC("HPB0"), kPlugInProcessor, 0, 2, 0, {0, 0}, 0, 0};
    return d;
}

bool ButterworthFilter::Init(const void*)
{
    mpAttributes = mSlots;
    // Each descriptor is a function-local static with one fixed address, so comparing pointers is
    // enough to pick the type.
    mHighPass = mpDescriptor == &HighPassDescriptor();
    // Both values lie in the stand-aside range: at 48000 Hz the low pass stands aside above 23760
    // Hz, the high pass below 240 Hz.
    mSlots[ATTRIBUTE_SETFREQUENCY].mFloat = mHighPass ? 0.0f : 96000.0f;
    mSlots[ATTRIBUTE_SETORDER].mFloat = 4.0f;
    mState.mChannels = std::min<uint32_t>(mOutputChannels, dsp::ButterworthState::kMaxChannels);
    dsp::Butterworth::ClearHistory(mState);
    SetDecay(450.0f);
    return true;
}

void ButterworthFilter::Process(BlockRenderer& renderer)
{
    const float rate = mpSystem->GetSampleRate();
    if (!(rate > 0.0f))
        return;
    float cutoff = mSlots[ATTRIBUTE_SETFREQUENCY].mFloat;
    const bool aside = mHighPass ? cutoff < 0.005f * rate : cutoff > 0.495f * rate;
    // NaN makes either comparison false and would pass through min or max into the design, so it
    // is tested by itself.
    if (aside || std::isnan(cutoff)) {
        if (!mBypassed)
            dsp::Butterworth::ClearHistory(mState);
        mBypassed = true;
        return;
    }
    mBypassed = false;
    // The test above has already bounded one end for each type, so only the opposite end is
    // clamped here.
    cutoff = mHighPass ? std::min(cutoff, 0.495f * rate) : std::max(cutoff, 0.005f * rate);
    // The order has table rows for 1 to 4 only.
    const float requested = mSlots[ATTRIBUTE_SETORDER].mFloat;
    // The fraction is dropped, so 2.7 gives order 2. NaN is caught first because clamp lets it
    // through and converting it to int is undefined.
    const int order = std::isnan(requested) ? 4 : int(std::clamp(requested, 1.0f, 4.0f));
    // The cutoff is positive here, so the initial -1 in mLastCutoff makes the first filtered block
    // design the coefficients.
    if (cutoff != mLastCutoff || order != mLastOrder) {
        dsp::Butterworth::Design(mState, cutoff, order, rate, mHighPass);
        mLastCutoff = cutoff;
        mLastOrder = order;
    }
    const float* input[dsp::ButterworthState::kMaxChannels];
    float* output[dsp::ButterworthState::kMaxChannels];
    for (uint32_t c = 0; c < mState.mChannels; ++c) {
        input[c] = renderer.Current().Channel(c);
        output[c] = renderer.Spare().Channel(c);
    }
    dsp::Butterworth::FilterBlock(mState, input, output);
    renderer.SwapCurrentAndSpare();
}

} // namespace tz::audio::plugins

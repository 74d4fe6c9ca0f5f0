/*
 * Scales the block's channels from the current buffer into the spare one and then swaps the two.
 * RunBlock hands the block to Process, which compares the gain slot with the gain of the block
 * before and turns the difference into a step per frame. Init has to run before the first block.
 */
#include "audio/middleware/plugins/Gain.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/dsp/MixKernels.h"

#include <algorithm>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Gain); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<Gain*>(instance)->Process(renderer, firstCall);
    return 1;
}

const FieldInfo kGain = {"ATTRIBUTE_SETGAIN", "Gain", "Gain of the signal.", "linear", 1.0, 0.0, 1.0, nullptr, 0};
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldFloat, 0.0, 1.0, &kGain, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Gain, ramped over the first 64 frames of a block when it changes."};

} // namespace

PlugInDescriptor& Gain::Descriptor()
{
    static PlugInDescriptor d = {"Gain",         &InstanceSize,    &CreatePlugIn<Gain>, nullptr, &RunBlock,
                                 kChannels,      kFields,          nullptr,             &kDocumentation,
                                 nullptr,        FourCC("Gai0"),   kPlugInProcessor,    0,
                                 1,              0,                {0, 0},              0,
                                 0};
    return d;
}

bool Gain::Init(const void*)
{
    // The attributes point into this object, so it must stay at its address. The slot itself
    // starts at zero, which would mute the signal if it were not set to 1 here.
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETGAIN].mFloat = 1.0f;
    return true;
}

void Gain::Process(BlockRenderer& renderer, bool firstCall)
{
    const float gain = mSlots[ATTRIBUTE_SETGAIN].mFloat;
    // On the first call this makes the step 0, so a voice created with gain 0.2 starts at 0.2 and
    // does not slide down from 1.0.
    if (firstCall)
        mPrevious = gain;
    // 0.015625 is 1/64: going from 0.5 to 1.0 gives a step of 0.0078125, which adds up to 0.5
    // after 64 frames.
    const float step = (gain - mPrevious) * 0.015625f;
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    for (uint32_t c = 0; c < channels; ++c)
        dsp::RampMultiply(renderer.Spare().Channel(c), renderer.Current().Channel(c), mPrevious, step, kFrames);
    renderer.SwapCurrentAndSpare();
    mPrevious = gain;
}

} // namespace tz::audio::plugins

/*
 * Spreads one mono channel over 2, 4 or 6 speakers, each with a gain of its own. Init picks the
 * speaker layout from the output count, and Process uses it to look up which gain slot drives
 * which output channel. mInUse remembers the gains of the block before, so PanGain gets both the
 * old and the new value for a speaker. Process ends by swapping the buffers and reporting the new
 * channel count.
 */
#include "audio/middleware/plugins/MatrixPanner.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/plugins/PanMixing.h"

#include <algorithm>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(MatrixPanner); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<MatrixPanner*>(instance)->Process(renderer, firstCall);
    return 1;
}

// Builds one braced entry, so the six fields differ only in name and label. The default of 1.0 has
// to agree with the value Init gives the slots.
#define QM_GAIN_FIELD(name, label)                                                                                     \
    {                                                                                                                  \
        name, label, "Gain of this speaker; negative values invert.", "linear", 1.0, -2.0, 2.0, nullptr, 0             \
    }
const FieldInfo kGainInfo[6] = {QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_FRONTLEFT", "Gain - Front Left"),
                                QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_CENTER", "Gain - Center"),
                                QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_FRONTRIGHT", "Gain - Front Right"),
                                QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_REARLEFT", "Gain - Rear Left"),
                                QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_REARRIGHT", "Gain - Rear Right"),
                                QM_GAIN_FIELD("ATTRIBUTE_SETGAIN_LFE", "Gain - LFE")};
#undef QM_GAIN_FIELD
const PlugInFieldEntry kGainFields[6] = {
    {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[0], 0}, {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[1], 0},
    {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[2], 0}, {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[3], 0},
    {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[4], 0}, {kFieldInput, kFieldFloat, -2.0, 2.0, &kGainInfo[5], 0}};
// Pairs of input and output counts. Init and the tables in Process are written for these three
// layouts and have to change along with them.
const ChannelConfiguration kMonoToSpeakers[] = {{1, 2}, {1, 4}, {1, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kMatrixDocumentation = {"A mono signal to every speaker with its own gain."};

} // namespace

PlugInDescriptor& MatrixPanner::Descriptor()
{
    static PlugInDescriptor d = {"MatrixPanner",
                                 &InstanceSize,
                                 &CreatePlugIn<MatrixPanner>,
                                 nullptr,
                                 &RunBlock,
                                 kMonoToSpeakers,
                                 kGainFields,
                                 nullptr,
                                 &kMatrixDocumentation,
                                 nullptr,
                                 FourCC("MtP0"),
                                 kPlugInProcessor,
                                 0,
                                 6,
                                 0,
                                 {0, 0},
                                 0,
                                 0};
    return d;
}

bool MatrixPanner::Init(const void*)
{
    mpAttributes = mSlots;
    for (AttributeSlot& slot : mSlots)
        slot.mFloat = 1.0f;
    // Selects the row of kMaps and kCounts: 2 outputs give 0, 4 give 1 and 6 give 2.
    mConfiguration = mOutputChannels == 2 ? 0 : mOutputChannels == 4 ? 1 : 2;
    return true;
}

void MatrixPanner::Process(BlockRenderer& renderer, bool firstCall)
{
    // The values are slot numbers in the order of kGainInfo. With 4 outputs, channel 2 takes slot
    // 3, the rear left gain, and the center and LFE slots have no effect. Shorter rows are padded
    // with zeros, so loops have to stop at kCounts.
    static constexpr uint32_t kMaps[3][6] = {{0, 2}, {0, 2, 3, 4}, {0, 1, 2, 3, 4, 5}};
    static constexpr uint32_t kCounts[3] = {2, 4, 6};
    const uint32_t* map = kMaps[mConfiguration];
    // Makes the old and the new gain equal, so the first block has no change of gain to work
    // through.
    if (firstCall)
        for (uint32_t k = 0; k < kCounts[mConfiguration]; ++k)
            mInUse[map[k]] = mSlots[map[k]].mFloat;
    // The input stays intact through the loop because the outputs go to the spare buffer; writing
    // in place would destroy the mono signal at the first speaker.
    const float* in = renderer.Current().Channel(0);
    for (uint32_t k = 0; k < kCounts[mConfiguration]; ++k) {
        const float gain = mSlots[map[k]].mFloat;
        PanGain(renderer.Spare().Channel(k), in, mInUse[map[k]], gain, true, false);
        mInUse[map[k]] = gain;
    }
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(renderer.GetFramesProduced(), uint8_t(kCounts[mConfiguration]), renderer.GetProducedRate());
}

} // namespace tz::audio::plugins

/*
 * Maps the channel count that flows in to the voice's count, block by block. Process remembers the
 * input count, leaves matching blocks alone, and otherwise folds from the current buffer into the
 * spare one and swaps the two. The number of frames and the rate pass through unchanged, which is
 * why the pull function simply returns the wanted count.
 */
#include "audio/middleware/plugins/Rechannel.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Rechannel); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<Rechannel*>(instance)->Process(renderer, firstCall);
    // Also 1 for an empty block, so a format announcement travels on.
    return 1;
}

// A channel mapper needs as many frames as it gives.
int32_t PassWanted(PlugIn*, BlockRenderer&, bool, int32_t wanted) { return wanted; }

const ChannelConfiguration kAnyToStandard[] = {{kChannelsAny, kChannelsStandard}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kRechannelDocumentation = {"Folds the flowing channels into the voice's layout."};

} // namespace

PlugInDescriptor& Rechannel::Descriptor()
{
    static PlugInDescriptor d = {"Rechannel",
                                 &InstanceSize,
                                 &CreatePlugIn<Rechannel>,
                                 &PassWanted,
                                 &RunBlock,
                                 kAnyToStandard,
                                 nullptr,
                                 nullptr,
                                 &kRechannelDocumentation,
                                 nullptr,
                                 FourCC("Rch0"),
                                 kPlugInChannelMapper,
                                 0,
                                 0,
                                 0,
                                 {1, 0},
                                 0,
                                 0};
    return d;
}

void Rechannel::Process(BlockRenderer& renderer, bool firstCall)
{
    const int32_t frames = renderer.GetFramesProduced();
    // The count is taken only here, so a source that changes it midway has to send an empty block
    // first, as RawPuller2 does. Until then the old count stays in use.
    if (frames == 0 || firstCall)
        mInputs = renderer.GetChannelsProduced();
    const uint32_t outputs = mOutputChannels;
    // Equal counts need no mapping: buffer, count and rate stay as they are.
    if (mInputs == outputs)
        return;
    if (frames > 0) {
        const uint32_t inputs = std::min<uint32_t>(mInputs, 6);
        float* destination[6];
        const float* source[6];
        for (uint32_t c = 0; c < 6; ++c) {
            destination[c] = renderer.Spare().Channel(c);
            source[c] = renderer.Current().Channel(c);
        }
        // Folds a whole block even when fewer frames were produced; the surplus is not reported
        // below. Writing to the spare buffer keeps the inputs intact while the outputs are mixed
        // from them.
        FoldChannels(destination, source, 1.0f, std::min<uint32_t>(outputs, 6), inputs, kFrames);
    }
    // An empty block swaps too; with 0 frames reported, the unwritten contents do not matter.
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(frames, uint8_t(outputs), renderer.GetProducedRate());
}

} // namespace tz::audio::plugins

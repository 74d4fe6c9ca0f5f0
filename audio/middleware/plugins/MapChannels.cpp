/*
 * Routes input channels to output channels by a table fixed at creation. Init turns the 64 floats
 * into mSource, where entry j names the input for output j and -1 means silence. Process finds how
 * many channels come in, then either keeps the current buffer, as with the default table, or
 * builds the outputs in the spare buffer and swaps. Last it reports the output channel count, with
 * the frames and the rate unchanged.
 */
#include "audio/middleware/plugins/MapChannels.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(MapChannels); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<MapChannels*>(instance)->Process(renderer, firstCall);
    return 1;
}

// A channel mapper needs as many frames as it gives.
int32_t PassWanted(PlugIn*, BlockRenderer&, bool, int32_t wanted) { return wanted; }

// The 64 output-channel parameters, their texts made once.
struct MapFields
{
    // Sized for the longest text: "outputChannel63" takes 15 characters and a closing zero, which
    // fills the 16 exactly.
    char mNames[64][16];
    char mLabels[64][20];
    FieldInfo mInfo[64];
    PlugInFieldEntry mEntries[64];
    MapFields()
    {
        for (uint32_t n = 0; n < 64; ++n) {
            std::snprintf(mNames[n], sizeof mNames[n], "outputChannel%u", n);
            std::snprintf(mLabels[n], sizeof mLabels[n], "Output Channel %u", n);
            // The entries point into this object's own arrays, so a copy would still refer to the
            // first object. TheMapFields therefore hands out a reference to its one static
            // instance.
            mInfo[n] = {mNames[n], mLabels[n], "Input channel for this output; -1 silences it.",
                        "channel", double(n),  -1.0,
                        63.0,      nullptr,    0};
            mEntries[n] = {kFieldInput, kFieldFloat, -1.0, 63.0, &mInfo[n], 0};
        }
    }
};
const MapFields& TheMapFields()
{
    static const MapFields fields;
    return fields;
}
const ChannelConfiguration kAnyToAny[] = {{kChannelsAny, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kMapDocumentation = {"Reorders, drops or silences the flowing channels."};

} // namespace

PlugInDescriptor& MapChannels::Descriptor()
{
    static PlugInDescriptor d = {"MapChannels",
                                 &InstanceSize,
                                 &CreatePlugIn<MapChannels>,
                                 &PassWanted,
                                 &RunBlock,
                                 kAnyToAny,
                                 TheMapFields().mEntries,
                                 nullptr,
                                 &kMapDocumentation,
                                 nullptr,
                                 FourCC("MCh0"),
                                 kPlugInChannelMapper,
                                 64,
                                 0,
                                 0,
                                 {1, 0},
                                 0,
                                 0};
    return d;
}

bool MapChannels::Init(const void* parameters)
{
    const auto* p = static_cast<const CreationParams*>(parameters);
    for (uint32_t n = 0; n < 64; ++n) {
        // Without parameters output n takes input n. The cast below drops the fraction, so 2.7
        // selects input 2, while -0.5 fails the range test and gives silence.
        const float v = p ? p->outputChannel[n] : float(n);
        // Out-of-range and non-finite indexes silence the channel rather than wrap.
        mSource[n] = v >= 0.0f && v <= 63.0f ? int8_t(v) : int8_t(-1);
    }
    mInputs = mInputChannels;
    return true;
}

void MapChannels::Process(BlockRenderer& renderer, bool firstCall)
{
    const int32_t frames = renderer.GetFramesProduced();
    // A later block that has frames keeps the input count read earlier.
    if (frames == 0 || firstCall)
        mInputs = renderer.GetChannelsProduced();
    const uint32_t b = std::min<uint32_t>(mInputs, BlockRenderer::kMaxChannels);
    const uint32_t c = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    bool identity = true;
    for (uint32_t j = 0; j < std::min(b, c); ++j)
        if (mSource[j] != int8_t(j))
            identity = false;
    if (identity) {
        for (uint32_t j = b; j < c; ++j)
            std::memset(renderer.Current().Channel(j), 0, kFrames * sizeof(float));
    } else {
        if (frames > 0) {
            for (uint32_t j = 0; j < c; ++j) {
                // The outputs go to the other buffer because copying in place would spoil the
                // sources: with the map {1, 0}, channel 0 would be overwritten before output 1
                // reads it.
                float* out = renderer.Spare().Channel(j);
                const int32_t source = mSource[j];
                // An index past the channels that arrive is silenced too: source 5 with 2 inputs
                // gives zeros.
                if (source < 0 || uint32_t(source) >= b)
                    std::memset(out, 0, kFrames * sizeof(float));
                else
                    ScaledCopy(out, renderer.Current().Channel(uint32_t(source)), 1.0f, kFrames);
            }
        }
        renderer.SwapCurrentAndSpare();
    }
    renderer.SetProduced(frames, uint8_t(c), renderer.GetProducedRate());
}

} // namespace tz::audio::plugins

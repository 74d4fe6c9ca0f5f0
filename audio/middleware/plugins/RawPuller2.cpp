/*
 * Passes frames from a client's callback into the voice's current buffer. HandleEvent stores the
 * play parameters and queues a command; the command copies them to mPlay, which is the copy
 * Process reads. For each block Pull records the wanted count, then Process calls the callback
 * with it and copies the staging buffer out channel by channel. Process returns 0 when it has
 * nothing to deliver and 1 otherwise, also for the empty block that announces a format.
 */
#include "audio/middleware/plugins/RawPuller2.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(RawPuller2); }

int32_t Pull(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    // RunBlock gets no frame count, so Process takes it from here.
    static_cast<RawPuller2*>(instance)->mWanted = wanted;
    return wanted;
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<RawPuller2*>(instance)->Process(renderer);
}

const FieldInfo kFieldInfos[] = {
    {"numChannels", "Channels", "Channels the callback delivers.", "N/A", 1.0, 1.0, 6.0, nullptr, 0},
    {"sampleRate", "Sample rate", "Rate of the delivered frames.", "hz", 44100.0, 22050.0, 48000.0, nullptr, 0},
    {"pContext", "Context", "Handed to the callback.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"pPullCallback", "Pull callback", "Delivers the frames.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
};
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldFloat, 1.0, 6.0, &kFieldInfos[0], 0},
    {kFieldInput, kFieldFloat, 22050.0, 48000.0, &kFieldInfos[1], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kFieldInfos[2], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kFieldInfos[3], 0},
};
const EventTexts kEventTexts[] = {{"EVENT_PLAY", "PlayParams", "Play", "Starts pulling from the callback."},
                                  {"EVENT_STOP", nullptr, "Stop", "Stops pulling."}};
const EventEntry kEvents[] = {{4, &kEventTexts[0]}, {0, &kEventTexts[1]}};
const ChannelConfiguration kChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Source fed by a client callback on the mixing thread."};

} // namespace

PlugInDescriptor& RawPuller2::Descriptor()
{
    static PlugInDescriptor d = {"RawPuller2", &InstanceSize,  &CreatePlugIn<RawPuller2>, &Pull, &RunBlock,
                                 kChannels,    kFields,        kEvents,                   &kDocumentation,
                                 nullptr,      FourCC("RaP2"), kPlugInSource,             0,
                                 0,            2,              {0, 0},                    0,
                                 0};
    return d;
}

void RawPuller2::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex == EVENT_PLAY && parameters) {
        // One slot serves all plays: the command reads it when it runs, so of two plays queued
        // together both start with the later one's parameters.
        mPending = *static_cast<const PlayParams*>(parameters);
        mpSystem->AddCommand(&RawPuller2::PlayCommand, this);
    } else if (eventIndex == EVENT_STOP) {
        mpSystem->AddCommand(&RawPuller2::StopCommand, this);
    }
}

uint32_t RawPuller2::PlayCommand(void* record)
{
    auto* puller = static_cast<RawPuller2*>(static_cast<CommandRecord*>(record)->mpObject);
    PlayParams next = puller->mPending;
    // mStaging has room for six channels, so 8 becomes 6, and 0 becomes 1. Process copies this
    // clamped number of channels.
    next.numChannels = std::clamp<uint32_t>(next.numChannels, 1, kMaxChannels);
    // mPlay begins as mono at 44100 Hz, so a first play in that format is not announced.
    if (next.numChannels != puller->mPlay.numChannels || next.sampleRate != puller->mPlay.sampleRate)
        puller->mFormatChange = true;
    puller->mPlay = next;
    puller->mPlaying = true;
    return sizeof(CommandRecord);
}

uint32_t RawPuller2::StopCommand(void* record)
{
    auto* puller = static_cast<RawPuller2*>(static_cast<CommandRecord*>(record)->mpObject);
    puller->mPlaying = false;
    puller->mFormatChange = false;
    return sizeof(CommandRecord);
}

int32_t RawPuller2::Process(BlockRenderer& renderer)
{
    if (!mPlaying || !mPlay.pPullCallback)
        return 0;
    const uint8_t channels = uint8_t(mPlay.numChannels);
    if (mFormatChange) {
        mFormatChange = false;
        // The callback is not asked in this block. Plug-ins further down can adopt the count and
        // rate before samples arrive; Rechannel rereads its input count on such an empty block.
        renderer.SetProduced(0, channels, mPlay.sampleRate);
        return 1;
    }
    // Pull stores the count unclamped; above 256 frames, six channels would run past the end of
    // mStaging.
    const int32_t n = std::clamp(mWanted, 0, int32_t(kFrames));
    if (mPlay.pPullCallback(n, mStaging, renderer.GetRateScale(), mPlay.pContext) == 0)
        return 0;
    // Channels lie n frames apart, not 256: with n 100, channel 2 starts at float 200.
    for (uint32_t c = 0; c < channels; ++c)
        std::memcpy(renderer.Current().Channel(c), mStaging + c * size_t(n), size_t(n) * sizeof(float));
    renderer.SetProduced(n, channels, mPlay.sampleRate);
    return 1;
}

} // namespace tz::audio::plugins

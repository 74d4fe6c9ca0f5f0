/*
 * Generates a sine tone as the source of a voice. Pull notes how many frames are wanted, and
 * Process then writes that many, so Pull has to run before it for each block. Play and stop events
 * post commands that change mStartTime and mPlaying, which Process reads. mPhase runs on from
 * block to block, which keeps the wave free of jumps at block borders.
 */
#include "audio/middleware/plugins/SinePlayer.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(SinePlayer); }

int32_t Pull(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    static_cast<SinePlayer*>(instance)->mWanted = wanted;
    return wanted;
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<SinePlayer*>(instance)->Process(renderer);
}

const FieldInfo kFieldInfos[] = {
    {"ATTRIBUTE_SETFREQUENCY", "frequency", "Frequency of the tone.", "hz", 440.0, 0.0, 24000.0, nullptr, 0},
    {"startTime", "Start time", "When the tone starts.", "seconds", 0.0, 0.0, 1e9, nullptr, 0},
};
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldFloat, 0.0, 24000.0, &kFieldInfos[0], 0},
    {kFieldInput, kFieldDouble, 0.0, 1e9, &kFieldInfos[1], 0},
};
const EventTexts kEventTexts[] = {{"EVENT_PLAY", "PlayParams", "Play", "Starts the tone at a time."},
                                  {"EVENT_STOP", nullptr, "Stop", "Stops the tone."}};
const EventEntry kEvents[] = {{1, &kEventTexts[0]}, {0, &kEventTexts[1]}};
const ChannelConfiguration kChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Sine tone source."};

} // namespace

PlugInDescriptor& SinePlayer::Descriptor()
{
    static PlugInDescriptor d = {"SinePlayer", &InstanceSize,  &CreatePlugIn<SinePlayer>, &Pull, &RunBlock,
                                 kChannels,    kFields,        kEvents,                   &kDocumentation,
                                 nullptr,      FourCC("Sin0"), kPlugInSource,             0,
                                 1,            2,              {0, 0},                    0,
                                 0};
    return d;
}

bool SinePlayer::Init(const void*)
{
    mpAttributes = mSlots;
    // At frequency 0 the phase stands still, so there is no tone until the attribute is set.
    mSlots[ATTRIBUTE_SETFREQUENCY].mFloat = 0.0f;
    return true;
}

void SinePlayer::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex == EVENT_PLAY) {
        // Null parameters mean time 0.0, which starts the tone at once for any block time from 0
        // up.
        mPendingStart = parameters ? static_cast<const PlayParams*>(parameters)->startTime : 0.0;
        mpSystem->AddCommand(&SinePlayer::PlayCommand, this);
    } else if (eventIndex == EVENT_STOP) {
        mpSystem->AddCommand(&SinePlayer::StopCommand, this);
    }
}

// Leaves mPhase alone, so the wave goes on from where it was. A play during a tone only moves the
// start time; if that lies ahead, the output is silent until then.
uint32_t SinePlayer::PlayCommand(void* record)
{
    auto* player = static_cast<SinePlayer*>(static_cast<CommandRecord*>(record)->mpObject);
    player->mStartTime = player->mPendingStart;
    player->mPlaying = true;
    return sizeof(CommandRecord);
}

uint32_t SinePlayer::StopCommand(void* record)
{
    static_cast<SinePlayer*>(static_cast<CommandRecord*>(record)->mpObject)->mPlaying = false;
    return sizeof(CommandRecord);
}

int32_t SinePlayer::Process(BlockRenderer& renderer)
{
    const float rate = mpSystem->GetSampleRate();
    // Also keeps a zero or NaN rate out of the divisions below. Returning 0 here leaves the
    // renderer without a SetProduced call.
    if (!mPlaying || !(rate > 0.0f))
        return 0;
    // Limits the wanted count to one block, the room in a channel.
    const int32_t n = std::clamp(mWanted, 0, int32_t(kFrames));
    // Radians per frame: 440 Hz at 48000 with a rate scale of 1 gives about 0.0576.
    const double increment = double(renderer.GetRateScale()) / rate * mSlots[ATTRIBUTE_SETFREQUENCY].mFloat * kTwoPi;
    const double blockTime = renderer.GetBlockTime();
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    float* out0 = renderer.Current().Channel(0);
    for (int32_t i = 0; i < n; ++i) {
        // The start is decided per frame, so a tone can begin inside a block: with a block time of
        // 1.0, a start at 1.0011 and a rate of 48000, frames 0 to 52 are silent and frame 53 is
        // the first of the tone. The phase advances during the silence too, so the tone need not
        // begin at a zero crossing.
        out0[i] = blockTime + double(i) / rate >= mStartTime ? float(std::sin(mPhase)) : 0.0f;
        mPhase += increment;
        // Keeps the phase small so that precision does not fade over a long tone. One subtraction
        // is enough while the increment is below a full turn, that is, while frequency times rate
        // scale stays below the sampling rate.
        if (mPhase >= kTwoPi)
            mPhase -= kTwoPi;
    }
    // The sine is computed once, for channel 0, and the other channels get copies, so all carry
    // the same signal.
    for (uint32_t c = 1; c < channels; ++c)
        std::copy(out0, out0 + n, renderer.Current().Channel(c));
    renderer.SetProduced(n, uint8_t(channels), rate);
    return 1;
}

} // namespace tz::audio::plugins

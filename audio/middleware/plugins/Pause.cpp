/*
 * Scales the voice by a gain that moves towards 0 or 1, and decides for each block whether the
 * source is pulled at all. Pull runs first and stores the wanted count, which Process needs for
 * silent blocks, where no input tells it the length. Both test the same state: paused with mGain
 * at exactly 0. The timer callback keeps mHoldLength current, and Process compares the silent
 * frames counted in mHeld with it.
 */
#include "audio/middleware/plugins/Pause.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
constexpr float kRampStep = 1.0f / 64.0f;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Pause); }

int32_t PullFrames(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    return static_cast<Pause*>(instance)->Pull(wanted);
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<Pause*>(instance)->Process(renderer);
}

void TimerCallback(void* userData, float) { static_cast<Pause*>(userData)->OnTimer(); }

const EnumerationValue kControls[] = {{"PAUSECONTROL_UNPAUSED", "Unpaused", "The voice plays.", 0},
                                      {"PAUSECONTROL_PAUSED", "Paused", "The voice is paused.", 1}};
const Enumeration kPauseControl = {"PauseControl", "Whether the voice is paused.", 2, kControls};
const FieldInfo kControl = {"ATTRIBUTE_SETPAUSECONTROL", "Pause control", "Pauses or unpauses the voice.", "N/A", 0.0,
                            0.0, 1.0, &kPauseControl, 0};
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldEnumeration, 0.0, 1.0, &kControl, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Pauses its voice with short ramps."};

} // namespace

PlugInDescriptor& Pause::Descriptor()
{
    static PlugInDescriptor d = {"Pause",   &InstanceSize,  &CreatePlugIn<Pause>,  &PullFrames, &RunBlock,
                                 kChannels, kFields,        nullptr,               &kDocumentation,
                                 nullptr,   FourCC("Pau0"), kPlugInFlowController, 0,
                                 1,         0,              {0, 0},                0,
                                 0};
    return d;
}

bool Pause::Init(const void*)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETPAUSECONTROL].mFloat = 0.0f;
    if (mpSystem->AddTimerClient(&mTimer, &TimerCallback, this, "SndPlayer", 1, 0) != 0)
        return false;
    // Set only after the registration succeeded, so Release does not remove a client that was
    // never added.
    mRegistered = true;
    return true;
}

void Pause::Release()
{
    if (mRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mRegistered = false;
}

void Pause::OnTimer()
{
    const double frames = double(mpVoice->GetDecayTime()) * mpSystem->GetSampleRate() + 1.0;
    // A decay of 0.5 s at 48000 Hz gives 24001. The lower bound of 1 lets at least one silent
    // block out; the upper bound keeps the value within int64_t.
    mHoldLength = int64_t(std::llround(std::clamp(frames, 1.0, 1e12)));
}

int32_t Pause::Pull(int32_t wanted)
{
    mWanted = std::clamp(wanted, 0, int32_t(kFrames));
    // Fully paused: the source is not pulled.
    return Paused() && mGain == 0.0f ? 0 : mWanted;
}

int32_t Pause::Process(BlockRenderer& renderer)
{
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    if (Paused() && mGain == 0.0f) {
        // mHeld grows by whole blocks, so a hold of 24001 frames ends after 94 blocks of 256
        // (24064 frames).
        if (mHeld >= mHoldLength)
            return 0;
        for (uint32_t c = 0; c < channels; ++c)
            std::memset(renderer.Current().Channel(c), 0, size_t(mWanted) * sizeof(float));
        renderer.SetProduced(mWanted, uint8_t(channels), mpSystem->GetSampleRate());
        mHeld += mWanted;
        return 1;
    }
    // A block that is still audible restarts the hold, so the next pause gets its full tail.
    mHeld = 0;
    const float target = Paused() ? 0.0f : 1.0f;
    if (mGain == target)
        return 1; // unpaused and settled: untouched
    const int32_t n = std::clamp(renderer.GetFramesProduced(), 0, int32_t(kFrames));
    const uint32_t produced = std::min<uint32_t>(renderer.GetChannelsProduced(), BlockRenderer::kMaxChannels);
    const float start = mGain;
    for (uint32_t c = 0; c < produced; ++c) {
        // Each channel ramps from the same start gain; carrying mGain on would let later channels
        // begin where the first one ended.
        float gain = start;
        float* x = renderer.Current().Channel(c);
        for (int32_t k = 0; k < n; ++k) {
            // 1/64 is exact in binary, so 64 steps land exactly on 0 or 1, as the equality tests
            // need. After a 40-frame block down from 1 the gain is 0.375, and the next block
            // finishes the ramp. Once there, min and max hold the target for the remaining frames.
            gain = gain < target ? std::min(gain + kRampStep, target) : std::max(gain - kRampStep, target);
            x[k] *= gain;
        }
        mGain = gain;
    }
    return 1;
}

} // namespace tz::audio::plugins

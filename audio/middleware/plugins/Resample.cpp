/*
 * Converts the voice's input to the System rate by linear interpolation, with pitch folded into
 * the ratio. Each block takes two calls in a fixed order: Pull sets the step and returns the input
 * frames to fetch, then Process interpolates over what arrived. mPhase and mHistory link one block
 * to the next, so an output may fall between an old frame and a new one. Process learns the input
 * rate, which therefore takes effect at the next Pull.
 */
#include "audio/middleware/plugins/Resample.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
// 1.0 in 16.16 fixed point, that is, one input frame.
constexpr int64_t kOne = 0x10000;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Resample); }

int32_t PullFrames(PlugIn* instance, BlockRenderer& renderer, bool, int32_t wanted)
{
    return static_cast<Resample*>(instance)->Pull(renderer, wanted);
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<Resample*>(instance)->Process(renderer);
}

const FieldInfo kPitch = {"ATTRIBUTE_SETPITCH", "Pitch", "Playback speed.", "linear", 1.0, 0.0, 2.0, nullptr, 0};
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldFloat, 0.0, 2.0, &kPitch, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Linear-interpolating rate changer."};

} // namespace

PlugInDescriptor& Resample::Descriptor()
{
    static PlugInDescriptor d = {"Resample", &InstanceSize,  &CreatePlugIn<Resample>, &PullFrames, &RunBlock,
                                 kChannels,  kFields,        nullptr,                 &kDocumentation,
                                 nullptr,    FourCC("Rsp0"), kPlugInResampler,        0,
                                 1,          0,              {0, 0},                  0,
                                 0};
    return d;
}

bool Resample::Init(const void*)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETPITCH].mFloat = 1.0f;
    mInputRate = mpSystem->GetSampleRate(); // equal rates until the input says otherwise
    return true;
}

int32_t Resample::Pull(BlockRenderer& renderer, int32_t wanted)
{
    mWanted = std::clamp(wanted, 0, int32_t(kFrames));
    mNeeded = 0;
    if (mInputRate < 0.0f)
        return 0;
    const float systemRate = mpSystem->GetSampleRate();
    const float pitch = std::clamp(mSlots[ATTRIBUTE_SETPITCH].mFloat, 0.0f, 2.0f);
    const float ratio = systemRate > 0.0f && mInputRate > 0.0f ? mInputRate / systemRate * pitch : pitch;
    // A change below one 16.16 unit keeps step and phase; a larger one restarts the phase at 0.
    // The initial mRatio of -1 makes the first call set the step, because the ratio itself is
    // never negative.
    if (std::fabs(ratio - mRatio) >= 1.0f / 65536.0f) {
        mRatio = ratio;
        mPhase = 0;
        mStep = std::llround(double(ratio) * 65536.0);
    }
    // The plug-ins before this one run pitch times faster: their start offsets and rates scale.
    renderer.SetRateScale(renderer.GetRateScale() * pitch);
    // Comes after the rate scale, so the plug-ins before this one get their scale even when no
    // frames are wanted.
    if (mWanted == 0)
        return 0;
    const int64_t last = mPhase + int64_t(mWanted - 1) * mStep;
    // Rounds the last position up, and adds 1 because frames count from 0. From 44100 to 48000 Hz
    // at pitch 1 the step is 60211; starting at phase 0, the 256th output lies at 234.28, between
    // frames 234 and 235, so 236 frames are needed.
    mNeeded = int32_t(std::clamp<int64_t>(((last + 0xFFFF) >> 16) + 1, 0, kFrames));
    return mNeeded;
}

int32_t Resample::Process(BlockRenderer& renderer)
{
    const int32_t got = std::clamp(renderer.GetFramesProduced(), 0, int32_t(kFrames));
    const uint8_t channels = uint8_t(std::min<uint32_t>(renderer.GetChannelsProduced(), kMaxChannels));
    if (renderer.GetProducedRate() > 0.0f)
        mInputRate = renderer.GetProducedRate();
    const float systemRate = mpSystem->GetSampleRate();
    const int32_t n = mWanted;
    if (mStep == kOne && mPhase == 0 && got >= n) {
        // Pass-through: keep the last two frames as the history.
        for (uint32_t c = 0; c < channels; ++c) {
            const float* in = renderer.Current().Channel(c);
            // Moves the newer history frame along before the next line overwrites it, which
            // matters when n is 1.
            mHistory[c][0] = n >= 2 ? in[n - 2] : mHistory[c][1];
            mHistory[c][1] = n >= 1 ? in[n - 1] : mHistory[c][1];
        }
        renderer.SetProduced(n, channels, systemRate);
        return 1;
    }
    for (uint32_t c = 0; c < channels; ++c) {
        // The history followed by the new input: extended[k + 2] = input[k].
        float extended[kFrames + 3];
        extended[0] = mHistory[c][0];
        extended[1] = mHistory[c][1];
        std::memcpy(extended + 2, renderer.Current().Channel(c), size_t(got) * sizeof(float));
        const int64_t available = got + 2;
        float* out = renderer.Spare().Channel(c);
        for (int32_t j = 0; j < n; ++j) {
            // The array starts two frames before the new input, hence the 2 added. A phase of
            // -52480 (about -0.80) gives 78592: index 1, the newest history frame, and a fraction
            // of about 0.20 towards input frame 0.
            const int64_t position = std::max<int64_t>(mPhase + j * mStep + 2 * kOne, 0);
            // When the input runs short, positions past the end repeat the last frame.
            const int64_t i = std::min<int64_t>(position >> 16, available - 1);
            const float f = float(position & 0xFFFF) * (1.0f / 65536.0f);
            const float a = extended[i];
            const float b = i + 1 < available ? extended[i + 1] : a;
            out[j] = a + f * (b - a);
        }
        // With no input these two are the history frames themselves, so the history stays as it
        // was.
        mHistory[c][0] = extended[available - 2];
        mHistory[c][1] = extended[available - 1];
    }
    // Makes the phase relative to the next block's first input frame. In the 44100 Hz example 256
    // x 60211 - 236 x 65536 is -52480, so the next output still uses the last frame of this block.
    mPhase += int64_t(n) * mStep - int64_t(got) * kOne;
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(n, channels, systemRate);
    return 1;
}

} // namespace tz::audio::plugins

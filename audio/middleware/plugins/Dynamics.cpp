/*
 * Drives one gain core as either a compressor or a limiter, chosen in Init by the descriptor. The
 * two share a slot array but not its layout: only slot 0, the threshold, means the same in both.
 * Process first decides whether the block passes untouched, then compares the slots with the
 * values last applied and configures the core only on a difference. The core then writes into the
 * renderer's spare buffer, which is swapped to become the current one.
 */
#include "audio/middleware/plugins/Dynamics.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Dynamics); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Dynamics*>(instance)->Process(renderer);
    return 1;
}

const EnumerationValue kModes[] = {
    {"CHANNELMODE_INDEPENDENT", "Independent", "Each channel gets its own gain.", 0},
    {"CHANNELMODE_GROUPED", "Grouped", "Every channel gets the smallest gain.", 1},
};
const Enumeration kChannelMode = {"ChannelMode", "How the channels' gains are combined.", 2, kModes};

const FieldInfo kThreshold = {"ATTRIBUTE_SETTHRESHOLD", "Threshold", "Level above which the gain falls.", "dB", 20.0,
                              -120.0, 12.0, nullptr, 0};
const FieldInfo kRatio = {"ATTRIBUTE_SETRATIO", "Ratio", "Compression ratio.", "N/A", 1.0, 1.0, 20.0, nullptr, 0};
const FieldInfo kAttack = {"ATTRIBUTE_SETATTACKTIME", "Attack", "Attack time.", "seconds", 0.1, 0.0, 10.0, nullptr, 0};
const FieldInfo kCompressorRelease = {"ATTRIBUTE_SETRELEASETIME", "Release", "Release time.", "seconds", 0.5,
                                      0.0, 30.0, nullptr, 0};
const FieldInfo kLimiterRelease = {"ATTRIBUTE_SETRELEASETIME", "Release", "Release time.", "seconds", 0.1,
                                   0.0, 10.0, nullptr, 0};
const FieldInfo kMode = {"ATTRIBUTE_SETCHANNELMODE", "Channel mode", "Independent or grouped channels.", "N/A", 1.0,
                         0.0, 1.0, &kChannelMode, 0};

// The entries follow the order of CompressorAttribute, and those of the limiter below follow
// LimiterAttribute, so entry and slot numbers agree.
const PlugInFieldEntry kCompressorFields[] = {{kFieldInput, kFieldFloat, -120.0, 12.0, &kThreshold, 0},
                                              {kFieldInput, kFieldFloat, 1.0, 20.0, &kRatio, 0},
                                              {kFieldInput, kFieldFloat, 0.0, 10.0, &kAttack, 0},
                                              {kFieldInput, kFieldFloat, 0.0, 30.0, &kCompressorRelease, 0},
                                              {kFieldInput, kFieldEnumeration, 0.0, 1.0, &kMode, 0}};
const PlugInFieldEntry kLimiterFields[] = {{kFieldInput, kFieldFloat, -120.0, 12.0, &kThreshold, 0},
                                           {kFieldInput, kFieldFloat, 0.0, 10.0, &kLimiterRelease, 0},
                                           {kFieldInput, kFieldEnumeration, 0.0, 1.0, &kMode, 0}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kCompressorDocumentation = {"Compressor with threshold, ratio, attack and release."};
const PlugInDocumentation kLimiterDocumentation = {"Limiter with threshold and release."};

// Turns a time into whole frames, rounded and never below 1, so a time of 0 s still gives a step
// of one frame. The time is limited to the range 0 to most first: 0.1 s at 48000 Hz gives 4800
// frames, and a negative time gives 1.
int32_t Frames(float rate, float seconds, float most)
{
    return std::max(int32_t(std::rint(rate * std::clamp(seconds, 0.0f, most))), 1);
}

} // namespace

PlugInDescriptor& Dynamics::CompressorDescriptor()
{
    static PlugInDescriptor d = {"Compressor1",  &InstanceSize,       &CreatePlugIn<Dynamics>, nullptr,
                                 &RunBlock,       kChannels,           kCompressorFields,       nullptr,
                                 &kCompressorDocumentation, nullptr,  FourCC("Co10"),          kPlugInProcessor,
                                 0,              5,                   0,                       {0, 0},
                                 0,              0};
    return d;
}

PlugInDescriptor& Dynamics::LimiterDescriptor()
{
    static PlugInDescriptor d = {"Limiter1", &InstanceSize,   &CreatePlugIn<Dynamics>, nullptr, &RunBlock,
                                 kChannels,  kLimiterFields,  nullptr, &kLimiterDocumentation,  nullptr,
                                 FourCC("Li10"), kPlugInProcessor, 0,  3,                       0,
                                 {0, 0},     0,               0};
    return d;
}

bool Dynamics::Init(const void*)
{
    mpAttributes = mSlots;
    // Both plug-ins are created as the same class, so the descriptor's address is the only thing
    // that tells them apart.
    mLimiter = mpDescriptor == &LimiterDescriptor();
    if (mLimiter) {
        // A threshold of 120 dB is above the 20 dB limit in Process, so the signal passes
        // unchanged until a lower one is set.
        mSlots[LIMITER_SETTHRESHOLD].mFloat = 120.0f;
        mSlots[LIMITER_SETRELEASETIME].mFloat = 0.1f;
        mSlots[LIMITER_SETCHANNELMODE].mFloat = 1.0f;
    } else {
        mSlots[ATTRIBUTE_SETTHRESHOLD].mFloat = 120.0f;
        mSlots[ATTRIBUTE_SETRATIO].mFloat = 1.0f;
        mSlots[ATTRIBUTE_SETATTACKTIME].mFloat = 0.1f;
        mSlots[ATTRIBUTE_SETRELEASETIME].mFloat = 0.5f;
        mSlots[ATTRIBUTE_SETCHANNELMODE].mFloat = 1.0f;
    }
    // These copies do not hold back the first configuration: mBypassed starts out true, and that
    // alone counts as a change.
    for (uint32_t i = 0; i < kAttributes; ++i)
        mApplied[i] = mSlots[i].mFloat;
    mCore.Reset();
    return true;
}

void Dynamics::Process(BlockRenderer& renderer)
{
    const float rate = mpSystem->GetSampleRate();
    const float threshold = mSlots[0].mFloat;
    // The ratio is tested for the compressor only, because slot 1 holds the release time in the
    // limiter, where a value of 1 or less is quite ordinary.
    const bool bypass =
        !(rate > 0.0f) || threshold >= 20.0f || (!mLimiter && mSlots[ATTRIBUTE_SETRATIO].mFloat <= 1.0f);
    if (bypass) {
        // The core is cleared once, on entering bypass, so levels from before the pause do not
        // shape the gain when processing resumes.
        if (!mBypassed)
            mCore.Reset();
        mBypassed = true;
        return;
    }
    const uint32_t count = mLimiter ? 3 : kAttributes;
    // Leaving bypass always configures the core again, and so does a new rate, since the attack
    // and release times are passed to it in frames.
    bool changed = mBypassed || rate != mAppliedRate;
    for (uint32_t i = 0; i < count; ++i)
        changed = changed || mSlots[i].mFloat != mApplied[i];
    mBypassed = false;
    if (changed) {
        for (uint32_t i = 0; i < count; ++i)
            mApplied[i] = mSlots[i].mFloat;
        mAppliedRate = rate;
        // The threshold becomes a linear level: -20 dB gives 0.1, and the second level passed
        // below is then 0.095. The floor of -500 dB keeps the result above zero, where a much
        // lower threshold would underflow to 0.
        const float upper = std::pow(10.0f, std::max(threshold, -500.0f) * 0.05f);
        if (mLimiter) {
            // The limiter has no ratio or attack attribute: -0.9 is what the compressor's formula
            // gives for a ratio of 10, and the attack is fixed at 0.05 s, or 2400 frames at 48000
            // Hz.
            mCore.Configure(upper, upper * 0.95f, -0.9f, Frames(rate, 0.05f, 0.05f),
                            Frames(rate, mSlots[LIMITER_SETRELEASETIME].mFloat, 10.0f),
                            mSlots[LIMITER_SETCHANNELMODE].mFloat == 1.0f);
        } else {
            // The slope is 1 / ratio - 1, so a ratio of 4 gives -0.75. It is negative here because
            // bypass has already taken ratios of 1 or less. Channels are grouped only if the mode
            // is exactly 1.
            mCore.Configure(upper, upper * 0.95f, 1.0f / mSlots[ATTRIBUTE_SETRATIO].mFloat - 1.0f,
                            Frames(rate, mSlots[ATTRIBUTE_SETATTACKTIME].mFloat, 10.0f),
                            Frames(rate, mSlots[ATTRIBUTE_SETRELEASETIME].mFloat, 30.0f),
                            mSlots[ATTRIBUTE_SETCHANNELMODE].mFloat == 1.0f);
        }
    }
    // The count is limited to the size of the two pointer arrays below.
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, dsp::DynamicsCore::kMaxChannels);
    const float* input[dsp::DynamicsCore::kMaxChannels];
    float* output[dsp::DynamicsCore::kMaxChannels];
    for (uint32_t c = 0; c < channels; ++c) {
        input[c] = renderer.Current().Channel(c);
        output[c] = renderer.Spare().Channel(c);
    }
    mCore.ProcessBlock(input, output, channels);
    renderer.SwapCurrentAndSpare();
}

} // namespace tz::audio::plugins

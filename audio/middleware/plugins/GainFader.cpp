/*
 * Multiplies the block by a gain that either follows a fade curve or holds still. A start event
 * passes through three stages: HandleEvent stores its parameters in mPending and posts a command,
 * StartCommand copies them to mQueued, and the next Process turns them into a running or waiting
 * fade. Process also publishes the block's last gain in the attribute slot. Each stage keeps one
 * set of parameters, so a newer start replaces one that has not been picked up yet.
 */
#include "audio/middleware/plugins/GainFader.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/dsp/MixKernels.h"

#include <algorithm>
#include <cmath>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(GainFader); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<GainFader*>(instance)->Process(renderer);
    return 1;
}

const EnumerationValue kFadeTypes[] = {
    {"FADETYPE_LINEARAMPLITUDE", "Linear amplitude", "The gain moves on a straight line.", 0},
    {"FADETYPE_LINEARPOWER", "Linear power", "The gain follows a square root.", 1},
    {"FADETYPE_SINAMPLITUDE", "Sine amplitude", "The gain follows a quarter sine.", 2},
};
const Enumeration kFadeType = {"FadeType", "Shape of the fade.", 3, kFadeTypes};
const FieldInfo kFieldInfos[] = {
    {"ATTRIBUTE_GETCURRENTGAIN", "Current gain", "The last gain of the block.", "linear", 1.0, 0.0, 1.0, nullptr, 0},
    {"startTime", "Start time", "When the fade starts; 0 at once.", "seconds", 0.0, 0.0, 1e9, nullptr, 0},
    {"fadeTime", "Fade time", "Length of the fade.", "seconds", 1.0, 0.0, 20.0, nullptr, 0},
    {"endGain", "End gain", "Gain at the end of the fade.", "linear", 0.0, 0.0, 1.0, nullptr, 0},
    {"fadeType", "Fade type", "Shape of the fade.", "N/A", 0.0, 0.0, 2.0, &kFadeType, 0},
};
// The output attribute comes first, then the four event parameters in the order of
// StartFadeParams; kEvents gives their count as 4.
const PlugInFieldEntry kFields[] = {
    {kFieldOutput, kFieldFloat, 0.0, 1.0, &kFieldInfos[0], 0},
    {kFieldInput, kFieldFloat, 0.0, 1e9, &kFieldInfos[1], 0},
    {kFieldInput, kFieldFloat, 0.0, 20.0, &kFieldInfos[2], 0},
    {kFieldInput, kFieldFloat, 0.0, 1.0, &kFieldInfos[3], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 2.0, &kFieldInfos[4], 0},
};
const EventTexts kEventTexts[] = {{"EVENT_STARTFADE", "StartFadeParams", "Start Fade", "Starts a fade."}};
const EventEntry kEvents[] = {{4, &kEventTexts[0]}};
const ChannelConfiguration kChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Fades the signal to a gain along a curve."};

} // namespace

PlugInDescriptor& GainFader::Descriptor()
{
    static PlugInDescriptor d = {"GainFader", &InstanceSize,  &CreatePlugIn<GainFader>, nullptr, &RunBlock,
                                 kChannels,   kFields,        kEvents,                  &kDocumentation,
                                 nullptr,     FourCC("GaF0"), kPlugInProcessor,         0,
                                 1,           1,              {0, 0},                   0,
                                 0};
    return d;
}

bool GainFader::Init(const void*)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_GETCURRENTGAIN].mFloat = 1.0f;
    return true;
}

void GainFader::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex != EVENT_STARTFADE || !parameters)
        return;
    mPending = *static_cast<const StartFadeParams*>(parameters);
    mpSystem->AddCommand(&GainFader::StartCommand, this);
}

uint32_t GainFader::StartCommand(void* record)
{
    // The record carries a plain pointer, so the fader has to be alive when the command runs.
    auto* fader = static_cast<GainFader*>(static_cast<CommandRecord*>(record)->mpObject);
    fader->mQueued = fader->mPending;
    fader->mHasQueued = true;
    return sizeof(CommandRecord);
}

void GainFader::Process(BlockRenderer& renderer)
{
    const float rate = mpSystem->GetSampleRate();
    if (mHasQueued) {
        mHasQueued = false;
        mFading = true;
        mStarted = false;
        // A fade that interrupts another sets off from the gain reached so far, not from the old
        // target, so the level does not jump. If the new fade has a later start, that gain is held
        // until then.
        mFrom = mCurrent;
        mTo = mQueued.endGain;
        const float frames = std::rint(std::clamp(mQueued.fadeTime, 0.0f, 20.0f) * rate);
        // At 48000 Hz a fade of 0.5 s takes 24000 frames. A fade time of 0 still gets one frame,
        // so the length is never zero.
        mLength = uint32_t(std::max(frames, 1.0f));
        mType = mQueued.fadeType;
    }
    if (mFading && !mStarted) {
        // The start frame, once it falls within this block; a past time starts at once.
        int64_t offset = 0;
        if (mQueued.startTime != 0.0f)
            offset = std::max<int64_t>(int64_t(std::llround((mQueued.startTime - renderer.GetBlockTime()) * rate)), 0);
        if (offset < int64_t(kFrames)) {
            mStarted = true;
            // A negative position counts the frames left before the fade: a start 48 frames into
            // the block gives -48, so frame 0 of the curve lands on frame 48. For a start beyond
            // this block mStarted stays false and the test is repeated on the next block.
            mPosition = -offset;
        }
    }
    const uint32_t channels = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    if (mFading && mStarted) {
        float gains[kFrames];
        dsp::FadeCurve(gains, kFrames, mFrom, mTo, int32_t(mPosition), mLength, mType);
        for (uint32_t c = 0; c < channels; ++c) {
            const float* in = renderer.Current().Channel(c);
            float* out = renderer.Spare().Channel(c);
            for (uint32_t k = 0; k < kFrames; ++k)
                out[k] = in[k] * gains[k];
        }
        renderer.SwapCurrentAndSpare();
        mPosition += kFrames;
        mCurrent = gains[kFrames - 1];
        if (mPosition >= int64_t(mLength)) {
            mFading = false;
            // Takes the exact target, since the last curve value may be off by rounding. The
            // comparison with 1.0 below needs this to leave the block alone after a fade to full
            // gain.
            mCurrent = mTo;
        }
    } else if (mCurrent != 1.0f) {
        // Reached with no fade and also while a fade waits for its start; the step of 0 keeps the
        // gain constant.
        for (uint32_t c = 0; c < channels; ++c)
            dsp::RampMultiply(renderer.Spare().Channel(c), renderer.Current().Channel(c), mCurrent, 0.0f, kFrames);
        renderer.SwapCurrentAndSpare();
    }
    mSlots[ATTRIBUTE_GETCURRENTGAIN].mFloat = mCurrent;
}

} // namespace tz::audio::plugins

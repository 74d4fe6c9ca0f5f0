/*
 * Delays a block through a ring with feedback, splitting the work between a timer callback and the
 * block processing. OnTimer does what may need memory: it raises the longest delay asked for and
 * grows the ring. Process never resizes; it moves between off, running and waiting according to
 * the delay wanted and the delay the ring can serve. Both sides share the slots, the state and the
 * line, and Init must have allocated the line and added the timer client first.
 */
#include "audio/middleware/plugins/Delay.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/ScratchStack.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Delay); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Delay*>(instance)->Process(renderer);
    return 1;
}

void TimerCallback(void* userData, float) { static_cast<Delay*>(userData)->OnTimer(); }

const FieldInfo kInfo[3] = {
    {"maxDelaySeconds", "Max delay", "Longest delay the ring holds at first.", "seconds", 0.0, 0.0, 5.0, nullptr, 0},
    {"ATTRIBUTE_SETDELAYTIME", "Delay time", "Delay of the signal.", "seconds", 0.0, 0.0, 5.0, nullptr, 0},
    {"ATTRIBUTE_SETFEEDBACK", "Feedback", "Share of the delayed signal fed back.", "N/A", 0.0, -0.99, 0.99, nullptr,
     0}};
// The first entry describes the creation parameter and the other two the attributes, in slot
// order, matching the 1 and 2 in the descriptor.
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldFloat, 0.0, 5.0, &kInfo[0], 0},
                                    {kFieldInput, kFieldFloat, 0.0, 5.0, &kInfo[1], 0},
                                    {kFieldInput, kFieldFloat, -0.99, 0.99, &kInfo[2], 0}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Delays the signal by a settable time with feedback."};

// Frames of a time at a rate, 0 for what is not a positive finite product.
uint32_t FramesOf(float seconds, float rate)
{
    // 0.5 s at 48000 Hz gives 24000 frames. Less than one frame fails the comparison, as does NaN,
    // and gives 0, which Process takes as off. The cap of 960000 frames keeps the conversion to an
    // integer in range.
    const float frames = seconds * rate;
    return frames >= 1.0f ? uint32_t(std::min(frames, 5.0f * 192000.0f)) : 0;
}

} // namespace

Delay::Delay(const PlugInHeader& header)
    : PlugIn(header), mLine(header.mpSystem ? header.mpSystem->GetAllocator() : nullptr)
{}

PlugInDescriptor& Delay::Descriptor()
{
    static PlugInDescriptor d = {
        "Delay", &InstanceSize,  &CreatePlugIn<Delay>, nullptr, &RunBlock, kChannels, kFields, nullptr, &kDocumentation,
        nullptr, FourCC("Del0"), kPlugInProcessor,     1,       2,         0,         {0, 0},  0,       0};
    return d;
}

bool Delay::Init(const void* parameters)
{
    mpAttributes = mSlots;
    mRate = mpSystem->GetSampleRate();
    if (parameters) {
        CreationParams p;
        std::memcpy(&p, parameters, sizeof p);
        // NaN and negative values fail the comparison and become 0; 7 s becomes 5 s.
        mMaxDelay = p.maxDelaySeconds > 0.0f ? std::min(p.maxDelaySeconds, 5.0f) : 0.0f;
    }
    mLine.SetProcessor(&mProcessor);
    if (!mLine.Allocate(mOutputChannels, FramesOf(mMaxDelay, mRate), 0))
        return false;
    if (mpSystem->AddTimerClient(&mTimer, &TimerCallback, this, "Delay", 1, 0) != 0)
        return false;
    mTimerRegistered = true;
    return true;
}

void Delay::Release()
{
    mLine.Free();
    // The flag is set only once the client has been added, so releasing after a failed Init, or
    // twice, removes nothing that was not registered.
    if (mTimerRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mTimerRegistered = false;
}

void Delay::OnTimer()
{
    const float time = mSlots[ATTRIBUTE_SETDELAYTIME].mFloat;
    // The maximum only grows, so shortening the delay and lengthening it again needs no new ring.
    if (mMaxDelay < time)
        mMaxDelay = std::min(time, 5.0f);
    const float rate = mpSystem->GetSampleRate();
    if (rate != mRate) {
        // Frame counts from the old rate no longer match the delay time, so the next Process with
        // a delay set starts the line again from off.
        mState = kOff;
        mRate = rate;
    }
    const uint32_t frames = FramesOf(mMaxDelay, mRate);
    if (mLine.GetRingLength() < frames)
        mLine.Resize(frames); // a failure keeps the old ring and the old delay
}

void Delay::Process(BlockRenderer& renderer)
{
    ScratchStack& stack = mpSystem->GetScratch();
    auto* scratch = static_cast<float*>(stack.Reserve(kScratchBytes));
    // Without scratch memory the line is told it has a length of 0; otherwise it gets 2816 / 4 =
    // 704 floats.
    mLine.SetScratch(scratch, scratch ? kScratchBytes / sizeof(float) : 0);
    const float rate = renderer.GetMixInfo().mSampleRate > 0.0f ? renderer.GetMixInfo().mSampleRate : mRate;
    const uint32_t frames = FramesOf(mSlots[ATTRIBUTE_SETDELAYTIME].mFloat, rate);
    const float feedback = mSlots[ATTRIBUTE_SETFEEDBACK].mFloat;
    switch (mState) {
    case kOff:
        if (frames > 0) {
            mProcessor.reset(&mProcessor);
            mProcessor.SetFeedback(feedback);
            mLine.Reset(frames);
            mState = kRunning;
        }
        break;
    case kRunning:
        if (frames == 0) {
            mState = kOff;
        } else if (mLine.UsableDelay() < frames) {
            // The ring is still too short, so neither delay nor feedback is updated: the line goes
            // on with its old settings until OnTimer has grown it enough.
            mState = kWaiting;
        } else {
            mProcessor.SetFeedback(feedback);
            mLine.SetDelay(frames);
        }
        break;
    default:
        if (frames == 0) {
            mState = kOff;
        } else if (mLine.UsableDelay() >= frames) {
            mProcessor.SetFeedback(feedback);
            mLine.SetDelay(frames);
            mState = kRunning;
        }
        break;
    }
    if (mState != kOff) {
        const uint32_t channels = std::min<uint32_t>(mLine.GetChannels(), BlockRenderer::kMaxChannels);
        const float* in[BlockRenderer::kMaxChannels];
        float* out[BlockRenderer::kMaxChannels];
        for (uint32_t c = 0; c < channels; ++c) {
            in[c] = renderer.Current().Channel(c);
            out[c] = renderer.Spare().Channel(c);
        }
        mLine.ProcessBlock(kFrames, in, out, nullptr);
        renderer.SwapCurrentAndSpare();
    }
    float decay = 0.0f;
    if (mState == kRunning) {
        const float d = float(mLine.GetDelay());
        const float f = mProcessor.mFeedback;
        // Each pass scales the signal by f, so -5 / log10(|f|) passes bring it down to 1/100000
        // (-100 dB). With d = 4800 and f = 0.1 that is 5 passes, and the decay is 4800 + 24000 =
        // 28800 frames. Zero feedback leaves just the one delay.
        decay = f == 0.0f ? d : d - 5.0f * d / std::log10(std::fabs(f));
    }
    if (decay != mDecayApplied)
        SetDecay(decay);
    // The scratch must stay reserved until ProcessBlock is done, as the line was given a pointer
    // to it.
    if (scratch)
        stack.Return(scratch);
}

} // namespace tz::audio::plugins

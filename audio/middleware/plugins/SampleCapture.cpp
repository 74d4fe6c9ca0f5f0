/*
 * Taps a voice's blocks on two paths that meet in one byte buffer: Process passes the current
 * block to Capture, which folds, resamples and packs it, and a timer client calls Deliver, which
 * gives the buffer to the client and marks it empty. Events only post commands; StartCommand and
 * StopCommand later do the work through Start and Stop. mCallback doubles as the running flag, so
 * Start sets it only once the buffer and the timer client exist. mFilled and mArrived tell Deliver
 * what Capture has left since the last delivery.
 */
#include "audio/middleware/plugins/SampleCapture.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(SampleCapture); }

// Only reads the current block, so the signal goes on unchanged whether or not a capture runs. The
// null test covers the time before a start, after a stop and after a start that failed.
int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto& s = *static_cast<SampleCapture*>(instance);
    if (!s.mCallback)
        return 1;
    const float* channels[BlockRenderer::kMaxChannels] = {};
    for (uint32_t c = 0; c < s.mInputChannels; ++c)
        channels[c] = renderer.Current().Channel(c);
    s.Capture(channels, renderer.GetMixInfo().mSampleRate);
    return 1;
}

void DeliveryCallback(void* userData, float) { static_cast<SampleCapture*>(userData)->Deliver(); }

uint32_t StartCommand(void* record)
{
    static_cast<SampleCapture*>(static_cast<CommandRecord*>(record)->mpObject)->Start();
    return sizeof(CommandRecord);
}

uint32_t StopCommand(void* record)
{
    static_cast<SampleCapture*>(static_cast<CommandRecord*>(record)->mpObject)->Stop();
    return sizeof(CommandRecord);
}

// Writes one sample low byte first, whatever the machine's byte order. NaN fails x == x and
// becomes 0; the clamp is needed because converting an out-of-range float to int16_t is undefined.
// The cast truncates: 0.5 gives 16383, bytes FF 3F, and -1.0 gives -32767, bytes 01 80.
void PutLe16(uint8_t* p, float x)
{
    const float clamped = x == x ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    const auto v = uint16_t(int16_t(clamped * 32767.0f));
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

const FieldInfo kFieldInfos[] = {
    {"ATTRIBUTE_ISCAPTURING", "Capturing", "1.0 while capturing.", "N/A", 0.0, 0.0, 1.0, nullptr, 0},
    {"samplingRate", "Sampling Rate", "Rate of the delivered samples.", "hz", 48000.0, 22050.0, 192000.0, nullptr, 0},
    {"numChannels", "Channels", "Channels of the delivered samples.", "N/A", 2.0, 1.0, 6.0, nullptr, 0},
    {"samplingFormat", "Format", "0: signed 16-bit.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"callback", "Callback", "Receives the buffer, its byte count and the user data.", "N/A", 0.0, 0.0, 0.0, nullptr,
     0},
    {"userData", "User Data", "Handed back to the callback.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
};
// SetUpType gives entry i the text of kFieldInfos[i], so both tables must keep the same order and
// length: the attribute first, then the five StartParams members that the 5 in kEvents counts.
PlugInFieldEntry gFields[] = {
    {kFieldOutput, kFieldFloat, 0.0, 1.0, nullptr, 0},
    {kFieldInput, kFieldFloat, 22050.0, 192000.0, nullptr, 0},
    {kFieldInput, kFieldFloat, 1.0, 6.0, nullptr, 0},
    {kFieldInput, kFieldFloat, 0.0, 0.0, nullptr, 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, nullptr, 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, nullptr, 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_START", "StartParams", "Start", "Starts delivering blocks to the callback."},
    {"EVENT_STOP", nullptr, "Stop", "Stops delivering."},
};
const EventEntry kEvents[] = {{5, &kEventTexts[0]}, {0, &kEventTexts[1]}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Capture: hands the signal to a client callback as 16-bit samples at the client's channels and rate."};

} // namespace

bool SampleCapture::Init(const void*)
{
    mpAttributes = mSlots;
    return true;
}

void SampleCapture::Release()
{
    // The timer client has to go before the buffer, or Deliver could still run on freed memory.
    Stop();
    if (mpBuffer)
        mpSystem->Free(mpBuffer);
    mpBuffer = nullptr;
}

void SampleCapture::HandleEvent(uint32_t eventIndex, void* parameters)
{
    // Null parameters post nothing. mPending is a single slot, not a queue, so two starts posted
    // before the commands run both use the later parameters.
    if (eventIndex == EVENT_START) {
        if (!parameters)
            return;
        // Commands run under the command lock too, so the copy is safe until the command runs.
        mPending = *static_cast<const StartParams*>(parameters);
        mpSystem->AddCommand(&StartCommand, this);
    } else if (eventIndex == EVENT_STOP) {
        mpSystem->AddCommand(&StopCommand, this);
    }
}

// Any early return leaves the capture stopped or, if one is already running, untouched. Changing
// the parameters of a running capture therefore takes a stop first.
void SampleCapture::Start()
{
    if (mCallback || !mPending.callback)
        return;
    const float systemRate = mpSystem->GetSampleRate();
    // Written as negated comparisons so that a NaN rate is turned away along with zero and
    // negative ones.
    if (!(mPending.samplingRate > 0.0f) || !(systemRate > 0.0f))
        return;
    mRate = mPending.samplingRate;
    // Rounds, then clamps to what the channel arrays hold: 2.4 becomes 2, 0 becomes 1 and 9
    // becomes 6.
    mChannels = std::clamp(int32_t(std::lround(mPending.numChannels)), 1, int32_t(kMaxChannels));
    mFormat = int32_t(std::lround(mPending.samplingFormat));
    mBytesPerSample = 2;
    // Rounded up so the longest output of a block fits. With 256-frame blocks, 48000 to 44100
    // gives 235.2, so 236 frames; in mono that is 472 bytes, which the next line rounds up to 480,
    // a multiple of 16.
    mFramesPerBlock = uint32_t(std::ceil(double(mRate) * kFrames / double(systemRate)));
    const uint32_t size = (mFramesPerBlock * mBytesPerSample * uint32_t(mChannels) + 15) & ~15u;
    // Stop keeps the buffer, so one from an earlier run may still be here, sized for other
    // parameters.
    if (mpBuffer)
        mpSystem->Free(mpBuffer);
    mpBuffer = static_cast<uint8_t*>(mpSystem->Alloc(size, "tz::audio::core::SampleCapture::mpBuf", 16));
    if (!mpBuffer) {
        mBufferSize = 0;
        return;
    }
    std::memset(mpBuffer, 0, size);
    mBufferSize = size;
    mFilled = 0;
    mArrived = 0;
    // No ratio of two positive rates equals -1, so the first resampled block is sure to compute
    // mFixedStep.
    mStep = -1.0f;
    mPhase = 0;
    mHistoryCount = 0;
    if (mpSystem->AddTimerClient(&mTimer, &DeliveryCallback, this, "SampleCapture", 1, 0) != 0)
        return;
    mRegistered = 1;
    mCallback = mPending.callback;
    mpUserData = mPending.userData;
    mSlots[0].mFloat = 1.0f;
}

void SampleCapture::Stop()
{
    if (!mCallback)
        return;
    mCallback = nullptr;
    if (mRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mRegistered = 0;
    mSlots[0].mFloat = 0.0f;
}

// If scratch memory runs out, this returns before mArrived is set, and the next Deliver sends
// silence instead of a half-written block.
void SampleCapture::Capture(const float* const* input, float systemRate)
{
    const uint32_t channels = uint32_t(mChannels);
    ScratchStack& scratch = mpSystem->GetScratch();
    // 1. The capture's channel count.
    const float* source[kMaxChannels] = {};
    float* folded = nullptr;
    if (channels != mInputChannels) {
        folded = static_cast<float*>(scratch.Reserve(channels * kFrames * sizeof(float)));
        if (!folded)
            return;
        float* targets[kMaxChannels] = {};
        for (uint32_t c = 0; c < channels; ++c)
            targets[c] = folded + c * kFrames;
        FoldChannels(targets, input, 1.0f, channels, mInputChannels, kFrames);
        for (uint32_t c = 0; c < channels; ++c)
            source[c] = targets[c];
    } else {
        for (uint32_t c = 0; c < channels; ++c)
            source[c] = input[c];
    }
    // 2. The capture's rate: history in front of the block, interpolated at the phase.
    const float* frames[kMaxChannels] = {};
    uint32_t produced = kFrames;
    float* resampled = nullptr;
    if (systemRate != mRate) {
        const float ratio = systemRate / mRate;
        if (ratio != mStep) {
            mStep = ratio;
            // Input frames per output frame in 16.16, capped at 4.0. From 48000 to 32000 the ratio
            // is 1.5 and the step 98304.
            mFixedStep = std::min<uint32_t>(uint32_t(std::lround(double(ratio) * 65536.0)), 0x40000u);
        }
        const uint32_t length = mHistoryCount + kFrames;
        // One reservation holds two planar areas: first the output, mFramesPerBlock per channel,
        // then the joined input, length frames per channel.
        resampled = static_cast<float*>(scratch.Reserve(channels * (length + mFramesPerBlock) * sizeof(float)));
        if (!resampled) {
            if (folded)
                scratch.Return(folded);
            return;
        }
        float* joined = resampled + channels * mFramesPerBlock;
        uint32_t phase = 0;
        produced = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            float* x = joined + c * length;
            std::memcpy(x, mHistory[c], mHistoryCount * sizeof(float));
            std::memcpy(x + mHistoryCount, source[c], kFrames * sizeof(float));
            float* out = resampled + c * mFramesPerBlock;
            uint32_t n = 0;
            // Every channel restarts from mPhase and takes the same steps, so the final phase and
            // n hold for all of them. Interpolation reads x[i + 1], so the loop ends at the last
            // joined frame, or earlier when the output area is full.
            for (phase = mPhase; (phase >> 16) + 1 < length && n < mFramesPerBlock; phase += mFixedStep, ++n) {
                const uint32_t i = phase >> 16;
                const float a = x[i], b = x[i + 1];
                out[n] = a + (b - a) * float(phase & 0xFFFF) / 65536.0f;
            }
            frames[c] = out;
            produced = n;
        }
        // Keep what was not consumed; the phase carries over.
        const uint32_t consumed = std::min(phase >> 16, length);
        // With step 1.5, no history and a 256-frame block, 170 frames come out and the phase stops
        // at 255.0. One frame is kept, as the left neighbour of the next output, 255 are dropped
        // and mPhase becomes 0.
        const uint32_t keep = std::min(length - consumed, kHistoryFrames);
        for (uint32_t c = 0; c < channels; ++c)
            std::memcpy(mHistory[c], joined + c * length + (length - keep), keep * sizeof(float));
        const uint32_t dropped = length - keep;
        // Rebases the phase onto the first kept frame. If it ran past the joined input, the excess
        // stays and skips frames of the next block; if more than kHistoryFrames were left over,
        // the oldest are lost and the phase restarts at 0.
        mPhase = (phase >> 16) >= dropped ? phase - (dropped << 16) : 0;
        mHistoryCount = uint8_t(keep);
    } else {
        for (uint32_t c = 0; c < channels; ++c)
            frames[c] = source[c];
    }
    // 3. and 4. Format 0 only: 16-bit little-endian, interleaved.
    if (mFormat == 0) {
        const uint32_t frameBytes = channels * mBytesPerSample;
        // The buffer was sized from the system rate at the start, so the count is limited again
        // here in case the rate has changed since.
        const uint32_t count = std::min(produced, mBufferSize / frameBytes);
        for (uint32_t k = 0; k < count; ++k)
            for (uint32_t c = 0; c < channels; ++c)
                PutLe16(mpBuffer + k * frameBytes + c * 2, frames[c][k]);
        mFilled = count * frameBytes;
    } else {
        mFilled = 0;
    }
    mArrived = 1;
    // Returned in the reverse order of the reservations, as a stack needs.
    if (resampled)
        scratch.Return(resampled);
    if (folded)
        scratch.Return(folded);
}

void SampleCapture::Deliver()
{
    if (!mCallback)
        return;
    // For a format other than 0, Capture leaves mFilled at 0, so the client is still called once
    // but with a byte count of 0.
    uint32_t bytes = mFilled;
    if (!mArrived) {
        std::memset(mpBuffer, 0, mBufferSize);
        bytes = mBufferSize;
    } else if (mFormat != 0) {
        std::memset(mpBuffer, 0, mBufferSize);
    }
    // The next Capture overwrites this memory, so the client has to copy what it wants to keep
    // before returning.
    mCallback(mpBuffer, bytes, mpUserData);
    mFilled = 0;
    mArrived = 0;
}

PlugInDescriptor& SampleCapture::Descriptor()
{
    static PlugInDescriptor descriptor = {"SampleCapture", &InstanceSize, &CreatePlugIn<SampleCapture>, nullptr,
                                          &Process,        kChannels,     gFields,                      kEvents,
                                          nullptr,         nullptr,       FourCC("Scp0"),               kPlugInProcessor,
                                          0,               1,             2,                            {0, 0},
                                          0,               0};
    return descriptor;
}

void SampleCapture::SetUpType()
{
    for (size_t i = 0; i < std::size(gFields); ++i)
        gFields[i].mpInfo = &kFieldInfos[i];
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins

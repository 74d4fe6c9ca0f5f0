/*
 * Sums squares and tracks peaks sample by sample, then publishes the figures of the last closed
 * window in the attribute slots. Process hands channel pointers to Measure, which leaves the audio
 * untouched and raises mProcessed; OnTimer consumes that flag to tell whether audio is still
 * flowing. Working values are kept by input channel and the slots by speaker, with SpeakerOf
 * translating between the two. A reset is posted to the system's command buffer instead of being
 * done inside HandleEvent.
 */
#include "audio/middleware/plugins/VuMeter.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(VuMeter); }

int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto& v = *static_cast<VuMeter*>(instance);
    const float* channels[VuMeter::kSpeakers] = {};
    const uint32_t count = std::min<uint32_t>(v.mInputChannels, VuMeter::kSpeakers);
    for (uint32_t c = 0; c < count; ++c)
        channels[c] = renderer.Current().Channel(c);
    v.Measure(channels);
    return 1;
}

void TimerCallback(void* userData, float) { static_cast<VuMeter*>(userData)->OnTimer(); }

uint32_t ResetCommand(void* record)
{
    static_cast<VuMeter*>(static_cast<CommandRecord*>(record)->mpObject)->Reset();
    return sizeof(CommandRecord);
}

// Index order is slot order: six RMS, six peaks, six largest peaks, each group in the speaker
// order SpeakerOf returns. Moving an entry would put its name on another slot's reading.
const char* const kAttributeNames[VuMeter::kAttributes] = {
    "ATTRIBUTE_GETRMS_FRONTLEFT",          "ATTRIBUTE_GETRMS_CENTER",           "ATTRIBUTE_GETRMS_FRONTRIGHT",
    "ATTRIBUTE_GETRMS_REARLEFT",           "ATTRIBUTE_GETRMS_REARRIGHT",        "ATTRIBUTE_GETRMS_LFE",
    "ATTRIBUTE_GETPEAK_FRONTLEFT",         "ATTRIBUTE_GETPEAK_CENTER",          "ATTRIBUTE_GETPEAK_FRONTRIGHT",
    "ATTRIBUTE_GETPEAK_REARLEFT",          "ATTRIBUTE_GETPEAK_REARRIGHT",       "ATTRIBUTE_GETPEAK_LFE",
    "ATTRIBUTE_GETLARGESTPEAK_FRONTLEFT",  "ATTRIBUTE_GETLARGESTPEAK_CENTER",   "ATTRIBUTE_GETLARGESTPEAK_FRONTRIGHT",
    "ATTRIBUTE_GETLARGESTPEAK_REARLEFT",   "ATTRIBUTE_GETLARGESTPEAK_REARRIGHT", "ATTRIBUTE_GETLARGESTPEAK_LFE",
};
const char* const kAttributeLabels[VuMeter::kAttributes] = {
    "rms - Front Left",           "rms - Center",           "rms - Front Right",          "rms - Rear Left",
    "rms - Rear Right",           "rms - LFE",              "peak - Front Left",          "peak - Center",
    "peak - Front Right",         "peak - Rear Left",       "peak - Rear Right",          "peak - LFE",
    "largest peak - Front Left",  "largest peak - Center",  "largest peak - Front Right", "largest peak - Rear Left",
    "largest peak - Rear Right",  "largest peak - LFE",
};
FieldInfo gFieldInfos[VuMeter::kAttributes];
PlugInFieldEntry gFields[VuMeter::kAttributes];
const EventTexts kEventTexts[] = {{"EVENT_RESET", nullptr, "Reset", "Clears every reading."}};
const EventEntry kEvents[] = {{0, &kEventTexts[0]}};
const ChannelConfiguration kChannels[] = {{kChannelsStandard, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Meter: RMS and peak of the last 10 ms and the largest peak since the last reset, per speaker."};

} // namespace

// c must be below channels, as the tables are read unchecked. Mono counts as centre, and the
// second stereo channel goes to 2, front right, because 1 is the centre. With 4 channels c = 3
// gives 4, rear right. Other counts map straight through.
uint32_t VuMeter::SpeakerOf(uint32_t channels, uint32_t c)
{
    static constexpr uint32_t kStereo[] = {0, 2};
    static constexpr uint32_t kQuad[] = {0, 2, 3, 4};
    switch (channels) {
    case 1: return 1;
    case 2: return kStereo[c];
    case 4: return kQuad[c];
    default: return c;
    }
}

bool VuMeter::Init(const void*)
{
    mpAttributes = mSlots;
    UpdateWindowLength();
    if (mpSystem->AddTimerClient(&mTimer, &TimerCallback, this, "VuMeter", 1, 0) != 0)
        return false;
    // Set only once the client is registered, so a Release after a failed Init removes nothing.
    mRegistered = 1;
    return true;
}

void VuMeter::UpdateWindowLength()
{
    // 48000 gives 480 frames. The clamp precedes the cast because converting a float outside the
    // uint16_t range is undefined. A rate of 0 gives 0, which Measure and OnTimer take as not set
    // yet and try again.
    const float length = std::round(mpSystem->GetSampleRate() * 0.01f);
    mWindowLength = uint16_t(std::clamp(length, 0.0f, 65535.0f));
}

void VuMeter::Release()
{
    if (mRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mRegistered = 0;
}

void VuMeter::HandleEvent(uint32_t, void*) { mpSystem->AddCommand(&ResetCommand, this); }

uint32_t VuMeter::GetStatus() { return mTimer.mFlags; }

void VuMeter::Measure(const float* const* channels)
{
    // A System without a rate at init: the timer sets the window; until then nothing closes.
    if (mWindowLength == 0)
        UpdateWindowLength();
    const uint32_t count = std::min<uint32_t>(mInputChannels, kSpeakers);
    const uint32_t length = mWindowLength;
    uint32_t position = mWindowPosition;
    for (uint32_t c = 0; c < count; ++c) {
        // Every channel walks the block from the same stored position, so their windows close on
        // the same frames; the end position is stored after the loop.
        position = mWindowPosition;
        const float* x = channels[c];
        for (uint32_t k = 0; k < kFrames; ++k) {
            const float a = std::fabs(x[k]);
            mWindowPeak[c] = std::max(mWindowPeak[c], a);
            mLargestPeak[c] = std::max(mLargestPeak[c], a);
            mSum[c] += x[k] * x[k];
            // With 256-frame blocks and a length of 480, the second block closes the window at its
            // 224th frame and leaves position at 32. A length of 0 skips the count, while sums and
            // peaks still grow.
            if (length != 0 && ++position >= length) {
                mLastPeak[c] = mWindowPeak[c];
                mRms[c] = std::sqrt(mSum[c] / float(length));
                mSum[c] = 0.0f;
                mWindowPeak[c] = 0.0f;
                position = 0;
            }
        }
        const uint32_t speaker = SpeakerOf(count, c);
        // Written even when no window closed in this block: OnTimer may have zeroed the slots, and
        // this brings back the last finished window.
        mSlots[speaker].mFloat = mRms[c];
        mSlots[6 + speaker].mFloat = mLastPeak[c];
        mSlots[12 + speaker].mFloat = mLargestPeak[c];
    }
    mWindowPosition = uint16_t(position);
    mProcessed = 1;
}

void VuMeter::OnTimer()
{
    if (mWindowLength == 0)
        UpdateWindowLength();
    // The first update after a block only clears the flag; the next one without a block in between
    // zeroes slots 0 to 11. Slots 12 to 17 hold the largest peaks and survive silence.
    if (!mProcessed) {
        for (uint32_t i = 0; i < 12; ++i)
            mSlots[i].mFloat = 0.0f;
    } else {
        mProcessed = 0;
    }
}

void VuMeter::Reset()
{
    // Slots and the per-channel values behind them are cleared together; otherwise the next
    // Measure would copy the old readings back.
    for (AttributeSlot& slot : mSlots)
        slot.mFloat = 0.0f;
    for (uint32_t c = 0; c < kSpeakers; ++c)
        mRms[c] = mLastPeak[c] = mLargestPeak[c] = 0.0f;
}

PlugInDescriptor& VuMeter::Descriptor()
{
    static PlugInDescriptor descriptor = {"VuMeter", &InstanceSize, &CreatePlugIn<VuMeter>, nullptr, &Process,
                                          kChannels, gFields,       kEvents,                nullptr, nullptr,
                                          FourCC("VuM0"), kPlugInProcessor, 0, kAttributes, 1, {0, 0}, 0, 0};
    return descriptor;
}

void VuMeter::SetUpType()
{
    for (uint32_t i = 0; i < kAttributes; ++i) {
        gFieldInfos[i] = FieldInfo{kAttributeNames[i], kAttributeLabels[i], "Reading of the meter.", "linear", 1.0,
                                   0.0, 4.0, nullptr, 0};
        gFields[i] = PlugInFieldEntry{kFieldOutput, kFieldFloat, 0.0, 100000.0, &gFieldInfos[i], 0};
    }
    Descriptor().mpDocumentation = &kDocumentation;
}

} // namespace tz::audio::plugins

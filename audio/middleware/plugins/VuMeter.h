#pragma once
// VuMeter: measures the block passing through it, per speaker: RMS and peak of the last
// 10 ms window and the largest peak since the last reset, as 18 output attributes (RMS 0..5,
// peak 6..11, largest peak 12..17, each in the order front left, centre, front right, rear
// left, rear right, LFE). A timer client after every update drops RMS and peak to 0 when no
// block went through since the previous update.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"

#include <cstdint>

namespace tz::audio::plugins {

class VuMeter final : public core::PlugIn
{
public:
    static constexpr uint32_t kAttributes = 18;
    static constexpr uint32_t kSpeakers = 6;
    enum Attribute : uint32_t
    {
        ATTRIBUTE_GETRMS_FRONTLEFT = 0,
        ATTRIBUTE_GETRMS_CENTER = 1,
        ATTRIBUTE_GETPEAK_FRONTLEFT = 6,
        ATTRIBUTE_GETPEAK_CENTER = 7,
        ATTRIBUTE_GETLARGESTPEAK_FRONTLEFT = 12,
        ATTRIBUTE_GETLARGESTPEAK_CENTER = 13,
    };
    enum Event : uint32_t
    {
        EVENT_RESET = 0,
    };

    explicit VuMeter(const core::PlugInHeader& header) : PlugIn(header) {}
    // Registers the timer client (list 1); false when that fails.
    bool Init(const void* parameters);
    void Release() override;
    // Any index posts the reset.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;
    // The timer client's flag word.
    uint32_t GetStatus() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();
    // The speaker (0..5) of channel c of an instance with channels channels.
    static uint32_t SpeakerOf(uint32_t channels, uint32_t c);

    float Attribute(uint32_t index) const { return mSlots[index].mFloat; }
    void Measure(const float* const* channels);
    void OnTimer();
    void Reset();

    core::TimerClient mTimer;
    core::AttributeSlot mSlots[kAttributes] = {};
    float mSum[kSpeakers] = {};
    float mRms[kSpeakers] = {};
    float mWindowPeak[kSpeakers] = {};
    float mLastPeak[kSpeakers] = {};
    float mLargestPeak[kSpeakers] = {};
    uint16_t mWindowLength = 0;
    uint16_t mWindowPosition = 0;
    uint8_t mProcessed = 0;
    uint8_t mRegistered = 0;

private:
    void UpdateWindowLength();
};

} // namespace tz::audio::plugins

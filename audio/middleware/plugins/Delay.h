#pragma once
// Delay: delays every channel by a settable time with settable feedback (a feedback comb:
// the output is the delayed signal only). The ring grows after a command batch when a longer
// delay is asked for; the old delay holds until the grown ring can serve the new one.
// Creation parameter: maxDelaySeconds (a float, 0 to 5; 0 without a record).

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"
#include "audio/middleware/dsp/DelayLine.h"

#include <cstdint>

namespace tz::audio::plugins {

class Delay final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETDELAYTIME = 0,
        ATTRIBUTE_SETFEEDBACK = 1,
    };
    enum State : uint32_t
    {
        kOff = 0,
        kRunning = 1,
        kWaiting = 2, // for the ring to hold the new delay
    };
    struct CreationParams
    {
        float maxDelaySeconds;
    };
    static constexpr uint32_t kScratchBytes = 2816;

    explicit Delay(const core::PlugInHeader& header);
    bool Init(const void* parameters);
    void Release() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer);
    // After each command batch: grows the ring for the delay time, restarts on a rate change.
    void OnTimer();

    core::AttributeSlot mSlots[2] = {};
    uint32_t mState = kOff;
    float mRate = 0.0f;
    float mMaxDelay = 0.0f;
    core::FeedbackProcessor mProcessor;
    core::DelayLine mLine;
    core::TimerClient mTimer;
    bool mTimerRegistered = false;
};

} // namespace tz::audio::plugins

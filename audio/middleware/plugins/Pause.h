#pragma once
// Pause: a time changer that pauses its voice. Pausing ramps the signal down to 0 over 64
// frames (still pulling input); then the source is no longer pulled and the plug-in outputs
// silence until the voice's decay time has passed, after which it reports no data.
// Unpausing ramps up from 0 over 64 frames. A timer client keeps the hold length at the
// voice's decay time in frames plus one.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"

#include <cstdint>

namespace tz::audio::plugins {

class Pause final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETPAUSECONTROL = 0,
    };
    enum PauseControl : uint32_t
    {
        PAUSECONTROL_UNPAUSED = 0,
        PAUSECONTROL_PAUSED = 1,
    };

    explicit Pause(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    uint32_t GetStatus() override { return mTimer.mFlags; }

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    bool Paused() const { return mSlots[ATTRIBUTE_SETPAUSECONTROL].mFloat >= 0.5f; }
    int32_t Pull(int32_t wanted);
    int32_t Process(core::BlockRenderer& renderer);
    void OnTimer();

    core::TimerClient mTimer;
    core::AttributeSlot mSlots[1] = {};
    float mGain = 1.0f;
    int32_t mWanted = 256;
    int64_t mHeld = 0;       // silent frames output since the ramp ended
    int64_t mHoldLength = 1; // decay time in frames plus one
    bool mRegistered = false;
};

} // namespace tz::audio::plugins

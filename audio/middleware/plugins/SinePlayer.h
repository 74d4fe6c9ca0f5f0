#pragma once
// SinePlayer: a source of a full-scale sine at its frequency attribute on every channel,
// from a start time on (earlier frames are silent); it reports no data while stopped.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class SinePlayer final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETFREQUENCY = 0,
    };
    enum Event : uint32_t
    {
        EVENT_PLAY = 0,
        EVENT_STOP = 1,
    };
    struct PlayParams
    {
        double startTime = 0.0; // seconds on the System clock
    };

    explicit SinePlayer(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    int32_t Process(core::BlockRenderer& renderer);

    core::AttributeSlot mSlots[1] = {};
    double mPendingStart = 0.0;
    double mStartTime = 0.0;
    double mPhase = 0.0;
    int32_t mWanted = 256;
    bool mPlaying = false;

private:
    static uint32_t PlayCommand(void* record);
    static uint32_t StopCommand(void* record);
};

} // namespace tz::audio::plugins

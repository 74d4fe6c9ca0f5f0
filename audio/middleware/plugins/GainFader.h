#pragma once
// GainFader: fades every channel from its current gain to an end gain along a fade curve
// (linear amplitude, linear power or sine amplitude), at once or at a start time, and reports
// the last gain of each block. With no fade running it holds its current gain (a gain of 1.0
// leaves the block untouched).

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class GainFader final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_GETCURRENTGAIN = 0,
    };
    enum Event : uint32_t
    {
        EVENT_STARTFADE = 0,
    };
    struct StartFadeParams
    {
        float startTime = 0.0f; // seconds on the System clock; 0: at once
        float fadeTime = 1.0f;  // seconds, 0 to 20
        float endGain = 0.0f;
        uint32_t fadeType = 0; // FADETYPE_LINEARAMPLITUDE, _LINEARPOWER, _SINAMPLITUDE
    };

    explicit GainFader(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}
    // Copies the parameters under the command lock and posts the start.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer);
    float CurrentGain() const { return mSlots[ATTRIBUTE_GETCURRENTGAIN].mFloat; }

    core::AttributeSlot mSlots[1] = {};
    StartFadeParams mPending;
    StartFadeParams mQueued;
    bool mHasQueued = false;
    bool mFading = false;  // a fade is set up (it may still wait for its start)
    bool mStarted = false; // its first frame has passed
    float mFrom = 1.0f;
    float mTo = 1.0f;
    uint32_t mLength = 1;
    uint32_t mType = 0;
    int64_t mPosition = 0;
    float mCurrent = 1.0f;

private:
    static uint32_t StartCommand(void* record);
};

} // namespace tz::audio::plugins

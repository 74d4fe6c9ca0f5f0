#pragma once
// RawPuller2: a source that asks a client callback for planar float frames on the mixing
// thread. A play whose channel count or rate differs from the previous one first announces
// the new format with an empty output.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class RawPuller2 final : public core::PlugIn
{
public:
    enum Event : uint32_t
    {
        EVENT_PLAY = 0,
        EVENT_STOP = 1,
    };
    static constexpr uint32_t kMaxChannels = 6;
    // Fills frames frames of each channel at staging + channel x frames; returns 0 for no data.
    using PullCallback = int32_t (*)(int32_t frames, float* staging, float rateScale, void* context);
    struct PlayParams
    {
        uint32_t numChannels = 1; // 1 to 6
        float sampleRate = 44100.0f;
        void* pContext = nullptr;
        PullCallback pPullCallback = nullptr;
    };

    explicit RawPuller2(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    int32_t Process(core::BlockRenderer& renderer);

    PlayParams mPending;
    PlayParams mPlay;
    bool mFormatChange = false;
    bool mPlaying = false;
    int32_t mWanted = 256;
    float mStaging[kMaxChannels * 256] = {};

private:
    static uint32_t PlayCommand(void* record);
    static uint32_t StopCommand(void* record);
};

} // namespace tz::audio::plugins

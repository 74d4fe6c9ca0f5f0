#pragma once
// SampleCapture: hands the block passing through it to a client callback as interleaved
// little-endian 16-bit samples at the client's channel count (folded) and rate (linear
// interpolation at a 16.16 phase), once per update after the commands; an update with no
// block delivers the zeroed buffer at full size. The block passes on unchanged. The callback
// runs on the mixing thread (or the offline caller's thread).

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"

#include <cstdint>

namespace tz::audio::plugins {

using CaptureCallback = void (*)(const void* buffer, uint32_t bytes, void* userData);

class SampleCapture final : public core::PlugIn
{
public:
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr uint32_t kHistoryFrames = 36; // 144 bytes per channel
    enum Event : uint32_t
    {
        EVENT_START = 0,
        EVENT_STOP = 1,
    };

    struct StartParams
    {
        float samplingRate = 48000.0f; // 22050 to 192000
        float numChannels = 2.0f;      // 1 to 6
        float samplingFormat = 0.0f;   // 0: signed 16-bit, the only one delivering samples
        CaptureCallback callback = nullptr;
        void* userData = nullptr;
    };

    explicit SampleCapture(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    // Stops, then frees the buffer.
    void Release() override;
    // Start copies the parameters under the command lock and posts the start; Stop posts the stop.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();

    void Start();
    void Stop();
    void Capture(const float* const* channels, float systemRate);
    void Deliver();

    core::AttributeSlot mSlots[1] = {};
    core::TimerClient mTimer;
    StartParams mPending; // the parameters of the start command posted last
    float mRate = 0.0f;
    int32_t mChannels = 0;
    int32_t mFormat = 0;
    CaptureCallback mCallback = nullptr;
    void* mpUserData = nullptr;
    float mStep = -1.0f;
    uint32_t mFixedStep = 0;
    uint32_t mPhase = 0; // 16.16, relative to the first kept history frame
    uint8_t mHistoryCount = 0;
    float mHistory[kMaxChannels][kHistoryFrames] = {};
    uint8_t mInterpolatorFrames = 2;
    uint16_t mBytesPerSample = 2;
    uint32_t mFramesPerBlock = 0;
    uint8_t* mpBuffer = nullptr;
    uint32_t mBufferSize = 0;
    uint32_t mFilled = 0;
    uint8_t mArrived = 0; // a block arrived since the last delivery
    uint8_t mRegistered = 0;
};

} // namespace tz::audio::plugins

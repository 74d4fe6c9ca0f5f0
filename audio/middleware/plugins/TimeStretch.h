#pragma once
// TimeStretch: lengthens or shortens a signal without changing its pitch by repeating
// (looping) or dropping (cutting) whole segments where the waveform matches itself, found
// by normalised cross-correlation over two windows. A pull-stage time changer: at a ratio of
// exactly 1 it passes the signal through; leaving 1 it stretches, and returning to 1 it
// realigns its channels, drains its buffers and passes through again. Requested ratios are
// kept within 0.5 to 2.0, and within 0.75 to 1.5 for several channels analysed apart.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class TimeStretch final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_STRETCHRATIO = 0,
    };
    enum MultiChannelMode : uint32_t
    {
        MULTICHANNELMODE_INDEPENDENT_CHANNELS = 0,
        MULTICHANNELMODE_COMBINED_CHANNELS = 1,
    };
    struct Parameters
    {
        float windowSize = 9.0f;       // milliseconds, 1 to 15
        float multiChannelMode = 0.0f; // MultiChannelMode
        float efficiency = 16.0f;      // coarse correlation step in frames, 1 to 32
    };
    enum State : uint32_t
    {
        kPassThrough = 0,
        kStretching = 1,
        kReturning = 2,
        kDraining = 3,
    };
    static constexpr uint32_t kMaxChannels = 6;

    struct Channel
    {
        float accumulator = 0.0f;
        float* window[2] = {};
        float* output = nullptr; // waiting output at [read, read + fill)
        int32_t cut = 0;
        int32_t fill = 0;
        int32_t read = 0;
    };

    explicit TimeStretch(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}
    // The analysis window in frames for a window in milliseconds at a rate: a multiple of 8.
    static int32_t WindowLength(float milliseconds, float rate);
    // The best loop or cut length within [w / 2, w) over x (2w frames), searched in steps
    // of step frames and then refined frame by frame.
    static int32_t FindCutPoint(const float* x, int32_t w, int32_t step);

    int32_t Pull(int32_t wanted);
    int32_t Process(core::BlockRenderer& renderer);

    core::AttributeSlot mSlots[1] = {};
    void* mpBuffers = nullptr;
    uint32_t mMode = 0;
    float mRatio = 1.0f;
    float mWindowMs = 9.0f;
    int32_t mW = 432;
    int32_t mStep = 16;
    uint32_t mChannels = 0;
    int32_t mBuffered = 0; // B
    int32_t mWanted = 0;
    int32_t mNeeded = 0; // input frames the last pull asked for
    int32_t mMinFill = 0;
    State mState = kPassThrough;
    uint32_t mWindow = 0; // p
    Channel mChannel[kMaxChannels];
    float* mSum[2] = {};
    float* mScratch = nullptr; // 2W frames: the two windows in order

private:
    void Store(float* const* windows, const float* input, int32_t frames);
    const float* Ordered(float* const* windows);
    void Splice(Channel& channel, const float* x, bool apply, int32_t length);
    void Append(Channel& channel, const float* data, int32_t count);
};

} // namespace tz::audio::plugins

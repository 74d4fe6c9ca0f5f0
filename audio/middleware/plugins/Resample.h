#pragma once
// Resample: a pull-stage rate changer. It reads its input at input rate / System rate x pitch
// input frames per output frame, interpolating linearly at a 16.16 fixed-point phase over
// the last two input frames of the previous call and the new input, and outputs frames at
// the System rate. A ratio of exactly 1 with no fractional phase passes the input through.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class Resample final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETPITCH = 0,
    };
    static constexpr uint32_t kMaxChannels = 6;

    explicit Resample(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    // Input frames needed for wanted output frames; scales the renderer's rate scale by the
    // pitch for the plug-ins before this one.
    int32_t Pull(core::BlockRenderer& renderer, int32_t wanted);
    int32_t Process(core::BlockRenderer& renderer);

    core::AttributeSlot mSlots[1] = {};
    float mInputRate = 0.0f; // the input's rate last seen
    float mRatio = -1.0f;    // no step yet
    int64_t mStep = 0x10000;
    int64_t mPhase = 0;      // of the next output, 16.16, relative to the first new input frame
    int32_t mWanted = 0;
    int32_t mNeeded = 0;
    float mHistory[kMaxChannels][2] = {};
};

} // namespace tz::audio::plugins

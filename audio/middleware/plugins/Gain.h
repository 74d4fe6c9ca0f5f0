#pragma once
// Gain: multiplies every channel by its gain attribute, moving from the previous block's gain
// to the new one over the first 64 frames of a block.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class Gain final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETGAIN = 0,
    };

    explicit Gain(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer, bool firstCall);

    core::AttributeSlot mSlots[1] = {};
    float mPrevious = 1.0f;
};

} // namespace tz::audio::plugins

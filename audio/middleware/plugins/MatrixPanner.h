#pragma once
// MatrixPanner: a mono signal to two, four or six speakers, each with its own
// gain attribute (negative gains invert); a changed gain ramps over the first
// 64 frames of the block.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class MatrixPanner final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETGAIN_FRONTLEFT = 0,
        ATTRIBUTE_SETGAIN_CENTER = 1,
        ATTRIBUTE_SETGAIN_FRONTRIGHT = 2,
        ATTRIBUTE_SETGAIN_REARLEFT = 3,
        ATTRIBUTE_SETGAIN_REARRIGHT = 4,
        ATTRIBUTE_SETGAIN_LFE = 5,
    };

    explicit MatrixPanner(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer, bool firstCall);

    core::AttributeSlot mSlots[6] = {};
    float mInUse[6] = {};
    uint32_t mConfiguration = 0; // 0 two outputs, 1 four, 2 otherwise
};

} // namespace tz::audio::plugins

#pragma once
// LowPassButterworth and HighPassButterworth: Butterworth filters of order 1 to 4 (the order
// attribute is kept within that range). Outside its working range (a low pass above 0.495
// of the rate, a high pass below 0.005) a filter passes the block unchanged and clears its
// histories once on entering that state; it also stands aside while the System has no
// sample rate yet.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/Butterworth.h"

#include <cstdint>

namespace tz::audio::plugins {

class ButterworthFilter final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETFREQUENCY = 0,
        ATTRIBUTE_SETORDER = 1,
    };

    explicit ButterworthFilter(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& LowPassDescriptor();
    static core::PlugInDescriptor& HighPassDescriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer);

    bool mHighPass = false;
    core::AttributeSlot mSlots[2] = {};
    dsp::ButterworthState mState;
    float mLimit = 15000.0f;
    float mLastCutoff = -1.0f; // no design yet
    int mLastOrder = 0;
    bool mBypassed = false;
};

} // namespace tz::audio::plugins

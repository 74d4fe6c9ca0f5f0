#pragma once
// LowPassFir64, HighPassFir64 and BandPassFir64: the 65-tap linear-phase FIR filter with
// its three designs. Outside its working range a filter passes the block unchanged and
// clears the history once on entering that state; it also stands aside while the System
// has no sample rate yet.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/Fir64.h"

#include <cstdint>

namespace tz::audio::plugins {

class Fir64Filter final : public core::PlugIn
{
public:
    enum Type : uint32_t
    {
        kLowPass,
        kHighPass,
        kBandPass,
    };
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETFREQUENCY = 0,
        ATTRIBUTE_SETBANDWIDTH = 1,
    };

    explicit Fir64Filter(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& LowPassDescriptor();
    static core::PlugInDescriptor& HighPassDescriptor();
    static core::PlugInDescriptor& BandPassDescriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer);

    Type mType = kLowPass;
    core::AttributeSlot mSlots[2] = {};
    dsp::Fir64State mState;
    dsp::Fir64::Coefficients mCoefficients = {};
    float mLastW = -1.0f; // no design yet
    float mLastBandwidth = -1.0f;
    bool mBypassed = false;
};

} // namespace tz::audio::plugins

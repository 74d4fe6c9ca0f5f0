#pragma once
// The six second-order IIR filter plug-ins: PeakingIir2, LowShelfIir2, HighShelfIir2,
// LowPassIir2, HighPassIir2 and BandPassIir2. One biquad per channel (up to six); they
// differ in their attributes, in when they stand aside (leave the block untouched) and in
// their designs. A filter stands aside while the System has no sample rate yet.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/Biquad.h"

#include <cstdint>

namespace tz::audio::plugins {

class Iir2Filter final : public core::PlugIn
{
public:
    enum Type : uint32_t
    {
        kPeaking,
        kLowShelf,
        kHighShelf,
        kLowPass,
        kHighPass,
        kBandPass,
    };
    // Attribute indices: frequency first; then gain (peaking, shelves) or bandwidth (band
    // pass); Q last on the peaking type.
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETFREQUENCY = 0,
        ATTRIBUTE_SETGAIN = 1,
        ATTRIBUTE_SETBANDWIDTH = 1,
        ATTRIBUTE_SETQ = 2,
    };
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr float kMinW = 0.0031415930f; // pi / 1000
    static constexpr float kMaxW = 3.1384511f;    // 0.999 pi

    explicit Iir2Filter(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& PeakingDescriptor();
    static core::PlugInDescriptor& LowShelfDescriptor();
    static core::PlugInDescriptor& HighShelfDescriptor();
    static core::PlugInDescriptor& LowPassDescriptor();
    static core::PlugInDescriptor& HighPassDescriptor();
    static core::PlugInDescriptor& BandPassDescriptor();
    static void SetUpType() {}

    float Attribute(uint32_t index) const { return mSlots[index].mFloat; }
    // Filters the renderer's current buffer into the spare one and swaps them, or leaves it.
    void Process(core::BlockRenderer& renderer);

    Type mType = kPeaking;
    core::AttributeSlot mSlots[3] = {};
    dsp::BiquadState mStates[kMaxChannels] = {};
    dsp::BiquadCoefficients mCoefficients;
    float mLastW = 0.0f;
    float mLastGain = 1.0f;
    float mLastQ = 0.0f;
    float mLastBandwidth = 0.0f;
    uint32_t mActive = 0;

private:
    // Whether the block is filtered; redesigns when needed.
    bool Prepare(float sampleRate);
    void ResetStates();
};

} // namespace tz::audio::plugins

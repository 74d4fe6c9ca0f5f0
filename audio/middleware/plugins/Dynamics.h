#pragma once
// Compressor1 and Limiter1: the dynamics gain core driven by threshold (dB), ratio, attack,
// release and channel-mode attributes. Above a 20 dB threshold (or at a ratio of 1 or less
// for the compressor) they pass the signal unchanged with the core cleared; they also stand
// aside while the System has no sample rate yet.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/DynamicsCore.h"

#include <cstdint>

namespace tz::audio::plugins {

class Dynamics final : public core::PlugIn
{
public:
    // Compressor1's attribute order; Limiter1 has threshold, release time and channel mode.
    enum CompressorAttribute : uint32_t
    {
        ATTRIBUTE_SETTHRESHOLD = 0,
        ATTRIBUTE_SETRATIO = 1,
        ATTRIBUTE_SETATTACKTIME = 2,
        ATTRIBUTE_SETRELEASETIME = 3,
        ATTRIBUTE_SETCHANNELMODE = 4,
    };
    enum LimiterAttribute : uint32_t
    {
        LIMITER_SETTHRESHOLD = 0,
        LIMITER_SETRELEASETIME = 1,
        LIMITER_SETCHANNELMODE = 2,
    };
    enum ChannelMode : uint32_t
    {
        CHANNELMODE_INDEPENDENT = 0,
        CHANNELMODE_GROUPED = 1,
    };
    static constexpr uint32_t kAttributes = 5;

    explicit Dynamics(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& CompressorDescriptor();
    static core::PlugInDescriptor& LimiterDescriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer);

    bool mLimiter = false;
    bool mBypassed = true;
    core::AttributeSlot mSlots[kAttributes] = {};
    float mApplied[kAttributes] = {}; // the attribute values the core was configured from
    float mAppliedRate = 0.0f;
    dsp::DynamicsCore mCore;
};

} // namespace tz::audio::plugins

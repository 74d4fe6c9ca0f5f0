// "RingModulator" ('Rmd0'): multiplies the signal by a sine of frequency slot 0 (Hz), mixed by
// the wet mix of slot 1 (1 at start). Slots 2 to 13 have no effect. The phase is 16.16 over a
// 4096-entry float table and is kept from block to block; at frequency 0 the block passes.
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

namespace Audio::Plugins
{

class RingModulator final : public PluginInstance
{
public:
    static constexpr uint32_t kParameterCount = 14;
    static const PluginDescriptor kDescriptor;

    // One period of a sine in 4096 entries.
    static const float* SineTable();

    bool Initialize();
    void Process(BlockContext& block);
    uint32_t Phase() const { return mPhase; }

private:
    PluginParameterSlot mSlots[kParameterCount];
    uint32_t mPhase = 0;
};

} // namespace Audio::Plugins

// "BitCrusher" ('Btc0'): reduces samples to the upper bits of a 16-bit word. Parameter 0 is the
// bit depth (0 to 16, starting at 16, where the block passes untouched), parameter 1 the mix
// of the crushed signal (0 to 1, starting at 0). Samples beyond [-1, 1] are clamped to the
// 16-bit range before the mask, never wrapped.
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

namespace Audio::Plugins
{

class BitCrusher final : public PluginInstance
{
public:
    static constexpr uint32_t kParameterCount = 2;
    static const PluginDescriptor kDescriptor;

    bool Initialize();
    void Process(BlockContext& block);
    // One sample at the given depth (0 to 15) and mix.
    static float Crush(float x, int32_t bits, float mix);

    PluginParameterSlot mSlots[kParameterCount];
};

} // namespace Audio::Plugins

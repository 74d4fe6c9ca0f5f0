// "Chorus" ('Chr0'): per channel (up to six) a feedback delay line whose read tap an LFO sweeps
// by up to `depth` samples. Five parameters per channel: mix, delay (s), feedback, LFO
// frequency (Hz), LFO depth (samples). The LFO is a 16.16 phase over a 4096-entry sine table of
// 16.16 values. A delay line is made on the first block that needs it and made again (empty)
// when its length changes; a length beyond 32 bits passes the channel through instead.
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

namespace Audio::Plugins
{

class Chorus final : public PluginInstance
{
public:
    static constexpr uint32_t kChannels = 6;
    static constexpr uint32_t kParameterCount = 30;
    static constexpr uint32_t kStartPhase = 0x0C000000;
    static const PluginDescriptor kDescriptor;

    // Entry k: floor(65536 x sin(2 pi k / 4096)).
    static const int32_t* SineTable();

    ~Chorus() override;
    bool Initialize();
    void Process(BlockContext& block);

    struct Line
    {
        float* mBuffer = nullptr;
        uint32_t mWrite = 0;
        uint32_t mRead = 0;
        uint32_t mLength = 0;
        uint32_t mPhase = 0;
    };
    const Line& LineOf(uint32_t channel) const { return mLines[channel]; }
    float LastTail() const { return mLastTail; }

private:
    void ProcessChannel(BlockContext& block, uint32_t channel);

    Line mLines[kChannels];
    PluginParameterSlot mSlots[kParameterCount];
    float mLastTail = 0.0f;
};

} // namespace Audio::Plugins

// "Stereo Delay" ('Dly0'): per channel (up to six) a feedback delay of whole samples. Slot 0 is
// the mix; channel k has its delay (0 to 60 s) in slot 2k+1 and its feedback in slot 2k+2. The
// echo comes exactly trunc(delay x rate x rate factor) samples after the input.
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

namespace Audio::Plugins
{

class StereoDelay final : public PluginInstance
{
public:
    static constexpr uint32_t kChannels = 6;
    static constexpr uint32_t kParameterCount = 13;
    static const PluginDescriptor kDescriptor;

    ~StereoDelay() override;
    bool Initialize();
    void Process(BlockContext& block);

    struct Line
    {
        float* mBuffer = nullptr;
        uint32_t mPosition = 0;
        uint32_t mLength = 0;
    };
    const Line& LineOf(uint32_t channel) const { return mLines[channel]; }
    float LastTail() const { return mLastTail; }

private:
    Line mLines[kChannels];
    PluginParameterSlot mSlots[kParameterCount];
    float mLastTail = 0.0f;
};

// The samples a feedback delay sounds on after its input ends: until the feedback has decayed
// to 1 % (ln 0.01 / ln g x delay x rate). Delays clamped into [0, maxDelay], feedback into
// [0, 0.999]; 0 when the largest delay is 0.
float DelayTail(const float* delays, const float* feedbacks, uint32_t count, float maxDelay, double rate);

} // namespace Audio::Plugins

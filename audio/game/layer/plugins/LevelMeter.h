// "VuMeter1" ('VuM1'): RMS and peak levels per output channel over windows of 10 ms. It
// publishes 18 values (RMS, running peak and largest peak of front left, centre, front right,
// rear left, rear right and LFE) and measures only while its input 18 is non-zero. A block that
// was not measured reads 0 for RMS and running peaks; the largest peaks stay until a reset.
// Any command queues a reset for the mixing thread.
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

namespace Audio::Plugins
{

class LevelMeter final : public PluginInstance
{
public:
    static constexpr uint32_t kParameterCount = 19;
    static constexpr uint32_t kEnable = 18;
    static constexpr uint32_t kMaxChannels = 6;
    static const PluginDescriptor kDescriptor;

    bool Initialize();
    void Shutdown() override;
    int32_t Command(uint32_t kind, const void* arguments) override;
    void Process(BlockContext& block);
    uint32_t WindowLength() const { return mWindow; }
    // The parameter positions (0 front left ... 5 LFE) of the channels of a layout.
    static const uint8_t* Positions(uint32_t channels);

private:
    static void BlockCallback(void* meter);
    static void Reset(void* meter);
    void Measure(BlockContext& block, uint32_t channels);
    void Publish(uint32_t channels);
    void ComputeWindow();

    PluginParameterSlot mSlots[kParameterCount];
    uint32_t mWindow = 0;
    uint32_t mCounter = 0;
    struct Channel
    {
        double mSum = 0.0;
        float mPeak = 0.0f;
        float mLargest = 0.0f;
        float mRms = 0.0f;
        float mPublishedPeak = 0.0f;
    };
    Channel mChannels[kMaxChannels];
    bool mPublished = false;
    bool mCallbackRegistered = false;
    tz::audio::core::BlockCallback mCallback;
};

} // namespace Audio::Plugins

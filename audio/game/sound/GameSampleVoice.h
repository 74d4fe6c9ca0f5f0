// Sound::cSampleVoice: the game's sample voice. It plays as the audio layer's sample voice and
// adds a level reading from a "VuM1" meter in its chain (measuring only while the listener is
// nearer than a threshold) and a distance attenuation that follows the template's
// "attenuation" curve between the minimum and maximum distance.
#pragma once

#include "audio/game/sound/ClassPool.h"

#include "audio/game/layer/SampleVoice.h"

namespace tz::audio::core
{
class PluginRef;
}

namespace Sound
{

class cSampleVoice : public Audio::SampleVoice
{
public:
    // Blocks of exactly this class's size come from its pool; `new` gives null when the pool
    // cannot grow.
    QM_SOUND_POOLED(cSampleVoice)

    static constexpr uint32_t kMeterThreshold = 0x913E6B64; // metering distance threshold
    static constexpr uint32_t kLevel = 0x6FA19F04;          // the level reading
    static constexpr uint32_t kMeterEnable = 18;
    // The meter's running RMS values: front left, centre, front right.
    static constexpr uint32_t kRmsLeft = 0, kRmsCentre = 1, kRmsRight = 2;

    explicit cSampleVoice(Audio::AudioSystem& system) : Audio::SampleVoice(system) {}

    // The threshold; any other id as the sample voice.
    bool SetFloat(uint32_t id, float value, bool defer) override;
    // The level: a one-channel sample's centre RMS, else the mean of left and right; without a
    // meter the output stays as it was. Any other id as the sample voice.
    bool GetFloat(uint32_t id, float& out) override;
    // 1 below the minimum distance or without rolloff, 0 beyond the maximum, else the curve at
    // (d - min) / (max - min); the curve at 0 when the two distances are equal.
    float Attenuation(float distance, float rolloff, float minDistance, float maxDistance) override;
    bool BuildChain() override;
    void TearDownChain() override;
    // With a meter: it measures while the distance is below the threshold.
    void OnDistance(float distance) override;

    float MeterThreshold() const { return mThreshold; }

protected:
    tz::audio::core::PluginRef* mMeter = nullptr;
    float mThreshold = 0.0f;
};

} // namespace Sound

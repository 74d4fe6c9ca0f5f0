/*
 * Extends the base sample voice with a level meter and a curve-driven distance attenuation,
 * passing ids it does not handle to the base. BuildChain finds the meter in the finished chain,
 * OnDistance switches it on or off, GetFloat reads it and TearDownChain forgets it; without a
 * meter these calls do nothing to the core.
 */
#include "audio/game/sound/GameSampleVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/middleware/interface/AudioCoreInterface.h"

namespace Sound
{

namespace
{
constexpr uint32_t kMeterTag = tz::audio::core::MakeTag("VuM1");
}

bool cSampleVoice::SetFloat(uint32_t id, float value, bool defer)
{
    if (id != kMeterThreshold)
        return Audio::SampleVoice::SetFloat(id, value, defer);
    // Only stored; the meter follows at the next OnDistance. The initial 0 keeps it off for any
    // distance of 0 or more.
    mThreshold = value;
    return true;
}

bool cSampleVoice::GetFloat(uint32_t id, float& out)
{
    if (id != kLevel)
        return Audio::SampleVoice::GetFloat(id, out);
    tz::audio::core::IAudioCore* core = System().GetCore();
    // Still true without a meter, so callers should initialise the output.
    if (mMeter == nullptr || core == nullptr)
        return true;
    Audio::CoreLock lock(core);
    float left = 0.0f, right = 0.0f;
    if (Channels() == 1)
        core->GetPluginParameter(mMeter, kRmsCentre, out);
    else if (core->GetPluginParameter(mMeter, kRmsLeft, left) && core->GetPluginParameter(mMeter, kRmsRight, right))
        out = (left + right) * 0.5f;
    return true;
}

float cSampleVoice::Attenuation(float distance, float rolloff, float minDistance, float maxDistance)
{
    if (distance < minDistance || rolloff == 0.0f)
        return 1.0f;
    if (distance > maxDistance)
        return 0.0f;
    // With distances 10 and 50, a sound at 20 reads the curve at 10 / 40 = 0.25. The test below
    // avoids dividing by zero. Rolloff acts only as a switch.
    const float span = maxDistance - minDistance;
    return AttenuationCurve().Evaluate(span > 0.0f ? (distance - minDistance) / span : 0.0f);
}

bool cSampleVoice::BuildChain()
{
    const bool built = Audio::SampleVoice::BuildChain();
    mMeter = Chain().FindPluginByTag(kMeterTag);
    return built;
}

void cSampleVoice::TearDownChain()
{
    // The pointer is borrowed from the chain, so it is cleared before the base takes the chain
    // down.
    mMeter = nullptr;
    Audio::SampleVoice::TearDownChain();
}

void cSampleVoice::OnDistance(float distance)
{
    tz::audio::core::IAudioCore* core = System().GetCore();
    if (mMeter == nullptr || core == nullptr)
        return;
    Audio::CoreLock lock(core);
    core->SetPluginParameter(mMeter, kMeterEnable, distance < mThreshold ? 1.0f : 0.0f);
}

} // namespace Sound

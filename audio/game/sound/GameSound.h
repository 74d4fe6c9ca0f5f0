// Sound::cGameSound: every sound of the game sound system. It belongs to the sound context
// current when it started: when the game moves to another context a one-shot ends silently
// and a loop pauses (in a sixth pause context) until its context returns, unless its template
// says "ignorecontext". A template may turn immediate stops into fades, shapes the distance
// attenuation with its "attenuation" curve, and may map two game values to pitch, gain and
// time-invariant pitch through curves.
#pragma once

#include "audio/game/sound/ClassPool.h"

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/Sound.h"

#include <cstdint>

namespace Sound
{

class cGameSound final : public Audio::Sound
{
public:
    // Blocks of exactly this class's size come from its pool; `new` gives null when the pool
    // cannot grow.
    QM_SOUND_POOLED(cGameSound)

    static constexpr int32_t kContextPause = 5;
    static constexpr uint32_t kIgnoreContext = 0x771119F4;   // "ignorecontext"
    static constexpr uint32_t kNoImmediateStop = 0x06DBB22A;
    static constexpr uint32_t kAttenuation = 0x1E4DB1EB;     // "attenuation"
    static constexpr uint32_t kSizeCurve = 0x64B25F16;       // size -> time-invariant pitch
    static constexpr uint32_t kPitchCurve = 0xBC2614D9;      // parameter -> pitch
    static constexpr uint32_t kGainCurve = 0xF70E571C;       // parameter -> gain
    static constexpr uint32_t kSizeValue = 0x039F9E0F;       // the creature size the game sends
    static constexpr uint32_t kParameterValue = 0x039FB000;
    static constexpr uint32_t kTimeInvariantPitch = 0x82BEAFE0;
    static constexpr uint32_t kGain = 0x25DF0108, kPitch = 0x71BC3009;
    static constexpr uint32_t kContextReason = 3; // the end of a one-shot left behind

    // `context` is the sound system's current sound context, read at play and every frame.
    cGameSound(Audio::AudioSystem& system, const int32_t* context) : Audio::Sound(system), mContext(context) {}

    bool Acquire() override;
    bool Play(double startTime) override;
    bool Stop(uint32_t reason, bool immediate) override;
    bool LoadTemplate() override;
    void PushToVoice() override;
    void SetFloat(uint32_t id, float value, uint32_t flag) override;
    void UpdateFrame(float step, bool force) override;
    // 1 nearer than the minimum (after dividing by a scale other than 1; 0 counts as 1) or
    // without rolloff, 0 beyond the maximum, else the attenuation curve at
    // (d - min) / (max - min), or at 0 when the two are equal.
    float AttenuationCurve(float distance, float rolloff, float minDistance, float maxDistance,
                           float scale) const override;

    int32_t StartContext() const { return mStartContext; }
    bool IgnoresContext() const { return mIgnoreContext; }

private:
    ~cGameSound() override = default;
    int32_t CurrentContext() const { return mContext ? *mContext : 0; }

    const int32_t* mContext;
    Audio::Curve mSizeCurve, mAttenuationCurve, mPitchCurve, mGainCurve;
    bool mHasSizeCurve = false, mHasPitchCurve = false, mHasGainCurve = false;
    int32_t mStartContext = 0;
    bool mIgnoreContext = false;
    bool mNoImmediateStop = false;
};

} // namespace Sound

/*
 * Carries one sound through its life and ties it to the sound context read through mContext.
 * LoadTemplate sets the flags and curves that the later calls read, and Play records the starting
 * context. UpdateFrame then compares that record with the current context each frame and pauses,
 * resumes or ends the sound.
 */
#include "audio/game/sound/GameSound.h"

#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/Voice.h"

namespace Sound
{

bool cGameSound::Acquire()
{
    // Pause contexts count from zero, so index 5 needs a count of 6 before UpdateFrame may use it.
    Pauses().SetCount(kContextPause + 1);
    return Audio::Sound::Acquire();
}

bool cGameSound::Play(double startTime)
{
    mStartContext = CurrentContext();
    return Audio::Sound::Play(startTime);
}

bool cGameSound::Stop(uint32_t reason, bool immediate)
{
    return Audio::Sound::Stop(reason, immediate && !mNoImmediateStop);
}

bool cGameSound::LoadTemplate()
{
    const bool loaded = Audio::Sound::LoadTemplate();
    const Audio::IPropertyList* list = PropertySource();
    // Cleared first, so a template without these properties, or no list, does not keep the values
    // of an earlier load.
    mIgnoreContext = mNoImmediateStop = false;
    if (list)
    {
        list->GetBool(kIgnoreContext, mIgnoreContext);
        list->GetBool(kNoImmediateStop, mNoImmediateStop);
    }
    mAttenuationCurve.LoadFromProperty(list, kAttenuation);
    const auto optional = [&](Audio::Curve& curve, uint32_t id) {
        // False for a missing list, value or failed load; PushToVoice then skips that curve.
        return list != nullptr && list->HasValue(id) && curve.LoadFromProperty(list, id);
    };
    mHasSizeCurve = optional(mSizeCurve, kSizeCurve);
    mHasPitchCurve = optional(mPitchCurve, kPitchCurve);
    mHasGainCurve = optional(mGainCurve, kGainCurve);
    return loaded;
}

void cGameSound::PushToVoice()
{
    Audio::Sound::PushToVoice();
    float value = 0.0f;
    if (mHasSizeCurve && Voice() != nullptr && GetFloat(kSizeValue, value))
        Voice()->SetFloat(kTimeInvariantPitch, mSizeCurve.Evaluate(value), false);
    if (GetFloat(kParameterValue, value))
    {
        if (mHasPitchCurve)
            SetFloatValue(kPitch, mPitchCurve.Evaluate(value));
        if (mHasGainCurve)
            SetFloatValue(kGain, mGainCurve.Evaluate(value));
    }
}

void cGameSound::SetFloat(uint32_t id, float value, uint32_t flag)
{
    if (id == kIgnoreContext)
        mIgnoreContext = value != 0.0f;
    else
        Audio::Sound::SetFloat(id, value, flag);
}

void cGameSound::UpdateFrame(float step, bool force)
{
    Audio::Sound::UpdateFrame(step, force);
    if (!(Flags() & kStarted) || (Flags() & kFinished))
        return;
    if (CurrentContext() == mStartContext || mIgnoreContext)
    {
        if (IsLooped() && Pauses().IsPaused(kContextPause))
            PauseContext(false, kContextPause, -1.0f, true);
    }
    else if (!IsLooped())
    {
        // Gain goes to zero before the end, so the one-shot is not heard finishing.
        SetFloatValue(kGain, 0.0f);
        Finish(kContextReason, true);
    }
    else if (!Pauses().IsPaused(kContextPause))
        PauseContext(true, kContextPause, 0.0f, true);
}

float cGameSound::AttenuationCurve(float distance, float rolloff, float minDistance, float maxDistance,
                                   float scale) const
{
    // With distance 30, scale 2, minimum 5 and maximum 25, the distance becomes 15 and the curve
    // is read at (15 - 5) / 20 = 0.5.
    if (scale != 1.0f && scale != 0.0f)
        distance /= scale;
    if (distance < minDistance || rolloff == 0.0f)
        return 1.0f;
    if (distance > maxDistance)
        return 0.0f;
    const float span = maxDistance - minDistance;
    return mAttenuationCurve.Evaluate(span > 0.0f ? (distance - minDistance) / span : 0.0f);
}

} // namespace Sound

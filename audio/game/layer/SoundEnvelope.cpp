/*
 * Turns stage, pause and gain settings into numbers, one update at a time. An envelope's time and
 * its value are separate steps: Advance only moves the clock and the stage, and Evaluate computes
 * the level and stores it, so a decay or fade-out entered before Evaluate has run begins at the
 * older value. The pause counters keep a total equal to the sum of their contexts, while the ramp
 * and the slew limit how fast a gain may change.
 */
#include "audio/game/layer/SoundEnvelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Audio
{

namespace
{

constexpr float kTiny = 1e-12f;

} // namespace

void SoundEnvelope::Start(uint32_t stage)
{
    mStage = std::min<uint32_t>(stage, kStages);
    mTime = 0.0f;
    mActive = true;
    if (mStage == 3)
        mDecayStart = mValue;
    else if (mStage == 5)
        mReleaseStart = mValue;
}

void SoundEnvelope::Advance(float step)
{
    if (!mActive || !(mStage == 1 || mStage == 2 || mStage == 3 || mStage == 5))
        return;
    mTime += step;
    // The time restarts at 0 after a change, and 0 is not greater than 0, so a stage of zero
    // length still lasts until the next positive step.
    while (mStage < kStages && mStage != 4 && mTime > mDurations[mStage])
    {
        // A ramp that begins starts from the value last evaluated.
        ++mStage;
        mTime = 0.0f;
        if (mStage == 3)
            mDecayStart = mValue;
        else if (mStage == 5)
            mReleaseStart = mValue;
    }
}

float SoundEnvelope::Evaluate()
{
    float start = 0.0f, end = 1.0f;
    switch (mStage)
    {
    case 0:
    case 2:
        return mValue = 1.0f;
    case 4:
        return mValue = mSustain;
    case 1:
        break;
    case 3:
        start = mDecayStart;
        end = mSustain;
        if (end == 0.0f && start < kTiny)
            start = 0.0f;
        break;
    case 5:
        start = mReleaseStart < kTiny ? 0.0f : mReleaseStart;
        end = 0.0f;
        break;
    default:
        return mValue = 0.0f;
    }
    const float duration = mDurations[mStage];
    // A fade-out from 0.6 over 2 seconds gives (0 - 0.6) * 0.5 / 2 + 0.6 = 0.45 after 0.5 seconds;
    // a zero duration takes the end value and avoids the division.
    mValue = duration != 0.0f ? (end - start) * mTime / duration + start : end;
    return mValue;
}

bool PauseCounters::Pause(int32_t context, bool force)
{
    if (context < 0 || context >= mCount)
        return false;
    // Forced pauses nest, and each one needs its own Resume.
    if (!force && mCounters[context] != 0)
        return false;
    ++mCounters[context];
    ++mTotal;
    return true;
}

bool PauseCounters::Resume(int32_t context)
{
    if (context < 0 || context >= mCount || mCounters[context] == 0)
        return false;
    --mCounters[context];
    --mTotal;
    return true;
}

bool PauseCounters::IsPaused(int32_t context) const
{
    if (context < 0 || context >= mCount)
        return mTotal != 0;
    return mCounters[context] != 0;
}

bool PauseCounters::IsPausedElsewhere(int32_t context) const
{
    const uint32_t own = context >= 0 && context < mCount ? mCounters[context] : 0;
    return mTotal > own;
}

void PauseCounters::Clear()
{
    for (uint8_t& counter : mCounters)
        counter = 0;
    mTotal = 0;
}

void PauseRamp::SetTarget(float target, float fade)
{
    mTarget = target;
    // The rate spans the remaining distance: from 1 to 0 with a fade of 0.5 it is 2 per second, so
    // a step of 0.1 moves 0.2.
    if (fade != 0.0f && std::fabs(target - mCurrent) >= 1e-6f)
        mRate = std::fabs(target - mCurrent) / fade;
    else
        mCurrent = target;
}

void PauseRamp::Advance(float step)
{
    if (mCurrent == mTarget)
        return;
    const float move = mRate * step;
    if (mCurrent < mTarget)
        mCurrent = std::min(mTarget, mCurrent + move);
    else
        mCurrent = std::max(mTarget, mCurrent - move);
}

float SlewGain(float last, float target, float slew)
{
    if (slew <= 0.0f || last < 0.0f)
        return target;
    return std::clamp(target, last - slew, last + slew);
}

} // namespace Audio

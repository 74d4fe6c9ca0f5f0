/*
 * Turns elapsed time into particle births. Emit uses up any pending delay, then hands the rest of
 * the time step to one of three mode functions, which advance the shared clock and call the sink.
 * Clock and loop index count loops, not seconds, so times are multiplied by the rate going in and
 * by the period coming out. A loop delay that outlasts the call is left in mDelay for the next
 * Emit. Restart resets the place in the loops but not the rate, which SetLoopPeriod sets.
 */
#include "effects/components/EmissionClock.h"

#include "effects/core/EffectMaths.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// ceil(first rate key x multiplier), kept to a sane count.
int32_t BurstSize(const EmissionSettings& settings, float multiplier)
{
    const float first = settings.mRateCurve && !settings.mRateCurve->empty() ? (*settings.mRateCurve)[0] : 0.0f;
    const float n = std::ceil(first * multiplier);
    // Capped before the cast, because a float too large for int32_t has no defined conversion. Key
    // 2.5 x 1.5 = 3.75 gives 4; a NaN fails the test and gives 0.
    return n > 0.0f ? int32_t(std::min(n, 1.0e6f)) : 0;
}

} // namespace

void cEmissionClock::SetLoopPeriod(float period)
{
    mRate = 1.0 / std::max(double(period), double(kMinimumLoopPeriod));
}

void cEmissionClock::Restart(const float startDelay[2], const float loopDelay[2])
{
    mClock = 0.0;
    mLoopIndex = 0;
    mRemainder = 0.0f;
    if (startDelay[0] >= 0.0f)
        mDelay = RandomBetween(startDelay[0], startDelay[1]);
    else if (loopDelay[0] >= 0.0f)
        mDelay = RandomBetween(loopDelay[0], loopDelay[1]);
    else
        mDelay = 0.0f;
}

void cEmissionClock::Emit(float dt, float rate, const EmissionSettings& settings, IEmissionSink& sink)
{
    if (mDelay > 0.0f) {
        mDelay -= dt;
        if (mDelay > 0.0f)
            return;
        // The overshoot is the time left to emit in: delay 0.05 and dt 0.08 leave dt 0.03.
        dt = -mDelay;
        mDelay = 0.0f;
    }
    if (settings.mPreroll > 0.01f)
        dt = std::min(dt, settings.mPreroll - 0.01f);
    if (settings.mMode == EmissionSettings::kMaintain)
        EmitMaintain(dt, rate, settings, sink);
    else if (settings.mMode == EmissionSettings::kInject)
        EmitInject(dt, rate, settings, sink);
    else
        EmitRate(dt, rate, settings, sink);
}

void cEmissionClock::EmitRate(float dt, float r, const EmissionSettings& settings, IEmissionSink& sink)
{
    if (!(dt > 0.0f))
        return;
    const double period = 1.0 / mRate;
    float remaining = dt;
    while (remaining > 0.0f) {
        float step = std::min(remaining, kStep);
        mClock += mRate * step;
        bool delayFollows = false;
        if (mClock >= double(mLoopIndex) + 1.0) {
            ++mLoopIndex;
            if (settings.mKillAtLoop)
                sink.KillAll();
            if (settings.mLoopCount != 0 && settings.mLoopCount == mLoopIndex) {
                if (!settings.mHoldLastLoop) {
                    if (!settings.mFirstLoopOnly)
                        sink.StopSoftly();
                    return;
                }
                mLoopIndex = settings.mLoopCount - 1;
                // Just under the count, so the curve is sampled at its end and a following step
                // that crosses the boundary is held again.
                mClock = double(settings.mLoopCount) - 0.000001;
            } else if (settings.mLoopDelay[0] >= 0.0f) {
                // Cuts the step at the boundary: with period 1, clock 0.98 and step 0.05 reach
                // 1.03, so 0.03 comes off and 0.02 s is left to emit in.
                step -= float((mClock - mLoopIndex) * period);
                mClock = mLoopIndex;
                delayFollows = true;
            }
        }
        const float perSecond =
            settings.mRateCurve ? SampleCurve(*settings.mRateCurve, float(mClock - mLoopIndex)) : 0.0f;
        const float wanted = perSecond * step * r + mRemainder;
        const float whole = std::floor(std::max(wanted, 0.0f));
        mRemainder = wanted - whole;
        const int32_t n = int32_t(std::min(whole, 1.0e6f));
        // Earlier births have lived longer: with 0.1 s remaining, a step of 1/15 s and n = 2, the
        // ages are 0.1 and about 0.033 less.
        for (int32_t k = 0; k < n; ++k)
            if (!sink.Spawn(remaining - float(k) * step / float(n), k, n, step))
                return;
        remaining -= step;
        if (delayFollows) {
            mDelay = RandomBetween(settings.mLoopDelay[0], settings.mLoopDelay[1]);
            remaining -= mDelay;
            if (remaining < 0.0f) {
                mDelay = -remaining;
                return;
            }
            mDelay = 0.0f;
        }
    }
}

void cEmissionClock::EmitInject(float dt, float multiplier, const EmissionSettings& settings, IEmissionSink& sink)
{
    mClock += dt * mRate;
    if (mClock < mLoopIndex)
        return;
    const int32_t n = BurstSize(settings, multiplier);
    const double period = 1.0 / mRate;
    while (mClock >= mLoopIndex) {
        if (settings.mKillAtLoop)
            sink.KillAll();
        const float s = float((mClock - mLoopIndex) * period);
        // Skips a burst whose particles would have outlived their longest life before this call
        // ends.
        if (settings.mLifeMaximum > s)
            for (int32_t k = 0; k < n; ++k)
                if (!sink.Spawn(s, k, n, 0.0f))
                    return;
        ++mLoopIndex;
        if (settings.mLoopCount != 0 && mLoopIndex >= settings.mLoopCount) {
            if (!settings.mFirstLoopOnly)
                sink.StopSoftly();
            return;
        }
        if (settings.mLoopDelay[0] >= 0.0f) {
            mClock -= double(RandomBetween(settings.mLoopDelay[0], settings.mLoopDelay[1])) * mRate;
            if (mClock < mLoopIndex) {
                // With period 1, clock 0.1 after burst 0 and delay 0.5, the index is 1 and the
                // clock -0.4, so the wait is 1.4 s. Putting the clock on the boundary makes the
                // next burst due as soon as that wait ends.
                mDelay = float((mLoopIndex - mClock) * period);
                mClock = mLoopIndex;
                return;
            }
        }
    }
}

void cEmissionClock::EmitMaintain(float dt, float multiplier, const EmissionSettings& settings, IEmissionSink& sink)
{
    mClock += dt * mRate;
    if (mClock < mLoopIndex)
        return;
    const int32_t wanted = BurstSize(settings, multiplier);
    // This mode does not advance the loop index, so once the clock has reached it, later calls
    // keep topping up: wanted 10 with 7 alive spawns k = 7 to 9.
    for (int32_t k = sink.LiveCount(); k < wanted; ++k)
        if (!sink.Spawn(dt, k, wanted, 0.0f))
            return;
}

} // namespace Plexa

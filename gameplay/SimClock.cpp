/*
 * Turns performance-counter readings into a shared millisecond wall time and derives each
 * simulation clock's time from it. AdvanceWallTime has to run before cSimClock::Update in a frame,
 * or Update sees no new time. Update works on the difference from the wall time it last saw, so
 * several clocks can follow the one wall time independently. SetServerTime only stores a sample;
 * Sync or ServerToLocal later ties it to local time.
 */
#include "gameplay/SimClock.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cmath>

namespace Gameplay {

namespace {

struct WallTime
{
    uint64_t mMs = 0;
    uint64_t mLastCounter = 0;
    bool mStarted = false;
    bool mStopped = false;
    uint64_t mLastStepMs = 0;
    uint64_t mFrames = 0;
};

WallTime gWallTime;
// Kept outside WallTime because init and reset replace that whole struct, which would otherwise
// clear the fixed step.
uint32_t gFixedStepMs = 0;

} // namespace

uint64_t GetWallTimeMs()
{
    return gWallTime.mMs;
}

void InitGlobalClock()
{
    gWallTime = WallTime{};
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    if (frequency == 0)
        return;
    const uint64_t now = clock.PerformanceCounter();
    gWallTime.mStarted = true;
    // Splitting off whole seconds keeps now * 1000 from overflowing. With frequency 10,000,000 and
    // now 25,000,000 this is 2000 + 500 = 2500 ms.
    gWallTime.mMs = now / frequency * 1000 + now % frequency * 1000 / frequency;
    gWallTime.mLastCounter = now;
}

void StopGlobalClock()
{
    gWallTime.mStopped = true;
    gWallTime.mStarted = false;
    gWallTime.mLastStepMs = 0;
}

uint64_t GetGlobalFrameCount()
{
    return gWallTime.mFrames;
}

void AdvanceWallTime()
{
    if (gWallTime.mStopped)
        return;
    ++gWallTime.mFrames;
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t now = clock.PerformanceCounter();
    const uint64_t frequency = clock.PerformanceFrequency();
    if (gFixedStepMs != 0) {
        // The counter's reading is kept so that the measured steps go on from here when the
        // fixed step is taken off.
        gWallTime.mStarted = frequency != 0;
        gWallTime.mLastCounter = now;
        gWallTime.mMs += gFixedStepMs;
        gWallTime.mLastStepMs = gFixedStepMs;
        return;
    }
    // A counter that went backwards only sets a new starting point, since the unsigned subtraction
    // below would wrap to a huge step. The frame has already been counted.
    if (!gWallTime.mStarted || frequency == 0 || now < gWallTime.mLastCounter) {
        gWallTime.mStarted = frequency != 0;
        gWallTime.mLastCounter = now;
        gWallTime.mLastStepMs = 0;
        return;
    }
    const uint64_t ticks = now - gWallTime.mLastCounter;
    // Whole milliseconds only; the ticks of the partial millisecond stay for the next step.
    if (ticks / frequency >= 1 || ticks * 1000 / frequency >= kMaxFrameStepMs) {
        gWallTime.mMs += kMaxFrameStepMs;
        gWallTime.mLastCounter = now;
        gWallTime.mLastStepMs = kMaxFrameStepMs;
        return;
    }
    const uint64_t ms = ticks * 1000 / frequency;
    gWallTime.mMs += ms;
    // Moves on only by the ticks turned into milliseconds. At 10,000,000 ticks per second, 166,667
    // ticks give 16 ms and advance this by 160,000, leaving 6,667 for the next step.
    gWallTime.mLastCounter += ms * frequency / 1000;
    gWallTime.mLastStepMs = ms;
}

void ResetWallTime()
{
    gWallTime = WallTime{};
}

void SetFixedWallStep(uint32_t ms)
{
    gFixedStepMs = uint32_t(ms > kMaxFrameStepMs ? kMaxFrameStepMs : ms);
}

uint32_t GetFixedWallStep()
{
    return gFixedStepMs;
}

float GetGlobalTimeSeconds()
{
    return float(gWallTime.mLastStepMs) * 0.001f;
}

cSimClock::cSimClock() : mLastWallMs(GetWallTimeMs()) {}

void cSimClock::Update()
{
    const uint64_t now = GetWallTimeMs();
    if (mFrozen) {
        // Following the wall time while frozen keeps the paused period from arriving as one step
        // after the clock resumes.
        mLastWallMs = now;
        mFrameMs = 0;
        mScaledFrameMs = 0.0f;
        return;
    }
    ++mFrameCount;
    uint64_t delta = now >= mLastWallMs ? now - mLastWallMs : 0;
    if (delta > kMaxFrameStepMs)
        delta = kMaxFrameStepMs;
    const float scaled = mTimeScale * float(delta);
    mLastWallMs = now;
    mScaledFrameMs = scaled;
    // At scale 0.5, two 33 ms steps give 16.5 each: the first frame is 16 ms with 0.5 carried, the
    // second 17 ms with nothing left.
    const float total = mFraction + scaled;
    const float whole = std::floor(total);
    mFrameMs = uint32_t(whole);
    mFraction = total - whole;
    mTimeMs += mFrameMs;
}

void cSimClock::SetServerTime(uint64_t serverTimeMs)
{
    if (mFrozen)
        return;
    mLatestServerMs = serverTimeMs;
    mSamplePending = true;
}

void cSimClock::Sync()
{
    if (mFrozen || !mSamplePending)
        return;
    mSamplePending = false;
    if (!mSyncStarted) {
        StartSync();
        return;
    }
    // A repeated or older server time has no elapsed time to divide by.
    if (mLatestServerMs <= mPrevServerMs)
        return;
    const double serverElapsed = double(mLatestServerMs - mPrevServerMs);
    const double localElapsed = double(int64_t(mTimeMs - mPrevLocalMs));
    // A tenth of each new ratio enters the rate, damping jitter. From rate 1.0, 110 local ms over
    // 100 server ms gives 0.11 + 0.9 = 1.01.
    mRate = 0.1 * (localElapsed / serverElapsed) + 0.9 * mRate;
    mPrevServerMs = mLatestServerMs;
    mPrevLocalMs = mTimeMs;
}

void cSimClock::StartSync()
{
    mSyncStarted = true;
    mSamplePending = false;
    // Pairs the sample with the local time at this call, not with the time at which SetServerTime
    // stored it.
    mPrevServerMs = mLatestServerMs;
    mPrevLocalMs = mTimeMs;
    mRate = 1.0;
}

uint64_t cSimClock::ServerToLocal(uint64_t serverTimeMs)
{
    if (serverTimeMs == 0)
        return 0;
    if (mSamplePending && !mSyncStarted)
        StartSync();
    if (!mSyncStarted)
        return serverTimeMs;
    // The signed difference lets times before the anchor map backwards. With server anchor 5000,
    // local anchor 200 and rate 1.0, 4900 gives 100, while 4700 gives -100 and so 0.
    const double offset = double(int64_t(serverTimeMs - mPrevServerMs)) * mRate;
    const double local = double(mPrevLocalMs) + offset;
    return local <= 0.0 ? 0 : uint64_t(std::llround(local));
}

} // namespace Gameplay

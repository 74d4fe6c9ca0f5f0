#include "Core/AxlKernel/time/Stopwatch.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

#include <algorithm>
#include <bit>

namespace Zo::StdC {
namespace {

// Just below one half (0x3EFFFEB0, about 0.49998999): exactly n + 0.5 units reports n.
const float kRoundingHalf = std::bit_cast<float>(uint32_t(0x3EFFFEB0));

} // namespace

Stopwatch::Stopwatch(int32_t units, bool start)
{
    SetUnits(units);
    if (start)
        Start();
}

void Stopwatch::SetUnits(int32_t units)
{
    mUnits = units;
    mMultiplier = 1.0f;
    const TimerValues& values = GetTimerValues();
    switch (units) {
    case kUnitsCycles:
        CalibrateCycleCounter();
        if (values.mCounterFrequency != values.mCycleFrequency)
            mMultiplier = float(values.mCounterFrequency) / float(values.mCycleFrequency);
        break;
    case kUnitsNanoseconds: mMultiplier = values.mNanosecondsPerTick; break;
    case kUnitsMicroseconds: mMultiplier = values.mMicrosecondsPerTick; break;
    case kUnitsMilliseconds: mMultiplier = values.mMillisecondsPerTick; break;
    case kUnitsSeconds: mMultiplier = values.mSecondsPerTick; break;
    case kUnitsMinutes: mMultiplier = values.mMinutesPerTick; break;
    default: break;
    }
}

uint64_t Stopwatch::ReadCounter() const
{
    return mUnits == kUnitsCycles ? Zo::Time::GetTimeStampCounter() : Zo::Time::GetPerformanceCounter();
}

uint64_t Stopwatch::RunningIntervalAt(uint64_t reading) const
{
    // A reading taken before the start (a frame's reading given to a stopwatch restarted
    // since) is an interval of nothing: its one tick.
    const uint64_t delta = reading > mStartCount ? reading - mStartCount : 0;
    const uint64_t overhead = GetTimerValues().mReadOverhead;
    return delta > overhead ? delta - overhead : 1;
}

void Stopwatch::Start()
{
    if (mStartCount == 0)
        mStartCount = ReadCounter();
}

void Stopwatch::Restart()
{
    mStartCount = ReadCounter();
    mElapsedCount = 0;
}

void Stopwatch::Stop()
{
    if (mStartCount != 0)
        StopAt(ReadCounter());
}

uint64_t Stopwatch::GetElapsedTicks() const
{
    return mStartCount != 0 ? GetElapsedTicksAt(ReadCounter()) : mElapsedCount;
}

uint64_t Stopwatch::GetElapsedTicksAt(uint64_t reading) const
{
    return mElapsedCount + (mStartCount != 0 ? RunningIntervalAt(reading) : 0);
}

void Stopwatch::RestartAt(uint64_t reading)
{
    mStartCount = std::max(reading, mStartCount);
    mElapsedCount = 0;
}

void Stopwatch::StopAt(uint64_t reading)
{
    if (mStartCount != 0) {
        mElapsedCount += RunningIntervalAt(reading);
        mStartCount = 0;
    }
}

uint64_t Stopwatch::GetElapsedTime() const
{
    // In double, so that raw tick counts stay exact far beyond 2^24.
    return uint64_t(double(GetElapsedTicks()) * double(mMultiplier) + double(kRoundingHalf));
}

} // namespace Zo::StdC

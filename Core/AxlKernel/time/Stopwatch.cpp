/*
 * Accumulates counter ticks over start and stop intervals and converts them to a unit only when
 * asked. SetUnits picks both the multiplier and the counter that ReadCounter uses, and the
 * constructor calls it first so that a start reads the right counter. The interval arithmetic
 * itself is inline in the header.
 */
#include "Core/AxlKernel/time/Stopwatch.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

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

// An unknown unit keeps the multiplier 1 and so reports raw ticks.
void Stopwatch::SetUnits(int32_t units)
{
    mUnits = units;
    mMultiplier = 1.0f;
    const TimerValues& values = GetTimerValues();
    switch (units) {
    case kUnitsCycles:
        // Must come before the frequencies are read: values is a reference to the shared record,
        // so it shows the cycle frequency this call fills in.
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

void Stopwatch::Start()
{
    // A start count of 0 means stopped, so a second Start keeps the first reading and loses no
    // time.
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
    // A running stopwatch is measured without being stopped; a stopped one needs no counter
    // reading.
    return mStartCount != 0 ? GetElapsedTicksAt(ReadCounter()) : mElapsedCount;
}

// The cast cuts off the fraction after the half is added: 2.6 units become 3.09 and report 3,
// while 2.5 become 2.99 and report 2.
uint64_t Stopwatch::GetElapsedTime() const
{
    // In double, so that raw tick counts stay exact far beyond 2^24.
    return uint64_t(double(GetElapsedTicks()) * double(mMultiplier) + double(kRoundingHalf));
}

} // namespace Zo::StdC

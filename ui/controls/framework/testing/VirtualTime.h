#pragma once
// Virtual time for the framework's tests: a manual clock installed for the fixture's life,
// with the timer calibration measured afresh, so stopwatches made afterwards run on it.

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

namespace Zo::AxlWin::Testing {

struct VirtualTime
{
    VirtualTime() { Zo::StdC::ResetTimerCalibration(); }
    ~VirtualTime() { Zo::StdC::ResetTimerCalibration(); }
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    struct Recalibrate
    {
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } mRecalibrate;
};

// The virtual clock, counting the performance-counter readings taken through it.
class cCountingClock final : public Zo::Time::IClockSource
{
public:
    explicit cCountingClock(Zo::Time::cManualClock& clock) : mClock(clock) {}
    uint32_t TickCount() override { return mClock.TickCount(); }
    uint64_t PerformanceCounter() override
    {
        ++mReadings;
        return mClock.PerformanceCounter();
    }
    uint64_t PerformanceFrequency() override { return mClock.PerformanceFrequency(); }
    uint64_t TimeStampCounter() override { return mClock.TimeStampCounter(); }
    int64_t WallTimeMicroseconds() override { return mClock.WallTimeMicroseconds(); }
    void Sleep(uint32_t milliseconds) override { mClock.Sleep(milliseconds); }

    Zo::Time::cManualClock& mClock;
    int mReadings = 0;
};

} // namespace Zo::AxlWin::Testing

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

} // namespace Zo::AxlWin::Testing

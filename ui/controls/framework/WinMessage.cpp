/*
 * Gives an update its time: the reading it carries, or the performance counter when that is 0.
 */
#include "ui/controls/framework/WinMessage.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::AxlWin {

uint64_t FrameCounterOf(const WinMessage& update)
{
    const uint64_t reading = update.GetUInt64(kUpdateCounterParam);
    return reading != 0 ? reading : Zo::Time::GetPerformanceCounter();
}

} // namespace Zo::AxlWin

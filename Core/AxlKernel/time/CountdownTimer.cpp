#include "Core/AxlKernel/time/CountdownTimer.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cmath>
#include <cstdint>

namespace Zo::StdC {
namespace {

int64_t ToInt64(double value)
{
    // Clamped: a limit beyond the counter's range waits as long as the counter can say.
    if (!(value > -9.2e18))
        return value != value ? 0 : INT64_MIN;
    if (value > 9.2e18)
        return INT64_MAX;
    return int64_t(value);
}

} // namespace

void CountdownTimer::SetTimeLimit(uint32_t limit, bool start)
{
    // Rounded to the nearest integer, ties to even (the default rounding mode).
    const double ticks = mMultiplier > 0 ? std::nearbyint(double(limit) / double(mMultiplier)) : 0.0;
    const int64_t now = int64_t(Zo::Time::GetPerformanceCounter());
    const int64_t span = ToInt64(ticks);
    mDeadline = span > INT64_MAX - now ? INT64_MAX : now + span;
    if (start)
        Start();
}

int64_t CountdownTimer::GetTimeRemaining() const
{
    const int64_t left = int64_t(uint64_t(mDeadline) - Zo::Time::GetPerformanceCounter());
    return ToInt64(std::nearbyint(double(left) * double(mMultiplier)));
}

} // namespace Zo::StdC

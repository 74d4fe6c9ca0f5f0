/*
 * Gives the movie its time and turns that time into a frame number, preferring an attached clock
 * and falling back to a stopwatch counting milliseconds.
 */
#include "sharing/movie/MovieTimer.h"

#include <cmath>

namespace Movie {

MovieTimer::MovieTimer() : mStopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds, false)
{
}

void MovieTimer::Start()
{
    mStopwatch.Start();
}

void MovieTimer::Pause()
{
    mStopwatch.Stop();
}

int64_t MovieTimer::TimeMilliseconds()
{
    if (mpClock != nullptr)
    {
        const int64_t time = mpClock->TimeMilliseconds();
        if (time >= 0)
            return time;
    }
    return static_cast<int64_t>(mStopwatch.GetElapsedTime());
}

uint32_t TargetFrame(int64_t startOffsetMilliseconds, int64_t timeMilliseconds, float framesPerSecond)
{
    // 500 + 500 ms at 29.97 frames per second gives 29.97, so frame 29.
    const double frame = static_cast<double>(startOffsetMilliseconds + timeMilliseconds) * framesPerSecond * 0.001;
    // Written as a negation so that NaN gives 0 too.
    if (!(frame > 0.0))
        return 0;
    if (frame >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(std::trunc(frame));
}

} // namespace Movie

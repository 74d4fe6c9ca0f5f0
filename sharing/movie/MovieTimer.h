#pragma once
// MovieTimer: the movie player's clock. Its time is the attached clock's (the audio output's
// play position) while that reports a time of 0 or more, otherwise the milliseconds its
// stopwatch has run; pausing stops the stopwatch, so a paused interval does not count.

#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>

namespace Movie {

// A clock the movie follows: milliseconds played, or a negative value when it has no time.
class IMovieClock
{
public:
    virtual ~IMovieClock() = default;
    virtual int64_t TimeMilliseconds() = 0;
};

class MovieTimer
{
public:
    MovieTimer();

    void SetClock(IMovieClock* clock) { mpClock = clock; }
    IMovieClock* GetClock() const { return mpClock; }

    // Starts counting (again after Pause); a running timer is unchanged.
    void Start();
    void Pause();
    void Resume() { Start(); }
    bool IsRunning() const { return mStopwatch.IsRunning(); }

    int64_t TimeMilliseconds();

private:
    Zo::StdC::Stopwatch mStopwatch;
    IMovieClock* mpClock = nullptr;
};

// The frame the clock asks for: truncate((start offset + time) x frames per second / 1000);
// times before the start give frame 0.
uint32_t TargetFrame(int64_t startOffsetMilliseconds, int64_t timeMilliseconds, float framesPerSecond);

} // namespace Movie

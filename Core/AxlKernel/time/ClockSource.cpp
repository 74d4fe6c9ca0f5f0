/*
 * Supplies the system clock and the switch that puts another source in its place. Clock() looks up
 * an atomic pointer on each call, and null there stands for the system clock.
 */
#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <ctime>
#include <errno.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Zo::Time {
namespace {

uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

class cSystemClock final : public IClockSource
{
public:
    // Narrowing to 32 bits is what makes the tick count wrap at 2^32.
    uint32_t TickCount() override { return uint32_t(MonotonicNanoseconds() / 1'000'000); }
    // The performance counter counts nanoseconds.
    uint64_t PerformanceCounter() override { return MonotonicNanoseconds(); }
    uint64_t PerformanceFrequency() override { return 1'000'000'000; }
    uint64_t TimeStampCounter() override
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return MonotonicNanoseconds();
#endif
    }
    int64_t WallTimeMicroseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
    }
    void Sleep(uint32_t milliseconds) override
    {
        // The nanosecond part must stay below one second, so 1500 ms becomes 1 s and 500000000 ns.
        // When a signal interrupts it, nanosleep writes the remaining time back to ts and the loop
        // sleeps only that.
        timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1'000'000};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
    }
};

std::atomic<IClockSource*> gClock{nullptr};

} // namespace

IClockSource& SystemClock()
{
    static cSystemClock clock;
    return clock;
}

IClockSource& Clock()
{
    IClockSource* c = gClock.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

// The source is not owned and must outlive its installation. The result is never null, so
// cScopedClock can hand it straight back.
IClockSource* SetClockSource(IClockSource* source)
{
    IClockSource* previous = gClock.exchange(source, std::memory_order_acq_rel);
    return previous ? previous : &SystemClock();
}

// Time only moves forward: from 1000 ms, a request for 500 goes to 500 + 2^32 ms, which
// TickCount() reads as 500. The fraction below a millisecond is kept.
void cManualClock::SetTickCount(uint32_t ms)
{
    const uint64_t nanoseconds = mNanoseconds.load();
    const uint64_t now = nanoseconds / 1'000'000;
    const uint64_t high = now & ~uint64_t(0xFFFFFFFF);
    uint64_t target = high | ms;
    if (target < now)
        target += uint64_t(1) << 32;
    mNanoseconds.store(target * 1'000'000 + nanoseconds % 1'000'000);
}

} // namespace Zo::Time

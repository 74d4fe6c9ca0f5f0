#pragma once
// The one seam through which the program reads its clocks and sleeps. The system
// source reads CLOCK_MONOTONIC and the processor's time-stamp counter; tests install
// a cManualClock and move virtual time themselves.

#include <atomic>
#include <cstdint>

namespace Zo::Time {

class IClockSource
{
public:
    virtual ~IClockSource() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
    virtual uint32_t TickCount() = 0;
    // High-resolution counter and its ticks per second.
    virtual uint64_t PerformanceCounter() = 0;
    virtual uint64_t PerformanceFrequency() = 0;
    // The processor's time-stamp counter (cycle counter).
    virtual uint64_t TimeStampCounter() = 0;
    // Wall-clock time: microseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t WallTimeMicroseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The clock in force: the system clock unless a test installed another.
IClockSource& Clock();
// Installs source (null restores the system clock); returns the previous one.
IClockSource* SetClockSource(IClockSource* source);
IClockSource& SystemClock();

// Shorthands.
inline uint32_t GetTickCount() { return Clock().TickCount(); }
inline uint64_t GetPerformanceCounter() { return Clock().PerformanceCounter(); }
inline uint64_t GetTimeStampCounter() { return Clock().TimeStampCounter(); }
inline void Sleep(uint32_t milliseconds) { Clock().Sleep(milliseconds); }

// Virtual time for tests: every reading is derived from one nanosecond count that only
// Advance and Sleep move. The performance counter runs at 10 MHz, the time-stamp
// counter at 3 GHz. The count is atomic: a test may advance it while another thread
// reads it or sleeps on it.
class cManualClock final : public IClockSource
{
public:
    static constexpr uint64_t kPerformanceFrequency = 10'000'000;
    static constexpr uint64_t kCycleFrequency = 3'000'000'000;

    explicit cManualClock(uint64_t startNanoseconds = 1'000'000'000, int64_t wallMicroseconds = 0)
        : mNanoseconds(startNanoseconds), mWallStart(wallMicroseconds) {}

    void Advance(uint64_t nanoseconds) { mNanoseconds.fetch_add(nanoseconds); }
    void AdvanceMilliseconds(uint64_t ms) { mNanoseconds.fetch_add(ms * 1'000'000); }
    void SetTickCount(uint32_t ms); // moves time so that TickCount() reads ms
    void SetWallTimeMicroseconds(int64_t us) { mWallStart = us - int64_t(Nanoseconds() / 1000); }
    uint64_t Nanoseconds() const { return mNanoseconds.load(); }

    uint32_t TickCount() override { return uint32_t(Nanoseconds() / 1'000'000); }
    uint64_t PerformanceCounter() override { return Nanoseconds() / 100; }
    uint64_t PerformanceFrequency() override { return kPerformanceFrequency; }
    uint64_t TimeStampCounter() override { return Nanoseconds() * 3; }
    int64_t WallTimeMicroseconds() override { return mWallStart + int64_t(Nanoseconds() / 1000); }
    void Sleep(uint32_t milliseconds) override { AdvanceMilliseconds(milliseconds); }

private:
    std::atomic<uint64_t> mNanoseconds;
    std::atomic<int64_t> mWallStart;
};

// Installs a clock for the lifetime of a scope.
class cScopedClock
{
public:
    explicit cScopedClock(IClockSource& source) : mPrevious(SetClockSource(&source)) {}
    ~cScopedClock() { SetClockSource(mPrevious); }
    cScopedClock(const cScopedClock&) = delete;
    cScopedClock& operator=(const cScopedClock&) = delete;

private:
    IClockSource* mPrevious;
};

} // namespace Zo::Time

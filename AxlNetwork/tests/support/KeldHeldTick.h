#pragma once
// A clock whose tick only the test moves; sleeps take real time, since the socket layer's
// threads and the test servers sleep through the same clock.

#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace KeldTest {

class cHeldTick final : public Zo::Time::IClockSource
{
public:
    void AdvanceMilliseconds(uint32_t ms) { mTick += ms; }
    void SetTickCount(uint32_t ms) { mTick = ms; }
    uint32_t TickCount() override { return mTick.load(); }
    uint64_t PerformanceCounter() override { return uint64_t(mTick.load()) * 10000; }
    uint64_t PerformanceFrequency() override { return 10'000'000; }
    uint64_t TimeStampCounter() override { return uint64_t(mTick.load()) * 3'000'000; }
    int64_t WallTimeMicroseconds() override { return int64_t(mTick.load()) * 1000; }
    void Sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

private:
    std::atomic<uint32_t> mTick{5000};
};

} // namespace KeldTest

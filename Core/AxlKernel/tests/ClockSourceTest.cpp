/*
 * Checks that time readings follow the clock in scope: cScopedClock installs a manual clock, and
 * leaving the scope brings the system clock back.
 */
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

namespace {

using Zo::Time::cManualClock;

TEST(ClockSource, ManualClockDrivesEveryReading)
{
    cManualClock clock(0, 5'000'000);
    Zo::Time::cScopedClock scope(clock);
    EXPECT_EQ(Zo::Time::GetTickCount(), 0u);
    // Moves the manual clock instead of waiting. The expected values follow from 250 ms: 10,000
    // counter ticks and 3,000,000 time stamp cycles per millisecond, and 250,000 microseconds of
    // wall time.
    Zo::Time::Sleep(250);
    EXPECT_EQ(Zo::Time::GetTickCount(), 250u);
    EXPECT_EQ(Zo::Time::GetPerformanceCounter(), 2'500'000u);
    EXPECT_EQ(Zo::Time::GetTimeStampCounter(), 750'000'000u);
    EXPECT_EQ(Zo::Time::Clock().WallTimeMicroseconds(), 5'250'000);
}

TEST(ClockSource, TickCountWrapsAt32Bits)
{
    cManualClock clock;
    clock.SetTickCount(0xFFFFFFF0u);
    EXPECT_EQ(clock.TickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits, 0x10, remain.
    clock.AdvanceMilliseconds(0x20);
    EXPECT_EQ(clock.TickCount(), 0x10u);
}

TEST(ClockSource, ScopeRestoresTheSystemClock)
{
    {
        cManualClock clock;
        Zo::Time::cScopedClock scope(clock);
        EXPECT_EQ(&Zo::Time::Clock(), &clock);
    }
    EXPECT_EQ(&Zo::Time::Clock(), &Zo::Time::SystemClock());
    EXPECT_GT(Zo::Time::SystemClock().PerformanceFrequency(), 1u);
}

} // namespace

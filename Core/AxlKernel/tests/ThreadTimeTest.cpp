/*
 * Pins down arithmetic on 32-bit millisecond deadlines, where 0 means do not wait and all ones
 * means for ever. The first test passes the current tick by hand. The second makes deadlines from
 * a manual clock and reads them back through the same clock.
 */
#include "Core/AxlKernel/thread/ThreadTime.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::Thread;

TEST(ThreadTimeTest, DeadlinesCompareBySignedDifferenceAcrossTheWrap)
{
    struct Case
    {
        ThreadTime deadline;
        uint32_t now;
        bool reached;
        uint32_t remaining;
    };
    // In the row that crosses the wrap, 5 - 0xFFFFFFF0 is 21 modulo 2^32, positive when read as
    // signed, so 21 ms remain.
    const Case cases[] = {
        {kThreadTimeNoWait, 12345, true, 0},
        {kThreadTimeInfinite, 12345, false, kThreadTimeInfinite},
        {100, 50, false, 50},
        {100, 100, true, 0},
        {100, 150, true, 0},
        {5, 0xFFFFFFF0u, false, 21},          // deadline after the wrap
        {0xFFFFFFF0u, 5, true, 0},            // deadline before the wrap, now after it
        {0x7FFFFFF0u, 0xFFFFFFF0u, true, 0},  // more than 2^31 ms behind
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsThreadTimeReached(c.deadline, c.now), c.reached) << c.deadline << " at " << c.now;
        EXPECT_EQ(GetThreadTimeRemaining(c.deadline, c.now), c.remaining) << c.deadline << " at " << c.now;
    }
}

TEST(ThreadTimeTest, ComputedDeadlinesAvoidTheSpecialValues)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    clock.SetTickCount(0xFFFFFFF0u);
    EXPECT_EQ(GetThreadTime(16), 1u);                      // would be 0: do not wait
    EXPECT_EQ(GetThreadTime(15), 0xFFFFFFFEu);             // would be -1: for ever
    EXPECT_EQ(GetThreadTime(20), 4u);
    EXPECT_EQ(GetThreadTime(kThreadTimeInfinite), kThreadTimeInfinite);
    // No tick is passed, so both calls read the scoped clock, still at 0xFFFFFFF0.
    EXPECT_FALSE(IsThreadTimeReached(GetThreadTime(20)));
    EXPECT_EQ(GetThreadTimeRemaining(GetThreadTime(20)), 20u);
}

} // namespace

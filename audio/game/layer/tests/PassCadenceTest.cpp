/*
 * Checks when a pass runs, how long the turn then sleeps and which step the pass is given, all on
 * a manual clock. No call hands the cadence that clock: the scoped clock puts it in place, so it
 * is set up before Start. RecordPass stores what each pass receives and moves the same clock on,
 * which is how a pass comes to take time.
 */
#include "audio/game/layer/PassCadence.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

namespace
{

struct Passes
{
    Zo::Time::cManualClock* clock = nullptr;
    uint64_t passMilliseconds = 0; // how long each pass takes
    std::vector<double> times, steps;
};

void RecordPass(void* context, double time, double step)
{
    Passes& passes = *static_cast<Passes*>(context);
    passes.times.push_back(time);
    passes.steps.push_back(step);
    passes.clock->AdvanceMilliseconds(passes.passMilliseconds);
}

} // namespace

TEST(PassCadence, SleepsTheRestOfTwentyMillisecondsAfterEachPass)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    Passes passes;
    passes.clock = &clock;
    PassCadence cadence;
    cadence.Start();

    struct Case
    {
        uint64_t waitedMs, passMs, expectedSleepMs;
        bool runs;
    };
    const Case cases[] = {
        {12, 0, 8, false},  // before 0.02 s no pass runs; it sleeps the remainder
        {0, 25, 20, true},  // (12 + 8 slept) a 25 ms pass: a full 20 ms sleep
        {0, 5, 15, true},   // a 5 ms pass: the remaining 15 ms
        {0, 0, 20, true},   // an instant pass
    };
    // The cases share one cadence and depend on their order: the 8 ms slept in the first complete
    // the 20 ms that let the second run.
    for (const Case& c : cases)
    {
        clock.AdvanceMilliseconds(c.waitedMs);
        passes.passMilliseconds = c.passMs;
        const uint64_t before = clock.Nanoseconds();
        EXPECT_EQ(cadence.Turn(RecordPass, &passes), c.runs);
        EXPECT_EQ(clock.Nanoseconds() - before, (c.passMs + c.expectedSleepMs) * 1'000'000) << c.passMs;
    }
    EXPECT_EQ(PassCadence::SleepMilliseconds(4500), 16u); // 15.5 ms round up
}

TEST(PassCadence, AStallGivesOneStepOfSixtyMilliseconds)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    Passes passes;
    passes.clock = &clock;
    PassCadence cadence;
    cadence.Start();
    clock.AdvanceMilliseconds(1000);
    EXPECT_TRUE(cadence.Turn(RecordPass, &passes));
    clock.AdvanceMilliseconds(10); // 20 slept + 10: 30 ms since the pass
    EXPECT_TRUE(cadence.Turn(RecordPass, &passes));
    ASSERT_EQ(passes.steps.size(), 2u);
    // The step stops at 0.06 although 1 s went by. The accumulated time adds up steps and not
    // clock time: 0.06 + 0.03 = 0.09.
    EXPECT_DOUBLE_EQ(passes.steps[0], 0.06);
    EXPECT_DOUBLE_EQ(passes.times[0], 0.06);
    EXPECT_DOUBLE_EQ(passes.steps[1], 0.03);
    EXPECT_DOUBLE_EQ(passes.times[1], 0.09);
    EXPECT_DOUBLE_EQ(cadence.AccumulatedTime(), 0.09);
}

/*
 * Checks how the gameplay clocks turn a hand-driven performance counter into time: whole
 * milliseconds, the 333 ms cap on a step, time scale, pause, a fixed wall step and the mapping of
 * server time to local time. The fixture puts a manual clock in scope; Wall and WallNs move it and
 * take one wall-time step, which a cSimClock picks up only at its next Update. Wall time is state
 * shared between tests, so SetUp starts it over and TearDown takes off a fixed step. The last test
 * needs no clock and checks the avatar level table.
 */
#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"

#include <gtest/gtest.h>

using Gameplay::cSimClock;

namespace {

class SimClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gameplay::ResetWallTime();
        // The first call after a reset only sets the reading that later steps are measured from.
        // Without it the first Wall of a test would go into that reading and not be counted.
        Gameplay::AdvanceWallTime(); // the starting reading
    }
    // The fixed step is not held by the fixture and would outlast the test; 0 turns it off.
    void TearDown() override { Gameplay::SetFixedWallStep(0); }
    // Virtual time by nanoseconds, then one wall step.
    void WallNs(uint64_t ns)
    {
        mClock.Advance(ns);
        Gameplay::AdvanceWallTime();
    }
    void Wall(uint64_t ms) { WallNs(ms * 1'000'000); }

    // Declared before mScope, which refers to it: members are built in this order and destroyed in
    // reverse, so the scope ends while the clock still exists. Both are in place before SetUp
    // takes its reading.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
};

} // namespace

TEST_F(SimClockTest, WallTimeStepsInWholeMillisecondsCappedAt333)
{
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 0u);
    WallNs(16'500'000); // 16.5 ms: 16, the half stays
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 16u);
    WallNs(600'000); // 0.5 + 0.6 = 1.1 ms
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 17u);
    Wall(1000); // a stall counts 333
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 350u);
    // A step of exactly 333 passes whole: 350 + 333 = 683.
    Wall(333);
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 683u);
    Wall(10); // nothing of the stall is carried
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 693u);
}

TEST_F(SimClockTest, FramesCarryTheirFraction)
{
    cSimClock clock;
    EXPECT_EQ(clock.GetTimeMs(), 0u);
    EXPECT_EQ(clock.GetTimeScale(), 1.0f);
    Wall(16);
    clock.Update();
    EXPECT_EQ(clock.GetFrameCount(), 1u);
    EXPECT_EQ(clock.GetFrameMs(), 16u);
    EXPECT_EQ(clock.GetTimeMs(), 16u);
    EXPECT_FLOAT_EQ(clock.GetTimeSeconds(), 0.016f);

    clock.SetTimeScale(0.5f);
    struct Step
    {
        uint64_t mWallMs;
        uint32_t mFrameMs;
        float mFraction;
        uint64_t mTimeMs;
    };
    // At half speed from 16 ms: 25 gives 12.5, so 12 and 0.5 kept; 25 gives 12.5 + 0.5 = 13; 3
    // gives 1.5, so 1 and 0.5 kept; 1 gives 0.5 + 0.5 = 1. The totals are 28, 41, 42 and 43.
    // Halves are exact in binary, so no rounding blurs the result.
    const Step steps[] = {{25, 12, 0.5f, 28}, {25, 13, 0.0f, 41}, {3, 1, 0.5f, 42}, {1, 1, 0.0f, 43}};
    for (const Step& s : steps) {
        Wall(s.mWallMs);
        clock.Update();
        EXPECT_EQ(clock.GetFrameMs(), s.mFrameMs) << s.mTimeMs;
        EXPECT_FLOAT_EQ(clock.GetFraction(), s.mFraction) << s.mTimeMs;
        EXPECT_EQ(clock.GetTimeMs(), s.mTimeMs);
    }
    clock.SetTimeScale(-3.0f); // taken as 0
    Wall(50);
    clock.Update();
    EXPECT_EQ(clock.GetFrameMs(), 0u);
    EXPECT_EQ(clock.GetTimeMs(), 43u);
}

TEST_F(SimClockTest, AFrameStepIsCappedAt333)
{
    cSimClock clock;
    Wall(400); // 333
    Wall(400); // 333: 666 since the clock last looked
    clock.Update();
    EXPECT_EQ(clock.GetFrameMs(), 333u);
    EXPECT_EQ(clock.GetTimeMs(), 333u);
    // The clock has caught up with the wall time although it counted half of it, so the other 333
    // ms are dropped and not made up in the next frame.
    EXPECT_EQ(clock.GetLastWallTimeMs(), 666u);
}

TEST_F(SimClockTest, AFixedWallStepAdvancesEveryFrameByItWhateverTheCounterRead)
{
    Gameplay::SetFixedWallStep(10);
    cSimClock clock;
    // Frames of 3 ms, 47 ms, a 1 s stall and none at all each count exactly 10 ms.
    const uint64_t measured[] = {3'000'000, 47'000'000, 1'000'000'000, 0};
    uint64_t wall = Gameplay::GetWallTimeMs();
    for (uint64_t ns : measured) {
        WallNs(ns);
        clock.Update();
        wall += 10;
        EXPECT_EQ(Gameplay::GetWallTimeMs(), wall) << ns;
        EXPECT_FLOAT_EQ(Gameplay::GetGlobalTimeSeconds(), 0.01f) << ns;
        EXPECT_EQ(clock.GetFrameMs(), 10u) << ns;
    }
    EXPECT_EQ(clock.GetTimeMs(), 40u);
    // The clock's scale applies to the step: half speed runs 5 ms a frame.
    clock.SetTimeScale(0.5f);
    WallNs(123'000'000);
    clock.Update();
    EXPECT_EQ(clock.GetFrameMs(), 5u);
    EXPECT_EQ(clock.GetTimeMs(), 45u);
    // Taken off, the measured time runs again from the last reading.
    Gameplay::SetFixedWallStep(0);
    Wall(16);
    // The 123 ms frame counted as 10 and its rest is not paid back: only the 16 ms since that
    // reading are added.
    EXPECT_EQ(Gameplay::GetWallTimeMs(), wall + 10 + 16);
}

TEST_F(SimClockTest, APausedClockOnlyFollowsTheWallTime)
{
    cSimClock clock;
    Wall(20);
    clock.Update();
    clock.SetPaused(true);
    Wall(50);
    clock.Update();
    EXPECT_EQ(clock.GetFrameCount(), 1u);
    EXPECT_EQ(clock.GetTimeMs(), 20u);
    EXPECT_EQ(clock.GetFrameMs(), 0u);
    EXPECT_EQ(clock.GetScaledFrameMs(), 0.0f);
    // The wall reading moves on during the pause, 20 + 50 = 70. That is why the next frame is 90 -
    // 70 = 20 and not 70.
    EXPECT_EQ(clock.GetLastWallTimeMs(), 70u);
    clock.SetPaused(false);
    Wall(20);
    clock.Update();
    EXPECT_EQ(clock.GetFrameMs(), 20u) << "the paused time is not made up";
    EXPECT_EQ(clock.GetTimeMs(), 40u);
}

TEST_F(SimClockTest, ServerTimeMapping)
{
    cSimClock clock;
    Wall(100);
    clock.Update(); // local 100
    EXPECT_EQ(clock.ServerToLocal(1234), 1234u) << "no mapping yet";
    clock.Sync(); // no sample: nothing
    EXPECT_FALSE(clock.IsSyncStarted());

    clock.SetServerTime(10000);
    clock.Sync();
    ASSERT_TRUE(clock.IsSyncStarted());
    // Local 100 plus the 500 past the first sample, at the starting rate of 1.
    EXPECT_EQ(clock.ServerToLocal(10500), 600u);
    EXPECT_EQ(clock.ServerToLocal(0), 0u);

    Wall(50);
    clock.Update(); // local 150
    clock.SetServerTime(10100);
    clock.Sync(); // local 50 over server 100: rate 0.1 x 0.5 + 0.9 = 0.95
    EXPECT_DOUBLE_EQ(clock.GetServerRate(), 0.95);
    EXPECT_EQ(clock.ServerToLocal(10200), 245u); // 150 + 100 x 0.95

    clock.SetServerTime(10100); // the same server time again: nothing to divide by
    clock.Sync();
    EXPECT_DOUBLE_EQ(clock.GetServerRate(), 0.95);
    // 150 + (9000 - 10100) x 0.95 is -895, which is held at 0 and does not wrap round.
    EXPECT_EQ(clock.ServerToLocal(9000), 0u); // before the local start: 0

    clock.SetPaused(true);
    clock.SetServerTime(20000);
    clock.SetPaused(false);
    clock.Sync();
    EXPECT_EQ(clock.ServerToLocal(10200), 245u) << "a sample while paused is dropped";
}

TEST_F(SimClockTest, ConvertingAPendingFirstSampleStartsTheMapping)
{
    cSimClock clock;
    Wall(100);
    clock.Update(); // local 100
    clock.SetServerTime(5000);
    EXPECT_FALSE(clock.IsSyncStarted());
    EXPECT_EQ(clock.ServerToLocal(0), 0u) << "0 converts to 0 and starts nothing";
    EXPECT_FALSE(clock.IsSyncStarted());
    // The conversion starts the mapping itself, without a Sync: 100 + 40 = 140.
    EXPECT_EQ(clock.ServerToLocal(5040), 140u); // the mapping starts at (5000, 100)
    EXPECT_TRUE(clock.IsSyncStarted());
}

TEST_F(SimClockTest, GlobalClockCountsFramesAndCapsItsStep)
{
    mClock.AdvanceMilliseconds(7000);
    Gameplay::InitGlobalClock();
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), 0u);
    const uint64_t start = mClock.PerformanceCounter() * 1000 / mClock.PerformanceFrequency();
    EXPECT_GE(start, 7000u);
    EXPECT_EQ(Gameplay::GetGlobalTimeMs64(), start) << "the global time starts at the timer's reading";
    Wall(10);
    Wall(500);
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), 2u);
    // 10 + 333: the 500 ms step is cut as the wall time's is.
    EXPECT_EQ(Gameplay::GetGlobalTimeMs64(), start + 343);
    EXPECT_FLOAT_EQ(Gameplay::GetGlobalTimeSeconds(), 0.333f) << "the last step, not an absolute time";
    Wall(20);
    EXPECT_FLOAT_EQ(Gameplay::GetGlobalTimeSeconds(), 0.02f);

    cSimClock clock; // made at start + 363
    Wall(16);
    clock.Update();
    clock.SetPaused(true);
    Wall(16);
    clock.Update();
    EXPECT_EQ(clock.GetFrameCount(), 1u) << "a paused update is not a frame";
    EXPECT_EQ(clock.GetTimeMs(), 16u);

    Gameplay::StopGlobalClock();
    Wall(50);
    // 343 + 20 + 16 + 16 = 395. Pausing the cSimClock did not hold the global clock, and the 50 ms
    // after the stop add neither time nor a fifth-plus-one frame.
    EXPECT_EQ(Gameplay::GetGlobalTimeMs64(), start + 395) << "a stopped clock does not move";
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), 5u);
}

TEST(GameplayTuning, AvatarLevelTable)
{
    // The tuning is one shared object, so the test resets it before and after to leave no table
    // behind.
    Gameplay::ResetGameplayTuning();
    Gameplay::cGameplayTuning& tuning = Gameplay::GetGameplayTuning();
    // Levels count from 1, so level 1 reads index 0. Level 0 and levels past the table give 0.
    tuning.mAvatarLevelXp = {100.0f, 250.0f};
    EXPECT_EQ(tuning.AvatarLevelXp(1), 100.0f);
    EXPECT_EQ(tuning.AvatarLevelXp(2), 250.0f);
    EXPECT_EQ(tuning.AvatarLevelXp(3), 0.0f);
    EXPECT_EQ(tuning.AvatarLevelXp(0), 0.0f);
    EXPECT_EQ(tuning.AvatarLevelStartXp(1), 0.0f);
    EXPECT_EQ(tuning.AvatarLevelStartXp(2), 100.0f);
    Gameplay::ResetGameplayTuning();
    EXPECT_TRUE(Gameplay::GetGameplayTuning().mAvatarLevelXp.empty());
}

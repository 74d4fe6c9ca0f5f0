// The locomotion controller's frame: motion tracking, the state table, the step rate and the
// advance of the groups.
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;

// Runs the steps of the controller's frame one at a time on a biped, with inputs small enough to
// work out by hand. TrackMotion takes in velocity and turn, the step rate methods turn these into
// cycles per second, StoreStepRate spreads the rate over the groups and AdvanceGait moves their
// phases; UpdateState and AccumulateTrackFactor are tested on their own. Tests either track a
// motion first or write the public fields directly, because the later steps read what is stored
// there. SetUp builds the body afresh for each test, so nothing carries over.
class LocomotionControllerTest : public LocomotionFixture
{
protected:
    void SetUp() override { Build(Biped); }
};

// Neither travel nor turning asks for steps here; the combined rate comes from the base cadence
// alone, which is why it is not zero.
TEST_F(LocomotionControllerTest, StandingStillStepsTwiceASecond)
{
    const float zero[3] = {0, 0, 0};
    mController.TrackMotion(zero, 0);
    EXPECT_EQ(mController.StraightStepRate(*mBody, 1, zero), 0.0f);
    EXPECT_EQ(mController.TurnStepRate(*mBody, 1, 0), 0.0f);
    // max(0.1, 1 / (1/sqrt 2)^2)
    EXPECT_NEAR(mController.ComputeStepRate(*mBody, 1, zero, 0), 2.0f, 1e-5f);
}

TEST_F(LocomotionControllerTest, StraightStepRateFollowsTheReachPerCycle)
{
    // Equal reach along and across makes the ellipse a circle of radius 1, so the direction of
    // travel has no influence.
    for (FootState& foot : mController.feet)
        foot.lateralReach = foot.stepLength = 1.0f;
    LegGroup& g0 = mController.legGroups[0];
    g0.stepGallop = 1;
    g0.dutyFactor = 0.5f;
    const float v[3] = {0, 2, 0};
    const float zero[3] = {0, 0, 0};
    // Written directly to bypass TrackMotion. The base cadence at this speed is about 0.136, so
    // the straight rate of 1 decides the result.
    mController.velocity[1] = 2;
    // reach 1 over a stance share of 0.5 is 2 per cycle; speed 2 takes one cycle a second,
    // above the base cadence 1 / (1/sqrt 2 + 2)^2.
    EXPECT_NEAR(mController.StraightStepRate(*mBody, 1, zero), 1.0f, 1e-5f);
    EXPECT_NEAR(mController.ComputeStepRate(*mBody, 1, zero, 0), 1.0f, 1e-5f);
    (void)v;
    // Accelerating forward at 4 from speed 5: e = 0.25, m = 0.05 (1 - ease(0.2)) = 0.047104.
    mController.velocity[1] = 5;
    const float a[3] = {0, 4, 0};
    // Here ease(0.2) is 6 * 0.2^5 - 15 * 0.2^4 + 10 * 0.2^3 = 0.05792, which gives the 0.047104,
    // and the expected factor equals 1 + 4 * 0.047104.
    EXPECT_NEAR(mController.AccelerationStrideFactor(a), 1.188416f, 1e-5f);
}

TEST_F(LocomotionControllerTest, SlowGroupsTakeNoStride)
{
    mController.legGroups.resize(2);
    // At a rate of 1.5 this ratio gives a frequency of 0.00075. Dividing the speed of 3 by that
    // would make a stride of 4000, so such a group gets zero stride and zero turn instead.
    mController.legGroups[1].stepRatio = 0.0005f;
    const float v[3] = {0, 3, 0};
    // The motion has to be tracked before the rate is stored, because stride and turn per cycle
    // are the tracked values divided by the frequency: 3 / 1.5 = 2 and 0.6 / 1.5 = 0.4.
    mController.TrackMotion(v, 0.6f);
    mController.StoreStepRate(1.5f);
    const LegGroup& fast = mController.legGroups[0];
    const LegGroup& slow = mController.legGroups[1];
    EXPECT_FLOAT_EQ(fast.frequency, 1.5f);
    EXPECT_FLOAT_EQ(fast.stride[1], 2.0f);
    EXPECT_FLOAT_EQ(fast.turnPerCycle, 0.4f);
    EXPECT_FLOAT_EQ(slow.frequency, 0.00075f);
    EXPECT_EQ(slow.stride[0], 0.0f);
    EXPECT_EQ(slow.stride[1], 0.0f);
    EXPECT_EQ(slow.turnPerCycle, 0.0f);
    EXPECT_FLOAT_EQ(mController.previousStepRate, 1.0f);
}

TEST_F(LocomotionControllerTest, NoTimeLeavesWeightsAndPhasesAlone)
{
    LegGroup& g = mController.legGroups[0];
    g.phase = 0.3f;
    g.movingWeight = 0.25f;
    g.frequency = 2;
    const float v[3] = {0.6f, 0, 0};
    mController.TrackMotion(v, 0);
    mController.AdvanceGait(0);
    // Compared exactly: a step of no time must not disturb phase or weight even by rounding.
    EXPECT_EQ(g.phase, 0.3f);
    EXPECT_EQ(g.movingWeight, 0.25f);
    // One tenth of a second at 0.6: the speed measure reaches 0.54, the weight 1 - e^-q.
    mController.AdvanceGait(0.1f);
    EXPECT_NEAR(mController.speedMeasure, 0.54f, 1e-5f);
    EXPECT_NEAR(g.movingWeight, 0.554468f, 1e-5f);
    // The phase advances by frequency times time: 0.3 + 2 * 0.1.
    EXPECT_NEAR(g.phase, 0.5f, 1e-5f);
}

// In this table a body passes through state 1 on the way from 0 to 3 and through state 2 on the
// way back; no case jumps directly between 0 and 3. The last case stays in 3 at half speed because
// a turn of 0.5 counts as fast.
TEST_F(LocomotionControllerTest, StateTable)
{
    struct Case
    {
        int32_t from;
        float speed;
        float turn;
        bool move;
        int32_t to;
    };
    // Reference speed 1: slow is speed <= 0.15 and |turn| <= 0.03; fast is speed > 0.85 or
    // |turn| > 0.17; still is no move request and |turn| <= 0.17.
    const Case cases[] = {
        {0, 0.1f, 0, true, 0},    {0, 0.5f, 0.1f, false, 0}, {0, 0.5f, 0, true, 1},  {1, 0.1f, 0, true, 2},
        {1, 1.0f, 0, true, 3},    {1, 1.0f, 0, false, 1},    {1, 0.5f, 0, true, 1},  {2, 0.5f, 0, false, 0},
        {2, 1.0f, 0, true, 1},    {2, 0.5f, 0, true, 2},     {3, 0.5f, 0, true, 2},  {3, 1.0f, 0, false, 2},
        {3, 1.0f, 0, true, 3},    {3, 0.5f, 0.5f, true, 3},
    };
    for (const Case& c : cases)
    {
        // State, speed, turn and move request are all set anew, so no case depends on the one
        // before it.
        mController.state = c.from;
        mController.speed = c.speed;
        mController.turnRate = c.turn;
        mBody->moveRequest = c.move;
        mController.UpdateState(*mBody);
        EXPECT_EQ(mController.state, c.to) << c.from << " " << c.speed << " " << c.turn << " " << c.move;
        // The state before the update is recorded even when the state does not change.
        EXPECT_EQ(mController.previousState, c.from);
    }
}

TEST_F(LocomotionControllerTest, StandingWithoutMoveRequestWhateverTheSpeed)
{
    mBody->moveRequest = false;
    // Speed alone never wakes a standing body, and a turn of exactly 0.17 in either direction
    // still counts as still.
    for (const float speed : {0.0f, 0.5f, 5.0f, 500.0f})
        for (const float turn : {0.0f, -0.17f, 0.17f})
        {
            mController.state = 0;
            mController.speed = speed;
            mController.turnRate = turn;
            mController.UpdateState(*mBody);
            EXPECT_EQ(mController.state, 0) << speed << " " << turn;
        }
    // State 0 and the speed of 500 remain from the last pass of the loop, so crossing the turn
    // limit is the only change.
    mController.turnRate = 0.18f;
    mController.UpdateState(*mBody);
    EXPECT_EQ(mController.state, 1);
}

// With spine entries present one update leads to state 3 from any state, even directly from 0.
TEST_F(LocomotionControllerTest, SpineWalkersAlwaysMove)
{
    mController.spineEntries.resize(3);
    for (const int32_t from : {0, 1, 2, 3})
    {
        mController.state = from;
        mController.UpdateState(*mBody);
        EXPECT_EQ(mController.state, 3);
    }
}

TEST_F(LocomotionControllerTest, TrackFactorsStayInRange)
{
    mController.legGroups.resize(2);
    mController.legGroups[0].trackFactor = 1.9f;
    mController.legGroups[1].trackFactor = -0.5f;
    const float zero[3] = {0, 0, 0};
    // A turn this large pushes the first group, already at 1.9, against the upper limit of 2.
    mController.TrackMotion(zero, 100);
    mController.AccumulateTrackFactor();
    EXPECT_EQ(mController.legGroups[0].trackFactor, 2.0f);
    EXPECT_GE(mController.legGroups[1].trackFactor, 0.0f);
    mController.TrackMotion(zero, 0);
    mController.legGroups[1].trackFactor = -0.5f;
    mController.AccumulateTrackFactor();
    // The expected gain is 0.022, well inside both limits, so this part checks the rate and not
    // the clamp.
    EXPECT_EQ(mController.legGroups[1].trackFactor, 0.0f);
    // Turning at 1 while moving at 2: 0.11 / 5 per frame.
    mController.legGroups[0].trackFactor = 1;
    const float v[3] = {0, 2, 0};
    mController.TrackMotion(v, 1);
    mController.AccumulateTrackFactor();
    EXPECT_NEAR(mController.legGroups[0].trackFactor, 1.022f, 1e-6f);
}

// Speed and turn rate move a quarter of the way to the new value per call: from 0 towards 5 gives
// 1.25, and towards 2 gives 0.5. The vertical velocity is dropped, and SpeedMeasure returns the
// full 5 without smoothing.
TEST_F(LocomotionControllerTest, MotionIsSmoothed)
{
    const float v[3] = {3, 4, 7};
    mController.TrackMotion(v, 2);
    EXPECT_FLOAT_EQ(mController.speed, 1.25f);
    EXPECT_FLOAT_EQ(mController.turnRate, 0.5f);
    EXPECT_EQ(mController.velocity[2], 0.0f);
    EXPECT_FLOAT_EQ(mController.SpeedMeasure(), 5.0f);
    const float tiny[3] = {0, 0, 0};
    // Smoothing alone would only shrink these by a quarter and never reach zero; tiny values are
    // therefore set to exactly 0.
    mController.speed = 5e-7f;
    mController.turnRate = 5e-7f;
    mController.TrackMotion(tiny, 0);
    EXPECT_EQ(mController.speed, 0.0f);
    EXPECT_EQ(mController.turnRate, 0.0f);
}

} // namespace

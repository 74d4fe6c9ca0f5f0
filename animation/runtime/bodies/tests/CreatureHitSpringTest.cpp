/*
 * Checks the springs that push a creature's joints after a hit. ApplyHit gives a joint's spring
 * its velocity and sets the time left; UpdateHitSprings then cuts the frame time into sub-steps,
 * carries the remainder over and runs the hit time down. Some tests hand StepSpring a spring of
 * their own, to look at keyframe weights and the radius limit without the frame logic around it.
 */
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class CreatureHitSpringTest : public BodyTest
{
protected:
    cCreatureInstance& Quadruped()
    {
        mRig = LoadRig("quadruped.blocks");
        return *NewBody(mRig);
    }
    // Needs Quadruped to have run first, since mRig is null until then.
    int32_t JointNamed(const char* name) const { return FindRigBlock(*mRig, name)->index; }

    cCreatureRig* mRig = nullptr;
};

TEST_F(CreatureHitSpringTest, TheSpringsRunOnAFixedSubStep)
{
    const struct
    {
        float dt;
        int32_t steps;
        float step;
    } cases[] = {
        {0.05f, 3, 1.0f / 60.0f},
        {0.005f, 1, 0.005f},
        {0.3f, 6, 1.0f / 60.0f}, // the carry is cut to 0.1 s
        {0.02f, 1, 1.0f / 60.0f},
    };
    // Whole steps of 1/60 s are taken while the time lasts, and a frame shorter than that runs as
    // one short step. The hit time falls by the time stepped, not by the frame: after 0.3 s it is
    // 1 - 6/60 = 0.9.
    for (const auto& c : cases)
    {
        cCreatureInstance& body = Quadruped();
        const float impulse[3] = {0, 0, 1};
        body.ApplyHit(JointNamed("head"), impulse, 0, false, 1.0f);
        body.UpdateHitSprings(c.dt, 1);
        EXPECT_EQ(body.lastSpringSteps, c.steps) << c.dt;
        EXPECT_FLOAT_EQ(body.lastSpringStep, c.step) << c.dt;
        EXPECT_NEAR(body.hitTimeLeft, 1.0f - float(c.steps) * c.step, 1e-6f);
        EXPECT_LT(body.springCarry, 1.0f / 60.0f) << c.dt;
    }
    // 0.02 s leaves 0.02 - 1/60 for the next frame: 0.001 more makes no whole step.
    cCreatureInstance& body = Quadruped();
    body.UpdateHitSprings(0.02f, 1);
    EXPECT_NEAR(body.springCarry, 0.02f - 1.0f / 60.0f, 1e-6f);
    // The carry of about 0.0033 plus 0.001 is less than a whole step, so all of it runs as one
    // short step of about 0.0043 and the carry ends at exactly 0.
    body.UpdateHitSprings(0.001f, 1);
    EXPECT_EQ(body.lastSpringSteps, 1);
    EXPECT_NEAR(body.lastSpringStep, 0.021f - 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(body.springCarry, 0.0f);
    // Disabled springs or no weight: nothing at all.
    body.UpdateHitSprings(0.05f, 0);
    EXPECT_EQ(body.lastSpringSteps, 0);
    EXPECT_EQ(body.springCarry, 0.0f);
}

TEST_F(CreatureHitSpringTest, AStepThatIsNotAFiniteTimeLeavesTheCarryAlone)
{
    cCreatureInstance& body = Quadruped();
    const float impulse[3] = {0, 0, 1};
    body.ApplyHit(JointNamed("head"), impulse, 0, false, 1.0f);
    body.UpdateHitSprings(0.02f, 1);
    const float carry = body.springCarry;
    // A NaN or an infinity added to the carry would stay there for the frames that follow, so such
    // a frame must leave the carry untouched and report no steps.
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
    {
        body.UpdateHitSprings(bad, 1);
        EXPECT_EQ(body.springCarry, carry) << bad;
        EXPECT_EQ(body.lastSpringSteps, 0) << bad;
    }
    // The next good frame steps as it would have.
    body.UpdateHitSprings(0.001f, 1);
    EXPECT_EQ(body.lastSpringSteps, 1);
    EXPECT_TRUE(std::isfinite(body.hitTimeLeft));
}

TEST_F(CreatureHitSpringTest, ASecondHitOnAnotherJointWithSameJointOnlyChangesNothing)
{
    cCreatureInstance& body = Quadruped();
    const int32_t head = JointNamed("head");
    const float impulse[3] = {0, 0.5f, 0};
    body.ApplyHit(head, impulse, 0, false, 1.0f);
    body.UpdateHitSprings(1.0f / 60.0f, 1);
    // The spring has to be running before the copy is taken, or the comparison below would say
    // nothing about a hit in progress.
    ASSERT_EQ(body.springA.active, 1);
    const HitSpring before = body.springA;
    const float timeLeft = body.hitTimeLeft;
    const float other[3] = {5, 0, 0};
    body.ApplyHit(JointNamed("legFL"), other, 0, true, 3.0f);
    EXPECT_EQ(body.springA.joint, before.joint);
    EXPECT_FLOAT_EQ(body.springA.velocity[0], before.velocity[0]);
    EXPECT_FLOAT_EQ(body.hitTimeLeft, timeLeft);
    // On the same joint it adds.
    body.ApplyHit(head, other, 0, true, 3.0f);
    EXPECT_FLOAT_EQ(body.springA.velocity[0], before.velocity[0] + 5);
    // The time left is replaced, not added to: a sum would be about 3.98.
    EXPECT_FLOAT_EQ(body.hitTimeLeft, 3.0f);
    // This is the length of the last impulse alone; together with the earlier 0.5 along y it would
    // be about 5.02.
    EXPECT_FLOAT_EQ(body.pushMagnitude, 5.0f);
    EXPECT_FLOAT_EQ(body.pushDelay, 0.03f);
    EXPECT_FLOAT_EQ(body.pushTimeLeft, 0.05f);
}

TEST_F(CreatureHitSpringTest, AHitOutsideTheJointsDoesNothing)
{
    cCreatureInstance& body = Quadruped();
    const float impulse[3] = {1, 0, 0};
    // The joint count itself is included because it is the first index past the end.
    for (int32_t joint : {-1, -100, int32_t(body.joints.size()), 1000})
    {
        body.ApplyHit(joint, impulse, 0, false, 1.0f);
        EXPECT_EQ(body.hitTimeLeft, 0.0f) << joint;
        EXPECT_EQ(body.springA.velocity[0], 0.0f) << joint;
    }
}

TEST_F(CreatureHitSpringTest, ASpringOnAJointUnderKeyframesStaysInactiveUnlessAdditive)
{
    cCreatureInstance& body = Quadruped();
    const int32_t head = JointNamed("head");
    body.joints[size_t(head)].keyframeWeight = 1;
    HitSpring spring;
    spring.joint = head;
    body.StepSpring(spring, 1, 1.0f / 60.0f, 1, 1);
    EXPECT_EQ(spring.active, 0);
    EXPECT_EQ(body.joints[size_t(head)].sums.hitPositionWeight, 0.0f);

    // An additive spring takes the joint over from the keyframes: their weight drops from 1 to 0
    // and the hit weight becomes 1.
    spring.additive = 1;
    body.StepSpring(spring, 1, 1.0f / 60.0f, 1, 1);
    EXPECT_EQ(spring.active, 1);
    EXPECT_FLOAT_EQ(body.joints[size_t(head)].sums.hitPositionWeight, 1.0f);
    EXPECT_EQ(body.joints[size_t(head)].keyframeWeight, 0.0f);
    EXPECT_TRUE(body.touchBits.Test(2 * head));
}

TEST_F(CreatureHitSpringTest, ASpringStaysWithinItsFreeRadius)
{
    cCreatureInstance& body = Quadruped();
    const int32_t head = JointNamed("head");
    HitSpring spring;
    spring.joint = head; // no chain end: radius 1
    body.InitSpring(spring, false);
    spring.active = 1;
    // At this speed one step would cover 1000 / 60, about 16.7 units, far past the radius of 1, so
    // the limit acts at once.
    spring.velocity[0] = 1000;
    float target[3];
    for (int k = 0; k < 3; ++k)
        target[k] = body.joints[size_t(head)].block->position[k];
    for (int frame = 0; frame < 20; ++frame)
    {
        // The sums and the spring weight are cleared by hand for each frame, because no ClearFrame
        // runs here and they would otherwise carry over.
        body.joints[size_t(head)].sums = JointAccumulators();
        body.joints[size_t(head)].springWeight = 0;
        body.StepSpring(spring, 1, 1.0f / 60.0f, 1, 1);
        const float d[3] = {spring.position[0] - target[0], spring.position[1] - target[1],
                            spring.position[2] - target[2]};
        EXPECT_LE(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f + 1e-5f) << frame;
    }
    // The first step ran straight into the limit and lost its outward speed.
    EXPECT_LT(std::fabs(spring.velocity[0]), 1000.0f);
}

TEST_F(CreatureHitSpringTest, AnEndedHitDeactivatesBothSprings)
{
    cCreatureInstance& body = Quadruped();
    const float impulse[3] = {0, 0, 1};
    // The hit lasts less than one step of 1/60 s, so the time left must stop at 0 and not go
    // negative.
    body.ApplyHit(JointNamed("head"), impulse, 0, false, 0.01f);
    body.UpdateHitSprings(1.0f / 60.0f, 1);
    body.UpdateHitSprings(1.0f / 60.0f, 1);
    EXPECT_EQ(body.hitTimeLeft, 0.0f);
    EXPECT_EQ(body.springA.active, 0);
    EXPECT_EQ(body.springB.active, 0);
}

} // namespace

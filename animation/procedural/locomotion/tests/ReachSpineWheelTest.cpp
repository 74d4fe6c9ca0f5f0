// Foot reach from the leg's geometry, spine bending between pseudo-feet and rolling wheels.
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;

// A foot at (0.1, 0.2, 0) or wherever asked, under a body joint, with given leg lengths.
struct ReachCase
{
    float offset[3]; // foot rest position less the attach joint's
    float lengths[3];
    float dampingBefore;
    float damping, stepLength, lateralReach;
};

TEST(FootReach, FromTheLegGeometry)
{
    const ReachCase cases[] = {
        // A long leg: reach factor 1.16, long-leg factor 1.12, damping min(0.2^3, 0.6).
        {{0.1f, 0.2f, -0.6f}, {1, 0.9f, 0.8f}, 0, 0.008f, 1.547154f, 1.770068f},
        // No leg length: the damping stays, the reach is the floor of the offsets.
        {{0.2f, 0.4f, -0.5f}, {0, 0, 0}, 0.3f, 0.3f, 0.07f, 0.035f},
        // A leg too short for the ground: floors, never the root of a negative.
        {{0.2f, 0.4f, -0.5f}, {0.1f, 0.05f, 0.05f}, 0, 0, 0.1f, 0.05f},
    };
    for (const ReachCase& c : cases)
    {
        SkeletonBuilder b;
        const int32_t body = b.Body(-1, 0, 0, 1);
        const int32_t foot = b.Joint(body, c.offset[0], c.offset[1], 1 + c.offset[2], kCapFlagFoot);
        for (int i = 0; i < 3; ++i)
            b.skeleton.joints[size_t(foot)].legLengths[i] = c.lengths[i];
        auto owner = b.Finish();
        FootState state(owner.get(), b.skeleton.joints[size_t(foot)].restPosition,
                        b.skeleton.joints[size_t(foot)].restOrientation);
        state.jointIndex = foot;
        state.trackDamping = c.dampingBefore;
        state.ComputeReach();
        EXPECT_NEAR(state.trackDamping, c.damping, 1e-6f) << c.lengths[0];
        EXPECT_NEAR(state.stepLength, c.stepLength, 1e-5f) << c.lengths[0];
        EXPECT_NEAR(state.lateralReach, c.lateralReach, 1e-5f) << c.lengths[0];
    }
}

class SpineBendTest : public LocomotionFixture
{
protected:
    void SetUp() override
    {
        // Eight entries at height 0.5, one flagged run with pseudo-feet at both ends.
        Build([](SkeletonBuilder& b) {
            Snake(b, std::vector<float>(8, 0.5f), std::vector<uint8_t>(8, 1), {1, 0, 0, 0, 0, 0, 0, 1});
        });
    }
    LegGroup& Group() { return mController.legGroups[0]; }
    const JointAccumulators& Sums(int32_t entry)
    {
        return mBody->joints[size_t(mController.spineEntries[size_t(entry)].joint)].sums;
    }

};

TEST_F(SpineBendTest, TheMiddleEntrySagsAndTurnsBetweenTheFeet)
{
    ASSERT_EQ(mController.legGroups.size(), 1u);
    ASSERT_EQ(Group().FootCount(), 2);
    Group().frequency = 1;
    mController.feet[1].position[1] = -3.0f; // feet 3 apart, their joints 3.5
    Group().BendSpine(1);
    // Entry 3 lies at 0.428571 of the way; sag 0.1 sqrt(3.5^2 - 3^2).
    const JointAccumulators& s = Sums(3);
    EXPECT_FLOAT_EQ(mBody->joints[size_t(mController.spineEntries[3].joint)].proceduralWeight, 1.0f);
    EXPECT_NEAR(mController.spineEntries[3].blend, 0.428571f, 1e-5f);
    EXPECT_FLOAT_EQ(s.positionWeight, 1.0f);
    EXPECT_NEAR(s.positionSum[0], 0.0f, 1e-6f);
    EXPECT_NEAR(s.positionSum[2], 0.671351f, 1e-5f);
    EXPECT_NEAR(s.rotationSum[0], -0.040853f, 1e-5f);
    EXPECT_NEAR(s.rotationSum[3], 0.999165f, 1e-5f);
    // The root entry (0) is an end of the run and is left alone.
    EXPECT_EQ(Sums(0).positionWeight, 0.0f);
}

TEST_F(SpineBendTest, ShortRunsStillGroupsAndWeakWeightsAreNotBent)
{
    Group().frequency = 0;
    Group().BendSpine(1);
    EXPECT_EQ(Sums(3).positionWeight, 0.0f);
    Group().frequency = 1;
    Group().lastSpineEntry = Group().firstSpineEntry + 1;
    Group().BendSpine(1);
    EXPECT_EQ(Sums(3).positionWeight, 0.0f);
    Group().lastSpineEntry = 7;
    mBody->joints[size_t(mController.spineEntries[3].joint)].targetThreshold = 0.7f;
    Group().BendSpine(0.5f);
    EXPECT_EQ(Sums(3).positionWeight, 0.0f);
}

TEST_F(SpineBendTest, FeetOnOneSpotDoNotTurnTheSpine)
{
    Group().frequency = 1;
    for (int i = 0; i < 3; ++i)
        mController.feet[1].position[i] = mController.feet[0].position[i];
    Group().BendSpine(1);
    const JointAccumulators& s = Sums(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(s.rotationSum[i]));
    EXPECT_FLOAT_EQ(s.rotationSum[3], 1.0f);
    EXPECT_FLOAT_EQ(s.rotationSum[0], 0.0f);
}

TEST_F(SpineBendTest, TheGroundPassRunsWithAPlantingSurface)
{
    std::vector<int32_t> passed;
    mBody->plantingSurface = true;
    mBody->spineGroundPass = [&](int32_t entry) { passed.push_back(entry); };
    mBody->proceduralMotion = false;
    Group().frequency = 1;
    Group().BendSpine(1);
    EXPECT_EQ(passed, std::vector<int32_t>({3}));
    EXPECT_EQ(Sums(3).positionWeight, 0.0f);
}

class WheelTest : public LocomotionFixture
{
protected:
    void SetUp() override { Build(Wheeled); }
};

TEST_F(WheelTest, WheelsRollByTheDistanceTheirContactTravels)
{
    ASSERT_EQ(mController.wheels.size(), 3u);
    ASSERT_TRUE(mController.feet.empty());
    WheelState& wheel = mController.wheels[0];
    wheel.rollPhase = 0.3f;
    const float still[3] = {0, 0, 0};
    wheel.Roll(0.5f, 0, still);
    EXPECT_FLOAT_EQ(wheel.rollPhase, 0.3f);
    // Radius 0.4 + 0.2 x 0.4: a circumference of 2 pi 0.48 in one frame comes back round.
    const float u = 2 * 3.14159265f * 0.48f;
    const float once[3] = {0, u, 0};
    wheel.Roll(1, 0, once);
    EXPECT_NEAR(wheel.rollPhase, 0.3f, 1e-5f);
    const float quarter[3] = {0, u / 4, 0};
    wheel.rollPhase = 0;
    wheel.Roll(1, 0, quarter);
    EXPECT_NEAR(wheel.rollPhase, 0.75f, 1e-5f);
    EXPECT_EQ(wheel.move.id, 0xB37B55B2u);
    EXPECT_EQ(wheel.move.type, 2);
    EXPECT_NEAR(wheel.move.values[0], 0.0f, 1e-5f);
    EXPECT_NEAR(wheel.move.values[1], -1.0f, 1e-5f);
    const JointAccumulators& s = mBody->joints[size_t(wheel.jointIndex)].sums;
    EXPECT_FLOAT_EQ(s.positionSum[2], 0.48f);
    EXPECT_FLOAT_EQ(s.positionWeight, 1.0f);
}

TEST_F(WheelTest, RotorsTakeTheirPlaceButKeepTheirPhase)
{
    WheelState& rotor = mController.wheels[2];
    const float v[3] = {0, 3, 0};
    rotor.rollPhase = 0.4f;
    rotor.Roll(1, 1, v);
    EXPECT_EQ(rotor.rollPhase, 0.4f);
    EXPECT_FLOAT_EQ(mBody->joints[size_t(rotor.jointIndex)].sums.positionSum[2], 1.54f);
}

} // namespace

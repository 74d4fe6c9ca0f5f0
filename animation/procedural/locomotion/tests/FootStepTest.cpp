// The foot step cycle: segments, sub-steps, stance and swing motion, bend and touch-down.
#include "animation/procedural/gait/GaitParams.h"
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;

// Each test gets a newly built biped, so it may overwrite phases, windows and strides freely.
// `Foot` and `Group` return references into the controller: writes through them change the state
// being stepped, and a test that needs the old values must take a copy first.
class FootStepTest : public LocomotionFixture
{
protected:
    void SetUp() override { Build(Biped); }
    FootState& Foot() { return mController.feet[0]; }
    LegGroup& Group() { return mController.legGroups[0]; }

};

TEST_F(FootStepTest, WithoutFrequencyTheFootStaysPut)
{
    // The phase step, stride and velocity are all non-zero, so only the zero frequency can be what
    // holds the foot still.
    Group().frequency = 0;
    Group().phaseStep = 0.5f;
    Group().stride[1] = 3;
    const FootState before = Foot();
    const float v[3] = {0, 3, 0};
    Foot().Step(Group(), 0, v);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Foot().position[i], before.position[i]);
    EXPECT_EQ(Foot().footPhase, before.footPhase);
}

TEST_F(FootStepTest, StanceWindowWrapsThroughZero)
{
    // Stance runs from 0.75 through 0 to 0.25, half a cycle. Phase 0.9 is 0.9 - 0.75 = 0.15 into
    // it, and phase 0.1 is 0.1 + 1 - 0.75 = 0.35. Phase 0.5 lies in swing, 0.25 after the stance
    // end.
    FootState& foot = Foot();
    foot.stanceEnd = 0.25f;
    foot.stanceStart = 0.75f;
    foot.phaseOffset = 0;
    bool stance = false;
    float within = 0, length = 0;
    foot.Segment(0.9f, stance, within, length);
    EXPECT_TRUE(stance);
    EXPECT_NEAR(within, 0.15f, 1e-6f);
    EXPECT_NEAR(length, 0.5f, 1e-6f);
    foot.Segment(0.1f, stance, within, length);
    EXPECT_TRUE(stance);
    EXPECT_NEAR(within, 0.35f, 1e-6f);
    foot.Segment(0.5f, stance, within, length);
    EXPECT_FALSE(stance);
    EXPECT_NEAR(within, 0.25f, 1e-6f);
}

TEST_F(FootStepTest, StanceSlidesBackUnderTheBody)
{
    FootState& foot = Foot();
    LegGroup& g = Group();
    g.frequency = 1;
    g.phase = 0.9f;
    g.phaseStep = 0.01f;
    foot.phaseOffset = 0;
    const float v[3] = {0, 2, 0};
    const float y0 = foot.position[1];
    foot.Step(g, 0, v);
    EXPECT_EQ(foot.inStance, 1);
    // dt = (0.01 + 0.00001) / 1 second at speed 2.
    EXPECT_NEAR(foot.position[1], y0 - 2 * 0.01001f, 1e-6f);
    EXPECT_NEAR(foot.footPhase, 0.91001f, 1e-6f);
    // The step stays inside stance, so no segment end is reported.
    EXPECT_EQ(foot.segmentEnded, 0);
}

TEST_F(FootStepTest, LongFramesAreCutToUnderThreeCycles)
{
    LegGroup& g = Group();
    g.frequency = 1;
    g.phase = 0.1f;
    g.stride[1] = 0.5f;
    const float v[3] = {0, 0.5f, 0};
    // Two copies start from the same state and differ only in the phase step. 3.5 and 0.5 cycles
    // end at the same point of the cycle, 0.1 + 0.5 = 0.6, and must leave the foot in the same
    // place.
    FootState a = Foot();
    FootState b = Foot();
    g.phaseStep = 3.5f;
    a.Step(g, 0, v);
    g.phaseStep = 0.5f;
    b.Step(g, 0, v);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(a.position[i], b.position[i]);
    EXPECT_FLOAT_EQ(a.footPhase, b.footPhase);
    EXPECT_NEAR(a.footPhase, 0.6f, 1e-4f);
    EXPECT_EQ(a.segmentEnded, 1);
}

TEST_F(FootStepTest, SideOfTheRestPosition)
{
    FootState& foot = Foot();
    // Not a plain sign: exactly 0 counts as the negative side, while a tiny positive x gives 0.
    const float cases[][2] = {{0, -1}, {0.3f, 1}, {-0.3f, -1}, {1e-6f, 0}};
    for (const auto& c : cases)
    {
        foot.restPosition[0] = c[0];
        EXPECT_EQ(foot.Side(), c[1]) << c[0];
    }
}

TEST_F(FootStepTest, SidewaysStepsMoveTheBipedFootForwardAtMostOneAndAFifthHalfLengths)
{
    // Rest x 0.2, half width and half length 0.1: n = 0.1.
    FootState& foot = Foot();
    LegGroup& g = Group();
    // The forward shift is 1.2 times the sideways half stride with its sign turned, and the half
    // stride counts for at most 0.1. So -0.05 gives 0.06, while -1 and 1 are cut to 0.12 and
    // -0.12.
    const float cases[][2] = {{-0.05f, 0.06f}, {-1, 0.12f}, {1, -0.12f}, {0, 0}};
    for (const auto& c : cases)
    {
        foot.halfStride[0] = c[0];
        foot.halfStride[1] = 0;
        // The same foot is used for every case, so drift and yaw are cleared to keep one case from
        // leaking into the next.
        foot.stanceDrift[0] = foot.stanceDrift[1] = foot.stanceDrift[2] = 0;
        foot.yaw = foot.yawStep = 0;
        foot.SwingMotion(g, 0.01f, 1);
        EXPECT_NEAR(foot.position[1], c[1], 1e-6f) << c[0];
        EXPECT_LE(std::fabs(foot.position[1] - foot.restPosition[1]), 1.2f * 0.1f + 1e-6f);
    }
}

TEST_F(FootStepTest, TouchDownVelocityFromTheGallopArc)
{
    FootState& foot = Foot();
    LegGroup& g = Group();
    const float v[3] = {0, 2, 0};
    // `TouchDown` takes no velocity; the speed 2 in the height below comes from the motion tracked
    // here, so this call has to come first.
    mController.TrackMotion(v, 0);
    g.frequency = 1;
    g.stepGallop = 1;
    foot.stanceEnd = 0.25f;
    foot.stanceStart = 0.75f;
    foot.TouchDown(g);
    // h = SpeedSaturation(2) (0.375 sqrt(1.04) + 0.625 1.2 + 1) 0.5, falling at h f / 0.5.
    EXPECT_NEAR(foot.stepHeight, 0.387714f, 1e-5f);
    EXPECT_NEAR(foot.touchDownVelocity[2], -0.775428f, 1e-5f);
    EXPECT_EQ(foot.touchDownVelocity[1], 0.0f);
}

TEST_F(FootStepTest, TinyBendValuesArePublishedAsZero)
{
    using namespace ProceduralAnim::Gait;
    FootState& foot = Foot();
    LegGroup& g = Group();
    g.movingWeight = 1;
    GaitPath path;
    path.posKeys.push_back(FreshPosKey());
    path.rotKeys.push_back(FreshRotKey());
    PathBndKey key = FreshBndKey();
    path.bndKeys.push_back(key);
    // With the same path on both sides, blending between them cannot change the value, so the
    // result depends on the key alone.
    foot.pathA = foot.pathB = &path;
    for (const float value : {5e-7f, -5e-7f, 2e-6f, 0.3f})
    {
        path.bndKeys[0].value[0] = value;
        foot.UpdateBend(g, 0.5f, 0);
        // The parameter is published with its flag set even when the value is flattened to 0.
        EXPECT_EQ(foot.bend.id, kBendParameterId);
        EXPECT_EQ(foot.bend.type, 0);
        EXPECT_EQ(foot.bend.flag, 1);
        EXPECT_FLOAT_EQ(foot.bend.values[0], std::fabs(value) < 1e-6f ? 0.0f : value) << value;
    }
    // The path is a local of this test while the foot belongs to the fixture, so the pointers are
    // cleared before the path goes away.
    foot.pathA = foot.pathB = nullptr;
}

TEST_F(FootStepTest, WithoutLocomotionTheFootCopiesItsJointTargets)
{
    mBuilder.skeleton.noLocomotion = true;
    // The targets are divided by the body's scale: (2, 4, 6) becomes (1, 2, 3). The orientation is
    // copied unscaled.
    mBody->scale = 2;
    FootState& foot = Foot();
    JointAccumulators& sums = mBody->joints[size_t(foot.jointIndex)].sums;
    const float p[3] = {2, 4, 6};
    const float q[4] = {0, 0, 0.6f, 0.8f};
    for (int i = 0; i < 3; ++i)
        sums.positionSum[i] = p[i];
    for (int i = 0; i < 4; ++i)
        sums.rotationSum[i] = q[i];
    // A running gait, so the foot is not left unstepped merely for want of a frequency.
    Group().frequency = 1;
    mController.AdvanceGait(0.1f);
    EXPECT_FLOAT_EQ(foot.position[0], 1);
    EXPECT_FLOAT_EQ(foot.position[1], 2);
    EXPECT_FLOAT_EQ(foot.position[2], 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(foot.orientation[i], q[i]);
}

TEST_F(FootStepTest, SettlingFeetRestNearHome)
{
    FootState& foot = Foot();
    LegGroup& g = Group();
    foot.stanceEnd = 0.25f;
    foot.stanceStart = 0.75f;
    foot.activity = 3;
    // In this state a swinging foot becomes inactive near home and active again a full step length
    // away. In state 3 below, stance alone makes it active.
    mController.state = mController.previousState = 2;
    foot.UpdateActivity(g, 0.5f); // swing, at home
    EXPECT_EQ(foot.activity, 0);
    foot.position[1] += foot.stepLength; // far from home
    foot.UpdateActivity(g, 0.5f);
    EXPECT_EQ(foot.activity, 3);
    mController.state = 3;
    // Cleared first, so that the 3 expected below must come from this update and not from the one
    // before.
    foot.activity = 0;
    foot.UpdateActivity(g, 0.0f); // stance while moving
    EXPECT_EQ(foot.activity, 3);
}

} // namespace

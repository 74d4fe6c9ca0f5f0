// Body motion from the feet and the shaping curves behind it.
#include "animation/procedural/locomotion/LocomotionCurves.h"
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace LocomotionTest;
using namespace ProceduralAnim::Locomotion;

TEST(LocomotionCurves, EasesAndBias)
{
    struct Ease
    {
        float a, lo, hi, from, to, expected;
    };
    const Ease quintic[] = {{0.3f, 0, 1, 0, 1, 0.16308f}, {2, 0, 2.5f, 0, 1, 0.94208f}, {-1, 0, 1, 0, 1, 0},
                            {5, 0, 25, 0.05f, 0, 0.047104f}, {0.5f, 0, 1, 2, -2, 0}, {9, 0, 1, 0, 1, 1}};
    for (const Ease& e : quintic)
        EXPECT_NEAR(QuinticEase(e.a, e.lo, e.hi, e.from, e.to), e.expected, 1e-6f) << e.a;
    EXPECT_NEAR(PowerEase(0.25f, 0, 0.5f, -1, 1, 2), -0.792969f, 1e-6f);
    EXPECT_NEAR(PowerEase(0.25f, 0, 0.5f, -1, 1, 0.5f), 0.692388f, 1e-6f);
    EXPECT_FLOAT_EQ(PowerEase(0.1f, 0, 0, 3, 5, 1), 4.0f);
    const float bias[][3] = {{0.3f, 0.5f, 0.195f}, {0.3f, -0.5f, 0.405f}, {0.3f, 2, 0.0081f},
                             {0.3f, -2, 0.7599f},  {0.5f, 3, 0.00390625f}, {2, 0, 1}};
    for (const auto& b : bias)
        EXPECT_NEAR(BiasCurve(b[0], b[1]), b[2], 1e-6f) << b[0] << " " << b[1];
    EXPECT_FLOAT_EQ(BiasFactor(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(BiasFactor(-1), 0);
    EXPECT_FLOAT_EQ(BiasFactor(2), 4);
    EXPECT_FLOAT_EQ(SpeedSaturation(3.5f), 0.5f);
    EXPECT_NEAR(WrapTurn(4), 4 - 2 * kPi, 1e-6f);
    EXPECT_NEAR(WrapTurn(-4), -4 + 2 * kPi, 1e-6f);
    EXPECT_FLOAT_EQ(WrapTurn(1), 1);
}

class BodyMotionTest : public LocomotionFixture
{
protected:
    void Build(bool oneLeg)
    {
        LocomotionFixture::Build([oneLeg](SkeletonBuilder& b) {
            if (oneLeg)
                b.Leg(b.Body(-1, 0, 0, 1), 0.2f, 0);
            else
                Biped(b);
        });
        for (FootState& foot : mController.feet)
        {
            foot.footPhase = 0.25f;
            foot.halfStride[1] = -0.3f;
        }
    }
    LegGroup& Group() { return mController.legGroups[0]; }
    LegSubGroup& Sub() { return Group().subGroups[0]; }

};

TEST_F(BodyMotionTest, OneFootBobsSwaysAndSurges)
{
    Build(true);
    Group().BodyMotion(ProceduralAnim::Gait::kVerticalPhaseOffset) = 0;
    Group().BodyMotion(ProceduralAnim::Gait::kSagittalPhaseOffset) = 0;
    float out[3];
    Sub().BodyOffset(Group(), out);
    // Lateral at w = 0.35 (swing, u = 0.2); sagittal at the start of swing; the bob of duty
    // 0.5 (power ln 0.25 / ln 0.25 = 1) half way to its top, compressed by asinh(50 v) / 50.
    EXPECT_NEAR(out[0], 0.117557f, 1e-6f);
    EXPECT_NEAR(out[1], -0.3f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0057928f, 1e-6f);
    EXPECT_FLOAT_EQ(Sub().bodyOffset[2], out[2]);
    Sub().offsetSmoothing = 0.5f;
    Sub().bodyOffset[1] = 1;
    Sub().BodyOffset(Group(), out);
    EXPECT_NEAR(out[1], 0.5f - 0.15f, 1e-6f);
}

TEST_F(BodyMotionTest, FeetInPhaseGiveATenthOfTheirMean)
{
    Build(false);
    Group().BodyMotion(ProceduralAnim::Gait::kVerticalPhaseOffset) = 0;
    Group().BodyMotion(ProceduralAnim::Gait::kSagittalPhaseOffset) = 0;
    Sub().coherence = 1;
    float out[3];
    Sub().BodyOffset(Group(), out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], -0.03f, 1e-6f);
    EXPECT_NEAR(out[2], 0.00057928f, 1e-7f);
}

TEST_F(BodyMotionTest, RotationFromWhereTheFootIs)
{
    Build(true);
    FootState& foot = mController.feet[0];
    foot.footPhase = 0.5f;
    foot.halfStride[1] = 0.2f;
    float out[3];
    Sub().BodyRotation(Group(), out);
    // Yaw at w = 0 (mid-stance, on the rest line); pitch at w = 0.65 (swing, u = 0.8), the foot
    // 0.16 behind under a hip 1 high; roll at mid-swing, lifted by the step height 1.
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.160413f, 1e-5f);
    EXPECT_NEAR(out[2], 1.373401f, 1e-5f);
}

TEST_F(BodyMotionTest, PairHipBetweenTheFeet)
{
    Build(false);
    LegSubGroup& pair = Sub();
    ASSERT_EQ(pair.isPair, 1);
    // Hips 0.4 apart on a straight line through the attach joint.
    EXPECT_NEAR(pair.pairSeparation, 0.4f, 1e-6f);
    EXPECT_NEAR(pair.pairFraction, 0.5f, 1e-6f);
    EXPECT_NEAR(pair.pairHeight, 0.0f, 1e-6f);
    const float target[3] = {0, 0, 0.6f};
    const float identity[4] = {0, 0, 0, 1};
    mBody->AddTarget(0, 1, target, identity);
    struct Case
    {
        float speed, z;
    };
    // At the separation c = 0 and h = 1: the hip rises the leg length 1 above the midpoint,
    // 0.4 above the target; the blend weight is 0, 1, 0.5 and 0.5 at these speeds.
    const Case cases[] = {{0, 0}, {1.25f, 0.2f}, {2.5f, 0.4f}, {10, 0.2f}, {20, 0.2f}};
    for (const Case& c : cases)
    {
        float out[3];
        pair.PairHipOffset(Group(), c.speed, out);
        EXPECT_NEAR(out[0], 0.0f, 1e-6f) << c.speed;
        EXPECT_NEAR(out[2], c.z, 1e-6f) << c.speed;
    }
    // Feet 0.8 apart: c = 0.2, h = sqrt(0.96), the point 0.4 along the line from the first.
    pair.feet[1]->position[0] = -0.6f;
    float out[3];
    pair.PairHipOffset(Group(), 2.5f, out);
    EXPECT_NEAR(out[0], -0.2f, 1e-6f);
    EXPECT_NEAR(out[2], 0.379796f, 1e-5f);
}

} // namespace

/*
 * Checks the steps that correct a creature's pose: locking and planting feet, lifting joints out
 * of the ground, merging contacts, leaning limbs and taking over the solver's pose. Each test
 * writes joint, body or driver fields directly, runs one step and compares the joint's fields or
 * its accumulators with numbers worked out by hand. Contributions add up in the accumulators, so a
 * test that runs a step again resets them first. The fake driver belongs to the body made last and
 * is therefore fetched after the body.
 */
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Ground at height 0 everywhere with a freely chosen normal; the tilt is reported but does not
// change the height from place to place. The callback is a plain function pointer, so the object
// comes in through `user` and has to live as long as the body asks for ground.
struct TiltedGround
{
    float normal[3] = {0, 0, 1};
    static float Query(void* user, const cCreatureRig*, const float*, float outNormal[3], int32_t, int32_t)
    {
        const TiltedGround& self = *static_cast<TiltedGround*>(user);
        for (int k = 0; k < 3; ++k)
            outNormal[k] = self.normal[k];
        return 0;
    }
};

class CreatureFeetTest : public BodyTest
{
protected:
    // Also stores the rig in mRig, which JointNamed reads, so it has to run before any lookup by
    // name.
    cCreatureInstance& Quadruped(const CreatureGroundQuery* ground = nullptr)
    {
        mRig = LoadRig("quadruped.blocks");
        return *NewBody(mRig, nullptr, ground);
    }
    // Needs a rig already loaded and a name that occurs in it, since the block found is
    // dereferenced directly.
    int32_t JointNamed(const char* name) const { return FindRigBlock(*mRig, name)->index; }

    cCreatureRig* mRig = nullptr;
};

TEST_F(CreatureFeetTest, ALockedFootNearItsTargetIsDrawnInAndAFarOneStays)
{
    cCreatureInstance& body = Quadruped();
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    ASSERT_GT(body.footEntryCount, 0);
    // Up to 0.04 from the target the foot snaps onto it, between 0.04 and 0.08 it is drawn in
    // partly, and beyond that it stays. For 0.07, t = 0.03 / 0.04 = 0.75, so 0.25 x 1 + 0.75 x
    // 1.07 = 1.0525.
    const struct
    {
        float distance;
        float expected; // the locked x after the step, target at x = 1
        bool moved;
    } cases[] = {{0.03f, 1.0f, true}, {0.05f, 1.0125f, true}, {0.07f, 1.0525f, true}, {0.09f, 1.09f, false}};
    for (const auto& c : cases)
    {
        ProceduralAnim::DriverFootEntry& foot = driver.mFeet[0];
        foot.target[0] = 1;
        foot.target[1] = foot.target[2] = 0;
        foot.lockedPosition[0] = 1 + c.distance;
        foot.lockedPosition[1] = foot.lockedPosition[2] = 0;
        // Cleared so that the flag read below was set by this call and not by an earlier case.
        body.joints[size_t(foot.joint)].moved = 0;
        body.LockFeet();
        // 0.05: t = (0.05 - 0.04) / 0.04 = 0.25, so 0.75 x 1 + 0.25 x 1.05.
        EXPECT_NEAR(foot.lockedPosition[0], c.expected, 1e-6f) << c.distance;
        EXPECT_EQ(body.joints[size_t(foot.joint)].moved, c.moved ? 1 : 0) << c.distance;
    }
    // A foot under keyframes is left alone.
    ProceduralAnim::DriverFootEntry& foot = driver.mFeet[0];
    // At 0.03 from the target this foot would snap to 1 if no keyframe weight were set.
    foot.lockedPosition[0] = 1.03f;
    body.joints[size_t(foot.joint)].keyframeWeight = 0.5f;
    body.LockFeet();
    EXPECT_FLOAT_EQ(foot.lockedPosition[0], 1.03f);
}

TEST_F(CreatureFeetTest, AFootOnTheGroundTurnsToItsSlopeAndOneAtFootSizeHeightDoesNot)
{
    TiltedGround ground;
    ground.normal[1] = 0.6f;
    ground.normal[2] = 0.8f;
    CreatureGroundQuery query;
    query.callback = &TiltedGround::Query;
    // The query keeps only the address, so changes to `ground` reach the callback and `ground`
    // must stay in scope.
    query.userData = &ground;
    cCreatureInstance& body = Quadruped(&query);
    CreatureJoint& foot = body.joints[size_t(JointNamed("footFL"))];
    const float* half = foot.block->halfExtents;
    // The foot size is 1.3 times the half diagonal of its block. It is the height at which the
    // influence of the slope has faded to nothing.
    const float size = 1.3f * std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    const float identity[4] = {0, 0, 0, 1};
    const struct
    {
        float height;
        // Order x, y, z, w. The angle has cosine 0.8, about 36.87 degrees, and half of it has sine
        // 0.3162 and cosine 0.9487; the turn is about -x.
        float expected[4];
    } cases[] = {
        // The shortest rotation from +z to (0, 0.6, 0.8), from scipy's Rotation.align_vectors.
        {0.0f, {-0.31622777f, 0, 0, 0.9486833f}},
        {size, {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        foot.sums = JointAccumulators();
        const float p[3] = {0.4f, -0.8f, c.height};
        // A single pose of weight 1 makes the accumulated pose equal to `p` and the identity, so
        // any turn in the result comes from the plant alone.
        foot.sums.Accumulate(body.touchBits, foot.block->index, 1.0f, p, identity);
        float outP[3], outQ[4];
        body.ComputeFootPlant(foot, outP, outQ, 0, 1, true);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(outQ[k], c.expected[k], 1e-5f) << c.height << " " << k;
        // The plant turns the foot but leaves its height alone, on the ground as well as above it.
        EXPECT_NEAR(outP[2], c.height, 1e-6f);
        EXPECT_EQ(foot.plantValid, 1);
        // The ground point and normal are recorded for both heights, even where the foot no longer
        // turns towards them.
        EXPECT_NEAR(foot.plantPosition[2], 0.0f, 1e-6f);
        EXPECT_NEAR(foot.plantNormal[1], 0.6f, 1e-6f);
    }
}

TEST_F(CreatureFeetTest, AJointBelowTheGroundIsLiftedWithAWeightOfTwentyPerUnit)
{
    cCreatureInstance& body = Quadruped();
    CreatureJoint& root = body.joints[0];
    // The weight is the depth times 20, held between 0 and 1: 0.01 gives 0.2, 0.05 just reaches 1
    // and 0.2 would be 4. A negative depth is a joint above the ground, which gets no weight and
    // does not move.
    const struct
    {
        float depth;
        float weight;
    } cases[] = {{0.01f, 0.2f}, {0.05f, 1.0f}, {0.2f, 1.0f}, {-0.01f, 0.0f}};
    for (const auto& c : cases)
    {
        root.groundWeight = 0;
        root.moved = 0;
        root.position[2] = -c.depth;
        body.LiftBelowGround();
        EXPECT_NEAR(root.groundWeight, c.weight, 1e-5f) << c.depth;
        EXPECT_EQ(root.moved, c.weight > 0 ? 1 : 0);
        // The lift does not scale with the weight: at depth 0.01 the weight is only 0.2, yet the
        // joint goes all the way to the plane.
        EXPECT_NEAR(root.position[2], c.weight > 0 ? 0.0f : -c.depth, 1e-6f) << "moved up onto the plane";
    }
    // A joint between others keeps its distance to its parent.
    CreatureJoint& leg = body.joints[size_t(JointNamed("legFL"))];
    // The root is put above the ground so that only the leg is below it.
    root.position[2] = 0.1f;
    leg.position[2] = -0.1f;
    float bone[3];
    for (int k = 0; k < 3; ++k)
        bone[k] = leg.position[k] - root.position[k];
    // Measured before the lift as the reference. Raising the leg by 0.1 and nothing else would
    // shorten the bone, so the step has to make up for it sideways.
    const float length = std::sqrt(bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]);
    body.LiftBelowGround();
    EXPECT_NEAR(leg.position[2], 0.0f, 1e-5f);
    for (int k = 0; k < 3; ++k)
        bone[k] = leg.position[k] - root.position[k];
    EXPECT_NEAR(std::sqrt(bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]), length, 1e-5f);
}

TEST_F(CreatureFeetTest, AnEndJointTurnsToTheGroundNormalByItsWeight)
{
    cCreatureInstance& body = Quadruped();
    // Written straight into the body, since no ground query was given that could tilt the normal.
    body.groundNormal[0] = 0;
    body.groundNormal[1] = 0.6f;
    body.groundNormal[2] = 0.8f;
    CreatureJoint& root = body.joints[0];
    root.position[0] = root.position[1] = 0;
    // Depth 0.1 times 20 is 2, clamped to 1, so the joint takes the whole turn and not a part of
    // it.
    root.position[2] = -0.1f;
    // Starting from the identity makes the result equal to the aligning rotation itself.
    root.rotation[0] = root.rotation[1] = root.rotation[2] = 0;
    root.rotation[3] = 1;
    body.LiftBelowGround();
    EXPECT_FLOAT_EQ(root.groundWeight, 1.0f);
    // scipy's Rotation.align_vectors of +z onto the normal.
    const float expected[4] = {-0.31622777f, 0, 0, 0.9486833f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(root.rotation[k], expected[k], 1e-5f) << k;
}

TEST_F(CreatureFeetTest, MouthContactsAreRenamedOrMergedIntoTheMergedContact)
{
    cCreatureInstance& body = Quadruped();
    CreatureJoint& head = body.joints[size_t(JointNamed("head"))];
    ASSERT_TRUE(head.block->capabilities.flags & kCapFlagMout);
    // Kind 3 has bits 0 and 1 set; the merge clears bit 0 and leaves 2.
    head.sums.contacts.Add5(kMouthContactId, 3, 0.25f, 0.5f, 0.75f);
    body.MergeContacts();
    ASSERT_EQ(head.sums.contacts.count, 1);
    EXPECT_EQ(head.sums.contacts.entries[0].channelId, kMouthMergedContactId);
    EXPECT_EQ(head.sums.contacts.entries[0].kind, 2) << "flag bit 0 goes";

    // Now the merged contact is already there, so the new one has to be folded into it instead of
    // being renamed beside it.
    head.sums.contacts.Add5(kMouthContactId, 1, 0.5f, 0.5f, 0.25f);
    body.MergeContacts();
    ASSERT_EQ(head.sums.contacts.count, 1);
    // The amounts add up, 0.25 + 0.5, and so do the weights, 0.75 + 0.25. The second amount stays
    // 0.5, where a sum would give 1.
    EXPECT_FLOAT_EQ(head.sums.contacts.entries[0].amount, 0.75f);
    EXPECT_FLOAT_EQ(head.sums.contacts.entries[0].secondAmount, 0.5f);
    EXPECT_FLOAT_EQ(head.sums.contacts.entries[0].weight, 1.0f);

    // Joints without the mouth flag keep theirs.
    CreatureJoint& leg = body.joints[size_t(JointNamed("legFL"))];
    leg.sums.contacts.Add4(kMouthContactId, 1, 1, 1);
    body.MergeContacts();
    EXPECT_EQ(leg.sums.contacts.entries[0].channelId, kMouthContactId);
}

TEST_F(CreatureFeetTest, JointsNotMovedFollowTheirParentsAndMovedOnesGetAVelocity)
{
    cCreatureInstance& body = Quadruped();
    CreatureJoint& root = body.joints[0];
    CreatureJoint& leg = body.joints[size_t(JointNamed("legFL"))];
    // Only joints with this flag take their newPosition as the result of the step; the leg is left
    // without it and is placed from its parent.
    root.moved = 1;
    root.newPosition[0] = root.position[0] + 1;
    root.newPosition[1] = root.position[1];
    root.newPosition[2] = root.position[2];
    // Taken from the rig's blocks, since a joint that did not move is put back at its rest
    // distance from the parent.
    const float restOffset = leg.block->position[0] - root.block->position[0];
    body.UpdateJointVelocities(0.5f);
    // One unit in a step of 0.5 is a velocity of 2.
    EXPECT_FLOAT_EQ(root.velocity[0], 2.0f);
    // The leg is carried along with the root but is given no velocity for it.
    EXPECT_FLOAT_EQ(leg.velocity[0], 0.0f);
    EXPECT_NEAR(leg.position[0], root.position[0] + restOffset, 1e-6f);
}

} // namespace

namespace {

TEST(CreatureLeanCurves, TheLeanAnglesFollowTheirCurves)
{
    // (1 - (1 - x)^2.3) x limit, worked out with Python.
    EXPECT_NEAR(SpeedLeanAngle(5), 0.13909174f, 1e-6f);
    // The value for 5 is the curve at x = 0.5, 1 - 0.5^2.3 = 0.797 of the limit, so the curve is
    // full at 10 and 12 is held at the limit.
    EXPECT_NEAR(SpeedLeanAngle(12), 0.17453294f, 1e-7f);
    EXPECT_EQ(SpeedLeanAngle(0), 0.0f);
    // A quarter turn is again x = 0.5, so the limit is reached at pi. The lean has the opposite
    // sign to the turn rate.
    EXPECT_NEAR(TurnLeanAngle(3.14159265f / 2), -0.18081925f, 1e-6f);
    EXPECT_NEAR(TurnLeanAngle(-3.14159265f / 2), 0.18081925f, 1e-6f);
    // A rate of 10 lies beyond pi, so the result is the limit itself.
    EXPECT_NEAR(TurnLeanAngle(10), -0.22689281f, 1e-7f);
}

TEST_F(CreatureFeetTest, ALimbLeansWithTheSpeedByTheLeanGain)
{
    cCreatureRig* rig = LoadRig("plant.blocks");
    cCreatureInstance& body = *NewBody(rig);
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    ASSERT_FALSE(driver.mLimbs.empty());
    ProceduralAnim::DriverLimbEntry& limb = driver.mLimbs[0];
    CreatureJoint& joint = body.joints[size_t(limb.joint)];
    // Shifting limbs (psft) lean by their own step; this one is made a plain limb.
    rig->blocks[size_t(limb.joint)].capabilities.flags &= ~kCapFlagPsft;
    joint.gaitWeight = 1;
    body.planarVelocity[1] = -12; // full speed lean, forward
    body.smoothedMotionMeasure = 100; // gain clamps to 1
    body.ApplyLimbLean(0.1f);
    // The exponential of -0.2231435 is 0.8, so a step of 0.1 gives 0.8 cubed, 0.512.
    EXPECT_NEAR(limb.decay, std::exp(-0.2231435f * 3.0f), 1e-6f);
    // The limit of the speed lean, which a speed of 12 exceeds.
    const float a = 0.17453294f;
    const float length = joint.block->pathLength;
    EXPECT_FLOAT_EQ(joint.sums.positionWeight, 1.0f);
    // The limb swings on an arc with radius pathLength: sideways by the sine, and down by one
    // minus the cosine. With a weight of 1 the sum is the position itself.
    EXPECT_NEAR(joint.sums.positionSum[1], joint.block->position[1] - length * std::sin(a), 1e-5f);
    EXPECT_NEAR(joint.sums.positionSum[2], joint.block->position[2] + length * (std::cos(a) - 1), 1e-5f);

    // A still body with no motion measure adds nothing.
    joint.sums = JointAccumulators();
    // The velocity is still at full lean here, so the missing contribution comes from the gain of
    // 0 alone.
    body.smoothedMotionMeasure = 0;
    body.ApplyLimbLean(0.1f);
    EXPECT_EQ(joint.sums.positionWeight, 0.0f);
}

// A plain limb at (0, 0, 0.8) with the rest rotation, leaning at full gain (measure 100).
ProceduralAnim::DriverLimbEntry& PlainLimb(cCreatureRig* rig, cCreatureInstance& body, FakeLocomotionDriver& driver)
{
    ProceduralAnim::DriverLimbEntry& limb = driver.mLimbs[0];
    // The rest pose is changed in the rig after the body was made. That works because joints refer
    // to the rig's blocks and do not keep a copy of the rest pose. The driver must have at least
    // one limb, which callers check first.
    RigBlock& block = rig->blocks[size_t(limb.joint)];
    block.capabilities.flags &= ~kCapFlagPsft;
    const float position[3] = {0, 0, 0.8f};
    const float rotation[4] = {0, 0, 0, 1};
    std::memcpy(block.position, position, sizeof(position));
    std::memcpy(block.orientation, rotation, sizeof(rotation));
    body.joints[size_t(limb.joint)].gaitWeight = 1;
    body.smoothedMotionMeasure = 100;
    // Selects mLeanTerms[0], the row that the tests fill or clear.
    limb.row = 0;
    return limb;
}

TEST_F(CreatureFeetTest, ALimbLeansWithItsRowsStepTerms)
{
    cCreatureRig* rig = LoadRig("plant.blocks");
    cCreatureInstance& body = *NewBody(rig);
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    ASSERT_FALSE(driver.mLimbs.empty());
    ProceduralAnim::DriverLimbEntry& limb = PlainLimb(rig, body, driver);
    const CreatureJoint& joint = body.joints[size_t(limb.joint)];
    // Lever 0.8 x 0.75 = 0.6; forward 50 x 0.04 + 0.01 x 100 = 3, sideways 50 x 0.02 = 1,
    // vertical 10 x 0.12 / 0.6 = 2; along (0, 0, 1), (0, -1, 0), (-1, 0, 0), times ratio 0.5.
    driver.mLeanTerms[0] = ProceduralAnim::StepLeanTerms{0.12f, 100.0f, 0.5f};
    body.stepLocalAcceleration[0] = 0.02f;
    body.stepLocalAcceleration[1] = -0.04f;
    body.ApplyLimbLean(0.1f);
    EXPECT_FLOAT_EQ(joint.sums.positionWeight, 1.0f);
    // The terms halved by the ratio: vertical 2 gives -1 in x, sideways 1 gives -0.5 in y, and
    // forward 3 gives 1.5 in z on top of the rest height 0.8.
    EXPECT_NEAR(joint.sums.positionSum[0], -1.0f, 1e-5f);
    EXPECT_NEAR(joint.sums.positionSum[1], -0.5f, 1e-5f);
    EXPECT_NEAR(joint.sums.positionSum[2], 0.8f + 1.5f, 1e-5f);
    // Yaw 0.015 about z, then pitch -0.0111 about -y, then roll -0.025 about -x (scipy).
    const float step[4] = {0.01245751f, 0.00564313f, 0.00742986f, 0.99987887f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(joint.sums.rotationSum[k], step[k], 1e-6f) << k;

    // With a turn rate of pi/2 the turn lean (-0.18081925 about (0, -1, 0)) follows (scipy).
    body.joints[size_t(limb.joint)].sums = JointAccumulators();
    // The step terms stay as they were, so the turn lean is composed with the step rotation and
    // does not replace it.
    body.stepTurnRate = 3.14159265f / 2;
    body.ApplyLimbLean(0.1f);
    const float turned[4] = {0.01173581f, 0.09589565f, 0.00852426f, 0.9952857f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(joint.sums.rotationSum[k], turned[k], 1e-6f) << k;
}

TEST_F(CreatureFeetTest, StepLeanAnglesClampAndATargetReplacesTheOffset)
{
    cCreatureRig* rig = LoadRig("plant.blocks");
    cCreatureInstance& body = *NewBody(rig);
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    ASSERT_FALSE(driver.mLimbs.empty());
    ProceduralAnim::DriverLimbEntry& limb = PlainLimb(rig, body, driver);
    const CreatureJoint& joint = body.joints[size_t(limb.joint)];
    // Forward 50 x 1000 = 50000: yaw 250 clamps to pi/2 about z.
    driver.mLeanTerms[0] = ProceduralAnim::StepLeanTerms{0.0f, 0.0f, 1e-4f};
    body.stepLocalAcceleration[1] = -1000;
    body.planarVelocity[1] = -12; // a speed lean the target must replace
    // The target counts from the limb's rest position, not from the origin, hence 0.8 + 0.3 in z
    // below.
    limb.hasTarget = true;
    limb.target[0] = 0.1f;
    limb.target[1] = 0.2f;
    limb.target[2] = 0.3f;
    body.ApplyLimbLean(0.1f);
    // No other offset is left: the forward term alone would have added 50000 x 1e-4 = 5 to z.
    EXPECT_NEAR(joint.sums.positionSum[0], 0.1f, 1e-6f);
    EXPECT_NEAR(joint.sums.positionSum[1], 0.2f, 1e-6f);
    EXPECT_NEAR(joint.sums.positionSum[2], 0.8f + 0.3f, 1e-6f);
    EXPECT_NEAR(joint.sums.rotationSum[0], 0.0f, 1e-6f);
    // The target replaces the offset but not the rotation. A yaw of pi/2 has a half angle of 45
    // degrees, so z and w are both the root of 0.5.
    EXPECT_NEAR(joint.sums.rotationSum[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(joint.sums.rotationSum[3], std::sqrt(0.5f), 1e-6f);

    // A row without step terms gives no step lean: only the target.
    body.joints[size_t(limb.joint)].sums = JointAccumulators();
    // The limb still names row 0, but the driver no longer has terms for it. The lookup has to
    // accept that and leave the rotation at identity.
    driver.mLeanTerms.clear();
    body.ApplyLimbLean(0.1f);
    EXPECT_NEAR(joint.sums.rotationSum[3], 1.0f, 1e-6f);
    EXPECT_NEAR(joint.sums.positionSum[2], 1.1f, 1e-6f);
}

TEST_F(CreatureFeetTest, TakingTheSolverPoseMovesEveryJointAndSmoothsTheirPositions)
{
    cCreatureInstance& body = Quadruped();
    for (CreatureJoint& joint : body.joints)
    {
        for (int k = 0; k < 3; ++k)
        {
            joint.newPosition[k] = joint.position[k] + 1;
            // Smoothing starts at the old position, so the blend checked below has known ends.
            joint.smoothedPosition[k] = joint.position[k];
        }
        std::memcpy(joint.newRotation, joint.rotation, sizeof(joint.rotation));
    }
    // Saved first because taking the pose overwrites the position.
    const float before = body.joints[0].position[0];
    body.TakeSolverPose(0.5f, 0.25f, false);
    EXPECT_FLOAT_EQ(body.joints[0].position[0], before + 1);
    EXPECT_FLOAT_EQ(body.joints[0].velocity[0], 2.0f);
    // The second argument is the share the old smoothed value keeps: a quarter of the old and
    // three quarters of the new.
    EXPECT_FLOAT_EQ(body.joints[0].smoothedPosition[0], before * 0.25f + (before + 1) * 0.75f);

    // Blending half and half.
    CreatureJoint& root = body.joints[0];
    // The solver's result is set 2 away from the joint; blending by half leaves it 1 away.
    root.newPosition[0] = root.position[0] + 2;
    body.BlendSolverPose(0.5f, 0.5f, true);
    EXPECT_FLOAT_EQ(root.newPosition[0], root.position[0] + 1);
}

} // namespace

namespace {

TEST_F(CreatureFeetTest, TheRowLeanCurvesMoveTheirJointByTheLeanGain)
{
    ProceduralAnim::DriverRow row;
    // Set before the body is made, since the driver is created along with it.
    mFake.mDriverRows = {row, row};
    cCreatureInstance& body = Quadruped();
    FakeLocomotionDriver& driver = *mFake.mLastDriver;
    FakeGaitMixer& state = *mFake.mLastGaitMixer;
    const int32_t head = JointNamed("head");
    FakeLocomotionDriver::RowLean lean;
    lean.joint = head;
    lean.position[0] = 0.4f;
    // Only row 1 gets a lean, so row 0 has to pass without being sampled.
    driver.mRowLeans[1] = lean;
    state.Row(1)->phase = 0.5f;
    body.joints[size_t(head)].gaitWeight = 1;
    const float s = 2;
    body.SetTransform(nullptr, nullptr, &s);
    body.UpdateTracking(0);
    // Gain: measure 10 x slope 1 x 0.075 / scale 2 = 0.375.
    body.smoothedMotionMeasure = 10;
    body.ApplyBodyCurves(0.1f);
    // A single sample was taken, and the row's phase 0.5 was asked for as 50, so curves are read
    // on a scale of 0 to 100.
    EXPECT_EQ(driver.mSampledPhases, std::vector<float>{50.0f});
    const CreatureJoint& joint = body.joints[size_t(head)];
    EXPECT_FLOAT_EQ(joint.sums.positionWeight, 0.375f);
    // (rest x scale + 0.4 x 0.5 x scale) x weight.
    EXPECT_FLOAT_EQ(joint.sums.positionSum[0], (joint.block->position[0] * 2 + 0.4f) * 0.375f);
    // The rotation is accumulated with the same gain as the position.
    EXPECT_FLOAT_EQ(joint.sums.rotationWeight, 0.375f);

    // No time, or a joint without gait weight: nothing.
    driver.mSampledPhases.clear();
    body.ApplyBodyCurves(0);
    EXPECT_TRUE(driver.mSampledPhases.empty());
}

} // namespace

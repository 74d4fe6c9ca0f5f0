// A finished rig read as the locomotion controller's skeleton.
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

namespace {

using namespace ProceduralAnim;

// Builds a two-legged rig, reads it as a locomotion skeleton and sets up a controller on the
// result. The skeleton keeps one joint per rig block in the same order, so the two are compared
// index by index, and the static flag and reference speed carry over from the rig. The two feet
// must then form one leg group with a single pair.
TEST(LocomotionRig, ABipedRigWalksOnTwoPairedFeet)
{
    SolverTest::SkeletonBuilder b;
    const int32_t root = b.AddPoint("root", -1, 0, 0, 1, kCapFlagSpin);
    for (const float x : {0.2f, -0.2f})
    {
        const int32_t knee = b.AddPoint("knee", root, x, 0, 0.5f);
        b.AddPoint("foot", knee, x, 0, 0, kCapFlagFoot);
    }
    std::vector<int32_t> order;
    SolverTest::RigHandle rig = b.Build(&order);
    rig->FindChainBases();
    rig->ComputeLengths();
    rig->referenceSpeed = 3;
    rig->isStatic = 1;

    const LocomotionSkeleton skeleton = ReadLocomotionSkeleton(*rig);
    ASSERT_EQ(skeleton.joints.size(), 5u);
    EXPECT_EQ(skeleton.footJointCount, 2);
    EXPECT_TRUE(skeleton.noLocomotion);
    EXPECT_FLOAT_EQ(skeleton.referenceSpeed, 3);
    for (size_t i = 0; i < skeleton.joints.size(); ++i)
    {
        const LocomotionJoint& joint = skeleton.joints[i];
        const RigBlock& block = rig->blocks[i];
        EXPECT_EQ(joint.parent, block.parentIndex);
        EXPECT_EQ(joint.attachJoint, 0);
        EXPECT_EQ(joint.flags, block.capabilities.flags);
        // Entry 0 holds the length along the leg and entry 2 the straight vertical drop.
        EXPECT_FLOAT_EQ(joint.legLengths[0], block.pathLength);
        EXPECT_FLOAT_EQ(joint.legLengths[2], block.dropHeight);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(joint.parentOffset[k], block.jointInParent[k]);
    }
    // Thigh from the root to a knee 0.2 out and 0.5 down, shin 0.5: the leg drops 1.
    const LocomotionJoint& foot = skeleton.joints[size_t(order[2])];
    // The thigh spans 0.2 across and 0.5 down, sqrt(0.04 + 0.25) = 0.539, and with the shin the
    // path is about 1.039, slightly longer than the drop of 1.
    EXPECT_NEAR(foot.legLengths[0], std::sqrt(0.29f) + 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(foot.legLengths[2], 1.0f);

    // The flag is cleared on a copy, so the skeleton as read stays static. The body only points to
    // this copy, which must stay alive while the controller uses it.
    LocomotionSkeleton walking = skeleton;
    walking.noLocomotion = false;
    LocomotionBody body;
    body.skeleton = &walking;
    cLocomotionController controller;
    controller.Initialise(body);
    ASSERT_EQ(controller.feet.size(), 2u);
    ASSERT_EQ(controller.legGroups.size(), 1u);
    ASSERT_EQ(controller.legGroups[0].subGroups.size(), 1u);
    EXPECT_EQ(controller.legGroups[0].subGroups[0].isPair, 1);
    EXPECT_EQ(controller.legGroups[0].footCountClass, 2);
}

} // namespace

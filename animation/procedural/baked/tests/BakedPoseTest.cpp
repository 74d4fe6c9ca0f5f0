// Posing a creature from baked frames: plain, attached and follower joints and the limb solve.
#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/BakedPose.h"
#include "animation/procedural/baked/tests/support/BakedHandle.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace ProceduralAnim;

using Baked = BakedTest::BakedHandle;

// A tree both as the storing side sees it and as playback does; a joint's children must be
// added one after another.
struct Tree
{
    std::vector<BakedJointSource> sources;
    std::vector<BakedPoseJoint> joints;
    uint8_t mask[32] = {};

    int32_t Add(int32_t parent, bool masked)
    {
        const int32_t i = int32_t(joints.size());
        joints.emplace_back();
        sources.emplace_back();
        if (parent >= 0)
        {
            if (joints[size_t(parent)].childCount == 0)
                joints[size_t(parent)].firstChild = sources[size_t(parent)].firstChild = i;
            ++joints[size_t(parent)].childCount;
            ++sources[size_t(parent)].childCount;
        }
        if (masked)
            mask[i / 8] |= uint8_t(1u << (i % 8));
        return i;
    }
    void Limb(int32_t root, int32_t middle, int32_t end)
    {
        joints[size_t(root)].partner = sources[size_t(root)].partner = end;
        joints[size_t(root)].middle = sources[size_t(root)].middle = middle;
        joints[size_t(end)].partner = sources[size_t(end)].partner = end;
    }
    void Store(cBakedAnim& baked, int32_t frame, float time)
    {
        BakedFrameSource source;
        source.joints = sources;
        baked.StoreFrame(frame, time, source);
    }
    BakedPoseBody Body(float scale = 1)
    {
        BakedPoseBody body;
        body.joints = joints;
        body.scale = scale;
        return body;
    }
};

void Set3(float o[3], float x, float y, float z)
{
    o[0] = x;
    o[1] = y;
    o[2] = z;
}

TEST(BakedPose, PlainJointsTakeTheirScaledRecords)
{
    Tree tree;
    tree.Add(-1, true);
    const int32_t child = tree.Add(0, true);
    Set3(tree.sources[size_t(child)].position, 3, 0, -3);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(2, 2, tree.mask, 1));
    tree.Store(*baked.anim, 0, 0);
    Set3(tree.sources[size_t(child)].position, 0, 0, 0);
    tree.Store(*baked.anim, 1, 1);
    BakedPoseBody body = tree.Body(2);
    baked.anim->ApplyPose(0, body, false, 0, 0);
    const BakedPoseJoint& j = tree.joints[size_t(child)];
    EXPECT_TRUE(j.poseSet);
    EXPECT_FLOAT_EQ(j.localPosition[0], 6);
    EXPECT_FLOAT_EQ(j.localPosition[2], -6);
    EXPECT_FLOAT_EQ(j.localRotation[3], 1);
    // Half way: (3 + 0) / 2 times the scale.
    baked.anim->ApplyPose(0.5f, body, false, 0, 0);
    EXPECT_FLOAT_EQ(j.localPosition[0], 3);
    // Blending with weights (0, 1) gives the decoded pose.
    baked.anim->ApplyPose(0, body, true, 0, 1);
    EXPECT_FLOAT_EQ(j.blendedPosition[0], 6);
    EXPECT_FLOAT_EQ(j.blendedRotation[3], 1);
    baked.anim->ApplyPose(0, body, true, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(j.blendedPosition[0], 6);
}

TEST(BakedPose, AttachedJointsFollowTheirParent)
{
    Tree tree;
    tree.Add(-1, true);
    const int32_t attached = tree.Add(0, false);
    const int32_t loose = tree.Add(0, false);
    tree.joints[size_t(attached)].attached = true;
    Set3(tree.joints[size_t(attached)].offsetB, 1, 0, 0);
    Set3(tree.joints[size_t(attached)].offsetA, 0, 0.5f, 0);
    Set3(tree.sources[0].position, 3, 0, 0);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(1, 1, tree.mask, 0));
    tree.Store(*baked.anim, 0, 0);
    tree.joints[size_t(loose)].localPosition[1] = 9;
    BakedPoseBody body = tree.Body(2);
    baked.anim->ApplyPose(0, body, false, 0, 0);
    // Parent at 6: 6 + 1 x 2 across, less 0.5 x 2 along y.
    EXPECT_FLOAT_EQ(tree.joints[size_t(attached)].localPosition[0], 8);
    EXPECT_FLOAT_EQ(tree.joints[size_t(attached)].localPosition[1], -1);
    EXPECT_FALSE(tree.joints[size_t(loose)].poseSet);
    EXPECT_EQ(tree.joints[size_t(loose)].localPosition[1], 9);
}

// root - hip (limb root) - knee - foot, with a follower under the hip carrying a masked child.
struct Leg
{
    Tree tree;
    int32_t hip, knee, foot, follower, toe;
    Leg(const float hinge[3])
    {
        tree.Add(-1, true);
        hip = tree.Add(0, false);
        // Children follow each other: the hip's two, then the knee's, then the follower's.
        knee = tree.Add(hip, false);
        follower = tree.Add(hip, true);
        foot = tree.Add(knee, true);
        toe = tree.Add(follower, true);
        tree.Limb(hip, knee, foot);
        for (const int32_t j : {hip, knee})
        {
            Set3(tree.joints[size_t(j)].boneVector, 0, 0, -1);
            tree.joints[size_t(j)].boneLength = 1;
        }
        std::memcpy(tree.joints[size_t(knee)].hingeAxis, hinge, 3 * sizeof(float));
        tree.joints[size_t(follower)].partner = tree.sources[size_t(follower)].partner = kFollowerPartner;
        Set3(tree.joints[size_t(follower)].offsetB, 0.5f, 0, 0);
        Set3(tree.sources[size_t(toe)].position, 3, 0, 0);
        tree.joints[size_t(foot)].targetRotation[3] = 1;
        tree.joints[size_t(foot)].targetWeight = 1;
    }
    void Reach(float z, cBakedAnim& baked)
    {
        Set3(tree.joints[size_t(foot)].targetPosition, 0, 0, z);
        BakedPoseBody body = tree.Body();
        baked.ApplyPose(0, body, false, 0, 0);
    }
};

TEST(BakedPose, LimbsReachTheRuntimeTargetAndStraightenBeyondIt)
{
    const float hinge[3] = {1, 0, 0};
    Leg leg(hinge);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(1, 4, leg.tree.mask, 0));
    leg.tree.Store(*baked.anim, 0, 0);
    // Full reach (U + W = 2): the knee on the hip-foot line, 1 from the hip.
    leg.Reach(-2, *baked.anim);
    const float* knee = leg.tree.joints[size_t(leg.knee)].localPosition;
    EXPECT_NEAR(knee[0], 0, 1e-3f);
    EXPECT_NEAR(knee[1], 0, 1e-3f);
    EXPECT_NEAR(knee[2], -1, 1e-3f);
    EXPECT_NEAR(leg.tree.joints[size_t(leg.foot)].localPosition[2], -2, 1e-5f);
    // Out of reach: the leg straightens and the foot comes back to 2 from the hip.
    leg.Reach(-3, *baked.anim);
    EXPECT_NEAR(knee[2], -1, 1e-5f);
    EXPECT_NEAR(leg.tree.joints[size_t(leg.foot)].localPosition[2], -2, 1e-5f);
    // Within reach the knee bends forward along hinge x d.
    leg.Reach(-1.2f, *baked.anim);
    const float a = std::sqrt(1 - 0.36f);
    EXPECT_NEAR(knee[1], a, 1e-4f);
    EXPECT_NEAR(knee[2], -0.6f, 1e-4f);
    // The follower takes its place from the hip (0.5 across) and shifts the toe with it.
    EXPECT_NEAR(leg.tree.joints[size_t(leg.follower)].localPosition[0], 0.5f, 1e-6f);
    EXPECT_NEAR(leg.tree.joints[size_t(leg.toe)].localPosition[0], 3.5f, 1e-6f);
}

TEST(BakedPose, TheKneeMeetsBothSpheresOnTheHingesSide)
{
    // A hinge not square to the leg and a target off every axis; bones of 1 and 1.
    const float hinge[3] = {1, 0, 0.2f};
    Leg leg(hinge);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(1, 4, leg.tree.mask, 0));
    leg.tree.Store(*baked.anim, 0, 0);
    const Eigen::Vector3d target(0.3, 0.4, -1.2);
    Set3(leg.tree.joints[size_t(leg.foot)].targetPosition, float(target.x()), float(target.y()), float(target.z()));
    BakedPoseBody body = leg.tree.Body();
    baked.anim->ApplyPose(0, body, false, 0, 0);

    // The reference: the circle where the spheres of radius 1 about the hip (the origin) and
    // the target cross, in the plane of the leg and hinge x leg, on the hinge x leg side.
    const Eigen::Vector3d d = target;
    const Eigen::Vector3d e1 = d.normalized();
    const Eigen::Vector3d n = Eigen::Vector3d(1, 0, 0.2).cross(d);
    const Eigen::Vector3d e2 = (n - n.dot(e1) * e1).normalized();
    const double x = (d.squaredNorm() + 1.0 - 1.0) / (2 * d.norm());
    const Eigen::Vector3d expected = x * e1 + std::sqrt(1.0 - x * x) * e2;
    const float* knee = leg.tree.joints[size_t(leg.knee)].localPosition;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(knee[i], expected[i], 2e-5) << i;
}

TEST(BakedPose, AHingeAlongTheLegIsSolvedAsOutOfReach)
{
    const float hinge[3] = {0, 0, 1};
    Leg leg(hinge);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(1, 4, leg.tree.mask, 0));
    leg.tree.Store(*baked.anim, 0, 0);
    leg.Reach(-1.5f, *baked.anim);
    for (const BakedPoseJoint& j : leg.tree.joints)
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(std::isfinite(j.localPosition[i]));
    EXPECT_NEAR(leg.tree.joints[size_t(leg.knee)].localPosition[2], -1, 1e-5f);
    EXPECT_NEAR(leg.tree.joints[size_t(leg.foot)].localPosition[2], -2, 1e-5f);
}

TEST(BakedPose, BakedFeetStandOnTheGroundUnderThem)
{
    const float hinge[3] = {1, 0, 0};
    Leg leg(hinge);
    // The foot's record carries both pose flags: it is taken, then lifted onto ground 0.5 high.
    leg.tree.sources[size_t(leg.foot)].poseFlags[0] = 1;
    leg.tree.sources[size_t(leg.foot)].poseFlags[1] = 1;
    Set3(leg.tree.sources[size_t(leg.foot)].position, 0, 0, -3);
    Baked baked;
    ASSERT_TRUE(baked.anim->Allocate(1, 4, leg.tree.mask, 0));
    leg.tree.Store(*baked.anim, 0, 0);
    BakedPoseBody body = leg.tree.Body();
    body.ground = [](const float*) { return 1.5f; };
    body.groundHeight = 0.5f;
    baked.anim->ApplyPose(0, body, false, 0, 0);
    // -3 + (1.5 - 0.5) = -2: full reach.
    EXPECT_NEAR(leg.tree.joints[size_t(leg.foot)].localPosition[2], -2, 1e-5f);
    EXPECT_NEAR(leg.tree.joints[size_t(leg.knee)].localPosition[2], -1, 1e-3f);
}

} // namespace

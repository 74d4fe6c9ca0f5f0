// Baking over the real runtime: the one-animation pose step, the cache's hooks and the block a
// slot plays, checked against poses worked out by hand.
#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/BakedAnimBlock.h"
#include "animation/procedural/baked/BakedPose.h"
#include "animation/procedural/baked/BakedSkeleton.h"
#include "animation/procedural/provider/tests/support/TestProvider.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/BodyPoseStep.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace ProceduralAnim;

// One block at (0, 0, 1); one channel on the root moving it linearly by (0.6, -0.3, 0.9) over
// the animation's second (11 frames of 0.1 s), relative to its rig position. The root's pose at
// t is therefore (0.6 t, -0.3 t, 1 + 0.9 t) with the identity rotation.
class BakedPlaybackTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        ASSERT_TRUE(mProvider.LoadPartCapabilities());
        SetProceduralAnimServices(&mProvider);
        mRig = LoadRigText("version 4\nnumBlocks 1\nblock 0\n  name body\n  position 0 0 1\n  cap spin 1\nend\n");
        ASSERT_EQ(mRig->blocks.size(), 1u);

        mAnimation = RootMotion({0.6f, -0.3f, 0.9f}, 0x5150);
    }
    // One channel on the root moving it linearly by the given offset over 11 frames of 0.1 s,
    // relative to its rig position.
    static AnimationPtr RootMotion(std::array<float, 3> by, uint32_t id, bool wholeBody = false)
    {
        TestChannel channel;
        // The root, or the whole body (its motion in the world, body-relative values).
        channel.primary = {wholeBody ? 0x100000u : 1u, 0, 0, 0};
        channel.components = {PosComponent()};
        channel.keys = {{0, 0, {0, 0, 0}}, {10, 0, {by[0], by[1], by[2]}}};
        TestAnimation description;
        description.channels = {channel};
        AnimationPtr animation = BuildTestAnimation(description, id);
        AnimChannel& built = animation->Channel(0);
        AnimComponent& pos = animation->Components(built)[1];
        if (!wholeBody)
            pos.flags |= 0x20;
        for (uint32_t k = 0; k < 2; ++k)
        {
            auto& value = *reinterpret_cast<AnimPosValue*>(animation->Key(built, k) + pos.valueOffset);
            for (int a = 0; a < 3; ++a)
                value.tangents[a].inMode = value.tangents[a].outMode = 1; // linear
        }
        return animation;
    }
    void TearDown() override
    {
        mAnimation.reset();
        BodyTest::TearDown();
        SetProceduralAnimServices(nullptr);
    }

    // The animation baked for the rig, every frame of it (16 frames: two at the request, one a
    // slice), as the block a slot plays.
    std::shared_ptr<IAnimBlock> Bake(cCreatureRig* rig, cAnimation* animation)
    {
        mProvider.RequestBake(rig, animation, 0, 0);
        for (int32_t slice = 0; slice < 14; ++slice)
            mProvider.BakeSlice(0.0f);
        return mProvider.FindBakedAnim(rig, animation, 0);
    }
    // A player of the animation on the body, started in pass 0 (one reference, the caller's).
    static cAnimInstance* LivePlayer(cCreatureRig* rig, cAnimation* animation, cCreatureInstance* body)
    {
        cAnimInstance* player = new cAnimInstance();
        player->AddRef();
        cAnimBinding* binding = GetBinding(rig, animation);
        EXPECT_TRUE(binding && player->Assign(animation, body, binding));
        if (binding)
            binding->Release();
        EXPECT_TRUE(player->Start(0, true));
        return player;
    }

    static void Expected(float t, float out[3])
    {
        out[0] = 0.6f * t;
        out[1] = -0.3f * t;
        out[2] = 1.0f + 0.9f * t;
    }

    cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource(), ProceduralAnimTest::NoGaits()};
    cCreatureRig* mRig = nullptr;
    AnimationPtr mAnimation;
};

const float kTimes[] = {0.0f, 0.25f, 0.5f, 0.8f, 1.0f};

TEST_F(BakedPlaybackTest, ThePoseStepGivesTheChannelsPoseAtEachTime)
{
    cCreatureInstance* body = NewBody(mRig);
    cAnimInstance* player = LivePlayer(mRig, mAnimation.get(), body);
    // Any order: each time stands on its own.
    for (float t : {0.8f, 0.25f, 1.0f, 0.0f, 0.5f})
    {
        PoseBodyWithPlayer(*body, *player, t);
        float expected[3];
        Expected(t, expected);
        const CreatureJoint& root = body->joints[0];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(root.position[k], expected[k], 1e-5f) << "t " << t << " axis " << k;
        EXPECT_NEAR(root.rotation[3], 1.0f, 1e-6f) << t;
        // The channel aims at the root's hit sums: its first pose flag.
        EXPECT_EQ(JointPoseFlag(*body, 0, 0), 1);
        EXPECT_EQ(JointPoseFlag(*body, 0, 1), 0);
        // No whole-body channel: both root transforms are the identity without weight.
        const float* record = RootMotionRecord(*player);
        EXPECT_FLOAT_EQ(record[3], 0.0f);
        EXPECT_FLOAT_EQ(record[7], 1.0f);
        EXPECT_FLOAT_EQ(record[16], 1.0f);
    }
    player->Release();
}

TEST_F(BakedPlaybackTest, ABakedAnimationPlaysBackTheLivePoses)
{
    mProvider.RequestBake(mRig, mAnimation.get(), 0, 0);
    const BakedAnimEntry* entry = mProvider.Baked().Entry(mRig, mAnimation.get(), 0);
    ASSERT_TRUE(entry);
    // 1 s at 15 frames a second: 16 frames of the root alone; the first and last are baked.
    ASSERT_EQ(entry->baked->FrameCount(), 16);
    EXPECT_EQ(entry->baked->JointCount(), 1);
    EXPECT_EQ(entry->baked->bakedFrameCount, 2);
    for (int32_t slice = 0; slice < 14; ++slice)
        mProvider.BakeSlice(0.0f);
    EXPECT_EQ(entry->baked->bakedFrameCount, 16);
    EXPECT_EQ(entry->player, nullptr); // complete: the player went back to the pool

    std::shared_ptr<IAnimBlock> block = mProvider.FindBakedAnim(mRig, mAnimation.get(), 0);
    ASSERT_TRUE(block);
    EXPECT_FLOAT_EQ(block->WeightScale(), 1.0f);
    cCreatureInstance* body = NewBody(mRig);
    for (float t : kTimes)
    {
        // Played as a slot does: the drive is the phase times the weight scale; all of the
        // block's pose.
        block->SolverStep(block->WeightScale() * t, *body, 1, 0.0f, 1.0f);
        float expected[3];
        Expected(t, expected);
        const CreatureJoint& root = body->joints[0];
        EXPECT_EQ(root.moved, 1);
        // Within the packing: 6 / 2046 across x and y, 6 / 1022 up z.
        EXPECT_NEAR(root.newPosition[0], expected[0], 0.003f) << t;
        EXPECT_NEAR(root.newPosition[1], expected[1], 0.003f) << t;
        EXPECT_NEAR(root.newPosition[2], expected[2], 0.006f) << t;
        EXPECT_NEAR(root.newRotation[3], 1.0f, 1e-6f) << t;
    }
    // Half of it over a pose at the origin.
    body->joints[0].newPosition[0] = body->joints[0].newPosition[1] = body->joints[0].newPosition[2] = 0;
    block->SolverStep(0.5f, *body, 1, 0.5f, 0.5f);
    EXPECT_NEAR(body->joints[0].newPosition[2], 0.5f * 1.45f, 0.003f);
}

// A leg under the body: hip, a knee bent forward at rest and a foot (joint points 0.3 across at
// z 0.9, (0.3, -0.1, 0.6) and z 0.3: both bones sqrt(0.1) long). The body crouches by 0.1 over
// the second; the foot, which nothing aims at, stays at its rest place.
const char* const kLegRig = R"(version 4
numBlocks 4
block 0
  name body
  position 0 0 1
  bBoxMin -0.3 -0.3 -0.2
  bBoxMax 0.3 0.3 0.2
  cap spin 1
end
block 1
  name hip
  parentIndex 0
  position 0.3 0 0.75
  jointPosition 0.3 0 0.9
  bBoxMin -0.05 -0.05 -0.15
  bBoxMax 0.05 0.05 0.15
  cap limb 1
end
block 2
  name knee
  parentIndex 1
  position 0.3 -0.05 0.45
  jointPosition 0.3 -0.1 0.6
  bBoxMin -0.05 -0.05 -0.15
  bBoxMax 0.05 0.05 0.15
  cap limb 1
end
block 3
  name foot
  parentIndex 2
  position 0.3 0 0.1
  jointPosition 0.3 0 0.3
  bBoxMin -0.05 -0.1 -0.05
  bBoxMax 0.05 0.1 0.05
  cap foot 1
end
)";

// The joint point of a posed joint: its position plus its rotation applied to the block's point.
void PointOf(const float position[3], const float rotation[4], const RigBlock& block, float out[3])
{
    CreatureAnim::QuatRotate(out, rotation, block.jointInBlock);
    for (int k = 0; k < 3; ++k)
        out[k] += position[k];
}

TEST_F(BakedPlaybackTest, ALegKeepsItsFootAndBendsItsKneeAsTheBodyCrouches)
{
    cCreatureRig* rig = LoadRigText(kLegRig);
    ASSERT_EQ(rig->blocks.size(), 4u);
    AnimationPtr crouch = RootMotion({0, 0, -0.1f}, 0x5151);
    // By hand, at time t: the body at z 1 - 0.1 t; the hip's point H 0.3 across at 0.9 - 0.1 t;
    // the foot at rest, its point E at z 0.3; the knee's point K half way between them and
    // sqrt(0.1 - |E - H|^2 / 4) forward (-y): |E - H| = 0.6 - 0.1 t.
    struct Expected
    {
        float t, knee[3];
    };
    const Expected expected[] = {{0.0f, {0.3f, -0.1f, 0.6f}},
                                 {0.5f, {0.3f, -0.15612495f, 0.575f}},
                                 {1.0f, {0.3f, -0.19364917f, 0.55f}}};

    cCreatureInstance* live = NewBody(rig);
    cAnimInstance* player = LivePlayer(rig, crouch.get(), live);
    std::shared_ptr<IAnimBlock> block = Bake(rig, crouch.get());
    ASSERT_TRUE(block);
    cCreatureInstance* baked = NewBody(rig);

    for (const Expected& e : expected)
    {
        PoseBodyWithPlayer(*live, *player, e.t);
        block->SolverStep(e.t, *baked, 1, 0.0f, 1.0f);
        const float body = 1.0f - 0.1f * e.t;
        const float hip[3] = {0.3f, 0, 0.9f - 0.1f * e.t};
        const float foot[3] = {0.3f, 0, 0.1f};
        // Live and baked alike: the body, the hip's point and the foot (baked: within the packing).
        struct Pose
        {
            const char* name;
            const float* position;
            const float* rotation;
            float tolerance;
        };
        for (int32_t j : {0, 1, 3})
            for (const Pose& pose : {Pose{"live", live->joints[size_t(j)].position, live->joints[size_t(j)].rotation, 1e-4f},
                                     Pose{"baked", baked->joints[size_t(j)].newPosition,
                                          baked->joints[size_t(j)].newRotation, 0.006f}})
            {
                float point[3];
                PointOf(pose.position, pose.rotation, rig->blocks[size_t(j)], point);
                const float* want = j == 0 ? nullptr : j == 1 ? hip : foot;
                const float* got = j == 1 ? point : pose.position;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], want ? want[k] : (k == 2 ? body : 0.0f), pose.tolerance)
                        << pose.name << " joint " << j << " t " << e.t << " axis " << k;
            }
        // The knee: the baked limb solve keeps both bones whole; the body solver's relaxation
        // gives a little on the lower one, so the live knee lies close to it.
        float bakedKnee[3], liveKnee[3];
        PointOf(baked->joints[2].newPosition, baked->joints[2].newRotation, rig->blocks[2], bakedKnee);
        PointOf(live->joints[2].position, live->joints[2].rotation, rig->blocks[2], liveKnee);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(bakedKnee[k], e.knee[k], 0.006f) << "baked knee t " << e.t << " axis " << k;
            EXPECT_NEAR(liveKnee[k], e.knee[k], 0.02f) << "live knee t " << e.t << " axis " << k;
        }
    }
    player->Release();
}

TEST_F(BakedPlaybackTest, LimbsRunFromAFootUpToTheSpine)
{
    // The leg rig with a toe under the foot and a pad on the hip; and the four-legged rig, whose
    // legs hang straight from the spine.
    std::string text = kLegRig;
    text.replace(text.find("numBlocks 4"), 11, "numBlocks 6");
    text += "block 4\n  name toe\n  parentIndex 3\n  position 0.3 -0.15 0.05\n  cap limb 1\nend\n"
            "block 5\n  name pad\n  parentIndex 1\n  position 0.35 0 0.75\nend\n";
    cCreatureRig* leg = LoadRigText(text);
    auto at = [](const cCreatureRig& rig, const char* name) {
        const RigBlock* block = FindRigBlock(rig, name);
        return block ? block->index : -100;
    };
    const int32_t hip = at(*leg, "hip"), knee = at(*leg, "knee"), foot = at(*leg, "foot");
    const std::vector<BakedJointDescription> joints = DescribeBakedJoints(*leg);
    ASSERT_EQ(joints.size(), 6u);
    EXPECT_EQ(joints[size_t(at(*leg, "body"))].partner, -1);
    EXPECT_EQ(joints[size_t(hip)].partner, foot);
    EXPECT_EQ(joints[size_t(hip)].middle, knee);
    EXPECT_EQ(joints[size_t(knee)].partner, foot);
    EXPECT_EQ(joints[size_t(knee)].middle, -1);
    EXPECT_EQ(joints[size_t(foot)].partner, foot);
    EXPECT_EQ(joints[size_t(at(*leg, "toe"))].partner, foot);
    EXPECT_EQ(joints[size_t(at(*leg, "pad"))].partner, kFollowerPartner);
    // Hip to knee (0, -0.1, -0.3), knee to foot (0, 0.1, -0.3); the hinge their cross product,
    // lower by upper: (-0.06, 0, 0).
    const float upper[3] = {0, -0.1f, -0.3f}, lower[3] = {0, 0.1f, -0.3f}, hinge[3] = {-0.06f, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(joints[size_t(hip)].boneVector[k], upper[k], 1e-6f);
        EXPECT_NEAR(joints[size_t(knee)].boneVector[k], lower[k], 1e-6f);
        EXPECT_NEAR(joints[size_t(knee)].hingeAxis[k], hinge[k], 1e-6f);
    }
    EXPECT_NEAR(joints[size_t(hip)].boneLength, 0.31622777f, 1e-6f);

    cCreatureRig* quadruped = LoadRig("quadruped.blocks");
    const std::vector<BakedJointDescription> legs = DescribeBakedJoints(*quadruped);
    const int32_t legFL = at(*quadruped, "legFL"), footFL = at(*quadruped, "footFL");
    // A one-segment limb: the leg is its own middle joint, its bone from its point (0.4, -0.8,
    // 0.8) to the foot's (0.4, -0.8, 0.2).
    EXPECT_EQ(legs[size_t(legFL)].partner, footFL);
    EXPECT_EQ(legs[size_t(legFL)].middle, legFL);
    EXPECT_NEAR(legs[size_t(legFL)].boneVector[2], -0.6f, 1e-6f);
    EXPECT_EQ(legs[size_t(footFL)].partner, footFL);
    EXPECT_EQ(legs[size_t(at(*quadruped, "head"))].partner, -1);
    EXPECT_EQ(legs[size_t(at(*quadruped, "body"))].partner, -1);
}

TEST_F(BakedPlaybackTest, FourStraightLegsPlayBackUnderTheBakedBody)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    AnimationPtr sway = RootMotion({0.1f, 0, 0}, 0x5152);
    std::shared_ptr<IAnimBlock> block = Bake(rig, sway.get());
    ASSERT_TRUE(block);
    cCreatureInstance* body = NewBody(rig);
    block->SolverStep(1.0f, *body, 1, 0.0f, 1.0f);
    // The body moved 0.1 across; each foot stays at its rest place (0.4 across, 0.8 along, 0.1 up).
    EXPECT_NEAR(body->joints[0].newPosition[0], 0.1f, 0.003f);
    EXPECT_NEAR(body->joints[0].newPosition[2], 1.0f, 0.006f);
    for (const char* name : {"footFL", "footFR", "footBL", "footBR"})
    {
        const RigBlock* foot = FindRigBlock(*rig, name);
        ASSERT_TRUE(foot);
        const float* p = body->joints[size_t(foot->index)].newPosition;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], foot->position[k], 0.006f) << name << " axis " << k;
    }
}

TEST_F(BakedPlaybackTest, BakedRootMotionFeedsTheBodysChannelsAsTheLiveRecordHasIt)
{
    // The body walks (0.6, -0.3, 0.9) over the second: at t its motion is that times t.
    AnimationPtr walk = RootMotion({0.6f, -0.3f, 0.9f}, 0x5153, true);
    cCreatureInstance* live = NewBody(mRig);
    cAnimInstance* livePlayer = LivePlayer(mRig, walk.get(), live);
    std::shared_ptr<IAnimBlock> block = Bake(mRig, walk.get());
    ASSERT_TRUE(block);
    cCreatureInstance* body = NewBody(mRig);
    cAnimInstance* slotPlayer = LivePlayer(mRig, walk.get(), body);
    const float by[3] = {0.6f, -0.3f, 0.9f};
    float previous = 0;
    bool first = true;
    for (float t : {0.25f, 0.5f, 0.8f})
    {
        // Live: the record's transform A, divided out.
        PoseBodyWithPlayer(*live, *livePlayer, t);
        const float* record = RootMotionRecord(*livePlayer);
        // Baked: channel 1 takes A, channel 2 its change since the last sample.
        body->ClearFrame();
        body->ClearChannel1();
        block->Apply(block->WeightScale() * t, *body, *slotPlayer, 1.0f, 1, 0, first);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(record[k], by[k] * t, 1e-5f) << t;
            EXPECT_NEAR(body->channels[0].translation[k], by[k] * t, 1e-5f) << t;
            if (!first) {
                EXPECT_NEAR(body->channels[1].translation[k], by[k] * (t - previous), 1e-5f) << t;
            }
        }
        EXPECT_FLOAT_EQ(record[3], 1.0f);
        EXPECT_FLOAT_EQ(body->channels[0].translationWeight, 1.0f);
        EXPECT_FLOAT_EQ(body->channels[1].translationWeight, first ? 0.0f : 1.0f);
        previous = t;
        first = false;
    }
    livePlayer->Release();
    slotPlayer->Release();
}

} // namespace

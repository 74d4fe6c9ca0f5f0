// Baking over the real runtime: the one-animation pose step, the cache's hooks and the block a
// slot plays, checked against poses worked out by hand.
#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/BakedAnimBlock.h"
#include "animation/procedural/tests/support/TestProvider.h"
#include "animation/runtime/AnimBinding.h"
#include "animation/runtime/AnimInstance.h"
#include "animation/runtime/BodyPoseStep.h"
#include "animation/runtime/CreatureAnimGlobals.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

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

        TestChannel channel;
        channel.primary = {1, 0, 0, 0}; // the root
        channel.components = {PosComponent()};
        channel.keys = {{0, 0, {0, 0, 0}}, {10, 0, {0.6f, -0.3f, 0.9f}}};
        TestAnimation description;
        description.channels = {channel};
        mAnimation = BuildTestAnimation(description, 0x5150);
        AnimChannel& built = mAnimation->Channel(0);
        AnimComponent& pos = mAnimation->Components(built)[1];
        pos.flags |= 0x20; // relative to the block's rig position
        for (uint32_t k = 0; k < 2; ++k)
        {
            auto& value = *reinterpret_cast<AnimPosValue*>(mAnimation->Key(built, k) + pos.valueOffset);
            for (int a = 0; a < 3; ++a)
                value.tangents[a].inMode = value.tangents[a].outMode = 1; // linear
        }
    }
    void TearDown() override
    {
        mAnimation.reset();
        BodyTest::TearDown();
        SetProceduralAnimServices(nullptr);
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
    cAnimInstance* player = new cAnimInstance();
    player->AddRef();
    cAnimBinding* binding = GetBinding(mRig, mAnimation.get());
    ASSERT_TRUE(binding);
    ASSERT_TRUE(player->Assign(mAnimation.get(), body, binding));
    binding->Release();
    ASSERT_TRUE(player->Start(0, true));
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

} // namespace

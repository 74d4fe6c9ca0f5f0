#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kParamId = 0x50415241u;

// One channel (INFO, POS, ROT, PARAM at component indexes 0 to 3) bound by one record to
// joint 1 of the plant rig, legL at (0.4, 0, 0.5) under the spin body block.
class ChannelApplicationTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        mRig = LoadRig("plant.blocks");
        mBody = NewBody(mRig);
        ASSERT_GE(mBody->joints.size(), 2u);
        mRig->blocks[1].reach = 100.0f;
        TestChannel channel;
        channel.components = {PosComponent(), RotComponent(), ParamComponent(kParamId, 3)};
        TestAnimation description;
        description.channels = {channel};
        mAnimation = BuildTestAnimation(description);
        mInstance = new cAnimInstance();
        mInstance->AddRef();
        mBinding = new cAnimBinding();
        BindingRecord record;
        record.passMask = 1;
        record.componentMask = 0xE; // POS, ROT, PARAM
        record.block = 1;
        record.channel = 0;
        mBinding->records.push_back(record);
        ASSERT_TRUE(mInstance->Assign(mAnimation.get(), mBody, mBinding));
        mInstance->passIndex = 0;
        AnimSample& sample = State().sample;
        const float p[3] = {0.1f, 0.2f, 0.3f};
        std::memcpy(sample.pos.value, p, sizeof p);
        sample.pos.weight = 1;
        const float identity[4] = {0, 0, 0, 1};
        std::memcpy(sample.rot.quat, identity, sizeof identity);
        sample.rot.weight = 1;
        sample.params[0].value[0] = 0.5f;
        sample.params[0].value[1] = 0.8f;
        SetPosFlags(0x20); // relative to the joint's rig position
    }
    void TearDown() override
    {
        mInstance->Release();
        mAnimation.reset();
        BodyTest::TearDown();
    }
    AnimChannelState& State() { return mInstance->channelStates[0]; }
    AnimComponent* Components() { return mAnimation->Components(mAnimation->Channel(0)); }
    void SetPosFlags(uint32_t extra) { Components()[1].flags = kComponentPos | kComponentActive | extra; }
    void SetRotFlags(uint32_t extra) { Components()[2].flags = kComponentRot | kComponentActive | extra; }
    const JointAccumulators& Sums() const { return mBody->joints[1].sums; }

    cCreatureRig* mRig = nullptr;
    cCreatureInstance* mBody = nullptr;
    AnimationPtr mAnimation;
    cAnimInstance* mInstance = nullptr;
    cAnimBinding* mBinding = nullptr;
};

} // namespace

TEST_F(ChannelApplicationTest, AJointRecordAddsItsTargetIntoTheHitSumsAndItsParameter)
{
    EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, 0.5f, 1.0f, 0.0f), 1);
    // Target = base + sample = (0.5, 0.2, 0.8), weight 1 x 0.5.
    EXPECT_NEAR(Sums().hitPositionSum[0], 0.25f, 1e-6f);
    EXPECT_NEAR(Sums().hitPositionSum[1], 0.10f, 1e-6f);
    EXPECT_NEAR(Sums().hitPositionSum[2], 0.40f, 1e-6f);
    EXPECT_FLOAT_EQ(Sums().hitPositionWeight, 0.5f);
    EXPECT_FLOAT_EQ(Sums().hitRotationSum[3], 0.5f);
    EXPECT_FLOAT_EQ(Sums().positionWeight, 0.0f);
    EXPECT_TRUE(mBody->touchBits.Test(2));
    EXPECT_FALSE(mBody->touchBits.Test(3));
    EXPECT_FLOAT_EQ(mBody->joints[1].keyframeWeight, 0.5f);
    // The parameter: amount = 0.8 x 0.5, value x amount = 0.2, kind 0.
    ASSERT_EQ(Sums().contacts.count, 1);
    EXPECT_EQ(Sums().contacts.entries[0].channelId, kParamId);
    EXPECT_EQ(Sums().contacts.entries[0].kind, 0);
    EXPECT_NEAR(Sums().contacts.entries[0].amount, 0.2f, 1e-6f);
    EXPECT_NEAR(Sums().contacts.entries[0].weight, 0.4f, 1e-6f);
}

TEST_F(ChannelApplicationTest, PoseFlagsAngleParametersAndFootWeights)
{
    SetPosFlags(0x20 | 0x400);
    SetRotFlags(0x80);
    Components()[3].flags |= 0x40 | 0x80; // an angle of one turn per unit, kind 3
    State().sample.params[0].value[0] = 0.25f;
    mRig->blocks[1].capabilities.activeFlags |= kCapFlagFoot;
    EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 0.25f, 0.0f), 1);
    // A foot takes w x additiveScale.
    EXPECT_FLOAT_EQ(Sums().positionWeight, 0.25f);
    EXPECT_FLOAT_EQ(Sums().rotationWeight, 0.25f);
    EXPECT_TRUE(mBody->touchBits.Test(3));
    // Quarter turn: amount 0.8 gives (0.8 cos, 0.8 sin) = (0, 0.8).
    ASSERT_EQ(Sums().contacts.count, 1);
    EXPECT_EQ(Sums().contacts.entries[0].kind, 3);
    EXPECT_NEAR(Sums().contacts.entries[0].amount, 0.0f, 1e-6f);
    EXPECT_NEAR(Sums().contacts.entries[0].secondAmount, 0.8f, 1e-6f);
    // An additive channel gives the foot its full weight.
    State().flags |= kChannelStateAdditive;
    ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(Sums().positionWeight, 1.25f);
}

TEST_F(ChannelApplicationTest, RecordsOutsideThePassOrWithoutWeightTouchNothing)
{
    struct Case
    {
        const char* name;
        float w;
        int32_t pass;
        uint8_t recordFlags;
    };
    const Case cases[] = {
        {"zero weight", 0.0f, 0, 0},
        {"negative weight", -1.0f, 0, 0},
        {"pass bit not in the mask", 1.0f, 1, 0},
        {"pass index 64", 1.0f, 64, 0},
        {"negative pass index", 1.0f, -1, 0},
        {"events-only record", 1.0f, 0, kBindingEventsOnly},
        {"whole-body record", 1.0f, 0, kBindingWholeBody},
    };
    for (const Case& c : cases)
    {
        mInstance->passIndex = c.pass;
        mBinding->records[0].recordFlags = c.recordFlags;
        EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, c.w, 1.0f, 0.0f), 0) << c.name;
        EXPECT_EQ(Sums().hitPositionWeight, 0.0f) << c.name;
        EXPECT_EQ(Sums().contacts.count, 0) << c.name;
        EXPECT_FALSE(mBody->touchBits.Test(2)) << c.name;
    }
    // A pass index of 64 would wrap to bit 0 in a plain shift: it must not match pass 0.
    mBinding->records[0].passMask = ~uint64_t(0);
    mBinding->records[0].recordFlags = 0;
    mInstance->passIndex = 64;
    EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f), 0);
    mInstance->passIndex = 63;
    EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f), 1);
}

TEST_F(ChannelApplicationTest, BlendMovesFromTheCurrentPoseByTheOffsetFromRest)
{
    // Current hit pose: (1, 1, 1) weight 1 and 60 degrees about x.
    JointAccumulators& sums = mBody->joints[1].sums;
    sums.hitPositionSum[0] = sums.hitPositionSum[1] = sums.hitPositionSum[2] = 1.0f;
    sums.hitPositionWeight = 1.0f;
    const float c[4] = {0.5f, 0, 0, 0.8660254f};
    std::memcpy(sums.hitRotationSum, c, sizeof c);
    sums.hitRotationWeight = 1.0f;
    // The sample turns 90 degrees about z on the rest pose (0x20).
    SetRotFlags(0x20);
    const float h = std::sqrt(0.5f);
    const float quarterZ[4] = {0, 0, h, h};
    std::memcpy(State().sample.rot.quat, quarterZ, sizeof quarterZ);
    ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.5f);
    // current + 0.5 x ((0.5, 0.2, 0.8) - (0.4, 0, 0.5)) = (1.05, 1.1, 1.15), added with weight 1.
    EXPECT_NEAR(sums.hitPositionSum[0], 2.05f, 1e-5f);
    EXPECT_NEAR(sums.hitPositionSum[1], 2.10f, 1e-5f);
    EXPECT_NEAR(sums.hitPositionSum[2], 2.15f, 1e-5f);
    // scipy: Slerp([0, 1], Rotation.from_quat([c, c * quarterZ]))(0.5).as_quat() =
    // (0.461940, -0.191342, 0.331414, 0.800103); the sum grew by it (either sign, aligned with c).
    const float expected[4] = {0.46193977f, -0.19134172f, 0.33141357f, 0.80010314f};
    float added[4];
    for (int k = 0; k < 4; ++k)
        added[k] = sums.hitRotationSum[k] - c[k];
    const float sign = added[3] * expected[3] < 0 ? -1.0f : 1.0f;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(added[k], sign * expected[k], 1e-5f) << k;
    // Blended parameters scale by the blend too: 0.8 x 1 x 0.5.
    EXPECT_NEAR(Sums().contacts.entries[0].weight, 0.4f, 1e-6f);
}

TEST_F(ChannelApplicationTest, WholeBodyChannelsFeedTheBodyChannelsAndTheirDeltas)
{
    mBinding->records[0].recordFlags = kBindingWholeBody;
    mBinding->records[0].block = kBindingNoBlock;
    SetPosFlags(0); // body-relative: the sample itself
    mAnimation->Channel(0).primaryTarget.selectorFlags = 0x100000;
    const float first[3] = {1, 2, 3};
    std::memcpy(State().sample.pos.value, first, sizeof first);
    EXPECT_EQ(ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(ApplyAnimationToBody(*mBody, *mInstance, 0.5f, true, true, false, 0.0f), 1);
    const CreatureChannel& channel1 = mBody->channels[0];
    const CreatureChannel& channel2 = mBody->channels[1];
    EXPECT_FLOAT_EQ(channel1.translation[2], 1.5f);
    EXPECT_FLOAT_EQ(channel1.translationWeight, 0.5f);
    EXPECT_FLOAT_EQ(channel2.translation[2], 1.5f); // from the previous target 0
    EXPECT_FLOAT_EQ(channel1.rotation[3], 0.5f);
    const AnimMotionSum sum = AnimInstanceMotionSum(*mInstance, 0);
    EXPECT_FLOAT_EQ(sum.position[1], 1.0f);
    EXPECT_FLOAT_EQ(*sum.positionWeight, 0.5f);
    // The parameter scales the body: 0.5 x (0.8 x 0.5).
    EXPECT_NEAR(mBody->animatedScale, 0.2f, 1e-6f);
    EXPECT_NEAR(mBody->animatedScaleWeight, 0.4f, 1e-6f);

    // The next frame's delta is from the remembered target; scale 2 doubles the weight.
    const float second[3] = {2, 2, 3};
    std::memcpy(State().sample.pos.value, second, sizeof second);
    ApplyAnimationToBody(*mBody, *mInstance, 0.5f, true, false, false, 2.0f);
    EXPECT_FLOAT_EQ(channel1.translation[0], 0.5f + 2.0f);
    EXPECT_FLOAT_EQ(channel2.translation[0], 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(channel2.translation[1], 1.0f);

    // Another scope goes to channels 3 and 4, an additive one only to 3 and sets no flag.
    mAnimation->Channel(0).primaryTarget.selectorFlags = 0;
    State().flags |= kChannelStateAdditive;
    const float third[3] = {3, 2, 3};
    std::memcpy(State().sample.pos.value, third, sizeof third);
    ApplyAnimationToBody(*mBody, *mInstance, 1.0f, true, false, false, 0.0f);
    EXPECT_FLOAT_EQ(mBody->channels[2].translation[0], 1.0f);
    EXPECT_FLOAT_EQ(mBody->channels[3].translation[0], 0.0f);
    EXPECT_EQ(mBody->bodyFlags[0], 0);
    mAnimation->Channel(0).primaryTarget.selectorFlags = 0x100000;
    ApplyAnimationToBody(*mBody, *mInstance, 1.0f, false, false, true, 0.0f);
    EXPECT_EQ(mBody->bodyFlags[0], 1);
    // Nothing for w <= 0.
    EXPECT_EQ(ApplyAnimationToBody(*mBody, *mInstance, 0.0f, true, true, false, 0.0f), 0);
}

TEST_F(ChannelApplicationTest, AHittingChannelHitsTheChosenBlockOfTheOtherBody)
{
    cCreatureInstance* other = NewBody(mRig);
    mBody->hitMode = 2;
    mBody->hitTarget = other;
    mBody->hitSelector = {3, 1, 0, 0}; // block 1
    const int32_t before = other->hitChainJoint;
    ASSERT_NE(before, 1);
    State().flags = kChannelStateHit | kChannelStateSkipHit;
    ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(other->hitChainJoint, before); // held back
    State().flags = kChannelStateHit;
    mBody->hitMode = 1;
    ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(other->hitChainJoint, before); // not in hit mode 2
    mBody->hitMode = 2;
    ApplyAnimationToJoints(*mBody, *mInstance, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(other->hitChainJoint, 1);
}

namespace {

// A looping walk: one whole-body channel (not of the body scope: the root motion of channels 3
// and 4) moving the creature by (0, -1.5, 0) over the animation's second, linearly.
TEST_F(ChannelApplicationTest, ALoopingWalksRootMotionAddsTheCycleAtEachWrap)
{
    TestChannel channel;
    channel.components = {PosComponent()};
    channel.keys = {{0, 0, {0, 0, 0}}, {10, 0, {0, -1.5f, 0}}};
    TestAnimation description;
    description.channels = {channel};
    description.flags = kAnimFlagLooping;
    AnimationPtr walk = BuildTestAnimation(description, 0x5157);
    AnimChannel& built = walk->Channel(0);
    AnimComponent& pos = walk->Components(built)[1];
    for (uint32_t k = 0; k < 2; ++k)
    {
        auto& value = *reinterpret_cast<AnimPosValue*>(walk->Key(built, k) + pos.valueOffset);
        for (int a = 0; a < 3; ++a)
            value.tangents[a].inMode = value.tangents[a].outMode = 1; // linear
    }
    cAnimBinding* binding = new cAnimBinding();
    BindingRecord record;
    record.passMask = 1;
    record.componentMask = 0x2; // POS
    record.recordFlags = kBindingWholeBody;
    record.block = kBindingNoBlock;
    record.channel = 0;
    binding->records.push_back(record);
    binding->boundChannelMask = binding->outputChannelMask = 1;
    cAnimInstance* player = new cAnimInstance();
    player->AddRef();
    ASSERT_TRUE(player->Assign(walk.get(), mBody, binding));
    ASSERT_TRUE(player->looping);
    ASSERT_TRUE(player->Start(0, false));

    // Three loops in frames of a tenth of the cycle: three cycles' travel, y = -4.5 (the
    // wraps fall on the frames at the ends of the cycles).
    float travelled[3] = {0, 0, 0};
    for (int frame = 0; frame < 30; ++frame)
    {
        player->AdvanceTo(player->duration * (frame + 1) / 10, true, false);
        mBody->ClearFrame();
        ApplyAnimationToBody(*mBody, *player, 1.0f, true, false, false, 0.0f);
        for (int k = 0; k < 3; ++k)
            travelled[k] += mBody->channels[2].translation[k];
    }
    EXPECT_EQ(player->completedLoops, 3u);
    EXPECT_NEAR(travelled[1], -4.5f, 0.045f);
    EXPECT_NEAR(travelled[0], 0.0f, 1e-4f);
    EXPECT_NEAR(travelled[2], 0.0f, 1e-4f);
    player->Release();
}

} // namespace

#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/tests/support/PlayerFixtures.h"

#include <gtest/gtest.h>

namespace {

// A player on a body whose locomotion has one gait row.
class SpeedBlendTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        mFake.mDriverRows = {ProceduralAnim::DriverRow{}};
        mWalker = NewBody(mRig);
        ASSERT_NE(mFake.mLastDriver, nullptr);
        mDriver = mFake.mLastDriver;
        mPlayer = std::make_unique<cCreatureAnimPlayer>();
        mPlayer->Bind(mWalker);
        mRig->referenceSpeed = 2.0f;
        mIdle = Play(102, kSlotImmediate);
        mMove = Play(103, kSlotLayered);
        mPlayer->Evaluate(0.0f, false, false); // both start
        mPlayer->mIdleHandle = mIdle;
        mPlayer->mMoveHandle = mMove;
    }
    cCreatureInstance* mWalker = nullptr;
    FakeLocomotionDriver* mDriver = nullptr;
    uint32_t mIdle = 0;
    uint32_t mMove = 0;
};

} // namespace

TEST_F(SpeedBlendTest, TheMovingShareRisesWithTheDriversSpeed)
{
    struct Case
    {
        float speed;
        float moving;
    };
    // sin(b^0.7 x pi/2) for b = speed / 2: b = 0.5 gives 0.823; b >= 1 gives 1; below 0.001 it is 0.
    const Case cases[] = {{1.0f, 0.8232f}, {2.0f, 1.0f}, {5.0f, 1.0f}, {0.0f, 0.0f}, {2e-5f, 0.0f}};
    for (const Case& c : cases)
    {
        mDriver->mSpeed = c.speed;
        mPlayer->SetSpeedBlendWeights();
        EXPECT_NEAR(Slot(mMove).mSpeedBlendWeight, c.moving, 0.001f) << c.speed;
        EXPECT_NEAR(Slot(mIdle).mSpeedBlendWeight, 1.0f - c.moving, 0.001f) << c.speed;
    }
    // The moving animation follows the gait's phase and fades with the standing one.
    mDriver->mPhase = 0.25f;
    Slot(mIdle).mStateTimer = 0.07f;
    mPlayer->SetSpeedBlendWeights();
    EXPECT_NEAR(Slot(mMove).mAnimInstance->time, 0.25, 1e-6);
    EXPECT_EQ(Slot(mMove).mStateTimer, 0.07f);
}

TEST_F(SpeedBlendTest, WeightsStayPutWhenTheBlendCannotRun)
{
    mDriver->mSpeed = 1.0f;
    // A reference speed of (nearly) zero: no moving share, never a division by it.
    mRig->referenceSpeed = 1e-7f;
    mPlayer->SetSpeedBlendWeights();
    EXPECT_EQ(Slot(mMove).mSpeedBlendWeight, 0.0f);
    EXPECT_EQ(Slot(mIdle).mSpeedBlendWeight, 1.0f);
    mRig->referenceSpeed = 2.0f;
    // An unstarted standing slot keeps 1 and 0.
    Slot(mIdle).mState = kSlotIdle;
    mPlayer->SetSpeedBlendWeights();
    EXPECT_EQ(Slot(mMove).mSpeedBlendWeight, 0.0f);
    EXPECT_EQ(Slot(mIdle).mSpeedBlendWeight, 1.0f);
    Slot(mIdle).mState = kSlotPlaying;
    // Both handles on one slot: it keeps 1.
    mPlayer->mMoveHandle = mIdle;
    mPlayer->SetSpeedBlendWeights();
    EXPECT_EQ(Slot(mIdle).mSpeedBlendWeight, 1.0f);
    // Emptying the standing slot's position hands the weights back.
    mPlayer->mMoveHandle = mMove;
    Slot(mMove).mSpeedBlendWeight = 0.4f;
    mPlayer->SetLayer(0, -1);
    EXPECT_EQ(mPlayer->mIdleHandle, 0u);
    EXPECT_EQ(Slot(mIdle).mSpeedBlendWeight, 1.0f);
    EXPECT_EQ(Slot(mMove).mSpeedBlendWeight, 0.0f);
}

TEST_F(PlayerTest, WithoutGaitRowsTheSpeedBlendLeavesTheWeights)
{
    const uint32_t idle = Play(102, kSlotImmediate);
    const uint32_t move = Play(103, kSlotLayered);
    mPlayer->Evaluate(0.0f, false, false);
    mPlayer->mIdleHandle = idle;
    mPlayer->mMoveHandle = move;
    Slot(idle).mSpeedBlendWeight = 0.3f;
    Slot(move).mSpeedBlendWeight = 0.6f;
    mPlayer->SetSpeedBlendWeights();
    EXPECT_EQ(Slot(idle).mSpeedBlendWeight, 0.3f);
    EXPECT_EQ(Slot(move).mSpeedBlendWeight, 0.6f);
}

TEST_F(PlayerTest, LayeredSlotsApplyAfterTheOthersWithTheirLayerParameter)
{
    // The layered slot holds position 0, the other position 1: order is by kind, not position.
    const uint32_t plain = Play(103, kSlotImmediate);
    const uint32_t layered = Play(102, kSlotLayered);
    std::swap(mPlayer->mLayers[0], mPlayer->mLayers[1]);
    mPlayer->mPrimary = 1;
    mPlayer->SetLayerParam(layered, 0.5f);
    mPlayer->Evaluate(0.0f, false, false);
    Slot(layered).mState = Slot(plain).mState = kSlotPlaying;
    Slot(layered).mAppliedWeight = Slot(plain).mAppliedWeight = 1.0f;
    mBody->ClearFrame();
    mPlayer->UpdateMotion(0.0f, false);
    // Both put the root at the sample (0, 0, 0), rest (0, 0, 1). The plain slot first: the sum
    // holds 0; the layered slot then adds 0 + 0.5 x (0 - 1) = -0.5. The other way round it
    // would be +0.5.
    const JointAccumulators& root = mBody->joints[0].sums;
    EXPECT_NEAR(root.hitPositionWeight, 2.0f, 1e-6f);
    EXPECT_NEAR(root.hitPositionSum[2], -0.5f, 1e-6f);
}

TEST_F(PlayerTest, WithKeyframesOffOnlyTrackingQueuePopAndEventsRun)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->Evaluate(0.0f, false, false);
    Slot(a).mAppliedWeight = 1.0f;
    mBody->ClearFrame();
    mPlayer->UpdateMotion(0.1f, true);
    EXPECT_EQ(mBody->joints[0].sums.hitPositionWeight, 0.0f);
    // A queued slot with no primary is popped into the list.
    const AnimChoice choice{103, -1.0f, 1.0f};
    const uint32_t b = mPlayer->FillSlot(Fallback(), &choice, 1);
    mPlayer->mPrimary = -1;
    mPlayer->mQueue[0] = Index(b);
    mPlayer->mQueueHead = mPlayer->mQueueTail = 0;
    mFake.mBodySteps.clear();
    mPlayer->UpdateBody(nullptr, 0.1f, 0.5f, true, false, 0xFFu, 1.0f, 0);
    EXPECT_EQ(mPlayer->mLayers[1], Index(b));
    EXPECT_EQ(mPlayer->mPrimary, 1);
    EXPECT_EQ(mFake.mBodySteps, std::vector<std::string>{"events"}); // the started slot only
    // With keyframes on, the solver steps run first.
    mFake.mBodySteps.clear();
    mPlayer->UpdateBody(nullptr, 0.1f, 0.5f, false, false, 0xFFu, 1.0f, 0);
    ASSERT_GE(mFake.mBodySteps.size(), 3u);
    EXPECT_EQ(mFake.mBodySteps[0], "solver");
    EXPECT_EQ(mFake.mBodySteps[1], "simulate");
    EXPECT_EQ(mFake.mBodySteps.back(), "events");
}

TEST_F(PlayerTest, StartedSlotsGetTheirBlockAndApplyItWithTheCrossFade)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->SetStartFlags(a, 0);
    // Keyframes off over 0.1 s of a 0.2 s fade: b = 1 - smoothstep(0, 0.2, 0.1) = 0.5.
    mPlayer->Evaluate(0.1f, true, true);
    ASSERT_EQ(mFake.mBlocks.size(), 1u);
    const auto& [key, block] = *mFake.mBlocks.begin();
    EXPECT_EQ(std::get<0>(key), mRig);
    EXPECT_EQ(std::get<1>(key), FindCachedAnimation(102));
    EXPECT_EQ(Slot(a).mBlock.get(), block.get());
    EXPECT_GT(block->useStamp, 0u);
    EXPECT_NEAR(Slot(a).mAppliedBlockWeight, 0.5f, 1e-6f);
    EXPECT_EQ(block->applies, 1);
    EXPECT_TRUE(block->lastFirst);
    EXPECT_NEAR(block->lastWeight, 0.5f, 1e-6f);
    mPlayer->Evaluate(0.0f, true, true); // paused: the switch is instant, b = 1
    EXPECT_EQ(block->applies, 2);
    EXPECT_FALSE(block->lastFirst);
    // The solver step shares the block weight: one block takes all of it.
    block->weightScale = 2.0f;
    Slot(a).mPhase = 0.25f;
    mPlayer->UpdateBody(nullptr, 0.0f, 0.5f, false, true, 0, 1.0f, 0);
    EXPECT_EQ(block->solverSteps, 1);
    EXPECT_FLOAT_EQ(block->lastDrive, 0.5f);
    EXPECT_FLOAT_EQ(block->lastBlockWeight, 1.0f);
    EXPECT_FLOAT_EQ(block->lastSolverWeight, 0.0f);
    // Resetting the slot lets the block go.
    mPlayer->ResetSlot(Slot(a));
    EXPECT_EQ(block.use_count(), 1);
}

TEST_F(SpeedBlendTest, TheGaitPassHandsTheGaitStateThePlanarMotion)
{
    ASSERT_NE(mFake.mLastGaitMixer, nullptr);
    mDriver->mStepRecords = 3;
    mPlayer->Evaluate(0.0f, false, false);
    ASSERT_GT(mPlayer->mTotalWeight, 1e-6f);
    // The body moved: tracking derives its planar velocity, which the gait mixer then gets.
    const float moved[3] = {1, 0, 0};
    mWalker->SetTransform(moved, nullptr, nullptr);
    mPlayer->UpdateMotion(0.5f, false);
    ASSERT_NE(mWalker->planarVelocity[0], 0.0f);
    EXPECT_EQ(mFake.mLastGaitMixer->mVelocity[0], mWalker->planarVelocity[0]);
    EXPECT_EQ(mFake.mLastGaitMixer->mVelocity[1], mWalker->planarVelocity[1]);
    EXPECT_GT(mFake.mLastGaitMixer->CreatedRows(), 0);
    // Without step records it gets nothing.
    mFake.mLastGaitMixer->mVelocity[0] = 0;
    mDriver->mStepRecords = 0;
    mPlayer->UpdateMotion(0.5f, false);
    EXPECT_EQ(mFake.mLastGaitMixer->mVelocity[0], 0.0f);
}

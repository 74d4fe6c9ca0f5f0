/*
 * Drives cAnimInstance through assigning, starting, advancing and resetting, and checks the
 * sampled values, fired events, loop counters and reference counts it leaves. Most of the tests
 * assign a small built animation to a creature loaded from a rig fixture, start it, advance to
 * absolute times and read the first channel's state. The advance calls return a position as a
 * fraction of the duration, not a time in seconds. Events are only collected by an advance, so the
 * looping test marks them as fired itself before it goes on.
 */
#include "animation/runtime/bodies/AnimInstance.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Instances are reference counted, so the smart pointer gives back the reference NewInstance took
// rather than deleting the object, which something else may still hold.
struct InstanceDeleter
{
    void operator()(cAnimInstance* instance) const { instance->Release(); }
};
using InstancePtr = std::unique_ptr<cAnimInstance, InstanceDeleter>;

InstancePtr NewInstance()
{
    auto* instance = new cAnimInstance;
    instance->AddRef();
    return InstancePtr(instance);
}

// A two-second animation (21 frames of 0.1 s) with one root channel: keys at frames 0, 10 and
// 20, each with an event, the last at (7, 8, 9).
TestAnimation TwoSeconds(bool looping)
{
    TestChannel channel;
    channel.primary = {1, 0, 0, 0};
    channel.components = {PosComponent()};
    channel.flags |= kChannelHasEvents;
    channel.keys = {{0, 1, {1, 2, 3}}, {10, 1, {4, 5, 6}}, {20, 1, {7, 8, 9}}};
    TestAnimation description;
    description.channels = {channel};
    // The duration spans the gaps between frames: 21 frames make 20 gaps of 0.1 s, hence the 2.0 s
    // the tests expect.
    description.frameCount = 21.0f;
    description.frameDuration = 0.1f;
    description.flags = looping ? kAnimFlagLooping : 0;
    return description;
}

class AnimInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFake.AddStandardCapabilityNames();
        RigPtr rig = MakeRig();
        ASSERT_TRUE(LoadRigFromFile(*rig, RigFixturePath("quadruped.blocks").c_str()));
        mCreature = new cCreatureInstance(rig.get());
        mCreature->AddRef();
    }
    void TearDown() override { mCreature->Release(); }

    // Marks the events collected in the last advance as fired in the instance's cycle (what
    // the event dispatch does).
    static void Dispatch(cAnimInstance& instance)
    {
        // The mark is a cycle number, not a flag, so it goes stale by itself once the instance
        // enters a new cycle and the key can fire again without any clearing.
        for (const FiredEvent& event : instance.firedEvents)
            instance.channelStates[event.channelIndex].firedCycle[event.keyIndex] = instance.cycle;
    }

    FakeProceduralAnim mFake;
    cCreatureInstance* mCreature = nullptr;
};

// Assigning already builds a binding, with bit 0 set for the one channel, but without Start the
// advance neither samples, fires nor moves the time.
TEST_F(AnimInstanceTest, AnUnstartedInstanceAdvancesNowhere)
{
    AnimationPtr animation = BuildTestAnimation(TwoSeconds(false));
    InstancePtr instance = NewInstance();
    ASSERT_TRUE(instance->Assign(animation.get(), mCreature, nullptr));
    ASSERT_NE(instance->binding, nullptr);
    EXPECT_EQ(instance->binding->boundChannelMask, 1u);
    EXPECT_EQ(instance->AdvanceTo(1.0, true, true), 0.0);
    EXPECT_EQ(instance->channelStates[0].sample.pos.value[0], 0.0f);
    EXPECT_TRUE(instance->firedEvents.empty());
    EXPECT_EQ(instance->time, 0.0);
}

// The returned position is not clamped: 3.0 s over a duration of 2.0 s gives 1.5, while the sample
// stays at the key of frame 20. Passing the end counts as a completed loop but does not open a new
// cycle.
TEST_F(AnimInstanceTest, ANonLoopingAnimationPastItsEndKeepsItsLastKey)
{
    AnimationPtr animation = BuildTestAnimation(TwoSeconds(false));
    InstancePtr instance = NewInstance();
    instance->Assign(animation.get(), mCreature, nullptr);
    EXPECT_NEAR(instance->duration, 2.0, 1e-6);
    ASSERT_TRUE(instance->Start(0, true));
    EXPECT_EQ(instance->cycle, 2u);
    EXPECT_NEAR(instance->AdvanceTo(3.0, true, true), 1.5, 1e-6);
    EXPECT_EQ(instance->completedLoops, 1u);
    EXPECT_EQ(instance->cycle, 2u);
    const AnimPosValue& pos = instance->channelStates[0].sample.pos;
    EXPECT_EQ(pos.value[0], 7.0f);
    EXPECT_EQ(pos.value[2], 9.0f);
}

// On a 2 s loop, 1.9 s is position 0.95, and 2.1 s is 1.05, which wraps to 0.05. The animation is
// stamped by Start (500) and again by the wrap (501); the advance inside the cycle takes no stamp,
// or the last value would be higher.
TEST_F(AnimInstanceTest, ALoopStartsANewCycleAndFiresItsEarlyKeysAgain)
{
    AnimationPtr animation = BuildTestAnimation(TwoSeconds(true));
    InstancePtr instance = NewInstance();
    instance->Assign(animation.get(), mCreature, nullptr);
    SetNextUseStamp(500);
    ASSERT_TRUE(instance->Start(0, true));
    EXPECT_EQ(animation->Header().useStamp, 500u);
    ASSERT_EQ(instance->firedEvents.size(), 1u); // the key at frame 0
    // Key 0 has to be marked here, because the next advance is expected to report key 1 alone.
    Dispatch(*instance);
    EXPECT_NEAR(instance->AdvanceTo(1.9, true, true), 0.95, 1e-6);
    ASSERT_EQ(instance->firedEvents.size(), 1u);
    EXPECT_EQ(instance->firedEvents[0].keyIndex, 1u);
    Dispatch(*instance);
    const uint32_t cycle = instance->cycle;

    EXPECT_NEAR(instance->AdvanceTo(2.1, true, true), 0.05, 1e-6);
    EXPECT_EQ(instance->cycle, cycle + 1);
    EXPECT_EQ(instance->completedLoops, 1u);
    EXPECT_EQ(animation->Header().useStamp, 501u);
    ASSERT_EQ(instance->firedEvents.size(), 1u);
    EXPECT_EQ(instance->firedEvents[0].keyIndex, 0u);
    // 5 % of the period is frame 1: a tenth of the way from the first key to the second.
    EXPECT_NEAR(instance->channelStates[0].sample.pos.value[0], 1.0f, 0.5f);
}

TEST_F(AnimInstanceTest, StartWithoutAnAnimationFails)
{
    InstancePtr instance = NewInstance();
    EXPECT_FALSE(instance->Start(0, true));
    EXPECT_FALSE(instance->playing);
    EXPECT_EQ(instance->AdvanceBy(1.0, true, true), 0.0);
    EXPECT_FALSE(instance->Assign(nullptr, mCreature, nullptr));
}

// The state array does not shrink, so its size is no channel count: after three channels and then
// one, it still has 3 entries and ChannelCount gives 1. The reused first state must point at the
// second animation's channel, since the first animation may be freed once it is let go.
TEST_F(AnimInstanceTest, AShorterSecondAnimationKeepsTheLargerStateArray)
{
    TestAnimation three = TwoSeconds(false);
    three.channels.push_back(three.channels[0]);
    three.channels.push_back(three.channels[0]);
    AnimationPtr first = BuildTestAnimation(three);
    AnimationPtr second = BuildTestAnimation(TwoSeconds(false));
    InstancePtr instance = NewInstance();
    instance->Assign(first.get(), mCreature, nullptr);
    instance->Assign(second.get(), mCreature, nullptr);
    EXPECT_EQ(instance->stateStorage.size(), 3u);
    EXPECT_EQ(instance->ChannelCount(), 1u);
    EXPECT_EQ(instance->animation, second.get());
    EXPECT_EQ(instance->channelStates[0].channel, &second->Channel(0));
    // The first animation is no longer held.
    EXPECT_EQ(first->Header().refCount, 1);
}

// One frame has no gaps, so the duration is 0 and a plain time / duration would not be finite. The
// position is instead pinned to the end (1) without looping and to the start (0) with it, and the
// single key is still sampled.
TEST_F(AnimInstanceTest, AOneFrameAnimationHasAFinitePosition)
{
    for (bool looping : {false, true})
    {
        TestAnimation description = TwoSeconds(looping);
        description.frameCount = 1.0f;
        // The original keys at frames 10 and 20 would lie outside a one-frame animation.
        description.channels[0].keys = {{0, 0, {5, 5, 5}}};
        AnimationPtr animation = BuildTestAnimation(description);
        InstancePtr instance = NewInstance();
        instance->Assign(animation.get(), mCreature, nullptr);
        EXPECT_EQ(instance->duration, 0.0);
        ASSERT_TRUE(instance->Start(0, false));
        const double position = instance->AdvanceTo(0.5, true, false);
        EXPECT_FALSE(std::isnan(position));
        EXPECT_EQ(position, looping ? 0.0 : 1.0) << looping;
        EXPECT_EQ(instance->channelStates[0].sample.pos.value[0], 5.0f);
    }
}

TEST_F(AnimInstanceTest, AGivenBindingIsHeldAndTheOwnOneIsBuiltWithoutARig)
{
    AnimationPtr animation = BuildTestAnimation(TwoSeconds(false));
    auto* given = new cAnimBinding;
    // This reference keeps the binding alive after the instance lets go, so its count can still be
    // read: 1 here, 2 once assigned, 1 again after Reset.
    given->AddRef();
    {
        InstancePtr instance = NewInstance();
        instance->Assign(animation.get(), mCreature, given);
        EXPECT_EQ(instance->binding, given);
        EXPECT_EQ(given->refCount, 2);
        instance->Reset(true);
        EXPECT_EQ(instance->binding, nullptr);
        EXPECT_EQ(given->refCount, 1);
        // No body, no rig: the own binding stays empty and nothing samples.
        instance->Assign(animation.get(), nullptr, nullptr);
        ASSERT_NE(instance->binding, nullptr);
        EXPECT_TRUE(instance->binding->records.empty());
    }
    given->Release();
}

} // namespace

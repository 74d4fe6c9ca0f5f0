/*
 * Steps a player through frames of chosen length and checks how slot states, weights and positions
 * move on. Evaluate advances time, starts listed slots and works out weights; UpdateSlotStates
 * then judges loops and ends, so the loop test calls it second. Several tests write slot fields by
 * hand to reach a moment directly, after an Evaluate with step 0 has started the slot. mLayers
 * lists slot indices by position, and mPrimary is such a position, not a slot index.
 */
#include "animation/runtime/tests/support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

TEST_F(PlayerTest, AFractionalLoopCountFadesOutItsBlendOutBeforeTheEnd)
{
    // 2.5 loops of a 1 s animation with blend-out 0.2 s: the fade starts at 0.5 - 0.2 = 0.3 s
    // into the third loop.
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->SetLoop(a, true);
    mPlayer->SetLoopCount(a, 2.5f);
    mPlayer->SetBlendOutTime(a, 0.2f);
    mPlayer->Evaluate(0.0f, false, false);
    ASSERT_EQ(Slot(a).mState, kSlotPlaying);
    // 2.25 s is two whole loops plus 0.25 s of the third, short of 0.3 s, so the slot still plays.
    mPlayer->Evaluate(2.25f, false, false);
    mPlayer->UpdateSlotStates(0.0f);
    EXPECT_EQ(Slot(a).mLoopsDone, 2);
    EXPECT_EQ(Slot(a).mState, kSlotPlaying);
    mPlayer->Evaluate(0.1f, false, false);
    // Now 0.35 s into the third loop. The fade timer starts at the full 0.2 s, not at the 0.15 s
    // left of the half loop, and the step of 0 leaves it uncounted.
    mPlayer->UpdateSlotStates(0.0f);
    EXPECT_EQ(Slot(a).mState, kSlotBlendingOut);
    EXPECT_NEAR(Slot(a).mStateTimer, 0.2f, 1e-6f);
}

TEST_F(PlayerTest, AZeroLengthAnimationEndsInsteadOfComparingNaN)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->Evaluate(0.0f, false, false);
    AnimSlot& slot = Slot(a);
    // Time over duration would be 0 / 0, a NaN, and comparisons with NaN are false, so the slot
    // could never end. The fraction has to count as 0.
    slot.mAnimInstance->duration = 0.0;
    slot.mAnimInstance->time = 0.0;
    slot.mLoopCount = 1;
    slot.mLoopsDone = 0;
    EXPECT_TRUE(cCreatureAnimPlayer::SlotEnded(slot)); // fraction 0 >= 1 - 0 - 1
    // 0 >= 2 - 0 - 1 fails: another loop is due.
    slot.mLoopCount = 2;
    EXPECT_FALSE(cCreatureAnimPlayer::SlotEnded(slot));
    // A negative count means endless and must be caught apart from the sum, which would give 0 >=
    // -2 and end the slot.
    slot.mLoopCount = -1;
    EXPECT_FALSE(cCreatureAnimPlayer::SlotEnded(slot));
    slot.mLoopCount = 0;
    EXPECT_TRUE(cCreatureAnimPlayer::SlotEnded(slot));
}

TEST_F(PlayerTest, EnvelopesWeightsAndTheFirstAnimationAtFullWeight)
{
    const uint32_t a = Play(102, kSlotImmediate);
    // This blend-in has no effect on an idle player's first animation: after 0.1 s the weight is
    // already 1.
    mPlayer->SetBlendInTime(a, 0.5f);
    mPlayer->Evaluate(0.1f, false, false);
    EXPECT_EQ(Slot(a).mState, kSlotPlaying); // an idle player's first animation
    EXPECT_FLOAT_EQ(Slot(a).mAppliedWeight, 1.0f);
    EXPECT_FLOAT_EQ(mPlayer->mTotalWeight, 1.0f);
    struct Case
    {
        const char* name;
        int32_t state;
        float blendIn, blendOut, timer, weight;
        float expected;
    };
    // Timers hold the time left. 0.2 of 0.4 s gives x = 0.5 and 3x^2 - 2x^3 = 0.5; 0.1 of 0.4 s
    // gives 0.1875 - 0.03125 = 0.15625. Rows with a blend time of 0 must get their weight without
    // dividing the timer by it.
    const Case cases[] = {
        {"blend-in time 0: full weight", kSlotBlendingIn, 0.0f, 0.2f, 0.1f, 1.0f, 1.0f},
        {"blend-out time 0: no weight", kSlotBlendingOut, 0.2f, 0.0f, 0.1f, 1.0f, 0.0f},
        {"half way in: 1 - smoothstep(0.5) = 0.5", kSlotBlendingIn, 0.4f, 0.2f, 0.2f, 1.0f, 0.5f},
        {"a quarter left to fade: smoothstep(0.25) = 0.15625", kSlotBlendingOut, 0.2f, 0.4f, 0.1f, 1.0f, 0.15625f},
        {"weight below 1e-6 counts 0", kSlotPlaying, 0.2f, 0.2f, 0.0f, 5e-7f, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimSlot& slot = Slot(a);
        slot.mState = c.state;
        slot.mBlendInTime = c.blendIn;
        slot.mBlendOutTime = c.blendOut;
        slot.mStateTimer = c.timer;
        slot.mWeight = c.weight;
        // Step 0 keeps the timer as the row set it. With one slot in the list, the total equals
        // that slot's weight.
        mPlayer->Evaluate(0.0f, false, false);
        EXPECT_NEAR(slot.mAppliedWeight, c.expected, 1e-6f) << c.name;
        EXPECT_NEAR(mPlayer->mTotalWeight, c.expected, 1e-6f) << c.name;
    }
}

TEST_F(PlayerTest, ThePausedCrossFadeSwitchesAtOnce)
{
    // The fade timer is the fade time the keyframes have left: full while shown, 0 once hidden. A
    // step of 0 could not move it, so a paused player jumps to the end value in either direction.
    mPlayer->Evaluate(0.0f, true, false);
    EXPECT_EQ(mPlayer->mKeyframesVisible, 0);
    EXPECT_EQ(mPlayer->mFadeTimer, 0.0f);
    mPlayer->Evaluate(0.0f, false, false);
    EXPECT_EQ(mPlayer->mKeyframesVisible, 1);
    EXPECT_EQ(mPlayer->mFadeTimer, cCreatureAnimPlayer::kDefaultFadeTime);
    // With time passing it fades: 0.1 s off leaves the timer at 0.1 and keyframes visible.
    mPlayer->Evaluate(0.1f, true, false);
    EXPECT_NEAR(mPlayer->mFadeTimer, 0.1f, 1e-6f);
    EXPECT_EQ(mPlayer->mKeyframesVisible, 1);
}

TEST_F(PlayerTest, AHandoverStartsAtTheOvershootWithThePlaceholdersPlayTime)
{
    const AnimChoice choice{kMissing, -1.0f, 1.0f};
    const uint32_t handle = mPlayer->FillSlot(Fallback(), &choice, 1);
    ASSERT_TRUE(mPlayer->TriggerSlot(handle));
    mPlayer->Evaluate(0.0f, false, false);
    AnimSlot* placeholder = mPlayer->ResolveHandle(handle);
    ASSERT_NE(placeholder, nullptr);
    placeholder->mPlayTime = 1.25;
    mPlayer->SetStartDelay(handle, 0.05f);
    // Still loading: nothing moves.
    mPlayer->HandOverPendingSlot(handle, 0.0f);
    EXPECT_NE(Slot(handle).mLinkedHandle, 0u);
    MakeResident(kMissing);
    // 0.05 - 0.1 = -0.05: the new animation is 0.05 s late and has to begin that far in, as its
    // instance time shows below.
    mPlayer->HandOverPendingSlot(handle, 0.1f); // the delay runs out 0.05 s ago
    AnimSlot& pending = Slot(handle);
    EXPECT_EQ(pending.mLinkedHandle, 0u);
    EXPECT_EQ(pending.mPlayTime, 1.25);
    // The placeholder keeps position 0 while it fades, so the pending slot enters at position 1
    // and becomes the primary there.
    EXPECT_EQ(mPlayer->mLayers[1], Index(handle));
    EXPECT_EQ(mPlayer->mPrimary, 1);
    EXPECT_EQ(placeholder->mState, kSlotBlendingOut);
    // The argument is a position in mLayers, not a slot index.
    mPlayer->StartSlot(1, false);
    ASSERT_NE(pending.mAnimInstance, nullptr);
    EXPECT_NEAR(pending.mAnimInstance->time, 0.05, 1e-6);
}

TEST_F(PlayerTest, ADelayedSlotLetsTheMainSlotStandInUntilItsDelayHasRun)
{
    const uint32_t main = Play(102, kSlotImmediate, true);
    mPlayer->Evaluate(0.0f, false, false);
    ASSERT_EQ(Slot(main).mState, kSlotPlaying);
    const AnimChoice choice{103, -1.0f, 1.0f};
    const uint32_t delayed = mPlayer->FillSlot(Fallback(), &choice, 1);
    // Filled and triggered by hand because the delay must be in place before the trigger; Play
    // would trigger the slot at once.
    mPlayer->SetStartDelay(delayed, 0.3f);
    ASSERT_TRUE(mPlayer->TriggerSlot(delayed));
    ASSERT_EQ(Slot(main).mState, kSlotBlendingOut); // superseded
    mPlayer->Evaluate(0.1f, false, false);
    // The main slot took the delayed slot's position and blends back in.
    EXPECT_EQ(mPlayer->mLayers[1], Index(main));
    EXPECT_EQ(mPlayer->mLayers[0], -1);
    EXPECT_EQ(Slot(main).mState, kSlotBlendingIn);
    EXPECT_EQ(Slot(delayed).mState, kSlotIdle);
    // The main slot keeps the delayed slot's handle, which ties the two together while the delayed
    // slot is out of the list.
    EXPECT_EQ(Slot(main).mLinkedHandle, delayed);
    mPlayer->Evaluate(0.1f, false, false);
    EXPECT_EQ(mPlayer->mLayers[0], -1);
    mPlayer->Evaluate(0.25f, false, false);
    // The delay ran out (0.3 - 0.1 - 0.25 < 0): the delayed slot takes over and the main slot fades.
    EXPECT_EQ(mPlayer->mLayers[0], Index(delayed));
    EXPECT_EQ(mPlayer->mPrimary, 0);
    EXPECT_EQ(Slot(main).mState, kSlotBlendingOut);
    EXPECT_NE(Slot(delayed).mState, kSlotIdle);
}

TEST_F(PlayerTest, NoFreeSlotAtALoopRenewalEndsThatFramesUpdateThere)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->Evaluate(0.0f, false, false);
    const uint32_t layered = Play(103, kSlotLayered);
    mPlayer->Evaluate(0.0f, false, false);
    ASSERT_EQ(Slot(layered).mState, kSlotBlendingIn);
    // The chooser writes nothing; having one is what turns the loop's end into a renewal, which
    // needs a free slot for the fading copy.
    mPlayer->SetChooser(a, [](uintptr_t, cCreatureAnimPlayer*, AnimChoice*, int32_t, cAnimation**) {}, 0);
    mPlayer->SetLoopCount(a, -1);
    Slot(a).mAnimInstance->time = 0.9; // within the blend-out of the end
    // Every other slot is taken.
    const AnimChoice choice{104, -1.0f, 1.0f};
    // FillSlot returns 0 once no slot is free, which ends this loop.
    while (mPlayer->FillSlot(Fallback(), &choice, 1) != 0)
    {
    }
    // The renewing slot is at position 0 and the layered one at position 1, so leaving the update
    // early skips the layered slot's countdown: its timer stays exactly equal despite the 0.05 s
    // step.
    const float timer = Slot(layered).mStateTimer;
    mPlayer->UpdateSlotStates(0.05f);
    EXPECT_EQ(Slot(a).mLoopsDone, 1);
    EXPECT_EQ(Slot(layered).mStateTimer, timer); // not reached this frame
}

TEST_F(PlayerTest, ForceResolvePendingHandsOverOnceACandidateIsThere)
{
    EXPECT_FALSE(mPlayer->ForceResolvePending(0));
    const uint32_t plain = Play(102, kSlotLayered);
    EXPECT_TRUE(mPlayer->ForceResolvePending(plain)); // no link: nothing to resolve
    const AnimChoice choice{kMissing, -1.0f, 1.0f};
    const uint32_t handle = mPlayer->FillSlot(Fallback(), &choice, 1);
    ASSERT_TRUE(mPlayer->TriggerSlot(handle));
    EXPECT_FALSE(mPlayer->ForceResolvePending(handle)); // cannot be loaded here
    Slot(handle).mChoiceIndex = 0;
    MakeResident(kMissing);
    EXPECT_TRUE(mPlayer->ForceResolvePending(handle));
    EXPECT_EQ(Slot(handle).mLinkedHandle, 0u);
    // The return value alone does not prove a handover, since a handle without a link also yields
    // true; the instance does.
    ASSERT_NE(Slot(handle).mAnimInstance, nullptr);
    EXPECT_EQ(Slot(handle).mAnimInstance->animation, FindCachedAnimation(kMissing));
}

TEST_F(PlayerTest, ALoopWithAChooserRenewsWhileAFadingCopyPlaysItOut)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->SetLoop(a, true);
    mPlayer->SetLoopCount(a, -1);
    mPlayer->Evaluate(0.0f, false, false);
    mPlayer->SetChooser(
        a,
        [](uintptr_t, cCreatureAnimPlayer*, AnimChoice* choices, int32_t, cAnimation**) {
            choices[0] = {104, -1.0f, 1.0f};
        },
        0);
    mPlayer->SetBlendInTime(a, 0.2f); // the copy fades over the slot's blend-in
    cAnimInstance* played = Slot(a).mAnimInstance;
    played->time = 0.9;
    // With 0.1 s left the loop counts as done ahead of its real end. Step 0 keeps the copy's timer
    // at its full 0.2 s.
    mPlayer->UpdateSlotStates(0.0f);
    EXPECT_EQ(Slot(a).mLoopsDone, 1);
    // The slot waits to be started like a fresh one, while its handle and position stay the same
    // for callers.
    EXPECT_EQ(Slot(a).mState, kSlotIdle);
    ASSERT_NE(Slot(a).mAnimInstance, nullptr);
    EXPECT_EQ(Slot(a).mAnimInstance->animation, FindCachedAnimation(104));
    // The copy shares the old instance, fades over the slot's blend-in and has no chooser.
    ASSERT_GE(mPlayer->mLayers[1], 0);
    const AnimSlot& copy = mPlayer->mSlots[mPlayer->mLayers[1]];
    EXPECT_EQ(copy.mAnimInstance, played);
    // Without a chooser the copy cannot renew itself in turn.
    EXPECT_EQ(copy.mChooser, nullptr);
    EXPECT_EQ(copy.mState, kSlotBlendingOut);
    EXPECT_NEAR(copy.mStateTimer, 0.2f, 1e-6f);
    EXPECT_EQ(mPlayer->mLayers[0], Index(a));
}

/*
 * Follows a request from list entry to filled slot, then to a position in mLayers or a place in
 * the queue, and on to being superseded or stopped. Filling a slot yields a handle, triggering it
 * finds its place, and StartSlot, called here by position instead of running whole frames, sets it
 * playing. The tests share the player's sixteen slots, its queue ring and mPrimary, the position
 * of the leading slot, so the positions they expect depend on the order of the earlier calls.
 */
#include "animation/runtime/tests/support/PlayerFixtures.h"

#include <gtest/gtest.h>

namespace {

// Builds a list entry with one choice per inner list, all equally likely. Probabilities are
// cumulative: three choices get about 0.333, 0.667 and 1. At least one choice is required, because
// the last one is accessed unconditionally; a choice may itself hold no animations.
AnimListEntry Entry(std::vector<std::vector<uint32_t>> choices, uint32_t endMode = 0)
{
    AnimListEntry entry;
    entry.id = 0x77;
    entry.endMode = endMode;
    const float count = float(choices.size());
    float cumulative = 0;
    for (const std::vector<uint32_t>& ids : choices)
    {
        AnimListChoice choice;
        for (uint32_t id : ids)
            choice.animations.push_back({1.0f, -1.0f, id, u""});
        cumulative += 1.0f / count;
        choice.probability = cumulative;
        entry.mChoices.push_back(choice);
    }
    // Summed floats can end just below 1, which would leave a gap at the top that belongs to no
    // choice.
    entry.mChoices.back().probability = 1.0f;
    return entry;
}

// Looks at the slots rather than the positions, so a slot that was filled but not triggered counts
// too.
bool AnySlotFilled(const cCreatureAnimPlayer& player)
{
    for (const AnimSlot& slot : player.mSlots)
        if (slot.Occupied())
            return true;
    return false;
}

} // namespace

TEST_F(PlayerTest, RequestsWithoutAnEntryOrADefaultAnimationFillNothing)
{
    const AnimListEntry entry = Entry({{102}});
    EXPECT_EQ(mPlayer->StartAnimation(nullptr, 0x77, Fallback(), nullptr), 0u);
    EXPECT_EQ(mPlayer->StartAnimation(&entry, 0x77, nullptr, nullptr), 0u);
    // One choice that holds no animations, which is not the same as an entry without choices.
    const AnimListEntry empty = Entry({{}});
    EXPECT_EQ(mPlayer->StartAnimation(&empty, 0x77, Fallback(), nullptr), 0u);
    // No animation manager runs here: list ids name nothing.
    EXPECT_EQ(mPlayer->StartListAnimation(0x77, nullptr), 0u);
    EXPECT_EQ(mPlayer->PlayListAnimation(0x77, nullptr), 0u);
    EXPECT_FALSE(AnySlotFilled(*mPlayer));
    // The cursor moves when a slot is handed out. Still at -1, it shows that the requests were
    // refused before taking a slot, not that a slot was filled and then reset.
    EXPECT_EQ(mPlayer->mAllocCursor, -1);
}

TEST_F(PlayerTest, AGivenChoiceIndexIsUsedAndAnOutOfRangeOneIsDrawnAndWrittenBack)
{
    const AnimListEntry entry = Entry({{102}, {103}, {104}});
    int32_t index = 1;
    uint32_t handle = mPlayer->StartAnimation(&entry, 0x77, Fallback(), &index);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Slot(handle).mChoices[0].instanceId, 103u);
    EXPECT_EQ(Slot(handle).mRequestId, 0x77u);
    EXPECT_EQ(Slot(handle).mPlayMode, kSlotQueued);
    // Valid indices are 0 to 2, so 5 forces a draw. The result is random; the ids run on from 102,
    // so the index written back tells which animation the slot must hold.
    index = 5;
    handle = mPlayer->StartAnimation(&entry, 0x77, Fallback(), &index);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    EXPECT_EQ(Slot(handle).mChoices[0].instanceId, 102u + uint32_t(index));
}

TEST_F(PlayerTest, EndModesSetLoopingAndOnlySeveralChoicesGetAChooser)
{
    AnimListEntry single = Entry({{102}}, 1);
    // Choosing anew per loop is asked for, but with one choice there is nothing to switch to, so
    // no chooser is set.
    single.randomizeChoicePerLoop = 1;
    uint32_t handle = mPlayer->StartAnimation(&single, 0x77, Fallback(), nullptr);
    EXPECT_EQ(Slot(handle).mLoop, 1);
    EXPECT_EQ(Slot(handle).mLoopCount, -1.0f);
    EXPECT_EQ(Slot(handle).mChooser, nullptr);
    AnimListEntry two = Entry({{102}, {103}}, 1);
    two.randomizeChoicePerLoop = 1;
    handle = mPlayer->StartAnimation(&two, 0x77, Fallback(), nullptr);
    EXPECT_NE(Slot(handle).mChooser, nullptr);
    EXPECT_EQ(Slot(handle).mChooserData, 0x77u);
    // End mode 2 does not loop yet has the endless count -1, so the slot is not ended when its
    // animation has played through. Mode 0 differs in having a count of 1.
    const AnimListEntry holding = Entry({{102}}, 2);
    handle = mPlayer->StartAnimation(&holding, 0x77, Fallback(), nullptr);
    EXPECT_EQ(Slot(handle).mLoop, 0);
    EXPECT_EQ(Slot(handle).mLoopCount, -1.0f);
    const AnimListEntry once = Entry({{102}}, 0);
    handle = mPlayer->StartAnimation(&once, 0x77, Fallback(), nullptr);
    EXPECT_EQ(Slot(handle).mLoopCount, 1.0f);
    ASSERT_NE(Slot(handle).mAnimInstance, nullptr);
    EXPECT_FALSE(Slot(handle).mAnimInstance->looping);
}

TEST_F(PlayerTest, AMissingAnimationPlaysThroughALoopingPlaceholder)
{
    const AnimChoice choice{kMissing, -1.0f, 1.0f};
    const uint32_t handle = mPlayer->FillSlot(Fallback(), &choice, 1);
    ASSERT_NE(handle, 0u);
    AnimSlot& pending = Slot(handle);
    EXPECT_EQ(pending.mAnimInstance, nullptr);
    EXPECT_EQ(pending.mChoices[0].instanceId, kMissing);
    // The caller's handle names the pending slot but resolves to the placeholder, the one of the
    // pair that can play now.
    AnimSlot* placeholder = mPlayer->ResolveHandle(handle);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_NE(placeholder, &pending);
    ASSERT_NE(placeholder->mAnimInstance, nullptr);
    EXPECT_EQ(placeholder->mAnimInstance->animation, Fallback());
    // It loops because the wait for the real animation has no known length.
    EXPECT_TRUE(placeholder->mAnimInstance->looping);
    // The link runs both ways, so either slot of the pair leads to the other.
    EXPECT_EQ(placeholder->mLinkedHandle, handle);
    EXPECT_EQ(pending.mLinkedHandle, mPlayer->MakeHandle(placeholder));
    // The setters reach both.
    EXPECT_TRUE(mPlayer->SetWeight(handle, 0.5f));
    EXPECT_EQ(pending.mWeight, 0.5f);
    EXPECT_EQ(placeholder->mWeight, 0.5f);
    // Triggering activates the placeholder and marks both.
    EXPECT_TRUE(mPlayer->TriggerSlot(handle));
    // The placeholder takes the position; the pending slot stays out of the list until the
    // handover.
    EXPECT_EQ(mPlayer->mLayers[0], mPlayer->SlotIndex(placeholder));
    EXPECT_TRUE(pending.mTriggered && placeholder->mTriggered);
    EXPECT_FALSE(mPlayer->TriggerSlot(handle)); // once
}

TEST_F(PlayerTest, HandlesOutliveTheirSlotsOnlyUntilTheGenerationMoves)
{
    const AnimChoice choice{102, -1.0f, 1.0f};
    const uint32_t first = mPlayer->FillSlot(Fallback(), &choice, 1);
    // A handle is the generation shifted left by 8, plus the slot index, plus 1. The added 1 keeps
    // 0 free to mean no handle.
    EXPECT_EQ(first, 1u); // slot 0 in generation 0
    ASSERT_EQ(mPlayer->ResolveHandle(first), &mPlayer->mSlots[0]);
    mPlayer->ResetSlot(mPlayer->mSlots[0]);
    // The cursor stands at slot 0, so the sixteen fills take slots 1 to 15 and then 0 again, and
    // each is given back at once. That last step wraps and raises the generation, so slot 0 now
    // has serial 1 while the old handle still says 0.
    for (int i = 0; i < 16; ++i)
        mPlayer->FillSlot(Fallback(), &choice, 1), mPlayer->ResetSlot(mPlayer->mSlots[(i + 1) % 16]);
    EXPECT_EQ(mPlayer->mGeneration, 1u); // the wrap back to slot 0
    EXPECT_EQ(mPlayer->mSlots[0].mSerial, 1u);
    EXPECT_EQ(mPlayer->ResolveHandle(first), nullptr);
    EXPECT_FALSE(mPlayer->SetWeight(first, 0.1f));
    // Handle 0 names nothing.
    EXPECT_FALSE(mPlayer->SetWeight(0, 0.1f));
    EXPECT_FALSE(mPlayer->SetLoop(0, true));
    EXPECT_FALSE(mPlayer->TriggerSlot(0));
}

TEST_F(PlayerTest, HandlesCompareTheLow24BitsOfTheGeneration)
{
    // Past 2^24 generations the serial no longer fits the handle: only its low 24 bits count.
    mPlayer->mGeneration = 0x01000005u;
    // The search goes on from the cursor, so the next slot is 4.
    mPlayer->mAllocCursor = 3;
    const AnimChoice choice{102, -1.0f, 1.0f};
    const uint32_t handle = mPlayer->FillSlot(Fallback(), &choice, 1);
    // 0x01000005 keeps 0x000005 in its low 24 bits, which gives 0x500 + 4 + 1 = 0x505. Comparing
    // against the full serial would reject this handle although its slot is current.
    EXPECT_EQ(handle, (0x000005u << 8) + 4 + 1);
    EXPECT_EQ(mPlayer->ResolveHandle(handle), &mPlayer->mSlots[4]);
    EXPECT_TRUE(mPlayer->SetWeight(handle, 0.3f));
}

TEST_F(PlayerTest, ImmediateAndQueuedRequestsFindTheirPlace)
{
    // No primary: a queued request plays at once.
    const uint32_t a = Play(102, kSlotQueued);
    EXPECT_EQ(mPlayer->mLayers[0], Index(a));
    EXPECT_EQ(mPlayer->mPrimary, 0);
    EXPECT_TRUE(mPlayer->QueueEmpty());
    mPlayer->StartSlot(0, false);
    EXPECT_EQ(Slot(a).mState, kSlotPlaying); // the first animation of an idle player: full weight
    EXPECT_EQ(Slot(a).mBlendInTime, 0.0f);
    // A playing primary: the next one waits.
    const uint32_t b = Play(103, kSlotQueued);
    EXPECT_EQ(mPlayer->mQueue[0], Index(b));
    EXPECT_EQ(mPlayer->mQueueHead, 0);
    // A fading primary: the request plays at once... after the queue is emptied.
    mPlayer->ClearQueue();
    Slot(a).mState = kSlotBlendingOut;
    Slot(a).mStateTimer = 0.1f;
    const uint32_t c = Play(104, kSlotQueued);
    // The fading slot still holds position 0, so the new primary goes to position 1.
    EXPECT_EQ(mPlayer->mPrimary, 1);
    EXPECT_EQ(mPlayer->mLayers[1], Index(c));
    // A layered request takes a position and nothing else.
    const uint32_t d = Play(105, kSlotLayered);
    EXPECT_EQ(mPlayer->mLayers[2], Index(d));
    EXPECT_EQ(mPlayer->mPrimary, 1);
    // Three positions are taken, but just the fading slot has been started; the other two still
    // wait for StartSlot.
    EXPECT_EQ(mPlayer->CountActive(), 1);
    uint32_t found = 0;
    mPlayer->SetRequestId(d, 0x99);
    EXPECT_TRUE(mPlayer->FindRequest(0x99, found));
    EXPECT_EQ(found, d);
}

TEST_F(PlayerTest, ARequestWithoutRoomIsReportedAndItsSlotGivenBack)
{
    const uint32_t a = Play(102, kSlotImmediate);
    // The primary must be playing, or a queued request would play at once instead of waiting.
    mPlayer->StartSlot(0, false);
    // Sixteen queue entries fill the ring; the seventeenth is refused.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(mPlayer->ActivateSlot(Index(a), kSlotQueued, false)) << i;
    EXPECT_FALSE(mPlayer->ActivateSlot(Index(a), kSlotQueued, false));
    // Writes the ring directly, so the slot that fills all its entries is left alone. Head and
    // tail at -1 mark an empty ring.
    auto emptyQueue = [&] {
        std::fill(std::begin(mPlayer->mQueue), std::end(mPlayer->mQueue), -1);
        mPlayer->mQueueHead = mPlayer->mQueueTail = -1;
    };
    emptyQueue();
    // Through TriggerSlot: a queued request while sixteen wait.
    const AnimChoice choice{103, -1.0f, 1.0f};
    const uint32_t b = mPlayer->FillSlot(Fallback(), &choice, 1);
    for (int i = 0; i < 16; ++i)
        mPlayer->ActivateSlot(Index(a), kSlotQueued, false);
    mPlayer->SetPlayMode(b, kSlotQueued);
    // A refused trigger also resets the slot, so the caller's handle is of no further use after a
    // false return here.
    EXPECT_FALSE(mPlayer->TriggerSlot(b));
    EXPECT_FALSE(Slot(b).Occupied());
    EXPECT_EQ(Slot(b).mAnimInstance, nullptr);
    // A layered request with every position taken.
    emptyQueue();
    std::fill(std::begin(mPlayer->mLayers), std::end(mPlayer->mLayers), Index(a));
    const uint32_t c = mPlayer->FillSlot(Fallback(), &choice, 1);
    mPlayer->SetPlayMode(c, kSlotLayered);
    EXPECT_FALSE(mPlayer->TriggerSlot(c));
    EXPECT_FALSE(Slot(c).Occupied());
    // A pending pair without room gives both slots back.
    const AnimChoice missing{kMissing, -1.0f, 1.0f};
    const uint32_t d = mPlayer->FillSlot(Fallback(), &missing, 1);
    // Fetched while the link still stands, because the failed trigger below resets both slots.
    AnimSlot* placeholder = mPlayer->ResolveHandle(d);
    ASSERT_NE(placeholder, nullptr);
    mPlayer->SetPlayMode(d, kSlotLayered);
    EXPECT_FALSE(mPlayer->TriggerSlot(d));
    EXPECT_FALSE(Slot(d).Occupied());
    EXPECT_FALSE(placeholder->Occupied());
}

TEST_F(PlayerTest, BoundBlendOutFollowsHowFarTheBlendHasCome)
{
    struct Case
    {
        const char* name;
        int32_t state;
        int32_t mode;
        float blendIn, blendOut, timer;
        int32_t expectedState;
        float expectedBlendOut, expectedTimer;
    };
    // The limit is the new slot's blend-in of 0.2 s over the share of weight the old slot has
    // reached. Half way in that is 0.2 / (1 - 0.1 / 0.2) = 0.4, half way out 0.2 / (0.25 / 0.5) =
    // 0.4, and at full weight 0.2; each is below the slot's own 0.5 and replaces it. In the first
    // and third rows the share is about 0, so the slot goes idle at once instead of dividing by
    // it.
    const Case cases[] = {
        {"just began its blend-in", kSlotBlendingIn, 1, 0.2f, 0.2f, 0.2f, kSlotIdle, 0.0f, 0.0f},
        {"half way in: 0.2 / (1 - 0.5)", kSlotBlendingIn, 1, 0.2f, 0.5f, 0.1f, kSlotBlendingOut, 0.4f, 0.1f},
        {"nearly out", kSlotBlendingOut, 1, 0.2f, 0.2f, 1e-7f, kSlotIdle, 0.0f, 0.0f},
        {"half way out: 0.2 / 0.5", kSlotBlendingOut, 1, 0.2f, 0.5f, 0.25f, kSlotBlendingOut, 0.4f, 0.25f},
        {"playing with blend-out 0.5", kSlotPlaying, 1, 0.2f, 0.5f, 0.0f, kSlotBlendingOut, 0.2f, 0.2f},
        {"layered keeps its state", kSlotPlaying, 2, 0.2f, 0.5f, 0.0f, kSlotPlaying, 0.2f, 0.2f},
        {"not started", kSlotIdle, 1, 0.2f, 0.5f, 0.0f, kSlotIdle, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimSlot S;
        S.mState = c.state;
        S.mPlayMode = c.mode;
        S.mBlendInTime = c.blendIn;
        S.mBlendOutTime = c.blendOut;
        S.mStateTimer = c.timer;
        // The superseding slot; its blend-in is what sets the limit.
        AnimSlot N;
        N.mBlendInTime = 0.2f;
        mPlayer->BoundBlendOut(S, N);
        EXPECT_EQ(S.mState, c.expectedState) << c.name;
        EXPECT_NEAR(S.mBlendOutTime, c.expectedBlendOut, 1e-6f) << c.name;
        EXPECT_NEAR(S.mStateTimer, c.expectedTimer, 1e-6f) << c.name;
    }
}

TEST_F(PlayerTest, AnImmediateRequestFadesThePlayingSlotAndDropsAFreshOne)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->StartSlot(0, false);
    // Longer than the blend-in of the request that follows, so the 0.2 s found in the timer below
    // shows that the fade was shortened to match.
    mPlayer->SetBlendOutTime(a, 0.5f);
    const uint32_t layered = Play(103, kSlotLayered);
    mPlayer->StartSlot(1, false);
    ASSERT_EQ(Slot(layered).mState, kSlotBlendingIn);
    Slot(layered).mState = kSlotPlaying;
    const uint32_t b = Play(104, kSlotImmediate);
    EXPECT_EQ(Slot(a).mState, kSlotBlendingOut);
    EXPECT_NEAR(Slot(a).mStateTimer, 0.2f, 1e-6f);
    EXPECT_EQ(Slot(layered).mState, kSlotPlaying); // layered: only its blend-out shortened
    // The fading slot and the layered one still hold positions 0 and 1.
    EXPECT_EQ(mPlayer->mLayers[2], Index(b));
    EXPECT_EQ(mPlayer->mPrimary, 2);
    mPlayer->StartSlot(2, false);
    ASSERT_EQ(Slot(b).mState, kSlotBlendingIn);
    // C supersedes B right at the start of its blend-in: B is dropped at once.
    const uint32_t c = Play(105, kSlotImmediate);
    EXPECT_FALSE(Slot(b).Occupied());
    // Dropping the fresh slot freed its position, and the new request takes it over.
    EXPECT_EQ(mPlayer->mLayers[2], Index(c));
}

TEST_F(PlayerTest, TheMainSlotStandsByAndComesBackAsPrimary)
{
    const uint32_t main = Play(102, kSlotQueued, true);
    EXPECT_EQ(mPlayer->mMainSlot, Index(main));
    // Before it has started, the primary position holds the main slot.
    EXPECT_TRUE(mPlayer->IsMainSlot(0));
    EXPECT_TRUE(mPlayer->IsMainSlot(main));
    mPlayer->StartSlot(0, false);
    // MakeMain on the main slot changes nothing.
    mPlayer->MakeMain(main);
    EXPECT_EQ(mPlayer->mMainSlot, Index(main));
    EXPECT_EQ(Slot(main).mIsMain, 1);
    // With an empty queue, stopping the main slot does nothing.
    mPlayer->StopSlot(Slot(main), false);
    EXPECT_EQ(Slot(main).mState, kSlotPlaying);
    // A request plays at once over the main slot, which fades out.
    const uint32_t a = Play(103, kSlotQueued);
    EXPECT_EQ(mPlayer->mPrimary, 1);
    EXPECT_EQ(Slot(main).mState, kSlotBlendingOut);
    mPlayer->StartSlot(1, false);
    // Stopping the primary with nothing queued brings the main slot back as the primary.
    mPlayer->StopSlot(Slot(a), true);
    EXPECT_FALSE(Slot(a).Occupied());
    // The main slot was still fading at position 0, so it becomes the primary again there, without
    // moving.
    EXPECT_EQ(mPlayer->mPrimary, 0);
    EXPECT_EQ(mPlayer->mLayers[0], Index(main));
    // Idle but filled: it waits to be started again like a new slot.
    EXPECT_EQ(Slot(main).mState, kSlotIdle);
    EXPECT_TRUE(Slot(main).Occupied());
}

TEST_F(PlayerTest, TheMainSlotReturningIntoTheStoppedSlotsPositionLeavesNoPrimary)
{
    const uint32_t main = Play(102, kSlotImmediate, true);
    mPlayer->StartSlot(0, false);
    // An ordinary slot superseded this way would be emptied. The main slot keeps its contents,
    // because it has to come back later.
    mPlayer->SetBlendOutTime(main, 0.0f); // superseded at once: out of the list, kept filled
    const uint32_t a = Play(103, kSlotImmediate);
    EXPECT_EQ(mPlayer->mLayers[0], Index(a));
    EXPECT_EQ(mPlayer->mPrimary, 0);
    mPlayer->StartSlot(0, false);
    mPlayer->StopSlot(Slot(a), true);
    EXPECT_EQ(mPlayer->mLayers[0], Index(main));
    // Here the main slot is listed and yet no position is primary, unlike the case where it was
    // still fading in a position of its own. Code that reads mPrimary must allow for -1 even when
    // the list is not empty.
    EXPECT_EQ(mPlayer->mPrimary, -1);
}

TEST_F(PlayerTest, AQueueOfResetSlotsPopsNothingAndSupersedesNothing)
{
    const uint32_t a = Play(102, kSlotImmediate);
    mPlayer->StartSlot(0, false);
    const uint32_t b = Play(103, kSlotQueued);
    const uint32_t c = Play(104, kSlotQueued);
    // Resetting leaves the queue entries behind, now naming empty slots, and the pop has to pass
    // over them.
    mPlayer->ResetSlot(Slot(b));
    mPlayer->ResetSlot(Slot(c));
    // A bystander: had the pop treated an empty slot as a new animation, superseding could have
    // changed this one.
    const uint32_t layered = Play(105, kSlotLayered);
    mPlayer->StartSlot(1, false);
    mPlayer->StopSlot(Slot(a), true);
    EXPECT_TRUE(mPlayer->QueueEmpty());
    // The passed-over entries are cleared too, so they cannot be popped later.
    EXPECT_EQ(mPlayer->mQueue[0], -1);
    EXPECT_NE(Slot(layered).mState, kSlotBlendingOut);
    EXPECT_EQ(mPlayer->mLayers[1], Index(layered));
}

TEST_F(PlayerTest, PooledInstancesComeBackWithoutTheirLastChannelFlags)
{
    const AnimChoice choice{102, -1.0f, 1.0f};
    const uint32_t a = mPlayer->FillSlot(Fallback(), &choice, 1);
    cAnimInstance* instance = Slot(a).mAnimInstance;
    ASSERT_NE(instance, nullptr);
    // Marks the instance by hand so that leftovers from its first use would show in the second.
    instance->channelStates[0].flags = kChannelStateAdditive;
    instance->channelStates[0].previousPosition[0] = 3;
    mPlayer->ResetSlot(Slot(a));
    ASSERT_FALSE(GetAnimGlobals()->animInstances.empty());
    EXPECT_EQ(GetAnimGlobals()->animInstances.back(), instance);
    const uint32_t b = mPlayer->FillSlot(Fallback(), &choice, 1);
    // The later checks mean something only if this is the same instance; a different one could
    // start out zeroed anyway.
    ASSERT_EQ(Slot(b).mAnimInstance, instance); // the pool hands it out again
    EXPECT_EQ(instance->channelStates[0].flags, 0u);
    EXPECT_EQ(instance->channelStates[0].previousPosition[0], 0.0f);
}

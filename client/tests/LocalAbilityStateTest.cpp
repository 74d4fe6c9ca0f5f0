// The local cast state: sequence order, cooldowns and the global cooldown, the pending use and
// the server's answers, against a scripted match.

#include "client/tests/support/FakeActionWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTarget = 0x00020002;
constexpr uint32_t kBite = 0x1001; // slot 1

class LocalAbilityStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t slot = 0; slot < 9; ++slot)
            mWorld.Ability(0x1000u + slot);
        mWorld.mObjects[kTarget];
        cActionRequests::SetSequenceForTest(0);
    }

    bool Use(uint32_t abilityId, uint8_t seq, int32_t slot = 1)
    {
        return mWorld.mState.TryUse(mWorld.mAbilities[abilityId], FakeActionWorld::kCreature, kTarget, mPoint, slot, 0,
                                    seq);
    }
    cAbilityServerEvent Event(uint32_t kind, uint8_t seq, uint32_t abilityId = kBite)
    {
        cAbilityServerEvent event;
        event.mKind = kind;
        event.mSequence = seq;
        event.mAbilityId = abilityId;
        return event;
    }

    FakeActionWorld mWorld;
    cLocalAbilityState& mState = mWorld.mState;
    const float mPoint[3] = {4.0f, 5.0f, 0.0f};
};

TEST(LocalAbilitySequence, NewerWithinAWrapAroundWindowOf50)
{
    struct Case
    {
        uint8_t last, s;
        bool newer;
    };
    const Case cases[] = {{250, 3, true}, {250, 240, false}, {10, 20, true}, {20, 10, false}, {10, 10, false},
                          {0, 49, true},  {0, 51, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cLocalAbilityState::IsNewer(c.last, c.s), c.newer) << int(c.last) << " " << int(c.s);
}

TEST_F(LocalAbilityStateTest, CooldownUnderTheGlobalCooldown)
{
    const int64_t now = mWorld.mNow;
    // 2000 ms started 400 ms ago; the 500 ms global cooldown started 100 ms ago.
    mState.OnCooldownUpdate(kBite, 2000, now - 400, now + 400);
    EXPECT_EQ(mState.GetCooldownRemaining(kBite), 1600);
    // 300 ms started 100 ms ago: the global cooldown outlasts it, unless the ability has none.
    mState.OnCooldownUpdate(0x1002, 300, now - 100, 0);
    EXPECT_EQ(mState.GetCooldownRemaining(0x1002), 400);
    EXPECT_EQ(mState.GetCooldownTotal(0x1002), 500);
    mWorld.mAbilities[0x1002].mNoGlobalCooldown = true;
    EXPECT_EQ(mState.GetCooldownRemaining(0x1002), 200);
    EXPECT_EQ(mState.GetCooldownTotal(0x1002), 300);
    EXPECT_EQ(mState.GetCooldownTotal(kBite), 2000);
}

TEST_F(LocalAbilityStateTest, CooldownUpdateForms)
{
    const int64_t now = mWorld.mNow;
    mState.OnCooldownUpdate(kBite, 1000, now, 0);
    mState.OnCooldownUpdate(kBite, 500, 0, 0); // extended
    EXPECT_EQ(mState.GetCooldownRemaining(kBite), 1500);
    mState.OnCooldownUpdate(kBite, -700, -100, 0); // both moved back
    EXPECT_EQ(mState.GetCooldownRemaining(kBite), 800);
    EXPECT_EQ(mState.GetCooldownTotal(kBite), 900);
    mState.OnCooldownUpdate(kBite, 0, 0, 0); // ends now
    EXPECT_EQ(mState.GetCooldownRemaining(kBite), 0);
    mState.OnCooldownUpdate(0xDEAD, 1000, now, 0); // no definition: nothing
    EXPECT_FALSE(mState.HasCooldownEntry(0xDEAD));
}

TEST_F(LocalAbilityStateTest, UnansweredUseIsDroppedAfter3000MsAndItsWarmupStopped)
{
    mWorld.mWarmup = 0x777;
    ASSERT_TRUE(Use(kBite, 1));
    ASSERT_NE(mState.GetPending(), nullptr);
    EXPECT_EQ(mState.GetActionCode(FakeActionWorld::kCreature), 4); // no summary
    mWorld.mNow += 3000;
    EXPECT_NE(mState.GetPending(), nullptr);
    mWorld.mNow += 1;
    EXPECT_EQ(mState.GetPending(), nullptr);
    ASSERT_EQ(mWorld.mAnimations.size(), 2u);
    EXPECT_EQ(mWorld.mAnimations[1].mState, 0u);
    EXPECT_FALSE(mWorld.mAnimations[1].mInterrupt);
    EXPECT_EQ(mWorld.mAnimations[1].mSpeed, 1.0f);
}

TEST_F(LocalAbilityStateTest, UseEndedWithAnotherSequenceLeavesThePendingUse)
{
    ASSERT_TRUE(Use(kBite, 7));
    mState.OnServerEvent(Event(2, 8));
    EXPECT_NE(mState.GetPending(), nullptr);
    mState.OnServerEvent(Event(2, 7));
    EXPECT_EQ(mState.GetPending(), nullptr);
}

TEST_F(LocalAbilityStateTest, UseStartedBecomesTheCastAndSetsCooldowns)
{
    const int64_t now = mWorld.mNow;
    ASSERT_TRUE(Use(kBite, 3));
    cAbilityServerEvent started = Event(1, 3);
    started.mTimes[0] = now;
    started.mTimes[1] = now + 800;
    started.mTimes[2] = now + 2000;
    started.mTimes[3] = now + 500;
    started.mCombatTarget = 0x42;
    mState.OnServerEvent(started);
    EXPECT_EQ(mState.GetPending(), nullptr);
    EXPECT_NE(mState.GetCasting(), nullptr);
    EXPECT_EQ(mState.GetLastSeq(), 3);
    EXPECT_EQ(mState.GetCooldownRemaining(kBite), 2000);
    EXPECT_EQ(mWorld.mRequests.GetCombatTarget(), 0x42);
    EXPECT_EQ(mWorld.mMarkedSlots, std::vector<int32_t>{1});
    mState.OnServerEvent(Event(4, 3));
    EXPECT_EQ(mState.GetCasting(), nullptr);
    // An old sequence is not used again.
    EXPECT_FALSE(Use(kBite, 2));
    // An event naming an ability without a definition changes nothing.
    mState.OnServerEvent(Event(1, 9, 0xDEAD));
    EXPECT_EQ(mState.GetLastSeq(), 3);
}

TEST_F(LocalAbilityStateTest, RejectedUseIsQueuedAndRetriedInRange)
{
    ASSERT_TRUE(Use(kBite, 5));
    mState.OnServerEvent(Event(8, 5));
    EXPECT_EQ(mState.GetPending(), nullptr);
    ASSERT_NE(mState.GetQueued(), nullptr);
    ASSERT_EQ(mWorld.mApproachRanges.size(), 1u);
    mWorld.mInRange = false;
    mState.RetryQueued();
    EXPECT_NE(mState.GetQueued(), nullptr);
    EXPECT_EQ(mState.GetPending(), nullptr);
    mWorld.mInRange = true;
    mState.RetryQueued();
    EXPECT_EQ(mState.GetQueued(), nullptr);
    EXPECT_NE(mState.GetPending(), nullptr);
    EXPECT_EQ(mState.GetPendingSeq(), 5);
}

TEST_F(LocalAbilityStateTest, OutOfRangeUseOfAPursuingAbilityIsQueuedWithItsRange)
{
    OV::ability& bite = mWorld.mAbilities[kBite];
    bite.mShouldPursue = true;
    bite.mRange[1] = 6.0f;
    mWorld.mInRange = false;
    ASSERT_TRUE(Use(kBite, 1));
    EXPECT_NE(mState.GetQueued(), nullptr);
    EXPECT_EQ(mWorld.mApproachRanges, std::vector<float>{6.0f});
    // A slot past the range table takes range[1]; without one, the global default range.
    bite.mRange[1] = 0.0f;
    bite.mDescriptors = 1;
    ASSERT_TRUE(Use(kBite, 2, 12));
    EXPECT_EQ(mWorld.mApproachRanges.back(), 7.5f);
}

TEST_F(LocalAbilityStateTest, KeepCreatureCooldownsKeepsSlots6To8)
{
    const int64_t now = mWorld.mNow;
    for (uint32_t slot : {1u, 5u, 6u, 7u, 8u})
        mState.OnCooldownUpdate(0x1000u + slot, 5000, now, 0);
    mState.KeepCreatureCooldowns();
    EXPECT_FALSE(mState.HasCooldownEntry(0x1001));
    EXPECT_FALSE(mState.HasCooldownEntry(0x1005));
    for (uint32_t slot : {6u, 7u, 8u})
        EXPECT_EQ(mState.GetCooldownRemaining(0x1000u + slot), 5000) << slot;
}

TEST_F(LocalAbilityStateTest, ResetClearsEverything)
{
    ASSERT_TRUE(Use(kBite, 1));
    mState.OnCooldownUpdate(kBite, 1000, mWorld.mNow, mWorld.mNow + 500);
    mState.Reset();
    EXPECT_EQ(mState.GetPending(), nullptr);
    EXPECT_FALSE(mState.HasCooldownEntry(kBite));
    EXPECT_EQ(mState.GetGlobalEnd(), 0);
}

} // namespace

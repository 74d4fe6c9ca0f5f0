// The ability data container on a server-mode simulator: cooldown lengths, remaining cooldowns
// against the global one, cooldown changes and their messages, and diminishing returns.

#include "ai/behavior/AbilityDataContainer.h"

#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/tests/AttributeFixture.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/Message.h"

namespace {

// Moves a hero and a creature through simulated time in 250 ms ticks and reads their ability data
// containers after each step. The ability records live in a global table, so every test starts
// with that table emptied and the same four abilities put back: a normal one, a basic attack, one
// exempt from the global cooldown and a debuff. The tests then set cooldown fields on those
// records and look at lengths, remaining times, stored entries and the number of messages queued.
// Most checks run on the creature's container; the hero's serves where a player has to be told.
class AbilityDataContainerTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        // Emptied before the four abilities are made: GetOrCreateAbility can hand back an existing
        // record, and a flag such as mNoGlobalCooldown left by another test would then still be
        // set.
        OV::TarnGlobalData::Clear();
        InstallAbilityContainerSteps(*mManager);
        mSim->AddPlayer(0, 0);
        mHeroObject = SpawnHero();
        mCreature = SpawnGrunt();
        mContainer = cAbilityDataContainer::Of(*mCreature);
        ASSERT_NE(mContainer, nullptr);
        mNormal = Ability(0x100, 0);
        mBasic = Ability(0x200, Gameplay::kAbilityBasicAttack);
        mFree = Ability(0x300, 0);
        mFree->mNoGlobalCooldown = true;
        mStun = Ability(0x400, Gameplay::kAbilityDebuff);
        // Bit 0x1 is category 0, which is why the tests below look at mWindows[0].
        mStun->mDebuffDescriptors = 0x1; // category 0
    }
    void TearDown() override
    {
        OV::TarnGlobalData::Clear();
        ServerAttributeFixture::TearDown();
    }
    OV::ability* Ability(uint32_t id, uint32_t descriptors)
    {
        OV::ability* a = OV::TarnGlobalData::GetOrCreateAbility(id);
        a->mId = id; // as registration sets it
        a->mDescriptors = descriptors;
        return a;
    }
    // Runs whole 250 ms ticks and drops the rest: Advance(600) moves the clock by 500 ms. Pass
    // multiples of 250.
    void Advance(uint64_t ms)
    {
        for (; ms >= 250; ms -= 250)
            Tick(250);
    }
    // Counts every queued event with this message id, so a test takes a count first and compares
    // the difference. Events without a message are skipped.
    size_t Messages(uint32_t id) const
    {
        size_t n = 0;
        for (const auto& e : mSim->GetOutgoingEvents())
            n += e.mMessage && e.mMessage->GetMessageId() == id ? 1 : 0;
        return n;
    }

    cGameObject* mHeroObject = nullptr;
    cGameObject* mCreature = nullptr;
    // The container of mCreature, not of the hero.
    cAbilityDataContainer* mContainer = nullptr;
    OV::ability* mNormal = nullptr;
    OV::ability* mBasic = nullptr;
    OV::ability* mFree = nullptr;
    OV::ability* mStun = nullptr;
};

} // namespace

TEST_F(AbilityDataContainerTest, AFreshAbilityIsReadyAndTheGlobalCooldownHoldsNormalAbilitiesOnly)
{
    EXPECT_EQ(mContainer->RemainingCooldown(0x100), 0u);
    // The query alone leaves an entry of 0 behind. The count is checked before operator[] is used,
    // since that would insert the entry itself.
    ASSERT_EQ(mContainer->mCooldowns.count(0x100), 1u);
    EXPECT_EQ(mContainer->mCooldowns[0x100], 0u);

    Advance(1000);
    mContainer->StartGlobalCooldown();
    Advance(250) ; // 250 of 500 gone
    const struct
    {
        // Only the normal ability waits for the global cooldown; the basic attack, the exempt one
        // and the unregistered id 0x999 read 0.
        uint32_t id;
        uint64_t remaining;
    } cases[] = {{0x100, 250}, {0x200, 0}, {0x300, 0}, {0x999, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mContainer->RemainingCooldown(c.id), c.remaining) << std::hex << c.id;
    // The argument is a start time: 500 ms counted from 100 ms ago ends 400 ms from now, later
    // than the 250 ms still left.
    mContainer->ExtendGlobalCooldown(mSim->GetTimeMs64() - 100);
    EXPECT_EQ(mContainer->RemainingCooldown(0x100), 400u);
    mContainer->ClearGlobalCooldown();
    EXPECT_EQ(mContainer->RemainingCooldown(0x100), 0u);
}

TEST_F(AbilityDataContainerTest, CooldownsSpreadByTheirVarianceAndScaleBySnapshot)
{
    mNormal->mCooldown[0] = 10.0f;
    mNormal->mCooldownVariance[0] = 0.2f;
    // 10 s with a variance of 0.2 gives 8000 to 12000 ms. The 200 draws must stay inside and also
    // reach below 9500 and above 10500, so a spread to one side only would fail.
    uint32_t low = UINT32_MAX, high = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t ms = mContainer->CooldownLength(*mNormal, nullptr, 1);
        low = std::min(low, ms);
        high = std::max(high, ms);
    }
    EXPECT_GE(low, 8000u);
    EXPECT_LE(high, 12000u);
    EXPECT_LT(low, 9500u) << "both sides of the spread";
    EXPECT_GT(high, 10500u);

    mNormal->mCooldownVariance[0] = 0.0f;
    cAttributeSnapshot snapshot{};
    // The scales are reductions, and the kind of ability picks which one counts: 10 s x (1 - 0.25)
    // = 7500 ms for the normal ability, 2 s x (1 - 0.5) = 1000 ms for the basic attack.
    snapshot.mValues[kAttribute_CooldownScale] = 0.25f;
    snapshot.mValues[kAttribute_AttackSpeedScale] = 0.5f;
    EXPECT_EQ(mContainer->CooldownLength(*mNormal, &snapshot, 1), 7500u);
    mBasic->mCooldown[0] = 2.0f;
    EXPECT_EQ(mContainer->CooldownLength(*mBasic, &snapshot, 1), 1000u);
    mNormal->mCooldown[7] = 4.0f;
    EXPECT_EQ(mContainer->CooldownLength(*mNormal, nullptr, 42), 4000u) << "ranks past 8 read rank 8";
}

TEST_F(AbilityDataContainerTest, ChangingCooldownsNeedsAnEntryAndTellsAPlayer)
{
    cAbilityDataContainer* hero = cAbilityDataContainer::Of(*mHeroObject);
    ASSERT_NE(hero, nullptr);
    const size_t before = Messages(nSimMessages::kGmsCooldownUpdate);
    hero->AddCooldownTime(0x100, 3000);
    hero->ClearCooldown(0x100);
    hero->ScaleCooldown(0x100, 2.0f);
    // Looks at the map directly, because RemainingCooldown would create the entry whose absence is
    // checked.
    EXPECT_EQ(hero->mCooldowns.count(0x100), 0u);
    EXPECT_EQ(Messages(nSimMessages::kGmsCooldownUpdate), before) << "never used: nothing";

    mNormal->mCooldown[0] = 4.0f;
    // The last argument is time already spent: 4000 - 1000 leaves 3000 ms. The clock stands still
    // from here on, so the later values are exact: 3000 + 2000 = 5000, then x 0.5 = 2500.
    hero->StartCooldown(*mNormal, nullptr, 1, 1000);
    EXPECT_EQ(hero->RemainingCooldown(0x100), 3000u);
    hero->AddCooldownTime(0x100, 2000);
    EXPECT_EQ(hero->RemainingCooldown(0x100), 5000u);
    hero->ScaleCooldown(0x100, 0.5f);
    EXPECT_EQ(hero->RemainingCooldown(0x100), 2500u);
    hero->ClearCooldown(0x100);
    EXPECT_EQ(hero->RemainingCooldown(0x100), 0u);
    // Three messages for the add, the scale and the clear; starting the cooldown adds none of this
    // id.
    EXPECT_EQ(Messages(nSimMessages::kGmsCooldownUpdate), before + 3);

    mContainer->StartCooldown(*mNormal, nullptr, 1, 0);
    mContainer->AddCooldownTime(0x100, 1000);
    EXPECT_EQ(Messages(nSimMessages::kGmsCooldownUpdate), before + 3) << "a creature has no player to tell";
}

TEST_F(AbilityDataContainerTest, APlayersStunsDiminishAndTheFourthIsRefused)
{
    // The share of the full duration for the first, second and third stun, found again by the
    // instance handle (10, 11, 12) it was registered under. With 4 s between them all three fall
    // into one window.
    const float expected[] = {1.0f, 0.5f, 0.25f};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(IsDebuffAdmitted(*mStun, 0x400, *mCreature)) << i;
        RegisterDebuff(mHeroObject, *mCreature, *mStun, 10 + i);
        EXPECT_EQ(DebuffDurationMultiplier(*mCreature, *mStun, 10 + i), expected[i]) << i;
        Advance(4000);
    }
    // Counted after the three admitted stuns, so only the refusal can add the one event.
    const size_t before = Messages(nSimMessages::kGmsCombatEvent);
    EXPECT_FALSE(IsDebuffAdmitted(*mStun, 0x400, *mCreature));
    EXPECT_EQ(Messages(nSimMessages::kGmsCombatEvent), before + 1) << "the immune combat event";
    // Handle 99 was never registered; with three applications counted it gets no duration at all.
    EXPECT_EQ(DebuffDurationMultiplier(*mCreature, *mStun, 99), 0.0f);

    Advance(11000); // 15 s after the last application
    EXPECT_TRUE(IsDebuffAdmitted(*mStun, 0x400, *mCreature));
    RegisterDebuff(mHeroObject, *mCreature, *mStun, 20);
    EXPECT_EQ(DebuffDurationMultiplier(*mCreature, *mStun, 20), 1.0f) << "first again";
}

TEST_F(AbilityDataContainerTest, ACreaturesDebuffsNeverRegister)
{
    cGameObject* other = SpawnGrunt();
    RegisterDebuff(other, *mCreature, *mStun, 10);
    RegisterDebuff(other, *mCreature, *mStun, 11);
    // An end of 0 means no window was opened, so the second debuff still lasts its full time.
    EXPECT_EQ(mContainer->mWindows[0].mEnd, 0u);
    EXPECT_EQ(DebuffDurationMultiplier(*mCreature, *mStun, 11), 1.0f);
    RegisterDebuff(nullptr, *mCreature, *mStun, 12);
    EXPECT_NE(mContainer->mWindows[0].mEnd, 0u) << "no source counts like a player";
}

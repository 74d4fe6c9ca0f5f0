// Healing on a server-mode simulator: capping and overflow, the deck share of a player's
// overflow, revival with the class passive, healing reduction, criticals, the healing
// statistics, the estimates shown in ability descriptions, and a script's damage.

#include "ai/behavior/Healing.h"

#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "ai/behavior/tests/ObjectiveEventLog.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/ServerParts.h"
#include "simulator/core/SimPlayer.h"
#include "ai/messages/SimulatorMessages.h"
#include "src/Message.h"

#include <cstring>
#include "src/tests/support/RecordingStatsReporter.h"

using namespace Gameplay;

namespace {

// One player, registered for statistics under online id 77, owns a spawned hero, while the base
// fixture supplies the target that heals and damage land on. Tests either pass a null snapshot, or
// mSnapshot, which names the hero as source and starts with its attribute values at zero, so a
// test sets just the values it is about. Expected amounts are computed by hand, which works
// because the requests leave nothing to chance except criticals.
class HealingTest : public AbilityScriptFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the simulator and the target used below come
        // from it.
        AbilityScriptFixture::SetUp();
        // The reporter is registered by address and lives inside the fixture, so TearDown has to
        // withdraw it before the fixture goes away.
        nOrvelNet::SetStatsReporter(&mStats);
        mPlayer = mSim->AddPlayer(0, 0);
        ASSERT_NE(mPlayer, nullptr);
        // The statistics are read back under this id, as in GetStat(77, "healing").
        mPlayer->mPlayerOnlineId = 77;
        mHeroObject = SpawnHero();
        ASSERT_NE(mHeroObject, nullptr);
        ASSERT_NE(mHeroObject->mCombatantData, nullptr);
        // The tests rely on a cap of 100 hit points for both objects, for example when 90 + 30 is
        // expected to stop at 100.
        Raise(*mHeroObject, kAttribute_MaxHealth, 100.0f);
        Raise(*mTarget, kAttribute_MaxHealth, 100.0f);
        std::memset(static_cast<void*>(&mSnapshot), 0, sizeof(mSnapshot));
        mSnapshot.mPlayerIndex = 0;
        mSnapshot.mSource = mHeroObject->mHandle;
        mSnapshot.mPrimaryAttribute = kNoPrimaryAttribute;
    }
    void TearDown() override
    {
        // Without this the simulator would keep a pointer to a destroyed mStats.
        nOrvelNet::SetStatsReporter(nullptr);
        mManager->DestroyObject(mHeroObject->mHandle);
        AbilityScriptFixture::TearDown();
    }
    // Adds to the attribute and does not set it, so repeated calls sum up. A negative value takes
    // an earlier call back, which the damage reduction test uses to return to zero.
    static void Raise(cGameObject& object, uint32_t attribute, float value)
    {
        AddAttributeModifier(*object.mAttributeData, attribute, kModifierAdd, value);
    }
    // Minimum and maximum are equal, so a draw from the range has a single outcome and results can
    // be compared exactly.
    static cHealRequest Fixed(float amount, bool bonus = false)
    {
        cHealRequest request;
        request.mMinimum = amount;
        request.mMaximum = amount;
        request.mApplyHealerBonus = bonus;
        return request;
    }

    cRecordingStatsReporter mStats;
    cSimPlayer* mPlayer = nullptr;
    cGameObject* mHeroObject = nullptr;
    cAttributeSnapshot mSnapshot;
};

} // namespace

// mAmount is the heal before the cap, and it splits into what fitted and what did not: from 90, a
// heal of 30 applies 10 and leaves 20 over.
TEST_F(HealingTest, AHealStopsAtTheMaximumAndReportsTheWholeAmount)
{
    mTarget->mCombatantData->mHitPoints = 90.0f;
    const cHealResult result = Heal(*mTarget, nullptr, Fixed(30.0f));
    EXPECT_EQ(result.mAmount, 30.0f);
    EXPECT_EQ(result.mApplied, 10.0f);
    EXPECT_EQ(result.mOverflow, 20.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitPoints, 100.0f);

    // A reduction of 1 takes the whole heal away, so 30 becomes 0 and the hit points stay at 40.
    Raise(*mTarget, kAttribute_HealingReduction, 1.0f);
    mTarget->mCombatantData->mHitPoints = 40.0f;
    EXPECT_EQ(Heal(*mTarget, &mSnapshot, Fixed(30.0f)).mAmount, 0.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitPoints, 40.0f);
    // The log covers both heals of the test, so the first one, made without a snapshot, leaves no
    // entry either.
    EXPECT_TRUE(mStats.mLog.empty()) << "a heal of nothing is not counted";
}

TEST_F(HealingTest, APlayersOverflowIsSharedByItsLivingBenchedCreatures)
{
    // The 0.5 set here is the factor applied to the overflow in the sums below.
    Raise(*mHeroObject, 100, 0.5f);
    // With index 0 as the current creature, 1 and 2 are the benched ones that can receive a share.
    mPlayer->mCurrentDeckIndex = 0;
    mPlayer->mCharacters[1].mHealthPoints = 50.0f;
    mPlayer->mCharacters[1].mMaxHealthPoints = 100.0f;
    // Room for just 2 points, less than an equal share of 5, so the rest has to be handed on.
    mPlayer->mCharacters[2].mHealthPoints = 98.0f;
    mPlayer->mCharacters[2].mMaxHealthPoints = 100.0f;
    mHeroObject->mCombatantData->mHitPoints = 90.0f;
    Heal(*mHeroObject, nullptr, Fixed(30.0f));
    // 20 over x 0.5 = 10: 5 and 5, the second takes only 2, the last 3 go to the first.
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[1].mHealthPoints, 58.0f);
    EXPECT_FLOAT_EQ(mPlayer->mCharacters[2].mHealthPoints, 100.0f);

    // Zero health marks the first creature as dead. The other has room for 5, and the overflow
    // share is again 10, so it ends full while the dead one must stay at 0.
    mPlayer->mCharacters[1].mHealthPoints = 0.0f;
    mPlayer->mCharacters[2].mHealthPoints = 95.0f;
    mHeroObject->mCombatantData->mHitPoints = 90.0f;
    Heal(*mHeroObject, nullptr, Fixed(30.0f));
    EXPECT_EQ(mPlayer->mCharacters[1].mHealthPoints, 0.0f) << "a dead creature gets nothing";
    EXPECT_EQ(mPlayer->mCharacters[2].mHealthPoints, 100.0f);
}

// A hero at 0 hit points goes through the heal and then the revive, which applies the passive
// named by its class as a modifier.
TEST_F(HealingTest, HealingTheDeadRevivesAndReappliesThePassive)
{
    OV::ability& passive = Ability("nShield", kAbilityBuff);
    // The passive is found through its ability id in the key, so the id of the ability made above
    // has to be stored here.
    mHero->mPassiveAbilityKey.mInstance = passive.mId;
    mHeroObject->mCombatantData->mHitPoints = 0.0f;
    // Events queued during set-up are still in the list, so the test compares against this count
    // instead of expecting three in total.
    const size_t before = mSim->GetOutgoingEvents().size();
    Heal(*mHeroObject, nullptr, Fixed(30.0f));
    EXPECT_EQ(mHeroObject->mCombatantData->mHitPoints, 30.0f);
    EXPECT_EQ(mSim->GetOutgoingEvents().size(), before + 3) << "the heal, the revive, the passive's creation";
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(*mHeroObject);
    ASSERT_EQ(container->mModifiers.size(), 1u);
    EXPECT_EQ(cAbilityInstanceData::Find(container->mModifiers[0])->mAbility, &passive);
    // One heal of 30 is reported twice, once by the heal and once by the revive, which gives 30 +
    // 30 = 60.
    EXPECT_EQ(mStats.GetStat(77, "healingReceived"), 60.0f) << "counted for the heal and the revive";
}

TEST_F(HealingTest, HealingADeadAgentReappliesThePassiveOfItsAIDefinition)
{
    OV::ability& passive = Ability("nHide", kAbilityBuff);
    OV::AIDefinition* definition = nullptr;
    OV::cAsset* definitionAsset = MakeAsset<OV::AIDefinition>("Reviving.AIDefinition", &definition);
    ASSERT_NE(definitionAsset, nullptr);
    definition->mPassiveAbilityKey.mInstance = passive.mId;
    // The noun refers to the definition through its asset slot, so the link is made here and taken
    // away again at the end of the test.
    static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition.SetOffset(OV::AssetCatalog::SlotOf(definitionAsset));
    // Alive: only healed.
    mTarget->mCombatantData->mHitPoints = 10.0f;
    Heal(*mTarget, nullptr, Fixed(5.0f));
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(*mTarget);
    // Counted after the heal of the living target, so the extra modifier expected below belongs to
    // the revive. The container can still be null here if nothing has been applied yet.
    const size_t before = container ? container->mModifiers.size() : 0;
    mTarget->mCombatantData->mHitPoints = 0.0f;
    Heal(*mTarget, nullptr, Fixed(5.0f));
    // Fetched again because the revive may have been what created the container.
    container = cAbilityDataContainer::Of(*mTarget);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->mModifiers.size(), before + 1);
    // A new modifier is appended, so the passive is the last handle in the list.
    const cAbilityInstanceData* applied = cAbilityInstanceData::Find(container->mModifiers.back());
    EXPECT_EQ(applied->mAbility, &passive);
    EXPECT_EQ(applied->mRank, 1);
    static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition = OV::AssetSlot();
}

TEST_F(HealingTest, AutoCritAlwaysCritsAndHealingMaxOnlyGrows)
{
    // CriticalDamageIncrease is 0 in the zeroed snapshot, so the critical factor is 0 + 2 and a
    // heal of 1 becomes 2.
    mMagic->mCriticalDamageBonus = 2.0f;
    mSnapshot.mValues[kAttribute_AutoCrit] = 1.0f;
    mTarget->mCombatantData->mHitPoints = 1.0f;
    // Repeated because a critical is normally a matter of chance, and one success would not show
    // that AutoCrit makes it certain.
    for (int i = 0; i < 20; ++i) {
        const cHealResult result = Heal(*mTarget, &mSnapshot, Fixed(1.0f, true));
        ASSERT_TRUE(result.mCritical);
        EXPECT_EQ(result.mAmount, 2.0f);
    }
    mSnapshot.mValues[kAttribute_AutoCrit] = 0.0f;
    EXPECT_FALSE(CheckCritical(&mSnapshot, mMagic)) << "no rating, no critical";
    EXPECT_FALSE(CheckCritical(nullptr, mMagic));

    // The twenty heals above have already added 40 to the healing counter, so the sums below need
    // a fresh start. mLog keeps its older entries.
    mStats.mCounters.clear();
    // The second amount is below the first and the third above it, so the maximum goes 30, 30, 40
    // while the sum reaches 80.
    for (float amount : {30.0f, 10.0f, 40.0f}) {
        mTarget->mCombatantData->mHitPoints = 1.0f;
        Heal(*mTarget, &mSnapshot, Fixed(amount, true));
    }
    EXPECT_EQ(mStats.GetStat(77, "healing"), 80.0f);
    EXPECT_EQ(mStats.GetStat(77, "healingMax"), 40.0f);
    // The final value of 40 would hide a passing drop to 10, so the log is searched to show that
    // the smaller value was never written.
    EXPECT_EQ(std::count(mStats.mLog.begin(), mStats.mLog.end(), std::string("77 healingMax set 10.000000")), 0);
}

TEST_F(HealingTest, EstimatesFollowTheAttributes)
{
    // Value-initialised, so descriptors and coefficients start at zero and each later assignment
    // changes one input of the estimate. The changes carry over from line to line.
    OV::ability a{};
    cAttributeData* attributes = mTarget->mAttributeData;
    Raise(*mTarget, kAttribute_DamageBuff, 0.5f);
    Raise(*mTarget, kAttribute_DirectAttackDamage, 10.0f);
    Raise(*mTarget, kAttribute_DoTDamageDoneIncrease, 1.0f);
    Raise(*mTarget, kAttribute_HealIncrease, 0.25f);
    Raise(*mTarget, kAttribute_HoTDoneIncrease, 0.5f);
    EXPECT_EQ(DamageEstimate(attributes, -1, 20.0f, &a), 45.0f) << "(20 + 10) x 1.5";
    // Direct damage drops out and the over-time increase joins the buff: 20 x (1 + 0.5 + 1) = 50.
    a.mDescriptors = kAbilityOverTime;
    EXPECT_EQ(DamageEstimate(attributes, -1, 20.0f, &a), 50.0f) << "over time: no direct damage, + 1";
    // Null attributes give the base amount back unchanged, even with the over-time descriptor
    // still set.
    EXPECT_EQ(DamageEstimate(nullptr, -1, 20.0f, &a), 20.0f);
    a.mDamageCoefficient = 2.0f;
    // DamageBuff serves here as the scaling attribute, so its 0.5 is weighted by the coefficient:
    // 10 x (1 + 0.5 x 2) = 20.
    EXPECT_EQ(BasicDamageEstimate(attributes, kAttribute_DamageBuff, 10.0f, &a), 20.0f);
    a.mDamageCoefficient = -4.0f;
    // 10 x (1 + 0.5 x -4) would be -10, and the estimate is held at zero.
    EXPECT_EQ(BasicDamageEstimate(attributes, kAttribute_DamageBuff, 10.0f, &a), 0.0f);
    a.mHealingCoefficient = 2.0f;
    EXPECT_EQ(HealingEstimate(attributes, kAttribute_DamageBuff, 10.0f, &a), 22.5f) << "10 x (1 + 1 + 0.25)";
    a.mDescriptors = kAbilityHealOverTime;
    // HoTDoneIncrease is added to the same sum: 10 x (1 + 1 + 0.25 + 0.5) = 27.5.
    EXPECT_EQ(HealingEstimate(attributes, kAttribute_DamageBuff, 10.0f, &a), 27.5f);
    // Replaces the -4 from above, which would otherwise still apply to the pet estimate.
    a.mDamageCoefficient = 2.0f;
    Raise(*mTarget, kAttribute_PetDamage, 0.5f);
    EXPECT_EQ(PetDamageEstimate(attributes, kAttribute_DamageBuff, 10.0f, &a), 30.0f) << "10 x (1 + 0.5 x 2) x 1.5";
    EXPECT_EQ(PetDamageEstimate(nullptr, kAttribute_DamageBuff, 10.0f, &a), 10.0f);
}

namespace {

cDamageRequest Hit(float amount, uint32_t descriptors = 0)
{
    cDamageRequest request;
    request.mMinimum = amount;
    request.mMaximum = amount;
    request.mDescriptors = descriptors;
    return request;
}

// Counts just the combat events in a queue that holds other messages too and is not emptied, so
// callers compare with an earlier count. Entries without a message are skipped.
size_t CombatEvents(cGameSimulator& simulator)
{
    size_t n = 0;
    for (const auto& e : simulator.GetOutgoingEvents())
        n += e.mMessage && e.mMessage->GetMessageId() == nSimMessages::kGmsCombatEvent ? 1 : 0;
    return n;
}

} // namespace

TEST_F(HealingTest, DamageLowersTheHitPointsToZeroAndIsRecorded)
{
    mTarget->mCombatantData->mHitPoints = 40.0f;
    // These two descriptors together are the 0x3 read back below from the combat data and from the
    // damage log.
    cDamageRequest request = Hit(10.0f, kAbilityMelee | kAbilityBasicAttack);
    request.mDirection[0] = 1.0f;
    request.mDirection[1] = -1.0f;
    const size_t before = CombatEvents(*mSim);
    cDamageResult result = Damage(*mTarget, nullptr, request);
    EXPECT_TRUE(result.mApplied);
    EXPECT_EQ(result.mAmount, 10.0f) << "no snapshot: the range as drawn";
    EXPECT_FALSE(result.mCritical);
    EXPECT_EQ(mTarget->mCombatantData->mHitPoints, 30.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitDescriptors, 0x3u);
    EXPECT_EQ(mTarget->mCombatantData->mHitDirection[0], 1.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitDirection[1], -1.0f);
    EXPECT_EQ(CombatEvents(*mSim), before + 1);
    // A reference, so the size check at the end of the test sees the entries added after this
    // point.
    const auto& recent = mSim->GetRecentDamageLog().mEntries;
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].mObject, mTarget->mHandle);
    EXPECT_EQ(recent[0].mAmount, 10.0f);
    EXPECT_EQ(recent[0].mFlags, 0x3u);

    // More than is left takes what is left; the dead take nothing more.
    result = Damage(*mTarget, nullptr, Hit(100.0f));
    EXPECT_TRUE(result.mApplied);
    // Damage reports what was really taken, here the 30 left of 40 after the first hit. A heal
    // differs: its mAmount includes the overflow.
    EXPECT_EQ(result.mAmount, 30.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitPoints, 0.0f);
    result = Damage(*mTarget, nullptr, Hit(5.0f));
    EXPECT_FALSE(result.mApplied);
    EXPECT_EQ(result.mAmount, 0.0f);
    // The refused hit on the dead target adds neither an event nor a log entry, so both counts
    // stay at two.
    EXPECT_EQ(CombatEvents(*mSim), before + 2);
    EXPECT_EQ(recent.size(), 2u);
}

TEST_F(HealingTest, DamageTakesTheTargetsReductionsAndTheCastersSnapshot)
{
    mTarget->mCombatantData->mHitPoints = 100.0f;
    // The general reduction multiplies with the one for the damage type: physical gives 10 x 0.5 x
    // 0.5 = 2.5 and energy 10 x 0.5 x 0.25 = 1.25. These fractions are exact in binary, which lets
    // the test compare with EXPECT_EQ.
    Raise(*mTarget, kAttribute_DamageReduction, 0.5f);
    Raise(*mTarget, kAttribute_PhysicalDamageReduction, 0.5f);
    Raise(*mTarget, kAttribute_EnergyDamageReduction, 0.75f);
    const struct
    {
        uint32_t descriptors;
        float amount;
    } reductions[] = {
        {0, 10.0f * 0.5f},
        {kAbilityPhysical, 10.0f * 0.5f * 0.5f},
        {kAbilityEnergy, 10.0f * 0.5f * 0.25f},
    };
    for (const auto& c : reductions) {
        // Refilled so that no hit is cut short by the hit points left.
        mTarget->mCombatantData->mHitPoints = 100.0f;
        EXPECT_EQ(Damage(*mTarget, nullptr, Hit(10.0f, c.descriptors)).mAmount, c.amount) << c.descriptors;
    }
    // The request's scale.
    cDamageRequest scaled = Hit(10.0f);
    scaled.mScale = 3.0f;
    // Scale and reduction multiply: 10 x 3 x 0.5 = 15.
    EXPECT_EQ(Damage(*mTarget, nullptr, scaled).mAmount, 15.0f);
    // Brings the reductions back to zero, so that the results below depend on the snapshot alone.
    Raise(*mTarget, kAttribute_DamageReduction, -0.5f);
    Raise(*mTarget, kAttribute_PhysicalDamageReduction, -0.5f);
    Raise(*mTarget, kAttribute_EnergyDamageReduction, -0.75f);

    // A player's snapshot: (10 + DirectAttackDamage 5) x (1 + DamageBuff 0.5), and without the
    // direct damage over time.
    mSnapshot.mValues[kAttribute_DirectAttackDamage] = 5.0f;
    mSnapshot.mValues[kAttribute_DamageBuff] = 0.5f;
    mTarget->mCombatantData->mHitPoints = 100.0f;
    EXPECT_EQ(Damage(*mTarget, &mSnapshot, Hit(10.0f)).mAmount, 22.5f);
    mTarget->mCombatantData->mHitPoints = 100.0f;
    EXPECT_EQ(Damage(*mTarget, &mSnapshot, Hit(10.0f, kAbilityOverTime)).mAmount, 15.0f);
    // A sure critical: times CriticalDamageIncrease 0.5 + CriticalDamageBonus 2.
    mMagic->mCriticalDamageBonus = 2.0f;
    mSnapshot.mValues[kAttribute_AutoCrit] = 1.0f;
    mSnapshot.mValues[kAttribute_CriticalDamageIncrease] = 0.5f;
    mTarget->mCombatantData->mHitPoints = 100.0f;
    const cDamageResult critical = Damage(*mTarget, &mSnapshot, Hit(10.0f, kAbilityOverTime));
    EXPECT_TRUE(critical.mCritical);
    // The critical factor comes on top of the buff: 10 x 1.5 x (0.5 + 2) = 37.5.
    EXPECT_EQ(critical.mAmount, 37.5f);
    // An immune target takes nothing, and an object without combat data is not hit at all.
    Raise(*mTarget, kAttribute_Immune, 1.0f);
    mTarget->mCombatantData->mHitPoints = 100.0f;
    const cDamageResult immune = Damage(*mTarget, &mSnapshot, Hit(10.0f));
    // An immune target still counts as hit, with an amount of 0. A dead target, or one without
    // combat data, reports mApplied as false.
    EXPECT_TRUE(immune.mApplied);
    EXPECT_EQ(immune.mAmount, 0.0f);
    EXPECT_EQ(mTarget->mCombatantData->mHitPoints, 100.0f);
    // Detached for a single call and put back afterwards, so that teardown finds the object as it
    // was.
    OV::cCombatantData* combat = mTarget->mCombatantData;
    mTarget->mCombatantData = nullptr;
    EXPECT_FALSE(Damage(*mTarget, nullptr, Hit(10.0f)).mApplied);
    mTarget->mCombatantData = combat;
}

namespace {

// Registers the log in the constructor and withdraws it in the destructor, so it is in place
// before SetUp runs and until TearDown has finished. mLog is still alive in the destructor body,
// so the registered pointer does not dangle.
class HealingObjectiveTest : public HealingTest
{
protected:
    HealingObjectiveTest() { OV::SetServerObjectiveScripts(&mLog); }
    ~HealingObjectiveTest() override { OV::SetServerObjectiveScripts(nullptr); }
    cObjectiveEventLog mLog;
};

} // namespace

TEST_F(HealingObjectiveTest, AHealTellsTheObjectivesThatHandleHeals)
{
    OV::objective heals{};
    std::strcpy(heals.mNamespace, "nHeals");
    heals.mHandledEvents = OV::kObjectiveEventHealDone;
    ASSERT_NE(OV::cObjectiveInstanceData::Create(mSim->GetComponentStorage(), heals, 1), nullptr);
    mTarget->mCombatantData->mHitPoints = 40.0f;
    Heal(*mTarget, &mSnapshot, Fixed(30.0f));
    Raise(*mTarget, kAttribute_HealingReduction, 1.0f);
    Heal(*mTarget, &mSnapshot, Fixed(30.0f)); // nothing healed: no event
    ASSERT_EQ(mLog.mEvents.size(), 1u);
    // After the first word come the healed object, the snapshot's source as the healer, and the
    // amount as the raw bits of a float: 0x41F00000 is 1.875 x 2^4 = 30.
    EXPECT_EQ(mLog.mEvents[0][0], 64u);
    EXPECT_EQ(mLog.mEvents[0][1], mTarget->mHandle);
    EXPECT_EQ(mLog.mEvents[0][2], mHeroObject->mHandle);
    EXPECT_EQ(mLog.mEvents[0][3], 0x41F00000u); // 30.0
}

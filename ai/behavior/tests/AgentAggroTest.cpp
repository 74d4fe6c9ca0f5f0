// The aggro rules on server-mode creatures with blackboards and behaviour-tree data: the
// attackers' attributes, the first reaction and its stimulus, alerts and visible targets.

#include "ai/behavior/AgentAggro.h"

#include "ai/behavior/BehaviorTreeData.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/tests/AttributeFixture.h"

using namespace Gameplay;

namespace {

// A plain function serves as the reader, so the type it reports lives here. A test can change it
// midway and the next aggro call sees the new value.
int32_t gAggroType = 0;
int32_t TestAggroType(const cGameObject&) { return gAggroType; }

// mAgent is the creature whose aggro list is tested and mAttacker the one it comes to hate. mGrunt
// is the class record that the spawns share, so a change to it affects later spawns only where the
// value is copied at spawn.
class AgentAggroTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        gAggroType = 0;
        SetAggroTypeReader(&TestAggroType);
        // Set before the first spawn, because a blackboard takes its targetable flag from the
        // class record when it is made.
        mGrunt->mTargetable = true;
        mAgent = SpawnGrunt();
        ASSERT_NE(mAgent->mAgentBlackboard, nullptr);
        mBoard = mAgent->mAgentBlackboard;
        mData = cBehaviorTreeData::GetOrCreate(*mAgent);
        ASSERT_NE(mData, nullptr);
        mAttacker = SpawnGrunt();
    }
    void TearDown() override
    {
        // The reader is global, so it is cleared here or it would still be in place for the next
        // test.
        SetAggroTypeReader(nullptr);
        ServerAttributeFixture::TearDown();
    }
    cGameObject* mAgent = nullptr;
    cAgentBlackboard* mBoard = nullptr;
    cBehaviorTreeData* mData = nullptr;
    cGameObject* mAttacker = nullptr;
};

} // namespace

TEST_F(AgentAggroTest, AttackersScaleTheirAggroAndEveryHitCountsAtLeastAHundredth)
{
    EXPECT_TRUE(mBoard->mbTargetable) << "from the class record";
    mGrunt->mTargetable = false;
    EXPECT_FALSE(SpawnGrunt()->mAgentBlackboard->mbTargetable);
    // No attributes can be read for this handle, so the amount is not scaled, only raised from
    // 0.001 to the floor of 0.01.
    AddAggro(*mBoard, 0x999, 0.001f, 0);
    EXPECT_FLOAT_EQ(GetAggro(*mBoard, 0x999), 0.01f) << "an attacker that does not resolve";
    // A decrease of 1.0 takes away the whole hit: 50 - 1.0 x 50 = 0, which the floor then lifts to
    // 0.01.
    ASSERT_GE(AddAttributeModifier(*mAttacker->mAttributeData, kAttribute_AggroDecrease, kModifierAdd, 1.0f), 0);
    AddAggro(*mBoard, mAttacker->mHandle, 50.0f, 0);
    EXPECT_FLOAT_EQ(GetAggro(*mBoard, mAttacker->mHandle), 0.01f);
    // The decrease is now 1.0 - 0.5 = 0.5 and applies to the amount after the increase. Adding the
    // two attributes together first would give 10 x 1.5 = 15 instead of 10.
    AddAttributeModifier(*mAttacker->mAttributeData, kAttribute_AggroDecrease, kModifierAdd, -0.5f);
    AddAttributeModifier(*mAttacker->mAttributeData, kAttribute_AggroIncrease, kModifierAdd, 1.0f);
    AddAggro(*mBoard, mAttacker->mHandle, 10.0f, 0);
    EXPECT_FLOAT_EQ(GetAggro(*mBoard, mAttacker->mHandle), 0.01f + 10.0f); // 10 x 2 - 0.5 x 20
    ASSERT_NE(mAttacker->mAgentBlackboard, nullptr);
    // The attacker keeps the reverse list, and two hits on the same agent leave one entry in it.
    // The unresolved handle still counts as an entry on the agent's side.
    EXPECT_EQ(mAttacker->mAgentBlackboard->mLists->mHatedBy, (std::vector<uint32_t>{mAgent->mHandle}));
    EXPECT_EQ(mBoard->mLists->mAggro.size(), 2u);
}

TEST_F(AgentAggroTest, AgentsOfAggroTypeTwoIgnoreAggro)
{
    // Both ways in are tried, a hit that asks for a reaction and a direct alert; neither may leave
    // an entry, an alert or a stimulus.
    gAggroType = 2;
    AddAggro(*mBoard, mAttacker->mHandle, 5.0f, 0x8);
    AlertAgent(*mBoard, mAttacker->mHandle);
    EXPECT_TRUE(mBoard->mLists->mAggro.empty());
    EXPECT_FALSE(mBoard->mbAlerted);
    EXPECT_EQ(mData->mPendingA, 0u);
}

TEST_F(AgentAggroTest, AFirstDelayedAggroWaitsAndASecondAttackerAddsNoRequest)
{
    Tick(1000);
    const double now = double(mSim->GetTimeMs64());
    AddAggro(*mBoard, mAttacker->mHandle, 1.0f, 0x8);
    EXPECT_EQ(mData->mPendingA, kStimulusAlert);
    // The delay may be anything from 500 to 1250 ms, so a range is checked: with now at 1000, the
    // reaction may fall from 1500 to 2250.
    EXPECT_GE(mData->mAggroReactionMs, now + 500.0);
    EXPECT_LE(mData->mAggroReactionMs, now + 1250.0);
    // The flag is set at once, while IsAlerted also waits for the reaction time.
    EXPECT_TRUE(mBoard->mbAlerted);
    EXPECT_FALSE(IsAlerted(*mBoard)) << "the reaction is still to come";

    // Emptied so that a request made by the second attacker would show. The list already has an
    // entry, so none is made.
    mData->ClearAllStimuli();
    cGameObject* second = SpawnGrunt();
    AddAggro(*mBoard, second->mHandle, 1.0f, 0x8);
    EXPECT_EQ(mData->mPendingA, 0u);
    // A reaction time equal to the current time already counts as reached.
    mData->mAggroReactionMs = now;
    EXPECT_TRUE(IsAlerted(*mBoard)) << "the reaction time has come";
}

TEST_F(AgentAggroTest, AnAtOnceReactionAndIgnoringIt)
{
    // Flag 0x2 reacts without a delay and posts a different stimulus from the delayed 0x8 case;
    // IgnoreFirstAggro then withdraws it.
    AddAggro(*mBoard, mAttacker->mHandle, 1.0f, 0x2);
    EXPECT_EQ(mData->mPendingA, kStimulusFirstAggro);
    EXPECT_TRUE(IsAlerted(*mBoard));
    IgnoreFirstAggro(*mBoard);
    EXPECT_EQ(mData->mPendingA, 0u);
}

TEST_F(AgentAggroTest, AlertingTwiceLeavesOneEntryOfFive)
{
    AlertAgent(*mBoard, mAttacker->mHandle);
    // The second alert neither adds an entry nor sums, so the aggro stays 5 and does not become
    // 10.
    AlertAgent(*mBoard, mAttacker->mHandle);
    ASSERT_EQ(mBoard->mLists->mAggro.size(), 1u);
    EXPECT_EQ(GetAggro(*mBoard, mAttacker->mHandle), 5.0f);
    EXPECT_EQ(mData->mPendingA, kStimulusAlert);
    gAggroType = 1;
    cGameObject* second = SpawnGrunt();
    AlertAgent(*mBoard, second->mHandle);
    EXPECT_EQ(GetAggro(*mBoard, second->mHandle), 0.0f) << "only aggro type 0 is alerted";
}

TEST_F(AgentAggroTest, TheFirstVisibleTargetSkipsStealthedAndUntargetableAttackers)
{
    cGameObject* hidden = SpawnGrunt();
    cGameObject* shy = SpawnGrunt();
    // Both flags are set on the attackers' own blackboards, which is where the agent's search
    // looks for them.
    hidden->mAgentBlackboard->mStealthType = 1;
    shy->mAgentBlackboard->mbTargetable = false;
    AddAggro(*mBoard, 0x999, 1.0f, 0);
    AddAggro(*mBoard, hidden->mHandle, 1.0f, 0);
    AddAggro(*mBoard, shy->mHandle, 1.0f, 0);
    EXPECT_EQ(FirstVisibleTarget(*mBoard), 0u) << "gone, stealthed and untargetable";
    // Added last, so it is found only because the three entries before it are skipped.
    AddAggro(*mBoard, mAttacker->mHandle, 1.0f, 0);
    EXPECT_EQ(FirstVisibleTarget(*mBoard), mAttacker->mHandle);
    // The hidden attacker was added before mAttacker with the same aggro, so it comes first as
    // soon as it can be seen.
    AddAttributeModifier(*mAgent->mAttributeData, kAttribute_StealthDetection, kModifierAdd, 1.0f);
    EXPECT_EQ(FirstVisibleTarget(*mBoard), hidden->mHandle) << "stealth detection sees the stealthed";
}

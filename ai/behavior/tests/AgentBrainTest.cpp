// Agent brains, network components, the recent-damage reading and the aggro trigger on
// simulators of both modes.

#include "ai/behavior/AgentBrain.h"

#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/AgentBlackboardComponent.h"

#include <string>

using namespace Gameplay;

namespace {

// Gives the grunt noun an AI definition with two nodes, so creatures spawned through Agent() get a
// brain built from it. Tests edit mDefinition or the noun first and spawn afterwards when the
// value is read at spawn.
class AgentBrainTest : public AbilityScriptFixture
{
protected:
    void SetUp() override
    {
        AbilityScriptFixture::SetUp();
        // Installed after the base SetUp has spawned mCaster and mTarget, so those two have no
        // brain; the idle-behaviour test relies on that.
        InstallAgentBrainSteps(*mManager);
        OV::cAsset* asset = nullptr;
        mDefinition = Record<OV::AIDefinition>("Brainy.AIDefinition", &asset);
        static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition.SetOffset(OV::AssetCatalog::SlotOf(asset));
        auto* nodes = reinterpret_cast<OV::cAINode*>(ArenaBlock(2 * sizeof(OV::cAINode)));
        std::memset(static_cast<void*>(nodes), 0, 2 * sizeof(OV::cAINode));
        // Takes the newest arena block, so it must run before anything else is put in the arena.
        mDefinition->mAinode.SetOffset(mArena.back());
        mDefinition->mAinodeCount = 2;
        OV::cAsset* idle = nullptr;
        OV::cAsset* start = nullptr;
        Record<OV::Phase>("Idle.Phase", &idle);
        // Only the second node's phase is a start phase, so a brain that picks index 1 must have
        // read the phases and not simply taken the first node.
        Record<OV::Phase>("Start.Phase", &start)->mStartNode = true;
        nodes[0].mpPhaseData.SetOffset(OV::AssetCatalog::SlotOf(idle));
        nodes[1].mpPhaseData.SetOffset(OV::AssetCatalog::SlotOf(start));
    }
    void TearDown() override
    {
        // The handler is global and would otherwise stay set after this test's simulator is gone.
        OV::SetAggroTriggerHandler(nullptr);
        for (cGameObject* agent : mAgents)
            mManager->DestroyObject(agent->mHandle);
        AbilityScriptFixture::TearDown();
    }
    // Remembers each spawn so that TearDown can destroy it while the manager still exists.
    cGameObject* Agent()
    {
        cGameObject* agent = SpawnGrunt();
        mAgents.push_back(agent);
        return agent;
    }

    OV::AIDefinition* mDefinition = nullptr;
    std::vector<cGameObject*> mAgents;
};

} // namespace

TEST_F(AgentBrainTest, AServerBrainTakesItsStartNodeAndPassive)
{
    OV::ability& passive = Ability("nShield", kAbilityBuff);
    // The passive is named by ability id and must be set before the spawn, since the brain applies
    // it when it is made.
    mDefinition->mPassiveAbilityKey.mInstance = passive.mId;
    // The class record's rank becomes the rank of the passive instance, checked as 3 below.
    mGrunt->mNpcRank = 3;
    cGameObject* agent = Agent();
    const cAgentBrain* brain = cAgentBrain::Of(*agent);
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->mOwner, agent);
    EXPECT_NE(brain->mDefinition, nullptr);
    ASSERT_EQ(brain->mNodeStates.size(), 2u);
    EXPECT_EQ(brain->mNodeStates[1].mIndex, 1u);
    EXPECT_EQ(brain->mCurrentNode, 1) << "the node whose phase starts";
    EXPECT_EQ(brain->mSecondNode, -1);
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(*agent);
    ASSERT_EQ(container->mModifiers.size(), 1u);
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(container->mModifiers[0]);
    EXPECT_EQ(instance->mAbility, &passive);
    EXPECT_EQ(instance->mRank, 3);
    EXPECT_EQ(instance->mOther, agent->mHandle);
}

TEST_F(AgentBrainTest, TheSecondaryStartFollowsItsChance)
{
    // The two ends of the range must be certain: a chance of 0 never picks the alternate behaviour
    // and 1 picks it each time. Twenty spawns apiece make a wrong comparison at either end likely
    // to show.
    for (float chance : {0.0f, 1.0f}) {
        mDefinition->mUseSecondaryStart = chance;
        for (int i = 0; i < 20; ++i) {
            cGameObject* agent = Agent();
            ASSERT_NE(agent->mAgentBlackboard, nullptr);
            EXPECT_EQ(agent->mAgentBlackboard->mbAlternateBehavior, chance > 0.0f) << chance;
        }
    }
}

TEST_F(AgentBrainTest, NetworkComponentsOnlyForNounsThatAskForThem)
{
    cGameObject* without = Agent();
    EXPECT_EQ(without->mNetworkComponent, nullptr);
    // Without a component the answer is false even when all 32 bits are asked for.
    EXPECT_FALSE(HasNetworkFlag(*without, 0xFFFFFFFFu));
    // Read at spawn, so only the agent made after this line gets a component.
    static_cast<OV::Noun*>(mGruntNoun->mData)->mHasNetworkComponent = true;
    cGameObject* with = Agent();
    ASSERT_NE(with->mNetworkComponent, nullptr);
    EXPECT_EQ(static_cast<cNetworkComponent*>(with->mNetworkComponent)->mOwner, with);
    EXPECT_FALSE(HasNetworkFlag(*with, 0x1)) << "nothing sets a flag here";
}

TEST_F(AgentBrainTest, RecentDamageSumsUpToTheLimitInsideTheWindow)
{
    cGameObject* agent = Agent();
    EXPECT_EQ(GetRecentDamage(agent, 50.0f, 10.0f, false), 0.0f) << "an empty log";
    // Times are unsigned, so the clock must be past 500 ms or now - 500 below would wrap to a huge
    // value.
    Tick(2000);
    const uint64_t now = mSim->GetTimeMs64();
    auto& log = mSim->GetRecentDamageLog().mEntries;
    log.push_back({now - 500, agent->mHandle, 0, 30.0f});
    log.push_back({now - 100, mTarget->mHandle, 0, 99.0f});
    log.push_back({now - 100, agent->mHandle, 0, 30.0f});
    // The agent's two hits make 60, cut to the limit of 50. The 99 belongs to another object's
    // handle and is skipped.
    EXPECT_EQ(GetRecentDamage(agent, 50.0f, 10.0f, false), 50.0f);
    EXPECT_EQ(GetRecentDamage(agent, 100.0f, 10.0f, false), 60.0f);
    // The window is in seconds: 0.3 reaches back 300 ms, which takes in the hit 100 ms ago but not
    // the one 500 ms ago.
    EXPECT_EQ(GetRecentDamage(agent, 100.0f, 0.3f, false), 30.0f);
    EXPECT_EQ(GetRecentDamage(agent, 50.0f, 0.0f, false), 0.0f);
    // An entry with flag 0x4 counts only when the last argument is true: 60 without it, 60 + 5 =
    // 65 with it.
    log.push_back({now, agent->mHandle, 0x4, 5.0f});
    EXPECT_EQ(GetRecentDamage(agent, 100.0f, 10.0f, false), 60.0f);
    EXPECT_EQ(GetRecentDamage(agent, 100.0f, 10.0f, true), 65.0f);
    EXPECT_EQ(GetRecentDamage(nullptr, 100.0f, 10.0f, true), 0.0f);
    log.clear();
}

TEST_F(AgentBrainTest, TheAggroTriggerAddsFiveForAHostileOnTheServer)
{
    cGameObject* agent = Agent();
    ASSERT_NE(agent->mAgentBlackboard, nullptr);
    // Another team makes the target hostile. The cast lets team 255 wrap to 0, which is still a
    // different team.
    mTarget->mTeam = uint8_t(agent->mTeam + 1);
    cTriggerVolume volume;
    // The volume is never placed in a simulator; the handler gets a zeroed one with only its owner
    // filled in.
    std::memset(static_cast<void*>(&volume), 0, sizeof(volume));
    volume.mOwner = agent;
    // Registering the name with a null function still yields a working handler, so this name has
    // one of its own that does not come from the argument.
    const OV::TriggerHandlerFn handler = OV::TriggerHandler(OV::RegisterTriggerHandler("Aggro_Trigger", nullptr));
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler(&volume, mTarget));
    EXPECT_FLOAT_EQ(GetAggro(*agent->mAgentBlackboard, mTarget->mHandle), 5.0f);
    mCaster->mTeam = agent->mTeam;
    EXPECT_FALSE(handler(&volume, mCaster)) << "not hostile";
    // The function fetched earlier stays callable, but it looks up the installed rules at each
    // call and returns false when there are none.
    OV::SetAggroTriggerHandler(nullptr);
    EXPECT_FALSE(handler(&volume, mTarget)) << "without the rules it refuses";
}

TEST_F(AgentBrainTest, TheDefinitionGivesTheAggroTypeAndTheIdleBehaviour)
{
    OV::WriteFixedText(mDefinition->mPreAggroIdle, "nBehavior_Sleep");
    // Fills the field completely, so the reader has to stop at the field's size, 80 characters,
    // and not look for a zero.
    std::memset(mDefinition->mPreAggroIdle2, 'x', sizeof(mDefinition->mPreAggroIdle2)); // no terminator
    mDefinition->mAggroType = 2;
    cGameObject* agent = Agent();
    cAgentBlackboard& board = *agent->mAgentBlackboard;
    EXPECT_EQ(GetAggroType(*agent), 2);
    AddAggro(board, mTarget->mHandle, 5.0f, 0x8);
    AlertAgent(board, mTarget->mHandle);
    EXPECT_TRUE(board.mLists->mAggro.empty()) << "type 2 ignores all aggro";
    EXPECT_EQ(GetBehaviorName(board), "nBehavior_Sleep");
    // The alternate flag picks the second idle name in place of the first.
    board.mbAlternateBehavior = true;
    EXPECT_EQ(GetBehaviorName(board), std::string(80, 'x')) << "read up to the field's end";

    // Changed on the live definition without a new spawn: the same agent that ignored aggro as
    // type 2 now accepts it.
    mDefinition->mAggroType = 0;
    AddAggro(board, mTarget->mHandle, 5.0f, 0);
    EXPECT_FLOAT_EQ(GetAggro(board, mTarget->mHandle), 5.0f) << "read at each aggro";

    // Spawned before brains were installed: no brain, type 0 and no behaviour.
    ASSERT_EQ(mCaster->mAgentBrain, nullptr);
    ASSERT_NE(mCaster->mAgentBlackboard, nullptr);
    // Type 2 on the shared definition must not reach mCaster, which has no brain to lead there. It
    // counts as type 0, so the alert below adds its usual 5.
    mDefinition->mAggroType = 2;
    EXPECT_EQ(GetAggroType(*mCaster), 0);
    EXPECT_EQ(GetBehaviorName(*mCaster->mAgentBlackboard), "");
    AlertAgent(*mCaster->mAgentBlackboard, agent->mHandle);
    EXPECT_FLOAT_EQ(GetAggro(*mCaster->mAgentBlackboard, agent->mHandle), 5.0f);
}

TEST_F(AgentBrainTest, ABlackboardCopiesTheDefaultBehaviourBlockWhenMade)
{
    uint8_t* block = AgentBehaviorDefaultBlock();
    uint8_t expected[kAgentBehaviorBlockSize];
    // Each byte gets a different value, so a copy that is shifted or cut short would not compare
    // equal.
    for (uint32_t i = 0; i < kAgentBehaviorBlockSize; ++i)
        block[i] = expected[i] = uint8_t(0xA0 + i);
    cGameObject* first = Agent();
    // Changed between the two spawns: the first agent must keep the old bytes and the second must
    // have the new ones.
    block[0] = 0x11;
    block[31] = 0x22;
    cGameObject* second = Agent();
    // The default block is shared by later tests, so it goes back to zero. This also shows that
    // both blackboards hold their own copy, since they are compared only afterwards.
    std::memset(block, 0, kAgentBehaviorBlockSize);
    EXPECT_EQ(std::memcmp(first->mAgentBlackboard->mBehaviorBlock, expected, kAgentBehaviorBlockSize), 0)
        << "a later change of the default leaves it alone";
    expected[0] = 0x11;
    expected[31] = 0x22;
    EXPECT_EQ(std::memcmp(second->mAgentBlackboard->mBehaviorBlock, expected, kAgentBehaviorBlockSize), 0);
}

// Built on AttributeFixture and not the server fixture, so the simulator runs in client mode. No
// brain steps are installed, and the test makes and destroys the brain itself.
class ClientAgentBrainTest : public AttributeFixture
{
};

TEST_F(ClientAgentBrainTest, AClientBrainHoldsItsDefinitionOnly)
{
    OV::cAsset* asset = nullptr;
    OV::AIDefinition* definition = Record<OV::AIDefinition>("Brainy.AIDefinition", &asset);
    // On a server this chance would always choose the alternate start.
    definition->mUseSecondaryStart = 1.0f;
    definition->mAinodeCount = 0;
    static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition.SetOffset(OV::AssetCatalog::SlotOf(asset));
    cGameObject* agent = SpawnGrunt();
    cAgentBrain* brain = cAgentBrain::Create(agent);
    ASSERT_NE(brain, nullptr) << "brains exist in both modes";
    // The brain keeps the asset, not the AIDefinition record inside it.
    EXPECT_EQ(brain->mDefinition, asset);
    EXPECT_TRUE(brain->mNodeStates.empty());
    EXPECT_EQ(brain->mCurrentNode, -1);
    // Create refuses while the agent still has a brain, and the first one stays in place until
    // Destroy clears the pointer.
    EXPECT_EQ(cAgentBrain::Create(agent), nullptr) << "one brain per agent";
    cAgentBrain::Destroy(*agent);
    EXPECT_EQ(agent->mAgentBrain, nullptr);
    // On a client the trigger returns false even with a null volume.
    EXPECT_FALSE(AggroTrigger(nullptr, agent));
}

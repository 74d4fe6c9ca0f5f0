// The built-in trees driving server-mode agents: creatures get tree A, other agents tree B, and
// the leaves pick death, AI holders, interrupts, requests, follows, idles and wander as the
// trees order them; Lua behaviours run on the agent's own thread.
#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorCall.h"
#include "ai/behavior/Modifiers.h"
#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "lua/LuaBindings.h"
#include "lua/ThreadDataBindings.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each behaviour logs its start, body and stop; the bodies wait for one scheduler pass at a
// time, and log their first thread-data float.
constexpr const char* kBehaviors = R"lua(
local function Behavior(name)
    local t = {}
    t[1] = function() gLog = gLog .. name .. ".1 " end
    t[2] = function()
        gLog = gLog .. name .. ".2(" .. tostring(nThreadData.GetFloat(0)) .. ") "
        while true do coroutine.yield() end
    end
    t[3] = function() gLog = gLog .. name .. ".3 " end
    _G["nBehavior_" .. name] = t
end
Behavior("Death")
Behavior("Wander")
Behavior("Follow")
Behavior("MoveToRange")
Behavior("CombatIdle")
Behavior("Chase")
Behavior("Pace")
)lua";

// The agent and target of the calling behaviour, through its context: what the scripts' own
// table of these two functions reads.
int BehaviorWord(lua_State* L, bool target)
{
    // The thread's context is the key to the call record. A state without a thread, or a context
    // without a call, yields handle 0 instead of an error.
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    const cBehaviorCall* call = base ? FindBehaviorCall(base->GetContext()) : nullptr;
    lua_pushlightuserdata(L, HandleToLua(call ? (target ? call->mTarget : call->mAgent) : 0));
    return 1;
}
int MyObject(lua_State* L)
{
    return BehaviorWord(L, false);
}
int TargetObject(lua_State* L)
{
    return BehaviorWord(L, true);
}
// The number of entries is passed by hand where the table is registered, so it must change along
// with this list.
const cLuaNamespaceEntry kBehaviorTreeStandIn[] = {{"GetMyObjectID", &MyObject}, {"GetTargetObjectID", &TargetObject}};

class BuiltInBehaviorTreesTest : public AbilityScriptFixture
{
protected:
    void SetUp() override
    {
        AbilityScriptFixture::SetUp();
        // The steps are installed before any agent is spawned, since an object gets its brain and
        // tree as it is created.
        InstallAgentBrainSteps(*mManager);
        InstallBehaviorTreeSteps(*mManager);
        InstallBuiltInBehaviorTrees();
        lua_State* L = mScripts.GetLuaSystem().GetState();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = ThreadDataEntries(&count);
        ASSERT_TRUE(RegisterLuaNamespace(L, kThreadDataNamespace, entries, count));
        ASSERT_TRUE(RegisterLuaNamespace(L, "nBehaviorTree", kBehaviorTreeStandIn, 2));
        // Loading just compiles the text and leaves it on the stack as a function. The call that
        // follows runs it and so defines the behaviour tables as globals.
        ASSERT_EQ(luaL_loadbuffer(L, kBehaviors, std::strlen(kBehaviors), "behaviors"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
        OV::cAsset* asset = nullptr;
        mDefinition = Record<OV::AIDefinition>("Thinker.AIDefinition", &asset);
        auto* noun = static_cast<OV::Noun*>(mGruntNoun->mData);
        // The noun refers to its AI definition by catalog slot. All grunts share this noun, so one
        // change to mDefinition reaches every one of them.
        noun->mAiDefinition.SetOffset(OV::AssetCatalog::SlotOf(asset));
        // Makes the grunts creatures, which is what earns them tree A.
        noun->mNounType = OV::kNounType_Creature;
    }
    void TearDown() override
    {
        // The agents go first, while the trees and the Lua system are still there for the stop
        // calls of their running behaviours.
        for (cGameObject* agent : mAgents)
            mManager->DestroyObject(agent->mHandle);
        SetBuiltInBehaviorTrees(nullptr, nullptr);
        AbilityScriptFixture::TearDown();
    }
    // A grunt with its tree, brain and own script thread.
    cGameObject* Agent()
    {
        cGameObject* agent = SpawnGrunt();
        mAgents.push_back(agent);
        // Lua behaviours need a thread belonging to the agent. Should creation fail, handle 0
        // means that it has none.
        cLuaThread* thread = mScripts.GetLuaSystem().CreateThread(false);
        agent->mScriptThread = thread ? thread->GetHandle() : 0;
        // Keeps the agent alive. The death tests set the points to 0 themselves.
        agent->mCombatantData->mHitPoints = 50.0f;
        return agent;
    }
    // Dereferences without a check, so it is meant for agents known to have the component.
    cBehaviorTreeData& Data(cGameObject* agent) { return *cBehaviorTreeData::Of(*agent); }
    uint32_t RunningAction(cGameObject* agent) { return Data(agent).mRunState.mRunningActionId; }
    // One agent update, then one scheduler pass.
    void Update(cGameObject* agent)
    {
        // The tree update runs a behaviour's start function at once, while its body waits for the
        // scheduler pass. Tests that call UpdateAgentBehavior alone therefore see \".1\" in the
        // log but no \".2\".
        UpdateAgentBehavior(*agent, 0.1f);
        mScripts.GetLuaSystem().Update();
    }
    const cBehaviorCall& RunningCall(cGameObject* agent)
    {
        const cBehaviorRunState& state = Data(agent).mRunState;
        // The running leaf is the deepest level, at index depth - 1, and its context bytes hold
        // the call record. This is valid only while a Lua behaviour is running, because other
        // actions may lay out the context differently.
        return *reinterpret_cast<const cBehaviorCall*>(state.mLevels[state.mDepth - 1].mContext);
    }

    OV::AIDefinition* mDefinition = nullptr;
    std::vector<cGameObject*> mAgents;
};

TEST_F(BuiltInBehaviorTreesTest, BothTreesAreValidAndCreaturesGetTreeA)
{
    EXPECT_TRUE(ValidateBuiltInBehaviorTrees());
    EXPECT_EQ(BuiltInBehaviorTreeA().mTimerCount, 0) << "numbered, and no leaf has a cooldown";
    EXPECT_EQ(BuiltInBehaviorTreeB().mTimerCount, 0);
    cGameObject* creature = Agent();
    EXPECT_EQ(Data(creature).mTree, &BuiltInBehaviorTreeA());
    EXPECT_EQ(Data(creature).mBaseFlags, uint32_t(kAgentCreature));
    OV::Noun* propNoun = nullptr;
    OV::cAsset* prop = MakeNoun("Crate.Noun", &propNoun);
    // The crate shares the grunts' AI definition, so the kind of its noun is left to explain the
    // different tree.
    propNoun->mAiDefinition = static_cast<OV::Noun*>(mGruntNoun->mData)->mAiDefinition;
    cGameObject* crate = Spawn(prop);
    mAgents.push_back(crate);
    ASSERT_NE(cBehaviorTreeData::Of(*crate), nullptr);
    EXPECT_EQ(Data(crate).mTree, &BuiltInBehaviorTreeB());
    UpdateAgentBehavior(*crate, 0.1f);
    // The same update that makes a creature wander leaves an agent on tree B idling.
    EXPECT_EQ(RunningAction(crate), kIdleActionId);
}

TEST_F(BuiltInBehaviorTreesTest, ALivingCreatureWandersAndTheCombatLeavesNeverRun)
{
    // Everything the follow and combat-idle leaves want is there, but agent flag 8 is not.
    std::strcpy(mDefinition->mCombatIdle, "nBehavior_Pace");
    std::strcpy(mDefinition->mCombatIdle2, "nBehavior_Pace");
    cGameObject* agent = Agent();
    cGameObject* foe = Agent();
    foe->mAgentBlackboard->mbTargetable = true;
    agent->mAgentBlackboard->mbInCombat = true;
    AddAggro(*agent->mAgentBlackboard, foe->mHandle, 10.0f, 0);
    // Makes sure that the foe is a visible target, so that the lack of a follow below comes from
    // the missing flag and not from a missing target.
    ASSERT_EQ(FirstVisibleTarget(*agent->mAgentBlackboard), foe->mHandle);
    // Log returns the text gathered so far and empties it. Called like this, it drops whatever the
    // set-up produced.
    Log();
    for (int i = 0; i < 3; ++i)
        Update(agent);
    EXPECT_EQ(RunningAction(agent), kWanderActionId);
    // Three updates give one start and one body line: the leaf runs on, and its body resumes
    // inside its own loop without logging again.
    EXPECT_EQ(Log(), "Wander.1 Wander.2(0) ");
    EXPECT_EQ(std::string(RunningCall(agent).mName), "nBehavior_Wander");
    EXPECT_EQ(RunningCall(agent).mAgent, agent->mHandle);
    // The record can be found again by its context, which is how the two Lua functions above get
    // from a thread to its agent and target.
    EXPECT_EQ(FindBehaviorCall(RunningCall(agent).mContext), &RunningCall(agent));
}

TEST_F(BuiltInBehaviorTreesTest, AnEmptyTargetTooFarFollowsWithTheDefaultBehaviourAndParameterOneHalf)
{
    cGameObject* agent = Agent();
    cGameObject* foe = Agent();
    foe->mAgentBlackboard->mbTargetable = true;
    AddAggro(*agent->mAgentBlackboard, foe->mHandle, 10.0f, 0);
    // Supplies the flag whose absence kept the follow leaf from running in the test before.
    Data(agent).mBaseFlags |= kAgentCombatIdles;
    Tick(100); // the next follow time (0) must lie in the past
    Log();
    Update(agent);
    EXPECT_EQ(RunningAction(agent), kFollowActionId);
    // The definition names no behaviour for this case, so the default one runs, with 0.5 as its
    // first thread-data float.
    EXPECT_EQ(Log(), "Follow.1 Follow.2(0.5) ");
    EXPECT_EQ(RunningCall(agent).mTarget, foe->mHandle);
    // A named behaviour takes its place; no cooldown leaves the next follow time at 0.
    EXPECT_EQ(Data(agent).mNextFollow, 0.0);
    // A second agent is used because the first is already running its follow leaf.
    cGameObject* other = Agent();
    // Set after the agent was spawned and still honoured: the name is read when the leaf starts.
    std::strcpy(mDefinition->mTargetTooFar, "nBehavior_Chase");
    AddAggro(*other->mAgentBlackboard, foe->mHandle, 10.0f, 0);
    Data(other).mBaseFlags |= kAgentCombatIdles;
    Update(other);
    // The scheduler pass also resumes the first agent's body, but that one just yields again, so
    // only the new behaviour shows.
    EXPECT_EQ(Log(), "Chase.1 Chase.2(0.5) ");
}

TEST_F(BuiltInBehaviorTreesTest, ADeadCreatureUsesItsDeathAbilityAtItsOwnPlaceRatherThanTheDeathBehaviour)
{
    OV::ability& blast = Ability("nAgent");
    blast.mRequiresAgent = true;
    // The definition refers to the ability by id.
    mDefinition->mDeathAbilityKey.mInstance = blast.mId;
    cGameObject* agent = Agent();
    // Three different coordinates, so that a mixed-up or zero point would be noticed below.
    agent->mPosition = {4.0f, 5.0f, 6.0f};
    agent->mCombatantData->mHitPoints = 0.0f;
    Log();
    Update(agent);
    EXPECT_EQ(RunningAction(agent), kUseAbilityActionId);
    // The container keeps the id of the ability instance that holds the AI, and the instance is
    // looked up from it.
    const cAbilityInstanceData* death =
        cAbilityInstanceData::Find(cAbilityDataContainer::Of(*agent)->mAIAbilityHolder);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->mAbility, &blast);
    EXPECT_EQ(death->mRank, 1);
    EXPECT_EQ(death->mPoint[0], 4.0f);
    EXPECT_EQ(death->mPoint[2], 6.0f);
    // The ability takes the place of the death behaviour, which must leave no trace.
    EXPECT_EQ(Log().find("Death."), std::string::npos);

    // Without a death ability the death behaviour runs.
    mDefinition->mDeathAbilityKey.mInstance = 0;
    cGameObject* plain = Agent();
    plain->mCombatantData->mHitPoints = 0.0f;
    Update(plain);
    EXPECT_EQ(RunningAction(plain), kLuaBehaviorActionId);
    EXPECT_EQ(Log(), "Death.1 Death.2(0) ");
}

TEST_F(BuiltInBehaviorTreesTest, AnAIHoldingModifierRunsBeforeAPendingRequest)
{
    OV::ability& fear = Ability("nFear");
    fear.mRequiresAgent = true;
    OV::ability& swing = Ability("nAgent");
    swing.mRequiresAgent = true;
    cGameObject* agent = Agent();
    // The modifier is in place before the first update, so the tree has both the holder and the
    // request to choose from in one walk.
    const uint32_t held = Gameplay::ApplyModifier(fear.mId, agent->mHandle, agent->mHandle, 0, 1, 0);
    ASSERT_NE(held, 0u);
    cBehaviorStimulus* request = PostBehaviorStimulus(&Data(agent), kStimulusAbilityRequest, 0, kStimulusForever,
                                                      swing.mId, nullptr);
    // Posting fills just the ability id. The rank has its own payload word and is written through
    // the returned slot.
    request->mPayload[kRequestRankWord] = 1;
    UpdateAgentBehavior(*agent, 0.1f);
    EXPECT_EQ(RunningAction(agent), kAIHolderActionId);
    const cAbilityDataContainer* container = cAbilityDataContainer::Of(*agent);
    EXPECT_EQ(container->mAIModifierHolder, held);
    // Checks the container as well as the running action, since a started ability would have left
    // an instance there.
    EXPECT_TRUE(container->mAbilities.empty()) << "the requested ability did not start";
}

TEST_F(BuiltInBehaviorTreesTest, AnAIHoldingModifierWithoutAHolderMakesTheTreeReEvaluate)
{
    OV::ability& fear = Ability("nFear");
    fear.mRequiresAgent = true;
    cGameObject* agent = Agent();
    Update(agent);
    // A branch has to be running, or applying the modifier would have nothing to stop.
    ASSERT_EQ(RunningAction(agent), kWanderActionId);
    Log();
    const uint32_t held = Gameplay::ApplyModifier(fear.mId, agent->mHandle, agent->mHandle, 0, 1, 0);
    ASSERT_NE(held, 0u);
    // At once: the running branch stops (before the modifier's start handler); the holder is
    // taken at the next update.
    EXPECT_EQ(Log(), "Wander.3 nFear.1 ");
    EXPECT_NE(RunningAction(agent), kWanderActionId);
    // The thread is free again before any further update, so the stop did not wait for the tree to
    // be walked.
    EXPECT_FALSE(IsBehaviorThreadRunning(*agent));
    UpdateAgentBehavior(*agent, 0.1f);
    EXPECT_EQ(RunningAction(agent), kAIHolderActionId);
    EXPECT_EQ(cAbilityDataContainer::Of(*agent)->mAIModifierHolder, held);
}

TEST_F(BuiltInBehaviorTreesTest, ARequestInterruptsWanderAndItsAbilityStartsInTheSameRun)
{
    OV::ability& swing = Ability("nAgent");
    swing.mRequiresAgent = true;
    cGameObject* agent = Agent();
    Update(agent);
    ASSERT_EQ(RunningAction(agent), kWanderActionId);
    Log();
    cBehaviorStimulus* request = PostBehaviorStimulus(&Data(agent), kStimulusAbilityRequest, 0, kStimulusForever,
                                                      swing.mId, nullptr);
    request->mPayload[kRequestRankWord] = 2;
    // One post raises both bits: the interrupt breaks off the running leaf, and the request gives
    // the next one its ability.
    ASSERT_EQ(Data(agent).mPendingA, kStimulusAbilityRequest | kStimulusInterrupt);
    UpdateAgentBehavior(*agent, 0.1f);
    EXPECT_EQ(RunningAction(agent), kUseAbilityActionId);
    // Both entries come from a single update. Wander stops before the ability starts, and no idle
    // update lies between them.
    EXPECT_EQ(Log(), "Wander.3 nAgent.1 ");
    const cAbilityInstanceData* used = cAbilityInstanceData::Find(cAbilityDataContainer::Of(*agent)->mAIAbilityHolder);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->mAbility, &swing);
    EXPECT_EQ(used->mRank, 2);
    EXPECT_EQ(Data(agent).mPendingA, 0u) << "interrupt taken, request served";
    // The ability is running by now, but the agent's own thread, on which wander ran, has no more
    // work.
    EXPECT_FALSE(IsBehaviorThreadRunning(*agent)) << "wander's thread was reset";
}

TEST_F(BuiltInBehaviorTreesTest, ABehaviourWithoutItsTableFailsToStartAndTheWalkFallsThroughToWander)
{
    // No table of this name was defined, so the passive idle leaf is chosen but its start fails.
    std::strcpy(mDefinition->mPassiveIdle, "nBehavior_Missing");
    cGameObject* agent = Agent();
    Log();
    UpdateAgentBehavior(*agent, 0.1f);
    // A failed start does not end the run. The walk tries the next candidate in the same update.
    EXPECT_EQ(RunningAction(agent), kWanderActionId);
    EXPECT_EQ(Log(), "Wander.1 ");
    const cLuaThread* thread = mScripts.GetLuaSystem().FindThread(agent->mScriptThread);
    ASSERT_NE(thread, nullptr);
    // The thread data must point into the record of the call that is running, not at that of the
    // failed attempt. The record lives in the run state, so the pointer holds only as long as that
    // leaf runs.
    EXPECT_EQ(thread->mThreadData, &RunningCall(agent).mThreadData);
}

TEST_F(BuiltInBehaviorTreesTest, AnAgentWithoutAThreadCannotStartALuaBehaviour)
{
    cGameObject* agent = Agent();
    mScripts.GetLuaSystem().DestroyThread(agent->mScriptThread);
    // The handle is cleared along with the thread, so the agent plainly has none instead of
    // keeping a stale handle.
    agent->mScriptThread = 0;
    Log();
    UpdateAgentBehavior(*agent, 0.1f);
    EXPECT_NE(RunningAction(agent), kWanderActionId);
    // Not even the start function ran: the missing thread is noticed before any Lua is called.
    EXPECT_EQ(Log(), "");
}

TEST_F(BuiltInBehaviorTreesTest, TheSampleBehaviourScriptsKeepTheirThreadsRunning)
{
    const std::filesystem::path root = std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Scripts";
    lua_State* L = mScripts.GetLuaSystem().GetState();
    // The support script heads the list, so it has run by the time the behaviour scripts are
    // loaded.
    std::vector<std::filesystem::path> files = {root / "lua/nBehaviorSupport.lua"};
    for (const char* name : {"Death", "Wander", "Follow", "MoveToRange", "CombatIdle"})
        files.push_back(root / "behaviors" / (std::string("nBehavior_") + name + ".lua"));
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        // A file that cannot be opened also gives an empty text, so this check catches a missing
        // script too.
        ASSERT_FALSE(source.empty()) << file;
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), file.filename().c_str()), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    // One agent for each branch under test: a living one to wander, a dead one for the death
    // behaviour, and one with a target and the needed flag to follow.
    cGameObject* walker = Agent();
    cGameObject* corpse = Agent();
    corpse->mCombatantData->mHitPoints = 0.0f;
    cGameObject* follower = Agent();
    cGameObject* foe = Agent();
    foe->mAgentBlackboard->mbTargetable = true;
    AddAggro(*follower->mAgentBlackboard, foe->mHandle, 10.0f, 0);
    Data(follower).mBaseFlags |= kAgentCombatIdles;
    // Moves the clock on, so that the follower's next follow time of 0 lies in the past.
    Tick(100);
    // All three agents are updated before one shared scheduler pass, so the fixture's Update is
    // not used here: it would make a pass after every agent. Five rounds resume the bodies
    // repeatedly, which brings out errors beyond their first yield.
    for (int i = 0; i < 5; ++i) {
        for (cGameObject* agent : {walker, corpse, follower})
            UpdateAgentBehavior(*agent, 0.1f);
        mScripts.GetLuaSystem().Update();
    }
    EXPECT_EQ(RunningAction(walker), kWanderActionId);
    EXPECT_EQ(RunningAction(corpse), kLuaBehaviorActionId);
    EXPECT_EQ(std::string(RunningCall(corpse).mName), "nBehavior_Death");
    EXPECT_EQ(RunningAction(follower), kFollowActionId);
    // The running action alone would not reveal a script that broke off, so the threads are
    // checked as well.
    for (cGameObject* agent : {walker, corpse, follower})
        EXPECT_TRUE(IsBehaviorThreadRunning(*agent)) << "a script error ends the thread";
    EXPECT_EQ(RunningCall(follower).mTarget, foe->mHandle);
}

} // namespace

// Using abilities on a server-mode simulator with a real Lua script system: the admission check's
// result codes, paying at use (nothing for a no-cost player), the snapshot an instance starts
// from, animation cycling, handlers and ending from inside one, and the request of an ability
// that needs the caster's agent with the cancel of a player's unserved request.

#include "ai/behavior/AbilityInstances.h"

#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/SimPlayer.h"
#include "src/tests/support/LoopbackSession.h"

#include <string>
#include <vector>

using namespace Gameplay;

namespace {
using AbilityInstancesTest = AbilityScriptFixture;
} // namespace

// Runs scripted abilities of a caster against a target and reads the results from the instance,
// the caster's container, its mana and a log the scripts write. A use goes through the admission
// check, pays, starts an instance with a snapshot and a script thread, and ends through
// EndAbilityInstance, which runs the last handler and removes everything. Abilities that require
// the agent take a detour when requested: they become a stimulus in the behavior tree instead of
// an instance. Several tests change Lua functions, global hooks or object fields. Hooks and
// pointers that refer to local objects are taken back before the test returns.
TEST_F(AbilityInstancesTest, TheCheckAnswersInItsOrder)
{
    OV::ability& bolt = Ability("nBolt");
    OV::ability& swing = Ability("nSwing", kAbilityBasicAttack);
    EXPECT_EQ(Check(bolt), kAbilityUsable);

    bool inRange = false;
    EXPECT_EQ(CheckAbilityUse(0x1234, mCaster->mHandle, 0, kOrigin, 1, inRange), kAbilityUnknown);
    EXPECT_EQ(CheckAbilityUse(bolt.mId, 0x7777, 0, kOrigin, 1, inRange), kAbilityUnknown)
        << "a caster that does not resolve is refused like an unknown ability";

    // Rank comes before every other test: even on cooldown and without mana.
    mContainer->mCooldowns[bolt.mId] = mSim->GetTimeMs64() + 5000;
    // Cooldown and mana both fail now, so each answer shows which test comes first: ranks 0 and 9
    // are refused as ranks, and the valid rank 8 gets as far as the cooldown.
    SetManaPoints(mCaster, 0.0f);
    EXPECT_EQ(Check(bolt, 0), kAbilityBadRank);
    EXPECT_EQ(Check(bolt, 9), kAbilityBadRank);
    EXPECT_EQ(Check(bolt, 8), kAbilityCoolingDown);
    mContainer->mCooldowns[bolt.mId] = mSim->GetTimeMs64() + 1000;
    EXPECT_EQ(Check(bolt), kAbilityCoolingShortly) << "exactly 1000 ms left may be queued";
    mContainer->mCooldowns[bolt.mId] = mSim->GetTimeMs64() + 1001;
    EXPECT_EQ(Check(bolt), kAbilityCoolingDown);
    mContainer->mCooldowns[bolt.mId] = 0;
    EXPECT_EQ(Check(bolt), kAbilityNoMana) << "cost 5 over mana 0";
    SetManaPoints(mCaster, 5.0f);
    EXPECT_EQ(Check(bolt), kAbilityUsable) << "mana equal to the cost suffices";

    // The point is out of reach and decides only while no target is given. With a target, the
    // distance to the target counts and the same point no longer matters.
    const float far[3] = {40.0f, 0.0f, 0.0f};
    EXPECT_EQ(Check(bolt, 1, 0, far), kAbilityOutOfRange);
    // Changes the out-of-range answer only, from a refusal to a pursuit.
    bolt.mShouldPursue = true;
    EXPECT_EQ(Check(bolt, 1, 0, far), kAbilityPursue);
    EXPECT_EQ(Check(bolt, 1, mTarget->mHandle, far), kAbilityUsable) << "the target in reach decides";

    // A basic attack needs a living target with combat data, in range or not.
    mTarget->mCombatantData->mHitPoints = 0.0f;
    EXPECT_EQ(Check(swing, 1, mTarget->mHandle), kAbilityTargetDead);
    EXPECT_EQ(Check(bolt, 1, mTarget->mHandle), kAbilityUsable) << "only basic attacks ask";
    // A handle that resolves to no object is answered like a dead target.
    EXPECT_EQ(Check(swing, 1, 0x7777), kAbilityTargetDead);
    mTarget->mCombatantData->mHitPoints = 1.0f;

    // The slot is kept because the modifier has to come off again; otherwise the caster would stay
    // silenced for the agent check below.
    const int32_t slot = AddAttributeModifier(*mCaster->mAttributeData, kAttribute_Silence, kModifierAdd, 1.0f);
    EXPECT_EQ(Check(bolt), kAbilitySilenced);
    EXPECT_EQ(Check(swing, 1, mTarget->mHandle), kAbilityUsable) << "silence spares basic attacks";
    RemoveAttributeModifier(*mCaster->mAttributeData, uint32_t(slot));

    OV::ability& agent = Ability("nAgent");
    agent.mRequiresAgent = true;
    // The running instance holds the AI, so a second use of an ability that requires the agent is
    // refused.
    ASSERT_NE(Use(agent), 0u);
    EXPECT_EQ(Check(agent), kAbilityAIBusy);
}

TEST_F(AbilityInstancesTest, UsePaysManaAndCooldownsUnlessTheScriptPays)
{
    OV::ability& bolt = Ability("nBolt");
    bolt.mCooldown[0] = 3.0f;
    // With this flag set, no global cooldown would start and the check of mGlobalCooldownEnd would
    // fail.
    bolt.mNoGlobalCooldown = false;
    const uint64_t start = mSim->GetTimeMs64();
    const uint32_t handle = Use(bolt);
    ASSERT_NE(handle, 0u);
    // nBolt costs 5, taken from 20.
    EXPECT_EQ(GetManaPoints(mCaster), 15.0f);
    EXPECT_EQ(mContainer->mCooldowns[bolt.mId], start + 3000);
    EXPECT_EQ(mContainer->mGlobalCooldownEnd, start + 500);
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mKind, kInstanceAbility);
    EXPECT_EQ(instance->mOwner, mCaster->mHandle);
    EXPECT_EQ(instance->mStartTime, start);
    EXPECT_EQ(mContainer->mAbilities, (std::vector<uint32_t>{handle}));

    OV::ability& scripted = Ability("nStill");
    scripted.mCooldownType = 2;
    scripted.mCooldown[0] = 3.0f;
    SetManaPoints(mCaster, 15.0f);
    lua_State* L = mScripts.GetLuaSystem().GetState();
    // A cost of 7 would leave 8 of the 15 mana if the use were paid for here.
    ASSERT_EQ(luaL_dostring(L, "nStill.GetManaCost = function() return 7 end"), 0);
    mContainer->mGlobalCooldownEnd = 0;
    ASSERT_NE(Use(scripted), 0u);
    EXPECT_EQ(GetManaPoints(mCaster), 15.0f) << "cooldownType 2 pays nothing at use";
    EXPECT_EQ(mContainer->mCooldowns.count(scripted.mId), 0u);
    EXPECT_EQ(mContainer->mGlobalCooldownEnd, 0u);

    OV::ability& later = Ability("nSwing");
    later.mCooldownType = 1;
    later.mCooldown[0] = 2.0f;
    const uint32_t onEnd = Use(later);
    EXPECT_EQ(mContainer->mCooldowns.count(later.mId), 0u) << "cooldownType 1 starts at the end";
    // Moves the clock so that start and end differ; a cooldown wrongly counted from the use would
    // end 250 ms too early.
    Tick(250);
    const uint64_t endTime = mSim->GetTimeMs64();
    EndAbilityInstance(onEnd);
    EXPECT_EQ(mContainer->mCooldowns[later.mId], endTime + 2000);
}

TEST_F(AbilityInstancesTest, HandlersRunAndAnEndInsideHandlerOneOnlyMarks)
{
    OV::ability& bolt = Ability("nBolt");
    const uint32_t handle = Use(bolt);
    // Reading the log also empties it, so each check sees only what was written since the last
    // one.
    EXPECT_EQ(Log(), "nBolt.1 ") << "handler 1 at once, key 2 on the thread's first resume";
    const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle);
    ASSERT_NE(instance, nullptr);
    // Kept aside, because the instance is gone by the time the thread's removal is checked.
    const uint32_t thread = instance->mThread;
    ASSERT_NE(mScripts.GetLuaSystem().FindThread(thread), nullptr);
    EXPECT_EQ(mScripts.GetLuaSystem().FindThread(thread)->mControlMode, 1u);
    mScripts.RunScheduler();
    EXPECT_EQ(Log(), "nBolt.2 ");
    // Outside a handler the end is complete at once: handler 3 runs, then the instance, its thread
    // and its entry in the container are gone.
    EndAbilityInstance(handle);
    EXPECT_EQ(Log(), "nBolt.3 ");
    EXPECT_EQ(cAbilityInstanceData::Find(handle), nullptr);
    EXPECT_EQ(mScripts.GetLuaSystem().FindThread(thread), nullptr);
    EXPECT_TRUE(mContainer->mAbilities.empty());

    OV::ability& self = Ability("nSelfEnd");
    self.mRequiresAgent = true;
    // The script ends its own instance from handler 1. The log holds no handler 3 yet, and the
    // returned handle still resolves, so the caller can look at the instance.
    const uint32_t marked = Use(self);
    EXPECT_EQ(Log(), "nSelfEnd.1 marked ");
    cAbilityInstanceData* still = cAbilityInstanceData::Find(marked);
    ASSERT_NE(still, nullptr) << "ended inside its handler: only marked";
    EXPECT_EQ(still->mEndRequested, 1);
    EXPECT_EQ(mContainer->mAbilities, (std::vector<uint32_t>{marked}));
    // The second end comes from outside a handler and finishes what the first one only marked.
    EndAbilityInstance(marked);
    EXPECT_EQ(cAbilityInstanceData::Find(marked), nullptr);
    EXPECT_TRUE(mContainer->mAbilities.empty());
}

TEST_F(AbilityInstancesTest, BasicAttacksCycleTheirAnimations)
{
    OV::ability& swing = Ability("nSwing", kAbilityBasicAttack);
    std::vector<int32_t> played;
    for (int i = 0; i < 4; ++i) {
        const cAbilityInstanceData* instance = cAbilityInstanceData::Find(Use(swing, mTarget->mHandle));
        ASSERT_NE(instance, nullptr);
        played.push_back(instance->mAnimationIndex);
    }
    // nSwing has three animations, so the fourth use wraps around to 0. The position is kept on
    // the caster and not on the instance, since each use makes a new one.
    EXPECT_EQ(played, (std::vector<int32_t>{0, 1, 2, 0}));

    OV::ability& still = Ability("nStill", kAbilityBasicAttack);
    // Starts at 9, which no call below returns, so an output left unwritten would show.
    int32_t index = 9, next = 9;
    // Goes on from the index nSwing left on the caster: after 0, 1, 2, 0 the next is 1, although
    // this is another ability.
    ChooseAbilityAnimation(*mCaster, still, index, next);
    EXPECT_EQ(index, 1) << "the caster's index after 0, 1, 2, 0";
    EXPECT_EQ(next, 0) << "no animations: the index goes to 0, never below";
    ChooseAbilityAnimation(*mCaster, still, index, next);
    EXPECT_EQ(index, 0);

    OV::ability& bolt = Ability("nBolt");
    ChooseAbilityAnimation(*mCaster, bolt, index, next);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(next, -1) << "neither a basic attack nor a sequence type";
}

TEST_F(AbilityInstancesTest, AnAgentAbilityRequestGoesThroughTheCasterEventsAndTree)
{
    OV::ability& hear4 = Ability("nHear4");
    hear4.mHandledEvents = kAbilityEventAIRequest;
    OV::ability& hear256 = Ability("nHear256");
    hear256.mHandledEvents = kAbilityEventAIRequested;
    const uint32_t listener4 = Use(hear4);
    const uint32_t listener256 = Use(hear256);
    cBehaviorTreeData* tree = cBehaviorTreeData::GetOrCreate(*mCaster);
    ASSERT_NE(tree, nullptr);
    // Throws away what the two listeners logged when they started.
    Log();

    OV::ability& agent = Ability("nAgent");
    agent.mRequiresAgent = true;
    const float point[3] = {1.0f, 2.0f, 0.0f};
    // A request for an ability that requires the agent passes the check, is announced to the
    // caster's running abilities through events and is then left in the tree.
    EXPECT_EQ(RequestAbility(agent.mId, mCaster->mHandle, mTarget->mHandle, point, 2, 3), kAbilityUsable);
    EXPECT_EQ(Log(), "nHear4.4 nHear256.4 ");
    EXPECT_NE(cAbilityInstanceData::Find(listener4), nullptr);
    EXPECT_EQ(cAbilityInstanceData::Find(listener256), nullptr) << "its handler answered false";
    EXPECT_EQ(mContainer->mAbilities, (std::vector<uint32_t>{listener4})) << "no instance of the agent ability yet";

    cBehaviorStimulus* stimulus = tree->FindStimulus(kStimulusAbilityRequest);
    ASSERT_NE(stimulus, nullptr);
    // It doesn't run out by itself; it waits until the agent's update takes it.
    EXPECT_EQ(stimulus->mLifetime, kStimulusForever);
    float x = 0, y = 0;
    // The payload is made of 32-bit words and the point is stored as float bits, so the bytes are
    // copied instead of converting the number.
    std::memcpy(&x, &stimulus->mPayload[2], 4);
    std::memcpy(&y, &stimulus->mPayload[3], 4);
    // Words 1 to 9: ability id, rank, point x y z, target, slot, action command, in range.
    EXPECT_EQ(stimulus->mPayload[0], agent.mId);
    EXPECT_EQ(stimulus->mPayload[1], 2u);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(stimulus->mPayload[5], mTarget->mHandle);
    EXPECT_EQ(stimulus->mPayload[6], 3u);
    EXPECT_EQ(stimulus->mPayload[7], 0u);
    EXPECT_EQ(stimulus->mPayload[8], 1u) << "the target at 3 m is in reach of 10 m";

    OV::ability& bolt = Ability("nBolt");
    EXPECT_EQ(RequestAbility(bolt.mId, mCaster->mHandle, 0, kOrigin, 1, 0), kAbilityUsable);
    // The listener that stayed and the new nBolt instance.
    EXPECT_EQ(mContainer->mAbilities.size(), 2u) << "without requiresAgent the instance starts at once";
    // A refused request returns the check's own code; rank 0 never gets as far as starting.
    EXPECT_EQ(RequestAbility(bolt.mId, mCaster->mHandle, 0, kOrigin, 0, 0), kAbilityBadRank);
}

TEST_F(AbilityInstancesTest, ANoCostPlayerPaysNeitherManaNorCooldowns)
{
    lua_State* L = mScripts.GetLuaSystem().GetState();
    // Gives a cooldown of 250 ms where a no-cost player's cooldown takes the release time, well
    // apart from the 10 s of the ability itself.
    ASSERT_EQ(luaL_dostring(L, "function nAbility.GetTimeToRelease() return 0.25 end"), 0);
    cSimPlayer* player = mSim->AddPlayer(0, 0);
    ASSERT_NE(player, nullptr);
    cGameObject* hero = SpawnHero();
    ASSERT_TRUE(hero->IsPlayerControlled());
    // Ties the hero to the player record added above, where IsNoCostPlayer finds the setting.
    hero->mPlayerIdx = 0;
    cAbilityDataContainer* container = cAbilityDataContainer::Of(*hero);
    ASSERT_NE(container, nullptr);
    OV::ability& bolt = Ability("nBolt"); // costs 5
    bolt.mNoGlobalCooldown = false;
    bolt.mCooldown[0] = 10.0f;
    bool inRange = false;
    // Below the cost of 5: the same mana is refused now and accepted once the player pays nothing.
    SetManaPoints(hero, 2.0f);
    EXPECT_FALSE(IsNoCostPlayer(hero));
    EXPECT_EQ(CheckAbilityUse(bolt.mId, hero->mHandle, 0, kOrigin, 1, inRange), kAbilityNoMana);
    EXPECT_EQ(container->CooldownLength(bolt, nullptr, 1), 10000u);

    player->SetUnlimitedVitals(true);
    EXPECT_TRUE(IsNoCostPlayer(hero));
    EXPECT_FALSE(IsNoCostPlayer(mCaster)) << "a creature has no player record";
    EXPECT_EQ(container->CooldownLength(bolt, nullptr, 1), 250u) << "the time to release of animation 0";
    EXPECT_EQ(CheckAbilityUse(bolt.mId, hero->mHandle, 0, kOrigin, 1, inRange), kAbilityUsable);
    // Type 1 starts its cooldown at the end, so this use also covers that path: after the end the
    // remaining time must still be 0.
    bolt.mCooldownType = 1;
    const uint32_t free = UseAbility(bolt.mId, hero->mHandle, 0, kOrigin, 1, 0, 0);
    ASSERT_NE(free, 0u);
    EXPECT_EQ(GetManaPoints(hero), 2.0f);
    EndAbilityInstance(free);
    EXPECT_EQ(container->RemainingCooldown(bolt.mId), 0u) << "neither at use, global, nor at the end";

    player->SetUnlimitedVitals(false);
    SetManaPoints(hero, 20.0f);
    const uint32_t paid = UseAbility(bolt.mId, hero->mHandle, 0, kOrigin, 1, 0, 0);
    EXPECT_EQ(GetManaPoints(hero), 15.0f);
    // The ability's own cooldown waits for the end, so only the 500 ms global one is left. After
    // the end, the longer 10 s decide.
    EXPECT_EQ(container->RemainingCooldown(bolt.mId), 500u) << "the global cooldown";
    EndAbilityInstance(paid);
    EXPECT_EQ(container->RemainingCooldown(bolt.mId), 10000u) << "cooldownType 1 at the end";
    mManager->DestroyObject(hero->mHandle);
}

TEST_F(AbilityInstancesTest, AnObjectsOwnSnapshotIsCopiedIntoItsAbilities)
{
    OV::ability& bolt = Ability("nBolt");
    const uint32_t fresh = Use(bolt);
    const cAbilityInstanceData* plain = cAbilityInstanceData::Find(fresh);
    ASSERT_NE(plain, nullptr);
    const cAttributeSnapshot* taken = FindAttributeSnapshot(plain->mSnapshot);
    ASSERT_NE(taken, nullptr) << "without one of its own the caster is snapshotted";
    // The id in a snapshot tells a fresh one, which carries nBolt's id, from the copy further
    // down, which keeps 0x77.
    EXPECT_EQ(taken->mAbilityId, bolt.mId);

    // Taken from the target under another ability id and with a changed scale, so that a copy can
    // be told from a fresh snapshot of the caster by any of the three.
    cAttributeSnapshot* given = TakeAttributeSnapshot(*mTarget, 0x77);
    ASSERT_NE(given, nullptr);
    given->mValues[kAttribute_CooldownScale] = 0.5f;
    SetObjectAttributeSnapshot(*mCaster, given->mHandle);
    const uint32_t own = GetObjectAttributeSnapshot(*mCaster);
    ASSERT_NE(own, 0u);
    EXPECT_NE(own, given->mHandle) << "the object holds a copy";
    SetObjectAttributeSnapshot(*mCaster, 0xDEAD);
    EXPECT_EQ(GetObjectAttributeSnapshot(*mCaster), own) << "an unknown handle changes nothing";

    // The caster now has a snapshot of its own, so the use copies that one, source and ability id
    // included, instead of taking a new one.
    const cAbilityInstanceData* copied = cAbilityInstanceData::Find(Use(bolt));
    ASSERT_NE(copied, nullptr);
    const cAttributeSnapshot* used = FindAttributeSnapshot(copied->mSnapshot);
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used->mHandle, own) << "a copy of its own, the instance's to remove";
    EXPECT_EQ(used->mSource, mTarget->mHandle);
    EXPECT_EQ(used->mAbilityId, 0x77u);
    EXPECT_EQ(used->mValues[kAttribute_CooldownScale], 0.5f);

    // Setting it again makes a new copy and frees the one before, so the object holds one at a
    // time.
    SetObjectAttributeSnapshot(*mCaster, given->mHandle);
    EXPECT_EQ(FindAttributeSnapshot(own), nullptr) << "the earlier copy is released";
    const uint32_t second = GetObjectAttributeSnapshot(*mCaster);
    // The given snapshot stays with whoever took it and is removed by hand; the object's copy goes
    // with the object.
    RemoveAttributeSnapshot(given->mHandle);
    mManager->DestroyObject(mCaster->mHandle);
    EXPECT_EQ(FindAttributeSnapshot(second), nullptr) << "released with the object";
    mCaster = SpawnGrunt(); // for the tear-down
}

TEST_F(AbilityInstancesTest, APlayersUnservedRequestCancelsItsActionCommand)
{
    // Lives on the stack, so it has to be detached before the test returns.
    cLoopbackSession session;
    ASSERT_TRUE(mSim->AttachSession(&session));
    cBehaviorTreeData* tree = cBehaviorTreeData::GetOrCreate(*mCaster);
    ASSERT_NE(tree, nullptr);
    OV::ability& agent = Ability("nAgent");
    agent.mRequiresAgent = true;
    OV::ability& bolt = Ability("nBolt");
    // Makes the running nAgent instance the holder. A pending request counts as served when the
    // holder runs the requested ability.
    mContainer->mAIAbilityHolder = Use(agent);
    ASSERT_NE(cAbilityInstanceData::Find(mContainer->mAIAbilityHolder), nullptr);
    // Puts a request straight into the tree, without the admission check or events, and writes the
    // action command into its word of the payload.
    auto post = [&](uint32_t ability, uint32_t command) {
        cBehaviorStimulus* request =
            PostBehaviorStimulus(tree, kStimulusAbilityRequest, 0, kStimulusForever, ability, nullptr);
        request->mPayload[kRequestCommandWord] = command;
    };
    // A cancel is sent only if the creature is a player's, the command isn't 0 and the holder's
    // ability differs from the requested one. The cases break these conditions one at a time.
    struct Case
    {
        bool player;
        uint32_t ability;
        uint32_t command;
        bool holder;
        bool cancelled;
    } cases[] = {
        {true, bolt.mId, 9, true, true},    // the holder runs another ability
        {true, agent.mId, 9, true, false},  // the holder serves it
        {true, bolt.mId, 0, true, false},   // no action command behind it
        {false, bolt.mId, 9, true, false},  // not a player's agent
        {true, agent.mId, 9, false, true},  // no holder: id 0 differs
    };
    mCaster->mPlayerIdx = 4;
    for (const Case& c : cases) {
        session.mSent.clear();
        mCaster->mbPlayerControlled = c.player;
        const uint32_t holder = mContainer->mAIAbilityHolder;
        // A handle without an instance: its ability id reads as 0, which differs from nAgent's, so
        // the request counts as unserved.
        if (!c.holder)
            mContainer->mAIAbilityHolder = 0x12345;
        post(c.ability, c.command);
        UpdateAgentBehavior(*mCaster, 0.1f);
        mContainer->mAIAbilityHolder = holder;
        // The update removes the request in every case, whether or not a cancel goes out.
        EXPECT_EQ(tree->FindStimulus(kStimulusAbilityRequest), nullptr);
        ASSERT_EQ(session.mSent.size(), c.cancelled ? 1u : 0u) << c.ability << " " << c.command;
        if (c.cancelled) {
            const std::vector<uint8_t>& m = session.mSent[0].mBytes;
            EXPECT_EQ(session.mSent[0].mPlayerIndex, 4u);
            ASSERT_EQ(m.size(), 48u);
            // The message is 48 bytes long; the command's low byte sits at offset 4, enough for
            // the value 9.
            EXPECT_EQ(m[0], 2u) << "the cancel answer";
            EXPECT_EQ(m[4], 9u) << "the command";
        }
    }
    mCaster->mbPlayerControlled = false;
    mSim->DetachSession();
}

namespace {

// Stores each notice by value, so the tests can compare them after the uses and ends have
// returned. Set with SetAbilityNotices, it is called as abilities start and end.
class cRecordingNotices final : public IAbilityNotices
{
public:
    void AbilityStarted(const cAbilityStartedNotice& notice) override { mStarted.push_back(notice); }
    void AbilityEnded(uint8_t player, uint8_t slot, uint32_t id) override { mEnded.push_back({player, slot, id}); }

    std::vector<cAbilityStartedNotice> mStarted;
    struct cEnded
    {
        uint8_t mPlayer, mSlot;
        uint32_t mId;
        // Lets the whole list of ended notices be compared in one EXPECT_EQ.
        bool operator==(const cEnded&) const = default;
    };
    std::vector<cEnded> mEnded;
};

} // namespace

TEST_F(AbilityInstancesTest, APlayersCreatureGetsStartedAndEndedNotices)
{
    cRecordingNotices notices;
    // A global hook to a local object: it must be reset before the test returns.
    SetAbilityNotices(&notices);
    ASSERT_NE(mSim->AddPlayer(0, 0), nullptr);
    cGameObject* hero = SpawnHero();
    ASSERT_NE(hero, nullptr);
    hero->mPlayerIdx = 0;
    lua_State* L = mScripts.GetLuaSystem().GetState();
    // Returns nothing for other abilities, so nStill has no release time and its release falls on
    // the start.
    ASSERT_EQ(luaL_dostring(L, "nAbility.GetTimeToRelease = function(ns) if ns == 'nBolt' or ns == 'nSwing' then "
                               "return 0.4 end end"),
              0);
    OV::ability& bolt = Ability("nBolt");
    bolt.mCooldown[0] = 3.0f;
    OV::ability& scripted = Ability("nStill");
    scripted.mCooldownType = 2;
    scripted.mCooldown[0] = 3.0f;
    OV::ability& swing = Ability("nSwing", kAbilityBasicAttack);
    // Shortens a basic attack's release by a quarter, 400 to 300 ms. nBolt keeps its 400 ms, which
    // shows that the scale is for basic attacks.
    AddAttributeModifier(*hero->mAttributeData, kAttribute_AttackSpeedScale, kModifierAdd, 0.25f);

    // No tick runs between the uses, so all three notices carry this same start.
    const uint64_t start = mSim->GetTimeMs64();
    const uint32_t used = UseAbility(bolt.mId, hero->mHandle, 0, kOrigin, 1, 3, 0);
    ASSERT_NE(used, 0u);
    UseAbility(scripted.mId, hero->mHandle, 0, kOrigin, 1, 4, 0);
    UseAbility(swing.mId, hero->mHandle, 0, kOrigin, 1, 0, 0);
    Use(bolt); // a creature of no player: no notice
    // Four uses but three notices: the last one came from a creature without a player.
    ASSERT_EQ(notices.mStarted.size(), 3u);
    const struct
    {
        uint8_t mSlot;
        uint32_t mId;
        // A cooldown end equal to the start means that there is nothing to wait for: nStill leaves
        // its 3 s to the script, and nSwing has no cooldown set.
        uint64_t mRelease, mCooldownEnd;
    } expected[] = {
        {3, bolt.mId, start + 400, start + 3000}, // 0.4 s to release, 3 s of cooldown
        {4, scripted.mId, start, start},          // cooldownType 2: the script pays, ends at the start
        {0, swing.mId, start + 300, start},       // a basic attack's release x (1 - 0.25)
    };
    for (size_t i = 0; i < 3; ++i) {
        const cAbilityStartedNotice& n = notices.mStarted[i];
        EXPECT_EQ(n.mPlayerIndex, 0) << i;
        EXPECT_EQ(n.mPlayerSlot, expected[i].mSlot) << i;
        EXPECT_EQ(n.mAbilityId, expected[i].mId) << i;
        EXPECT_EQ(n.mStart, start) << i;
        EXPECT_EQ(n.mRelease, expected[i].mRelease) << i;
        EXPECT_EQ(n.mCooldownEnd, expected[i].mCooldownEnd) << i;
    }
    EXPECT_EQ(notices.mStarted[2].mAnimation, 0) << "the swing's first animation";
    EXPECT_EQ(notices.mStarted[2].mNextAnimation, 1);

    EndAbilityInstance(used);
    // The notice repeats the slot 3 given at the use, so the player's side can tell which slot
    // ended.
    EXPECT_EQ(notices.mEnded, (std::vector<cRecordingNotices::cEnded>{{0, 3, bolt.mId}}));
    SetAbilityNotices(nullptr);
    // The test has not ended nStill and nSwing itself. With the hook gone, destroying the hero
    // adds no notice to the list.
    mManager->DestroyObject(hero->mHandle);
    EXPECT_EQ(notices.mEnded.size(), 1u) << "no sender, no notice";
}

namespace {

// Global because the listener callback is a plain function; the test clears it before it reads it.
std::vector<std::string> gInteractions;

// Writes the position of the event in the registered list, then its two arguments, which for these
// events are the target and the caster.
void RecordInteraction(void*, uint32_t entry, uint32_t a, uint32_t b)
{
    gInteractions.push_back(std::to_string(entry) + ' ' + std::to_string(a) + ' ' + std::to_string(b));
}

} // namespace

TEST_F(AbilityInstancesTest, AnAbilityUsedOnAnInteractableFiresItsStartAndEndEvents)
{
    OV::cInteractableData interactable{};
    interactable.mEventIds[0] = 0x5101; // used on it
    interactable.mEventIds[1] = 0x5102; // such a use ended
    interactable.mEventIds[2] = 0x5103; // optional: not fired here
    // The record below is local to the test, so the old pointer is kept and put back before the
    // object can outlive it.
    void* previous = mTarget->mInteractableData;
    mTarget->mInteractableData = &interactable;
    // The order matters: the callback gets an index into this list, so "0" is the start event, "1"
    // the end event, and "2" must not turn up.
    const uint32_t events[3] = {0x5101, 0x5102, 0x5103};
    int listener = 0;
    mSim->AddEventListener(&listener, events, 3, &RecordInteraction);
    gInteractions.clear();

    OV::ability& bolt = Ability("nBolt");
    const uint32_t used = UseAbility(bolt.mId, mCaster->mHandle, mTarget->mHandle, kOrigin, 1, 0, 0);
    ASSERT_NE(used, 0u);
    // Target first, then caster, for the start and the end alike.
    const std::string onTarget = std::to_string(mTarget->mHandle) + ' ' + std::to_string(mCaster->mHandle);
    EXPECT_EQ(gInteractions, (std::vector<std::string>{"0 " + onTarget}));
    EndAbilityInstance(used);
    EXPECT_EQ(gInteractions, (std::vector<std::string>{"0 " + onTarget, "1 " + onTarget}));

    // Without a target, or on an object with no event ids, nothing fires.
    gInteractions.clear();
    EndAbilityInstance(UseAbility(bolt.mId, mCaster->mHandle, 0, kOrigin, 1, 0, 0));
    // An id of 0 stands for no event, so the same use on the same object now fires nothing.
    interactable.mEventIds[0] = interactable.mEventIds[1] = 0;
    EndAbilityInstance(UseAbility(bolt.mId, mCaster->mHandle, mTarget->mHandle, kOrigin, 1, 0, 0));
    EXPECT_TRUE(gInteractions.empty());

    // Given the same listener and the same list as when it was added; the listener is a local
    // variable.
    mSim->RemoveEventListener(&listener, events, 3);
    mTarget->mInteractableData = previous;
}

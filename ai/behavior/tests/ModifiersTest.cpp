// Modifiers on a server-mode simulator with a real Lua script system: admission by the target's
// attributes, durations, activation types, the ability events of a modifier's start and end, and
// the container's queries over its modifiers (descriptors, AI holders, saved modifiers).

#include "ai/behavior/Modifiers.h"

#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/tests/AbilityScriptFixture.h"
#include "ai/behavior/tests/ObjectiveEventLog.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/components/ServerParts.h"
#include "data/descriptors/AssetRef.h"

#include <algorithm>

using namespace Gameplay;

namespace {

// Tests apply abilities as modifiers to the base fixture's target and then look at three things:
// the handle returned, where 0 means refused, the handles in the target's container, and the
// script log of which handlers ran. Instances are looked up again by handle, because an instance
// can end while its handle is still held.
class ModifiersTest : public AbilityScriptFixture
{
protected:
    // Applies at rank 1 with no caller asset. A source of 0 means the modifier comes from nobody.
    uint32_t Apply(const OV::ability& a, uint32_t source = 0)
    {
        return ApplyModifier(a.mId, mTarget->mHandle, source, 0, 1, 0);
    }
    // Lists the target's instances of one ability in container order. A handle in the container
    // may no longer resolve, so Find is checked before the ability is compared by address.
    std::vector<uint32_t> Running(const OV::ability& a)
    {
        std::vector<uint32_t> found;
        for (uint32_t handle : cAbilityDataContainer::Of(*mTarget)->mModifiers)
            if (const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle))
                if (instance->mAbility == &a)
                    found.push_back(handle);
        return found;
    }
    void Raise(uint32_t attribute, float value)
    {
        AddAttributeModifier(*mTarget->mAttributeData, attribute, kModifierAdd, value);
    }
};

} // namespace

// The attribute refuses a buff as well as a debuff: both return handle 0 and leave nothing in the
// container.
TEST_F(ModifiersTest, RejectModiferRefusesEveryModifier)
{
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    OV::ability& stun = Ability("nStun", kAbilityDebuff);
    Raise(kAttribute_RejectModifer, 1.0f);
    EXPECT_EQ(Apply(shield), 0u);
    EXPECT_EQ(Apply(stun), 0u);
    EXPECT_TRUE(cAbilityDataContainer::Of(*mTarget)->mModifiers.empty());
}

TEST_F(ModifiersTest, SurefootedRefusesItsShareOfCategorizedModifiersOnly)
{
    OV::ability& stun = Ability("nStun", 0);
    // The category comes from this field alone, since the ability was created with no descriptors.
    // Surefooted looks at the bits 0x1 and 0x2.
    stun.mDebuffDescriptors = 0x1;
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    shield.mDebuffDescriptors = 0x100; // no 0x1 or 0x2
    // A chance of 0.3 over 10000 tries should refuse about 3000. The standard deviation is about
    // 46, so the bounds of 200 either way leave room for more than four of them.
    Raise(kAttribute_Surefooted, 0.3f);
    int refused = 0;
    for (int i = 0; i < 10000; ++i) {
        const uint32_t handle = Apply(stun);
        refused += handle == 0 ? 1 : 0;
        // Ended at once so that the instances do not pile up on the target over thousands of
        // rounds.
        EndAbilityInstance(handle);
    }
    EXPECT_GE(refused, 2800);
    EXPECT_LE(refused, 3200);
    for (int i = 0; i < 200; ++i) {
        const uint32_t handle = Apply(shield);
        // If the chance of 0.3 applied here too, 200 admissions in a row would be all but
        // impossible, so the shield is clearly exempt.
        ASSERT_NE(handle, 0u) << i;
        EndAbilityInstance(handle);
    }
}

// Both attributes multiply the script's 4 seconds, and a player's repeated debuff of the same
// category is then halved again inside the window.
TEST_F(ModifiersTest, DebuffDurationsShrinkWithAttributesAndDiminishingReturns)
{
    OV::ability& stun = Ability("nStun", kAbilityDebuff);
    stun.mDebuffDescriptors = 0x1; // category 0
    Raise(kAttribute_DebuffDuration, 0.5f);
    Raise(kAttribute_CrowdControlDurationDecrease, 0.5f);
    mSim->AddPlayer(0, 0);
    cGameObject* player = SpawnHero();
    ASSERT_NE(player, nullptr);
    // The source is a player's hero, which is what brings in the diminishing returns for the
    // second application.
    const cAbilityInstanceData* first = cAbilityInstanceData::Find(Apply(stun, player->mHandle));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mDurationMs, 1000u) << "4 s x 0.5 x 0.5";
    // Less than the 1000 ms of the first stun, so the second lands while the first still runs.
    Tick(250);
    const cAbilityInstanceData* second = cAbilityInstanceData::Find(Apply(stun, player->mHandle));
    ASSERT_NE(second, nullptr);
    // 4000 x 0.5 x 0.5 x 0.5 = 500 ms.
    EXPECT_EQ(second->mDurationMs, 500u) << "a player's second within the window: x 0.5";

    OV::ability& endless = Ability("nEndless", kAbilityDebuff);
    const cAbilityInstanceData* zero = cAbilityInstanceData::Find(Apply(endless));
    ASSERT_NE(zero, nullptr);
    // A duration of 0 stands for no timed end, and shortening leaves it at 0.
    EXPECT_EQ(zero->mDurationMs, 0u) << "the script ends it itself";
    // The hero was spawned by the test itself, so the test also destroys it.
    mManager->DestroyObject(player->mHandle);
}

TEST_F(ModifiersTest, ActivationTypesThreeAndSeven)
{
    OV::ability& poison = Ability("nPoison", kAbilityOverTime);
    // Type 3 allows one instance per source: a repeat from the same source returns 0, while
    // another source gets an instance of its own.
    poison.mActivationType = 3;
    EXPECT_NE(Apply(poison, mCaster->mHandle), 0u);
    EXPECT_EQ(Apply(poison, mCaster->mHandle), 0u);
    EXPECT_EQ(Running(poison).size(), 1u) << "one source, one instance";
    EXPECT_NE(Apply(poison, mTarget->mHandle), 0u);
    EXPECT_EQ(Running(poison).size(), 2u) << "two sources, two";

    OV::ability& fear = Ability("nFear", kAbilityDebuff);
    // Type 7 keeps the running instance and restarts its clock: the handle stays the same and
    // mStartTime moves to the latest application.
    fear.mActivationType = 7;
    const uint32_t kept = Apply(fear);
    ASSERT_NE(kept, 0u);
    Tick(250);
    Apply(fear);
    Tick(250);
    // Read after two ticks and just before the third application, so the match below shows that
    // the last call moved the start time, and not the second.
    const uint64_t last = mSim->GetTimeMs64();
    Apply(fear);
    EXPECT_EQ(Running(fear), (std::vector<uint32_t>{kept}));
    EXPECT_EQ(cAbilityInstanceData::Find(kept)->mStartTime, last);
}

// Four abilities running on the target each listen for one event bit, and the log then shows which
// events arrived and in what order relative to the modifier's own handlers. An entry is the
// script's name and the handler number; the listeners answer in handler 4.
TEST_F(ModifiersTest, StartAndRemovalAreAnnouncedToTheTarget)
{
    const char* listeners[] = {"nHear512", "nHear1024", "nHear2048", "nHear4096"};
    const uint32_t kinds[] = {512, 1024, 2048, 4096};
    for (int i = 0; i < 4; ++i) {
        OV::ability& a = Ability(listeners[i]);
        a.mHandledEvents = int32_t(kinds[i]);
        ASSERT_NE(UseAbility(a.mId, mTarget->mHandle, 0, kOrigin, 1, 0, 0), 0u);
    }
    // Reading the log also empties it, so this call drops what the listeners wrote when they
    // started.
    Log();
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    const uint32_t one = Apply(shield);
    // The target hears of the modifier before the modifier's own handler 1 runs.
    EXPECT_EQ(Log(), "nHear2048.4 nHear512.4 nShield.1 ");
    const uint32_t two = Apply(shield);
    EXPECT_EQ(Log(), "nHear512.4 nShield.1 ") << "2048 only for the first of the ability";
    EndAbilityInstance(one);
    // At the end the order is reversed: the modifier's handler 3 runs first and the target is told
    // afterwards. No 4096 yet, because the second shield still runs.
    EXPECT_EQ(Log(), "nShield.3 nHear1024.4 ");
    EndAbilityInstance(two);
    EXPECT_EQ(Log(), "nShield.3 nHear1024.4 nHear4096.4 ") << "4096 when the last one goes";
}

TEST_F(ModifiersTest, TheSimulationPlayersStartFindAndEndInstancesThroughTheRules)
{
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    // Two references to different assets, to show that an instance is matched by the source it was
    // started with and not just by being present.
    OV::cAssetRef source("Test.NPCAffix", OV::cAssetRef::DeferJoin{});
    OV::cAssetRef other("Other.NPCAffix", OV::cAssetRef::DeferJoin{});
    cAbilityEventRules rules;
    const uint32_t handle = rules.StartAbilityInstance(shield.mId, *mTarget, *mCaster, &source);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(cAbilityInstanceData::Find(handle)->mOther, mCaster->mHandle);
    EXPECT_TRUE(rules.HasInstanceFromSource(*mTarget, &source));
    EXPECT_FALSE(rules.HasInstanceFromSource(*mTarget, &other));
    // The instance runs on the target. The caster is merely recorded in mOther and so has no
    // instance from this source.
    EXPECT_FALSE(rules.HasInstanceFromSource(*mCaster, &source));

    // Ten values for an instance that keeps eight: the last two are dropped and do not overwrite
    // what follows the slots.
    const float parameters[10] = {1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
    rules.SetAbilityInstanceParameters(handle, parameters, 10);
    float stored[8] = {};
    // Copied as raw bytes, so the slots can be read as floats whatever type they are declared
    // with.
    std::memcpy(stored, cAbilityInstanceData::Find(handle)->mScriptSlots, sizeof(stored));
    EXPECT_EQ(stored[0], 1.5f);
    EXPECT_EQ(stored[1], -2.0f);
    EXPECT_EQ(stored[7], 8.0f) << "as far as the instance has slots";

    const uint32_t ranked = rules.StartAbilityInstanceAtLevel(shield.mId, *mTarget, *mCaster, 3);
    ASSERT_NE(ranked, 0u);
    EXPECT_EQ(cAbilityInstanceData::Find(ranked)->mRank, 3);
    rules.EndAbilityInstance(handle);
    EXPECT_EQ(cAbilityInstanceData::Find(handle), nullptr);
    // The ranked shield is still running, but it was started without a source reference and so
    // does not match.
    EXPECT_FALSE(rules.HasInstanceFromSource(*mTarget, &source));
}

// The callback runs between the creation of the instance and its handler 1. If it ends the
// instance, handler 1 must not run on it.
TEST_F(ModifiersTest, ACallbackThatEndsItsInstanceSkipsHandlerOne)
{
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    Log();
    uint32_t seen = 0;
    const uint32_t handle = ApplyModifier(
        shield.mId, mTarget->mHandle, 0, 0, 1, 0,
        [](cAbilityInstanceData& instance, void* data) {
            *static_cast<uint32_t*>(data) = instance.mHandle;
            EndAbilityInstance(instance.mHandle);
        },
        &seen);
    // ApplyModifier still returns the handle although the instance is gone, so a nonzero result
    // does not prove that the modifier is running. A caller that needs the instance has to look it
    // up.
    EXPECT_EQ(seen, handle);
    EXPECT_EQ(cAbilityInstanceData::Find(handle), nullptr);
    EXPECT_EQ(Log(), "nShield.3 ") << "ended by the callback: only handler 3 ran";
}

TEST_F(ModifiersTest, TheContainerFindsItsModifiersByAbilityAndDescriptor)
{
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    OV::ability& poison = Ability("nPoison", kAbilityOverTime | kAbilityDebuff);
    poison.mDebuffDescriptors = 0x2;
    const OV::ability& fear = Ability("nFear", kAbilityDebuff);
    // The order of application matters, since the queries below return handles in container order:
    // s1, s2, p.
    const uint32_t s1 = Apply(shield), s2 = Apply(shield), p = Apply(poison);
    ASSERT_TRUE(s1 && s2 && p);
    cAbilityDataContainer& container = *cAbilityDataContainer::Of(*mTarget);
    // Placed at the front so that every query meets the stale handle first and has to step over it
    // to find the real ones. It is erased again at the end of the test.
    container.mModifiers.insert(container.mModifiers.begin(), 0x7777); // a handle that no longer resolves

    EXPECT_TRUE(container.RunsAbility(shield.mId));
    EXPECT_FALSE(container.RunsAbility(fear.mId));
    EXPECT_TRUE(container.HasModifierWithDescriptor(kAbilityBuff));
    EXPECT_FALSE(container.HasModifierWithDescriptor(0x8));
    // One shared bit is enough for a match: the mask 0x3 finds the poison's 0x2, while 0x1 alone
    // does not.
    EXPECT_TRUE(container.HasModifierWithDebuffDescriptor(0x2 | 0x1));
    EXPECT_FALSE(container.HasModifierWithDebuffDescriptor(0x1));

    // The capacity cuts the list off in container order: three matches with room for two give s1
    // and s2. Zero or a negative capacity gives nothing.
    struct
    {
        uint32_t mask;
        bool debuff;
        int32_t capacity;
        std::vector<uint32_t> handles;
    } const cases[] = {
        {kAbilityBuff | kAbilityOverTime, false, 8, {s1, s2, p}},
        {kAbilityBuff | kAbilityOverTime, false, 2, {s1, s2}},
        {kAbilityBuff, false, 0, {}},
        {kAbilityBuff, false, -1, {}},
        {0x2, true, 8, {p}},
        {0x1, true, 8, {}},
    };
    for (const auto& c : cases) {
        uint32_t out[8] = {};
        const int32_t n = c.debuff ? container.GetModifiersWithDebuffDescriptor(c.mask, out, c.capacity)
                                   : container.GetModifiersWithDescriptor(c.mask, out, c.capacity);
        // The result is held at 0 or more because a negative count would make an invalid range.
        EXPECT_EQ(std::vector<uint32_t>(out, out + std::max(n, 0)), c.handles) << c.mask << " " << c.capacity;
    }

    // Starts with an entry of its own to show that the query appends and does not clear the vector
    // first.
    std::vector<uint32_t> found = {1};
    EXPECT_TRUE(container.GetModifierInstancesOf(shield.mId, found));
    EXPECT_EQ(found, (std::vector<uint32_t>{1, s1, s2})) << "appended";
    EXPECT_FALSE(container.GetModifierInstancesOf(fear.mId, found));
    EXPECT_FALSE(container.GetAbilityInstancesOf(shield.mId, found)) << "modifiers are not abilities it used";
    const uint32_t used = Use(Ability("nBolt"));
    found.clear();
    // Asked of mContainer, not of the target's container, because an ability in use is listed with
    // its user. Both Ability calls have to yield the same id for the search to succeed.
    EXPECT_TRUE(mContainer->GetAbilityInstancesOf(Ability("nBolt").mId, found));
    EXPECT_EQ(found, (std::vector<uint32_t>{used}));
    std::erase(container.mModifiers, 0x7777u);
}

TEST_F(ModifiersTest, AIHoldersSavedModifiersAndEndingTheHolders)
{
    OV::ability& shield = Ability("nShield", kAbilityBuff);
    // Requiring an agent is what makes a modifier an AI holder; among holders the priority
    // decides. Shield and fear share priority 5, so the choice falls to the start time.
    shield.mRequiresAgent = true;
    shield.mModifierPriority = 5;
    shield.mFinishOnDeath = true;
    OV::ability& fear = Ability("nFear", kAbilityDebuff);
    fear.mRequiresAgent = true;
    fear.mModifierPriority = 5;
    OV::ability& poison = Ability("nPoison", kAbilityOverTime);
    poison.mSaveOnDehydrate = true;
    cAbilityDataContainer& container = *cAbilityDataContainer::Of(*mTarget);
    EXPECT_FALSE(AnyAIHolderRunning(container));

    const uint32_t first = Apply(shield);
    // Separates the start times, which the tie-break below depends on.
    Tick(250);
    const uint32_t later = Apply(fear);
    const uint32_t kept = ApplyModifier(poison.mId, mTarget->mHandle, 0, 0, 3, 0x55);
    ASSERT_TRUE(first && later && kept);
    uint32_t best = 0;
    int32_t priority = -1;
    ASSERT_TRUE(FindBestAIHolder(container, best, priority));
    EXPECT_EQ(best, later) << "the later start wins a tie";
    EXPECT_EQ(priority, 5);
    EXPECT_TRUE(AnyFinishOnDeathRunning(container));
    // The flag leaves the instance in the container, but the queries skip it. Only the shield
    // finishes on death, so flagging it settles that query, while the fear remains a holder until
    // it is flagged too.
    cAbilityInstanceData::Find(first)->mEndRequested = 1;
    EXPECT_FALSE(AnyFinishOnDeathRunning(container)) << "asked to end: ignored";
    cAbilityInstanceData::Find(later)->mEndRequested = 1;
    EXPECT_FALSE(AnyAIHolderRunning(container));
    EXPECT_FALSE(FindBestAIHolder(container, best, priority));
    // Cleared again so that both holders count as running when EndAllAIHolders is called.
    cAbilityInstanceData::Find(first)->mEndRequested = 0;
    cAbilityInstanceData::Find(later)->mEndRequested = 0;

    cSavedModifier saved[3];
    // Filled with 0xFF so that zeros in the unused entries can only come from GetSavedModifiers.
    std::memset(static_cast<void*>(saved), 0xFF, sizeof(saved));
    // Of the three running modifiers, just the poison has mSaveOnDehydrate set.
    EXPECT_EQ(GetSavedModifiers(container, saved, 3), 1u);
    EXPECT_EQ(saved[0].mAbilityId, poison.mId);
    EXPECT_EQ(saved[0].mRank, 3);
    EXPECT_EQ(saved[0].mCallerAsset, 0x55u);
    EXPECT_EQ(saved[2].mAbilityId, 0u) << "the rest zeroed";
    EXPECT_EQ(saved[2].mCallerAsset, 0u);

    EndAllAIHolders(container);
    // Shield and fear are ended; the poison needs no agent and stays.
    EXPECT_EQ(container.mModifiers, (std::vector<uint32_t>{kept}));
    // The full array goes in, including the two zeroed entries, and the poison comes back on
    // another object with its saved rank of 3.
    ApplySavedModifiers(*mCaster, saved, 3);
    std::vector<uint32_t> restored;
    ASSERT_TRUE(cAbilityDataContainer::Of(*mCaster)->GetModifierInstancesOf(poison.mId, restored));
    EXPECT_EQ(cAbilityInstanceData::Find(restored[0])->mRank, 3);
}

TEST_F(ModifiersTest, InsideAWindowARunningDebuffOfTypeFourIsAdmittedAndOfTypeSixRefused)
{
    OV::ability& stun = Ability("nStun", kAbilityDebuff);
    stun.mDebuffDescriptors = 0x1; // category 0
    const uint32_t running = Apply(stun); // no source: registers as the window's first
    ASSERT_NE(running, 0u);
    // Type 0 follows the window: admitted after one application, refused after three. While an
    // instance runs, type 6 is refused and type 4 admitted, however full the window is.
    const struct
    {
        int32_t type;
        bool slotsFull;
        bool admitted;
    } cases[] = {
        {0, false, true}, {6, false, false}, {4, false, true}, // one application so far
        {0, true, false}, {6, true, false},  {4, true, true},  // three
    };
    for (const auto& c : cases) {
        // An empty third slot means the window still has room. Two registrations join the running
        // stun and fill it, after which the condition is false and later rounds add nothing. 901
        // and 902 are just made-up instance numbers.
        if (c.slotsFull && cAbilityDataContainer::Of(*mTarget)->mWindows[0].mInstances[2] == 0) {
            RegisterDebuff(nullptr, *mTarget, stun, 901);
            RegisterDebuff(nullptr, *mTarget, stun, 902);
        }
        stun.mActivationType = c.type;
        EXPECT_EQ(IsDebuffAdmitted(stun, stun.mId, *mTarget), c.admitted) << c.type << " " << c.slotsFull;
    }
    // Ending the instance does not free its place in the window, so type 4 loses its exemption and
    // is refused by the three applications on record.
    EndAbilityInstance(running);
    stun.mActivationType = 4;
    EXPECT_FALSE(IsDebuffAdmitted(stun, stun.mId, *mTarget)) << "none runs: the window decides";
}

namespace {

// The log is registered before SetUp and withdrawn after TearDown, so it stays valid for as long
// as the simulator can report to it.
class ModifierObjectiveTest : public ModifiersTest
{
protected:
    ModifierObjectiveTest() { OV::SetServerObjectiveScripts(&mLog); }
    ~ModifierObjectiveTest() override { OV::SetServerObjectiveScripts(nullptr); }
    cObjectiveEventLog mLog;
};

} // namespace

TEST_F(ModifierObjectiveTest, AnAppliedModifierTellsTheObjectivesThatHandleModifiers)
{
    OV::objective modifiers{};
    modifiers.mHandledEvents = OV::kObjectiveEventModifierApplied;
    ASSERT_NE(OV::cObjectiveInstanceData::Create(mSim->GetComponentStorage(), modifiers, 1), nullptr);
    OV::ability& stun = Ability("nStun", kAbilityDebuff);
    stun.mDebuffDescriptors = 0x2;
    ASSERT_NE(Apply(stun, 0x00030004u), 0u);
    ASSERT_EQ(mLog.mEvents.size(), 1u);
    // After the first word come the source handle exactly as passed to Apply, the ability's
    // descriptors and its debuff descriptors.
    EXPECT_EQ(mLog.mEvents[0][0], 16u);
    EXPECT_EQ(mLog.mEvents[0][1], 0x00030004u); // the source
    EXPECT_EQ(mLog.mEvents[0][2], uint32_t(kAbilityDebuff));
    EXPECT_EQ(mLog.mEvents[0][3], 0x2u);
}

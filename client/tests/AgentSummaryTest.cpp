// Agent summaries: which objects get one, the choice of status visuals and the debuff query.

#include "client/tests/support/FakeActionWorld.h"

#include "client/actions/AgentSummary.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Only abilities that a test defines through the world have a definition, so an id alone doesn't
// give an entry any visuals.
constexpr uint32_t kSlow = 0x2001, kStun = 0x2002, kBurn = 0x2003;

// The fixture holds one creature with an attached summary. Tests fill the summary with modifier
// entries, define matching abilities in the world, and read the result from the object and from
// the recorded effects.
class AgentSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPool.IsValid());
        mObject = Object(OV::kNounType_Creature, false, 0x00030003);
        ASSERT_TRUE(cAgentSummary::Attach(mPool, *mObject));
        // Naming the handle is enough to create its entry in the world, with default values. A
        // test that needs the action state to see the summary links it there itself.
        mWorld.mObjects[mObject->mHandle];
    }
    // Summaries live in the pool and are handed back while both the pool and the objects still
    // exist. Detach is also called for objects that were refused a summary.
    void TearDown() override
    {
        for (auto& object : mObjects)
            cAgentSummary::Detach(mPool, *object);
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    // A non-zero definition slot is what marks an object as an agent. The asset is built from a
    // raw pointer to the noun, so mNouns keeps the noun alive. The asset count in the name keeps
    // names distinct.
    cGameObject* Object(int32_t nounType, bool aiDefinition, uint32_t handle)
    {
        auto noun = std::make_unique<OV::Noun>();
        noun->mNounType = nounType;
        if (aiDefinition)
            noun->mAiDefinition = OV::AssetSlot(0x40);
        mAssets.push_back(SimTest::NewTestAsset(("Summary" + std::to_string(mAssets.size()) + ".Noun").c_str(), noun.get()));
        mNouns.push_back(std::move(noun));
        mObjects.push_back(std::make_unique<cGameObject>());
        cGameObject* object = mObjects.back().get();
        object->mHandle = handle;
        object->mNoun = mAssets.back();
        return object;
    }
    cAgentSummary& Summary() { return *static_cast<cAgentSummary*>(mObject->mAgentSummary); }
    // An instance id that is already in the table has its entry replaced. A failed assertion here
    // ends only this helper, and the calling test goes on.
    void Add(uint32_t instance, uint32_t abilityId, int64_t start)
    {
        ModifierEntry entry;
        entry.instanceId = instance;
        entry.abilityId = abilityId;
        entry.startTime = start;
        entry.durationMs = 1000;
        ASSERT_TRUE(cAgentSummary::SetEntry(*mObject, entry));
    }
    // Zero for the animation or for an effect means the ability has none of that kind. A second
    // call with the same id overwrites the definition, which the case loops use.
    OV::ability& Status(uint32_t id, int32_t priority, uint32_t animation, uint32_t head, uint32_t body, uint32_t foot)
    {
        OV::ability& a = mWorld.Ability(id);
        a.mModifierPriority = priority;
        a.mStatusAnimation = animation;
        a.mStatusHeadEffect = OV::AssetSlot(head);
        a.mStatusBodyEffect = OV::AssetSlot(body);
        a.mStatusFootEffect = OV::AssetSlot(foot);
        return a;
    }

    FakeActionWorld mWorld;
    cComponentPool mPool{cAgentSummary::kTypeId, uint32_t(sizeof(cAgentSummary)), cAgentSummary::kCapacity,
                         cAgentSummary::kStorageTag};
    std::vector<std::unique_ptr<OV::Noun>> mNouns;
    std::vector<OV::cAsset*> mAssets;
    std::vector<std::unique_ptr<cGameObject>> mObjects;
    cGameObject* mObject = nullptr;
};

TEST_F(AgentSummaryTest, StatusAnimationGoesToTheHigherPriorityThenTheLaterStart)
{
    struct Case
    {
        int32_t priorityA, priorityB;
        int64_t startA, startB;
        uint32_t expected;
    };
    const Case cases[] = {
        {1, 1, 100, 200, 0xB}, // equal priority: the later start
        {1, 1, 300, 200, 0xA},
        {2, 1, 100, 200, 0xA}, // the higher priority whatever the time
        {0, 5, 900, 100, 0xB},
    };
    for (const Case& c : cases)
    {
        // Both definitions and both entries are overwritten on each pass, so all cases run on one
        // summary without leftovers. In the last case B starts 800 ms earlier and still wins by
        // its priority, 5 against 0.
        Status(kSlow, c.priorityA, 0xA, 0, 0, 0);
        Status(kStun, c.priorityB, 0xB, 0, 0, 0);
        Add(1, kSlow, c.startA);
        Add(2, kStun, c.startB);
        Summary().ChooseStatusVisuals(mWorld);
        EXPECT_EQ(mObject->mStatusAnimation, c.expected) << c.priorityA << " " << c.priorityB;
    }
}

// Head, body and foot are each decided on their own. The stun wins the body with 0x200, but its
// priority of 9 has no weight for the head, where the slow ability is the only candidate.
TEST_F(AgentSummaryTest, AnAbilityWithoutAHeadEffectDoesNotCompeteForTheHead)
{
    Status(kSlow, 1, 0, 0x100, 0, 0);
    Status(kStun, 9, 0, 0, 0x200, 0); // higher priority, no head effect
    Add(1, kSlow, 100);
    Add(2, kStun, 200);
    Summary().ChooseStatusVisuals(mWorld);
    EXPECT_EQ(mObject->mStatusEffects[0], 0x100u);
    EXPECT_EQ(mObject->mStatusEffects[1], 0x200u);
    EXPECT_EQ(mObject->mStatusEffects[2], 0u);
    // The model slots are 17 for the head, 18 for the body and 19 for the foot. The foot was empty
    // and stays empty, so only two calls reach the model.
    ASSERT_EQ(mWorld.mEffects.size(), 2u);
    EXPECT_EQ(mWorld.mEffects[0].mSlot, 17u);
    EXPECT_EQ(mWorld.mEffects[1].mSlot, 18u);
}

// Removing the entry doesn't change the visuals by itself. The next ChooseStatusVisuals finds no
// candidate and sets effect 0 on model slot 19.
TEST_F(AgentSummaryTest, FootSlotClearsTheFrameAfterItsLastModifierGoes)
{
    Status(kBurn, 1, 0, 0, 0, 0x300);
    Add(1, kBurn, 100);
    Summary().ChooseStatusVisuals(mWorld);
    EXPECT_EQ(mObject->mStatusEffects[2], 0x300u);
    ASSERT_TRUE(cAgentSummary::RemoveEntry(*mObject, 1));
    mWorld.mEffects.clear();
    Summary().ChooseStatusVisuals(mWorld);
    EXPECT_EQ(mObject->mStatusEffects[2], 0u);
    ASSERT_EQ(mWorld.mEffects.size(), 1u);
    EXPECT_EQ(mWorld.mEffects[0].mSlot, 19u);
    EXPECT_EQ(mWorld.mEffects[0].mEffect, 0u);
    // Unchanged visuals touch no model slot.
    Summary().ChooseStatusVisuals(mWorld);
    EXPECT_EQ(mWorld.mEffects.size(), 1u);
}

TEST_F(AgentSummaryTest, OnlyCreaturesProjectilesAndAgentsGetASummary)
{
    struct Case
    {
        int32_t nounType;
        bool ai;
        bool expected;
    };
    // A plain obstacle is refused, while the same noun type with an agent definition is accepted.
    // A projectile needs no such definition.
    const Case cases[] = {{OV::kNounType_Obstacle, false, false},
                          {OV::kNounType_Obstacle, true, true},
                          {OV::kNounType_Projectile, false, true},
                          {OV::kNounType_Trigger, false, false}};
    uint32_t handle = 0x00100010;
    for (const Case& c : cases)
    {
        cGameObject* object = Object(c.nounType, c.ai, handle++);
        EXPECT_EQ(cAgentSummary::Attach(mPool, *object), c.expected) << c.nounType;
        EXPECT_EQ(object->mAgentSummary != nullptr, c.expected);
    }
}

// The query is a bit test: 0x6 and 0x4 share a bit, 0x6 and 0x9 share none. An entry whose ability
// has no definition is passed over, and a null summary answers false.
TEST_F(AgentSummaryTest, HasDebuffFindsASharedBit)
{
    mWorld.Ability(kSlow).mDebuffDescriptors = 0x6;
    Add(1, kSlow, 100);
    Add(2, 0xDEAD, 100); // no definition
    EXPECT_TRUE(cAgentSummary::HasDebuff(&Summary(), 0x4));
    EXPECT_FALSE(cAgentSummary::HasDebuff(&Summary(), 0x9));
    EXPECT_FALSE(cAgentSummary::HasDebuff(nullptr, 0x4));
}

TEST_F(AgentSummaryTest, ActionLockBlocksActingUntilItEnds)
{
    ModifierEntry entry;
    entry.instanceId = 5;
    entry.abilityId = kStun;
    // The lock began 200 ms ago and lasts 1500 ms, so 1300 ms remain. While it runs the action
    // code is 0.
    entry.startTime = mWorld.mNow - 200;
    entry.durationMs = 1500;
    entry.blocksActions = true;
    ASSERT_TRUE(cAgentSummary::SetEntry(*mObject, entry));
    mWorld.mObjects[mObject->mHandle].mSummary = &Summary();
    EXPECT_EQ(Summary().ActionLockRemaining(mWorld.mNow), 1300);
    EXPECT_EQ(mWorld.mState.GetActionCode(mObject->mHandle), 0);
}

// Twenty entries must fit, and setting instance 3 again replaces its ability without raising the
// count. After instance 2 is removed, instance 20 must still be found, and a second removal
// answers false.
TEST_F(AgentSummaryTest, TableHoldsMoreThanSixteenEntries)
{
    for (uint32_t i = 1; i <= 20; ++i)
        Add(i, kSlow, i);
    Add(3, kStun, 99); // replaces
    EXPECT_EQ(Summary().mModifiers.Size(), 20u);
    ASSERT_NE(Summary().mModifiers.Find(3), nullptr);
    EXPECT_EQ(Summary().mModifiers.Find(3)->abilityId, kStun);
    ASSERT_TRUE(cAgentSummary::RemoveEntry(*mObject, 2));
    EXPECT_EQ(Summary().mModifiers.Find(2), nullptr);
    EXPECT_NE(Summary().mModifiers.Find(20), nullptr);
    EXPECT_FALSE(cAgentSummary::RemoveEntry(*mObject, 2));
}

} // namespace

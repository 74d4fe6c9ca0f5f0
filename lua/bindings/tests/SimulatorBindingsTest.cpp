// The simulator's tables for rules scripts: "nAttribute", "nEvent", "nGameSimulator",
// "nPhysics", "nGameDirector" and the small tables, on a server-mode simulator.

#include "lua/bindings/tests/BindingFixture.h"

#include "lua/bindings/AttributeBindings.h"
#include "lua/bindings/EventBindings.h"
#include "lua/bindings/GameDirectorBindings.h"
#include "lua/bindings/GameSimulatorBindings.h"
#include "lua/bindings/PhysicsBindings.h"
#include "lua/bindings/SimulatorSmallTables.h"
#include "lua/bindings/tests/RulesTestSupport.h"

#include "ai/behavior/AbilityInstances.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "gameplay/rules/Attributes.h"
#include "simulator/core/SimPlayer.h"

#include <array>

namespace {

// Enters eight simulator tables into one Lua state and checks their functions from script text
// against the C++ objects behind them. SetUp walks a list of table names and entry getters; each
// test then builds objects, calls the bindings through Run, Eval or Numbers, and looks at
// attribute data, queued server events or object state. Several tests attach local records to an
// object and detach them again before they return.
class SimulatorBindings : public BindingTest::Fixture
{
protected:
    SimulatorBindings() { mClientMode = false; }
    void SetUp() override
    {
        BindingTest::FinalizeRecordTypesOnce();
        Fixture::SetUp();
        using Getter = const cLuaNamespaceEntry* (*)(uint32_t*);
        // To cover another table, add its name and getter here; the loop below does the rest.
        const std::pair<const char*, Getter> tables[] = {
            {kAttributeNamespace, &AttributeEntries},
            {kEventNamespace, &EventEntries},
            {kGameSimulatorNamespace, &GameSimulatorEntries},
            {kPhysicsNamespace, &PhysicsEntries},
            {kGameDirectorNamespace, &GameDirectorEntries},
            {"nAgent", &AgentEntries},
            {"nLevel", &LevelEntries},
            {"nScenarioManager", &ScenarioManagerEntries},
        };
        for (const auto& [name, getter] : tables)
        {
            uint32_t count = 0;
            // The getter also writes the number of entries, so it has to run before Enter.
            const cLuaNamespaceEntry* entries = getter(&count);
            Enter(name, entries, count);
        }
    }
    // Modifiers are stored in the attribute data, so a creature needs it before any of the
    // attribute calls can work.
    cGameObject* Creature(const char* name)
    {
        cGameObject* object = Create(name, 0, 0, 0);
        EXPECT_TRUE(Gameplay::CreateAttributeData(*object));
        return object;
    }
};

TEST_F(SimulatorBindings, AttributeModifiersReadTheirKindOnlyFromAFourthOfFourArguments)
{
    cGameObject* beast = Creature("beast");
    struct Case
    {
        const char* call;
        uint8_t kind;
    };
    // Three arguments give kind 1 and four take the fourth as the kind. With five the fourth is
    // ignored, so the 3 in the last case still ends as 1.
    const Case cases[] = {
        {"nAttribute.AddAttributeModifier(beast, 5, 2.0)", 1},
        {"nAttribute.AddAttributeModifier(beast, 5, 2.0, 3)", 3},
        {"nAttribute.AddAttributeModifier(beast, 5, 2.0, 3, 0)", 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> slot = Numbers(c.call);
        ASSERT_EQ(slot.size(), 1u) << c.call;
        ASSERT_GE(slot[0], 0.0);
        // The call answers the slot the modifier was put in, which is its index in mModifiers.
        const cAttributeModifier& modifier = beast->mAttributeData->mModifiers[uint32_t(slot[0])];
        EXPECT_EQ(modifier.mKind, c.kind) << c.call;
        EXPECT_EQ(modifier.mAttribute, 5u);
        EXPECT_EQ(modifier.mValue, 2.0f);
    }
    // This object has no attribute data: adding gives slot -1 and reading gives 0. The snapshot of
    // nil returns no value at all, hence the count of 0.
    SetHandle("rock", Create("rock_", 1, 1, 1)->mHandle);
    EXPECT_EQ(Eval("nAttribute.AddAttributeModifier(rock, 5, 2.0), nAttribute.GetAttributeValue(rock, 5),"
                   " select('#', nAttribute.CreateAttributeSnapshot_FromObject(nil))"),
              "-1,0,0");
}

TEST_F(SimulatorBindings, AnAbilityThreadKeepsSixteenModifierPairs)
{
    cGameObject* beast = Creature("beast");
    cAbilityInstanceData* instance = cAbilityInstanceData::Create();
    ASSERT_NE(instance, nullptr);
    cLuaThread* thread = mLua.CreateThread(false);
    ASSERT_NE(thread, nullptr);
    // Mode 1 makes this an ability's thread, whose added modifiers are noted in the instance
    // passed to CallFunction.
    thread->mControlMode = 1;
    ASSERT_TRUE(Run("nTest = {}\n"
                    "function nTest.Add() for i = 1, 17 do last = nAttribute.AddAttributeModifier(beast, 7, i) end end\n"
                    "function nTest.Remove() nAttribute.RemoveAttributeModifier(beast, 3) end\n"));
    ASSERT_TRUE(thread->CallFunction("nTest", "Add", instance->mHandle, nullptr, 0, nullptr, 0));
    // The 17th modifier still applies to the beast, in slot 16; it just finds no free pair in the
    // instance.
    EXPECT_EQ(beast->mAttributeData->mModifierCount, 17u);
    EXPECT_EQ(Eval("last"), "16");
    for (int32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(instance->mApplied[i].mObject, beast->mHandle) << i;
        EXPECT_EQ(instance->mApplied[i].mSlot, i) << i;
    }
    ASSERT_TRUE(thread->CallFunction("nTest", "Remove", instance->mHandle, nullptr, 0, nullptr, 0));
    // Removing by slot also clears the instance's matching pair, which makes index 3 the first
    // free one.
    EXPECT_EQ(instance->mApplied[3].mObject, 0u);
    EXPECT_EQ(instance->FindFreeAppliedModifierSlot(), 3);

    // From a level thread (mode 0) nothing is kept.
    thread->mControlMode = 0;
    ASSERT_TRUE(thread->CallFunction("nTest", "Add", instance->mHandle, nullptr, 0, nullptr, 0));
    // Pair 3 was free before the call. Had the thread noted its modifiers, the first would have
    // taken it and no free pair would be left.
    EXPECT_EQ(instance->FindFreeAppliedModifierSlot(), 3);
}

TEST_F(SimulatorBindings, ServerEventsNeedSomethingToShowAndSkipTheirPlayer)
{
    // A remove flag and an effect index alone are not enough to send an event, and the call raises
    // no error.
    ASSERT_TRUE(Run("nEvent.Notify({ bRemove = true, objectFxIndex = 2 })"));
    EXPECT_TRUE(BindingTest::SentServerEvents(*mSim).empty());
    ASSERT_TRUE(Run("nEvent.Notify({ clientEventID = 77, textValue = 5 })"
                    " nEvent.NotifyPlayer({ clientEventID = 78 }, 2)"
                    " nEvent.NotifyPlayer({ clientEventID = 79 }, 9)"
                    " nEvent.NotifyPlayer({ clientEventID = 80 }, 34)"));
    const std::vector<OV::ServerEvent> events = BindingTest::SentServerEvents(*mSim);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].mClientEventID, 77u);
    EXPECT_EQ(events[0].mTextValue, 5);
    EXPECT_EQ(events[0].mClientIgnoreFlags, 0);
    // Player 2 clears bit 2, 0xFF without 4 being 0xFB. Bit 9 lies outside the byte and clears
    // nothing, while 34 wraps to bit 2. PickupCrystal differs here: its shift does not wrap.
    const uint8_t flags[] = {0xFB, 0xFF, 0xFB}; // 34 & 31 is 2
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(events[i + 1].mClientIgnoreFlags, flags[i]) << i;
}

TEST_F(SimulatorBindings, NotifyObjectsDispatchesTheNameIdToListeners)
{
    // Static, so the listener can reach it without a capture. It is emptied because its contents
    // outlive a run of the test.
    static std::vector<std::array<uint32_t, 3>> heard;
    heard.clear();
    const uint32_t id = 0xC4A5E5D6u; // "opened"
    mSim->AddEventListener(&heard, &id, 1, [](void*, uint32_t entry, uint32_t a, uint32_t b) {
        heard.push_back({entry, a, b});
    });
    cGameObject* a = Create("a", 0, 0, 0);
    cGameObject* b = Create("b", 1, 0, 0);
    ASSERT_TRUE(Run("nEvent.NotifyObjects('Opened', a, b) nEvent.NotifyObjects('opened', a, nil)"
                    " nEvent.NotifyObjects('other', a, b)"));
    // Only the first call is heard: 'Opened' matches the id whatever its case, the second call
    // lacks an object, and nobody listens for 'other'.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0][1], a->mHandle);
    EXPECT_EQ(heard[0][2], b->mHandle);
}

TEST_F(SimulatorBindings, TheGameState)
{
    cGameSimulator::SetGameType(mSim, 1);
    // The answer tells whether the first loot had been picked up before: false on the first call,
    // true on the second.
    EXPECT_EQ(Eval("nGameSimulator.SetFirstLootPickedUp(), nGameSimulator.SetFirstLootPickedUp(),"
                   " nGameSimulator.IsChainGame()"),
              "false,true,false");
    cGameSimulator::SetGameType(mSim, 0);
    EXPECT_EQ(Eval("nGameSimulator.SetFirstLootPickedUp()"), "true");
    cGameSimulator::SetGameType(mSim, 2);
    // With no players yet, sidekicking is true in a game of type 2.
    EXPECT_EQ(Eval("nGameSimulator.IsChainGame(), nGameSimulator.IsGameSidekicking()"), "true,true");
    // Two players of the same level 3 turn sidekicking off; a third of level 4 turns it on again.
    mSim->AddPlayer(0, 0)->mAvatarLevel = 3;
    mSim->AddPlayer(1, 0)->mAvatarLevel = 3;
    EXPECT_EQ(Eval("nGameSimulator.IsGameSidekicking()"), "false");
    mSim->AddPlayer(2, 0)->mAvatarLevel = 4;
    EXPECT_EQ(Eval("nGameSimulator.IsGameSidekicking(), nScenarioManager.GetIsClient()"), "true,false");
    Tick(250);
    // The clock is given in seconds: 250 ms reads as 0.25.
    EXPECT_EQ(Eval("nGameSimulator.GetGameTime()"), "0.25");
}

TEST_F(SimulatorBindings, PhysicsSwitchesAndQueries)
{
    cGameObject* crate = Create("crate", 0, 0, 0);
    crate->mbHasCollision = false;
    ASSERT_TRUE(Run("nPhysics.AddPhysicsForObject(crate)"));
    EXPECT_TRUE(crate->mbHasCollision);
    ASSERT_TRUE(Run("nPhysics.RemovePhysicsForObject(crate)"));
    EXPECT_FALSE(crate->mbHasCollision);
    // select('#') counts results, so this tells an empty return apart from a nil.
    EXPECT_EQ(Eval("select('#', nPhysics.DistanceToTerrain(0, 0, 5, 0, 0))"), "0");
    EXPECT_EQ(Eval("nPhysics.IsInLineOfSight(nil, 1, 2, 3), nPhysics.IsDynamic(nil)"), "false,false");
    EXPECT_EQ(Eval("nGameDirector.ActivateMinionSpawn(nil, 5, true)"), "h0");
}

TEST_F(SimulatorBindings, AggroListsAndDoors)
{
    cGameObject* agent = Create("agent", 0, 0, 0);
    Create("plain", 2, 0, 0);
    cAgentBlackboard blackboard;
    cAgentLists lists;
    // The list comes back in its stored order: 0x10001 is 65537 and 0x20002 is 131074.
    lists.mAggro = {{0x10001, 2.0f}, {0x20002, 1.0f}};
    blackboard.mLists = &lists;
    agent->mAgentBlackboard = &blackboard;
    EXPECT_EQ(Eval("unpack(nAgent.GetTargetsOnAggroList(agent))"), "h65537,h131074");
    // Without a blackboard the getter returns nothing at all; with an empty list, as further down,
    // it returns an empty table.
    EXPECT_EQ(Eval("nAgent.HasTargetsOnAggroList(agent), nAgent.HasTargetsOnAggroList(plain),"
                   " select('#', nAgent.GetTargetsOnAggroList(plain))"),
              "true,false,0");
    lists.mAggro.clear();
    EXPECT_EQ(Eval("nAgent.HasTargetsOnAggroList(agent), #nAgent.GetTargetsOnAggroList(agent)"), "false,0");
    // blackboard and lists are locals, so the agent must let go of them before the test ends.
    agent->mAgentBlackboard = nullptr;

    OV::cAsset* gate = nullptr;
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    // The definition is allocated in the global record arena, and the noun's door reference is
    // then set to it.
    auto* def = static_cast<OV::cDoorDef*>(arena.Resolve(arena.Allocate(sizeof(OV::cDoorDef))));
    *def = OV::cDoorDef{};
    NewNoun("Gate.Noun", &gate).mDoorDef.Set(def);
    cGameObject* door = CreateWithNoun("door", gate, 4, 0, 0);
    ASSERT_NE(door, nullptr);
    door->mInteractableState = 2;
    // "plain" has no door definition, and opening it must not stop the script.
    ASSERT_TRUE(Run("nLevel.DoorOpen(door) nLevel.DoorOpen(plain)"));
    EXPECT_EQ(door->mInteractableState, 1u); // opening
    // Closing works while the door is still opening; it need not be fully open first.
    ASSERT_TRUE(Run("nLevel.DoorClose(door)"));
    EXPECT_EQ(door->mInteractableState, 3u); // closing
}

} // namespace

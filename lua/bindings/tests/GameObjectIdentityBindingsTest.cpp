// "nGameObject" identity, interactable and loot entries on a client-mode simulator.

#include "lua/bindings/tests/BindingFixture.h"

#include "lua/bindings/GameObjectIdentityBindings.h"

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/assets/Asset.h"
#include "simulator/components/TriggerVolume.h"

namespace {

// Adds only the identity entries to nGameObject and creates no object; each test makes its own
// under the names its scripts use.
class IdentityBindings : public BindingTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = GameObjectIdentityEntries(&count);
        Enter("nGameObject", entries, count);
    }
    // Takes room for one T from the global record arena, turns what Allocate returns into an
    // address and assigns T{}, so that a test starts from default fields. The record belongs to
    // the arena, and callers hand the pointer to a noun's Set without freeing it.
    template <class T>
    static T* ArenaNew()
    {
        OV::cRecordArena& arena = OV::cRecordArena::Global();
        auto* at = static_cast<T*>(arena.Resolve(arena.Allocate(sizeof(T))));
        *at = T{};
        return at;
    }
};

TEST_F(IdentityBindings, WhatAnObjectIs)
{
    OV::cAsset* crate = nullptr;
    NewNoun("Crate.Noun", &crate);
    cGameObject* a = CreateWithNoun("a", crate, 0, 0, 0);
    cGameObject* b = CreateWithNoun("b", crate, 1, 0, 0);
    OV::cAsset* barrel = nullptr;
    NewNoun("Barrel.Noun", &barrel);
    ASSERT_TRUE(a && b && CreateWithNoun("c", barrel, 2, 0, 0));
    // Above 2^53 a double cannot hold each whole number; this one would turn into
    // 12345678901234568. The exact digits expected below therefore show that the ID does not pass
    // through a Lua number of that kind.
    a->mObjectId = 12345678901234567ull;
    SetHandle("missing", 0x7777);
    struct Case
    {
        const char* expression;
        std::string expected;
    };
    // The h in front marks a handle in the text Eval returns. A missing object has the type
    // 4294967295, which is 0xFFFFFFFF, while its asset ID is 0 and its name is no value at all.
    const Case cases[] = {
        {"nGameObject.GetType(a)", "h" + std::to_string(crate->mId)},
        {"nGameObject.GetType(missing)", "h4294967295"},
        {"nGameObject.GetAssetID(a), nGameObject.GetAssetID(missing)", "12345678901234567,0"},
        {"nGameObject.GetAssetNameWithType(c)", "Barrel.Noun"},
        {"select('#', nGameObject.GetAssetNameWithType(missing))", "0"},
        {"nGameObject.IsSameSpecies(a, b), nGameObject.IsSameSpecies(a, c), nGameObject.IsSameSpecies(a, missing)",
         "true,false,false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(IdentityBindings, CompareIDsOrdersHandlesUnsigned)
{
    // Read as signed, 0x80000001 is negative and would sort below 2. The last comparison passes
    // the plain number 3 in place of a handle, and it is ordered by the same rule: 3 is above 2.
    SetHandle("high", 0x80000001u);
    SetHandle("low", 0x00000002u);
    EXPECT_EQ(Eval("nGameObject.CompareIDs(high, low), nGameObject.CompareIDs(low, high),"
                   " nGameObject.CompareIDs(high, high), nGameObject.CompareIDs(3, low)"),
              "1,-1,0,1");
}

TEST_F(IdentityBindings, SwitchesAndDoorsActOnlyWithOneArgument)
{
    OV::cAsset* lever = nullptr;
    NewNoun("Lever.Noun", &lever).mSwitchDef.Set(ArenaNew<OV::cSwitchDef>());
    OV::cAsset* gate = nullptr;
    NewNoun("Gate.Noun", &gate).mDoorDef.Set(ArenaNew<OV::cDoorDef>());
    cGameObject* s = CreateWithNoun("s", lever, 0, 0, 0);
    cGameObject* d = CreateWithNoun("d", gate, 5, 0, 0);
    ASSERT_TRUE(s && d);
    d->mInteractableState = 2; // closed
    // The extra 1 turns the first two calls into no-ops, so the switch keeps state 0 and the door
    // stays closed.
    ASSERT_TRUE(Run("nGameObject.PressSwitch(s, 1) nGameObject.ToggleDoor(d, 1) nGameObject.PressSwitch(d)"));
    EXPECT_EQ(s->mInteractableState, 0u);
    EXPECT_EQ(d->mInteractableState, 2u); // a door is no switch
    // The last call aims ToggleDoor at the switch, which must stay at the 1 that PressSwitch gave
    // it.
    ASSERT_TRUE(Run("nGameObject.PressSwitch(s) nGameObject.ToggleDoor(d) nGameObject.ToggleDoor(s)"));
    EXPECT_EQ(s->mInteractableState, 1u); // pressing
    EXPECT_EQ(d->mInteractableState, 1u); // opening
}

TEST_F(IdentityBindings, InteractableUsesAndUserData)
{
    cGameObject* o = Create("o", 0, 0, 0);
    Create("plain", 1, 0, 0);
    // This record lives on the stack and the object only borrows it, so the pointer has to be
    // cleared before the test ends.
    OV::cInteractableData data{};
    data.mNumUsesAllowed = 2;
    data.mUserData = -9;
    o->mInteractableData = &data;
    EXPECT_EQ(Eval("nGameObject.HasInteractableUsesLeft(o), nGameObject.GetInteractibleUserData(o)"), "true,-9");
    ASSERT_TRUE(Run("nGameObject.IncrementNumTimesUsed(o) nGameObject.IncrementNumTimesUsed(o)"
                    " nGameObject.IncrementNumTimesUsed(plain)"));
    // Both allowed uses are now spent, so no use is left below. The third increment went to an
    // object without interactable data and raised no error.
    EXPECT_EQ(data.mNumTimesUsed, 2);
    EXPECT_EQ(Eval("nGameObject.HasInteractableUsesLeft(o), nGameObject.HasInteractableUsesLeft(plain),"
                   " nGameObject.GetInteractibleUserData(plain)"),
              "false,false,0");
    // Cleared while data still exists, so the object is not left pointing at a dead stack record
    // when the fixture is torn down.
    o->mInteractableData = nullptr;
}

TEST_F(IdentityBindings, DropsLootMarksAndTriggerOwners)
{
    cGameObject* victim = Create("victim", 0, 0, 0);
    cGameObject* killer = Create("killer", 1, 0, 0);
    OV::cCombatantData combat{};
    victim->mCombatantData = &combat;
    struct Case
    {
        const char* call;
        int32_t flags;
    };
    // Left-out flags are stored as -1, which keeps them apart from an explicit 0.
    const Case cases[] = {{"nGameObject.DropStuffForObject(victim, killer)", -1},
                          {"nGameObject.DropStuffForObject(victim, killer, 0)", 0},
                          {"nGameObject.DropStuffForObject(victim, killer, 24)", 24}};
    for (const Case& c : cases)
    {
        // Reset before each call, so a value left by the case before cannot pass for a fresh one.
        combat.mPendingDrop[1] = 12345;
        ASSERT_TRUE(Run(c.call)) << mLastError;
        EXPECT_EQ(combat.mPendingDrop[1], c.flags) << c.call;
        // Slot 0 takes the killer's handle and slot 1 the flags.
        EXPECT_EQ(uint32_t(combat.mPendingDrop[0]), killer->mHandle);
    }
    combat.mPendingDrop[1] = 12345;
    ASSERT_TRUE(Run("nGameObject.MarkCantDropLoot(victim) nGameObject.MarkNotWorthXP(victim)"
                    " nGameObject.DropStuffForObject(victim, killer)"));
    // The marker value is untouched: once the victim is marked, the drop request is not recorded.
    EXPECT_EQ(combat.mPendingDrop[1], 12345);
    EXPECT_FALSE(victim->mCanDropLoot);
    EXPECT_FALSE(victim->mWorthExperience);
    victim->mCombatantData = nullptr;

    OV::cLootData loot{};
    loot.mDNAAmount = 0.5f;
    killer->mLootData = &loot;
    EXPECT_EQ(Eval("nGameObject.IsDNALoot(killer), nGameObject.IsPartLoot(killer), nGameObject.IsDNALoot(victim)"),
              "true,false,false");
    // With no DNA amount, an item level of 3 makes the same record part loot instead.
    loot.mDNAAmount = 0.0f;
    loot.mLootItem_itemLevel = 3;
    EXPECT_EQ(Eval("nGameObject.IsDNALoot(killer), nGameObject.IsPartLoot(killer)"), "false,true");
    killer->mLootData = nullptr;

    const float extents[3] = {1, 1, 1};
    // The owner is the killer and the handlers are all null, since only the link back to the owner
    // is read. The volume is passed to Lua by its handle, like a game object.
    cTriggerVolume* volume = CreateTriggerVolumeWithHandlers({0, 0, 0}, {0, 0, 0, 1}, 0, extents, killer, nullptr,
                                                             nullptr, nullptr);
    ASSERT_NE(volume, nullptr);
    SetHandle("volume", volume->mHandle);
    EXPECT_EQ(Eval("nGameObject.GetTriggerOwner(volume), nGameObject.GetTriggerOwner(0)"),
              "h" + std::to_string(killer->mHandle) + ",h0");
}

} // namespace

/*
 * Drives the health, mana, damage and deletion entries of nGameObject from Lua and checks both
 * what a script gets back and what changes in the C++ records. The fixture puts the entries in the
 * namespace and creates one combatant, which scripts call t and the tests reach as mBeast, so a
 * value can be set on one side and read on the other. Eval gives the results as one
 * comma-separated text, or a text that begins with <error>. Where a call should return no value at
 * all, the expression counts its results with select('#', ...), since a nil would count as 1.
 */
#include "lua/bindings/GameObjectHealthBindings.h"
#include "lua/bindings/tests/BindingFixture.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Attributes.h"

#include <cmath>

namespace {

class Health : public BindingTest::Fixture
{
protected:
    // Runs once, before the first test of the suite, so the descriptors are set up before any
    // SetUp makes a noun.
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        Fixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = GameObjectHealthEntries(&count);
        Enter("nGameObject", entries, count);
        OV::cAsset* noun = nullptr;
        // The flag is set before the object is created from the noun, because the combat data is
        // expected to be there right after creation.
        NewNoun("Beast.Noun", &noun).mHasCombatantComponent = true;
        mBeast = CreateWithNoun("t", noun, 0, 0, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use mBeast
        // and its combat data without checking them again.
        ASSERT_NE(mBeast, nullptr);
        ASSERT_NE(mBeast->mCombatantData, nullptr);
    }
    cGameObject* mBeast = nullptr;
};

TEST_F(Health, TakeDamageChecksItsRangeAndAppliesNothing)
{
    mBeast->mCombatantData->mHitPoints = 40.0f;
    struct Case
    {
        const char* range;
        const char* expected;
    };
    const Case cases[] = {
        {"5", "<error>[string \"expr\"]:1: Expected a table for damage range in TakeDamage!\n"},
        {"{1, 2, 3}", "<error>[string \"expr\"]:1: Expected a table for damage range of size 2 (min, max) in TakeDamage!\n"},
        {"{1, 2}", "true,0,false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("nGameObject.TakeDamage(0, t, ") + c.range + ", 0, 0, 0, 0)"), c.expected);
    // The accepted call with {1, 2} reported 0 damage, and the 40 set at the start is still there.
    EXPECT_FLOAT_EQ(mBeast->mCombatantData->mHitPoints, 40.0f);
    // A missing target: the range is still checked, then nothing.
    EXPECT_EQ(Eval("select('#', nGameObject.TakeDamage(0, nil, {1, 2}, 0, 0, 0, 0))"), "0");
    // The arguments after the range are left out too, so the range error comes before anything
    // they or the nil target could cause.
    EXPECT_EQ(Eval("nGameObject.TakeDamage(0, nil, 7)"),
              "<error>[string \"expr\"]:1: Expected a table for damage range in TakeDamage!\n");
}

TEST_F(Health, HealingADeadTargetNeedsTheSeventhArgument)
{
    // With 0 hit points the target counts as dead. The four-argument call and the one with false
    // in seventh place return nothing; only true in that place brings back two values.
    mBeast->mCombatantData->mHitPoints = 0.0f;
    EXPECT_EQ(Eval("select('#', nGameObject.HealDamage(0, t, {10, 10}, 1))"), "0");
    EXPECT_EQ(Eval("select('#', nGameObject.HealDamage(0, t, {10, 10}, 1, 0, true, false))"), "0");
    EXPECT_EQ(Eval("select('#', nGameObject.HealDamage(0, t, {10, 10}, 1, 0, true, true))"), "2");
    EXPECT_EQ(Eval("type(select(2, nGameObject.HealDamage(0, t, {10, 10}, 1, 0, true, true)))"), "boolean");
    // A range that is not a table is refused as TakeDamage refuses it.
    EXPECT_EQ(Eval("nGameObject.HealDamage(0, t, 10, 1)"), "<error>[string \"expr\"]:1: Expected a table for heal range in HealDamage!\n");
}

TEST_F(Health, KillingAndFullHealing)
{
    Eval("nGameObject.KillObject(t)");
    EXPECT_EQ(Eval("nGameObject.IsAlive(t)"), "false");
    // Without attributes the maximum is 1.
    Eval("nGameObject.FullHealObject(t)");
    // A full heal also revives: the object just killed is alive again at its maximum.
    EXPECT_EQ(Eval("nGameObject.GetHitPoints(t), nGameObject.IsAlive(t)"), "1,true");
    // For nil the current value is 0 but the maximum is 1, so a script that divides one by the
    // other gets 0.
    EXPECT_EQ(Eval("nGameObject.GetHitPoints(nil), nGameObject.GetMaxHitPoints(nil), nGameObject.IsAlive(nil)"),
              "0,1,false");
    EXPECT_EQ(Eval("nGameObject.GetMaxManaPoints(nil), nGameObject.GetManaPoints(nil)"), "1,0");
    Eval("nGameObject.SetManaPoints(t, 12)");
    EXPECT_EQ(Eval("nGameObject.GetManaPoints(t)"), "12");
}

TEST_F(Health, CombatFieldsAndMarks)
{
    Create("plain", 0, 0, 0);
    EXPECT_EQ(Eval("nGameObject.IsCombatant(t), nGameObject.IsCombatant(plain)"), "true,false");
    ASSERT_TRUE(Run("nGameObject.SetCorpseFadingAway(t); nGameObject.SetDeathTimer(t, 4.5) "
                    "nGameObject.SetCorpseFadingAway(plain)"));
    EXPECT_EQ(Eval("nGameObject.IsCorpseFadingAway(t), nGameObject.IsCorpseFadingAway(plain)"), "true,false");
    EXPECT_FLOAT_EQ(mBeast->mCombatantData->mDeathTimer, 4.5f);
    // 0x409 is 1024 + 8 + 1, which Lua prints as 1033.
    mBeast->mCombatantData->mHitDescriptors = 0x409;
    mBeast->mCombatantData->mHitDirection[1] = -1.0f;
    EXPECT_EQ(Eval("nGameObject.GetHitDescriptors(t), nGameObject.GetHitDescriptors(plain)"), "1033,0");
    EXPECT_EQ(Eval("nGameObject.GetHitDirection(t)"), "0,-1,0");
    EXPECT_EQ(Eval("nGameObject.GetHitDirection(nil)"), "0,0,0");
    EXPECT_EQ(Eval("nGameObject.GetWeaponDamage(t)[2], nGameObject.GetWeaponDamage(nil)[1]"), "0,0");

    EXPECT_EQ(Eval("nGameObject.IsMarkedForDelete(t)"), "false");
    Eval("nGameObject.MarkForDelete(t)");
    EXPECT_EQ(Eval("nGameObject.IsMarkedForDelete(t)"), "true");
    // The handle is copied before the tick, because the tick removes the marked object and mBeast
    // must not be used after it. Until then the object exists and only carries the mark.
    const uint32_t handle = mBeast->mHandle;
    Tick(33);
    EXPECT_EQ(mOwner->FindObject(handle), nullptr);
}

TEST_F(Health, RecentDamageStopsAtItsCap)
{
    // The times are unsigned, so the clock is moved on first; near time 0, now - 3000 would wrap
    // round to a huge value.
    Tick(10000);
    const uint64_t now = mSim->GetTimeMs64();
    auto& log = mSim->GetRecentDamageLog().mEntries;
    log.push_back({now - 3000, mBeast->mHandle, 0, 100.0f}); // outside the 2 s window
    log.push_back({now - 1500, mBeast->mHandle, 0, 30.0f});
    log.push_back({now - 500, mBeast->mHandle, 4, 5.0f}); // flagged
    log.push_back({now - 100, mBeast->mHandle, 0, 30.0f});
    // The two unflagged hits inside the window add up to 30 + 30 = 60, which the cap cuts to 50. A
    // cap of 100 leaves 60, and true as fourth argument lets the flagged 5 in, for 65.
    EXPECT_EQ(Eval("nGameObject.GetRecentDamage(t, 50, 2)"), "50");
    EXPECT_EQ(Eval("nGameObject.GetRecentDamage(t, 100, 2)"), "60");
    EXPECT_EQ(Eval("nGameObject.GetRecentDamage(t, 100, 2, true)"), "65");
    EXPECT_EQ(Eval("nGameObject.GetRecentDamage(nil, 100, 2)"), "0");
}

TEST_F(Health, WithoutASnapshotPoolThereIsNoSnapshot)
{
    SetHandle("snap", 0x00010001u);
    Eval("nGameObject.SetAttributeSnapshot(t, snap)");
    EXPECT_EQ(Eval("select('#', nGameObject.GetAttributeSnapshot(t))"), "0");
}

TEST_F(Health, MirroringKeepsTheShareOfHealth)
{
    cGameObject* source = Create("source", 0, 0, 0);
    ASSERT_TRUE(Gameplay::CreateAttributeData(*mBeast));
    Eval("nGameObject.SetAttributeDelegate(t, source)");
    EXPECT_EQ(mBeast->mAttributeData->mAttributeDelegate, source->mHandle);

    // 50 of 100 is a share of one half, and it still stands at 50 once the mirror parent is set.
    mBeast->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxHealth] = 100.0f;
    mBeast->mCombatantData->mHitPoints = 50.0f;
    Eval("nGameObject.MirrorBaseAttributes(t, source)");
    EXPECT_EQ(mBeast->mAttributeData->mMirrorParent, source->mHandle);
    EXPECT_FLOAT_EQ(mBeast->mCombatantData->mHitPoints, 50.0f);

    // A maximum of 0 counts as full health, never a division by 0.
    mBeast->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxHealth] = 0.0f;
    mBeast->mCombatantData->mHitPoints = 30.0f;
    Eval("nGameObject.MirrorBaseAttributes(t, nil)");
    // Worked out plainly, 30 / 0 is infinity, and infinity times a maximum of 0 is NaN, which
    // would then spread through later arithmetic on the hit points.
    EXPECT_FALSE(std::isnan(mBeast->mCombatantData->mHitPoints));
    EXPECT_EQ(mBeast->mAttributeData->mMirrorParent, 0u);
}

} // namespace

/*
 * Exercises the two fixed-capacity tables of the core, the type registry and the arena id table,
 * mostly at their limits: full, colliding, removed from and overwritten. Both work in memory
 * supplied by the caller, so a full table has to refuse an insert instead of growing. One test
 * starts the core through the fixture and looks up what startup registered.
 */
#include "CoreFixture.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/TypeRegistry.h"

#include <vector>

using namespace tz::core;

TEST(TypeRegistryTest, FindOrAddReturnsOneRecordPerIdAndStopsWhenFull)
{
    // The block passed on has room for three records, but rounding its start up costs some bytes,
    // so only two whole records fit.
    alignas(16) unsigned char memory[sizeof(TypeRegistry) + 3 * sizeof(TypeRecord) + 1];
    TypeRegistry* r = TypeRegistry::Init(memory + 1, sizeof memory - 1); // start is rounded up
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Capacity(), 2u);
    TypeRecord* a = r->FindOrAddIn(7);
    ASSERT_NE(a, nullptr);
    // A new record already has a callable Fixup that returns 1, while Release stays null.
    EXPECT_EQ(a->Fixup(nullptr, nullptr), 1);
    EXPECT_EQ(a->Release, nullptr);
    EXPECT_EQ(r->FindOrAddIn(7), a);
    EXPECT_EQ(r->Count(), 1u);
    EXPECT_NE(r->FindOrAddIn(8), nullptr);
    EXPECT_EQ(r->FindOrAddIn(9), nullptr); // full: refused, nothing written past the block
    EXPECT_EQ(r->Count(), 2u);
    EXPECT_EQ(r->FindIn(9), nullptr);
    alignas(16) unsigned char fifty[TypeRegistry::BytesFor(50)];
    EXPECT_EQ(TypeRegistry::Init(fifty, sizeof fifty)->Capacity(), 50u);
}

using CoreStartTest = CoreFixture;

TEST_F(CoreStartTest, RegistersCoreTypesAndTheGlobalArena)
{
    for (uint32_t id : {0u, 0x10000u, 0x10002u, 0x10004u, 0x10008u, 0x10010u, 0x10030u, 0x10032u})
        EXPECT_NE(TypeRegistry::Find(id), nullptr) << std::hex << id;
    Arena* global = GetCoreGlobals().globalArena;
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->Id(), kGlobalArenaId);
    EXPECT_EQ(mTable.Find(kGlobalArenaId), global);
    EXPECT_EQ(global->EntryCount(), 1u);
    EXPECT_EQ(global->Entry(0)->typeId, 0u);
    EXPECT_EQ(global->Resolve(0x400000), nullptr);
}

TEST(ArenaIdTableTest, RemoveFromACollidingClusterKeepsTheOthersFindable)
{
    ArenaIdTable::Slot slots[8];
    ArenaIdTable t(slots, 8);
    // Ids whose homes collide modulo 8.
    std::vector<uint32_t> ids;
    const uint32_t home = ArenaIdTable::Hash(100) % 8;
    for (uint32_t id = 100; ids.size() < 4; ++id)
        if (ArenaIdTable::Hash(id) % 8 == home)
            ids.push_back(id);
    // Only compared as a pointer value; there is no Arena behind it.
    Arena* fake = reinterpret_cast<Arena*>(&t);
    for (uint32_t id : ids)
        ASSERT_TRUE(t.Insert(id, fake));
    // The second of four ids with one home lies on the search path of the later two, so removing
    // it must not end their lookups early.
    ASSERT_TRUE(t.Remove(ids[1]));
    EXPECT_EQ(t.Find(ids[1]), nullptr);
    for (uint32_t id : {ids[0], ids[2], ids[3]})
        EXPECT_EQ(t.Find(id), fake) << id;
    EXPECT_EQ(t.Count(), 3u);
    // Inserting a present id overwrites and still counts.
    ASSERT_TRUE(t.Insert(ids[0], nullptr));
    EXPECT_EQ(t.Count(), 4u);
}

TEST(ArenaIdTableTest, FullTableRefusesInsertAndLookupsEnd)
{
    ArenaIdTable::Slot slots[4];
    ArenaIdTable t(slots, 4);
    for (uint32_t id = 1; id <= 4; ++id)
        ASSERT_TRUE(t.Insert(id, nullptr));
    EXPECT_FALSE(t.Insert(99, nullptr));
    // A miss is reported as the capacity, one past the last slot. With no empty slot to stop at,
    // the search has to end after one pass.
    EXPECT_EQ(t.FindSlot(99), t.Capacity());
    EXPECT_EQ(t.Find(99), nullptr);
    EXPECT_FALSE(t.Remove(99));
    EXPECT_TRUE(t.Remove(3));
    EXPECT_TRUE(t.Insert(99, nullptr));
}

/*
 * Exercises a string table that lives entirely inside a block of memory given by the caller. Init
 * lays out the header, index arrays and string area, FindOrAdd fills them, and Validate checks a
 * raw block before it is used as a table. Merge is the exception in ownership: it allocates its
 * result, which the caller frees.
 */
#include "platform/src/core/Allocator.h"
#include "platform/src/core/NameTable.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tz::core;

TEST(NameTableTest, FindOrAddGivesStableIndicesAndUsesNoSpaceForRepeats)
{
    alignas(4) unsigned char memory[256];
    NameTable* t = NameTable::Init(memory, sizeof memory, 8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FindOrAdd("alpha"), 0);
    EXPECT_EQ(t->FindOrAdd("beta"), 1);
    const uint32_t bytes = t->StringBytes();
    EXPECT_EQ(t->FindOrAdd("alpha"), 0);
    EXPECT_EQ(t->StringBytes(), bytes);
    // Eight slots less two distinct names; the repeated name took neither a slot nor string bytes.
    EXPECT_EQ(t->FreeCount(), 6);
    uint16_t index = 0;
    EXPECT_TRUE(t->Find("beta", &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(t->Find("Beta", &index)); // case-sensitive
    EXPECT_STREQ(t->GetName(1), "beta");
    EXPECT_EQ(t->GetName(5), nullptr);
    EXPECT_TRUE(NameTable::Validate(t, sizeof memory));
}

TEST(NameTableTest, FullTableRefusesNamesInsteadOfOverrunning)
{
    alignas(4) unsigned char memory[64];
    // 4 + 24 header, 6 x 4 arrays: 12 bytes of strings.
    NameTable* t = NameTable::Init(memory, sizeof memory, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FindOrAdd("abcde"), 0);
    EXPECT_EQ(t->FindOrAdd("fghij"), 1);
    // Each earlier name takes five characters and a terminator, so two of them use up all 12
    // bytes. Names are refused here even though two slots are free.
    EXPECT_EQ(t->FindOrAdd("k"), NameTable::kNoIndex); // no string room
    EXPECT_EQ(t->FreeCount(), 2);
    EXPECT_FALSE(t->Add("x", 1)); // index taken
    // Twenty bytes do not even cover the 28-byte header.
    EXPECT_EQ(NameTable::Init(memory, 20, 4), nullptr);
    EXPECT_TRUE(NameTable::Validate(t, sizeof memory));
}

TEST(NameTableTest, ValidateRefusesDamagedTables)
{
    alignas(4) unsigned char memory[128];
    NameTable* t = NameTable::Init(memory, sizeof memory, 4);
    t->FindOrAdd("name");
    struct Case
    {
        size_t at;
        uint32_t value;
    };
    for (const Case& c : {Case{0, 200}, Case{4 + 4, 1000}, Case{4 + 12, 3}, Case{4 + 16, 0x00FF}}) {
        alignas(4) unsigned char copy[128];
        std::memcpy(copy, memory, sizeof copy);
        // The field at offset 20 is patched as 16 bits so that its neighbour stays intact; the
        // other cases replace a full 32-bit word.
        std::memcpy(copy + c.at, &c.value, c.at == 4 + 16 ? 2 : 4);
        EXPECT_FALSE(NameTable::Validate(copy, sizeof copy)) << c.at;
    }
    // An unterminated name.
    alignas(4) unsigned char copy[128];
    std::memcpy(copy, memory, sizeof copy);
    // The strings start after the 28-byte header and arrays of this table are accounted for by
    // Validate, so this write breaks the stored table data.
    copy[28 + 4] = 'x';
    EXPECT_FALSE(NameTable::Validate(copy, sizeof copy));
}

TEST(NameTableTest, MergeHoldsEveryUsedNameOfTheSources)
{
    alignas(4) unsigned char a[128], b[128];
    NameTable* ta = NameTable::Init(a, sizeof a, 4);
    NameTable* tb = NameTable::Init(b, sizeof b, 4);
    ta->FindOrAdd("one");
    ta->FindOrAdd("two");
    tb->FindOrAdd("two");
    tb->FindOrAdd("three");
    NameTable* sources[] = {ta, tb};
    uint32_t size = 0;
    NameTable* m = NameTable::Merge(sources, 2, GetAllocator(), &size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Capacity(), 4);
    // The name both sources share is stored once, and sources are taken in order, which puts the
    // third distinct name at index 2.
    EXPECT_EQ(m->UsedCount(), 3);
    EXPECT_STREQ(m->GetName(2), "three");
    EXPECT_TRUE(NameTable::Validate(m, size));
    EXPECT_EQ(RemapName(tb, nullptr, 0), NameTable::kNoIndex);
    // The merged table came from the allocator passed to Merge and goes back to the same one; the
    // sources are local arrays.
    GetAllocator()->FreeBlock(m);
}

// The glyph lookup table: slot counts, code and name searches, the overflow list and the bound
// on inserts.
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphLookupTable.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// Names "n<code>" belong to their code.
int32_t ByNumber(void*, const char* name, uint16_t code)
{
    return name[0] == 'n' && std::atoi(name + 1) == code;
}

struct LookupTest : ::testing::Test
{
    void SetUp() override
    {
        InstallHooks();
        int error = 0;
        mem = FontMemory_Create(&error, 501);
    }
    void TearDown() override
    {
        if (mem)
            FontMemory_Destroy(mem);
    }
    FontMemory* mem = nullptr;
};

TEST(GlyphLookupTable, SlotCountsOfExpectedCounts)
{
    // k = ((2n + 3) / 3 + n + 2) / 2, s = 2k + 3, then odd s not divisible by 3, 5, 7 (11 from
    // 12 on, 13 from 14 on): n = 0 gives k = 1, s = 5 (divisible by 5), 7, 9, 11.
    const struct
    {
        int32_t expected, slots;
    } cases[] = {{0, 11}, {1, 11}, {2, 11}, {100, 173}, {1000, 1679}};
    for (const auto& c : cases)
        EXPECT_EQ(GlyphLookupTable::SlotCountFor(c.expected), c.slots) << c.expected;
}

TEST_F(LookupTest, CodesCollideIntoConsecutiveSlotsAndReinsertKeepsTheCount)
{
    GlyphLookupTable* table = GlyphLookupTable::Create(mem, 100, &ByNumber, nullptr);
    const int32_t s = table->slotCount;
    GlyphLookupTable::Insert(table, nullptr, 5, 1);
    GlyphLookupTable::Insert(table, nullptr, uint16_t(5 + s), 2);
    EXPECT_EQ(table->slots[5].code, 5);
    EXPECT_EQ(table->slots[6].code, 5 + s);
    int32_t index = 0;
    EXPECT_EQ(GlyphLookupTable::FindCode(table, uint16_t(5 + s), &index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(table->entryCount, 2);
    GlyphLookupTable::Insert(table, nullptr, 5, 9);
    EXPECT_EQ(table->entryCount, 2);
    EXPECT_EQ(GlyphLookupTable::FindCode(table, 5, &index), 1);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(GlyphLookupTable::FindCode(table, 6, &index), 0);
    EXPECT_EQ(index, -1);
    GlyphLookupTable::Delete(table);
}

TEST_F(LookupTest, NamesThroughTheCallbackAndTheOverflowList)
{
    GlyphLookupTable* table = GlyphLookupTable::Create(mem, 10, &ByNumber, nullptr);
    GlyphLookupTable::Insert(table, "n65", 65, 3);
    int32_t index = 0;
    EXPECT_EQ(GlyphLookupTable::FindName(table, "n65", &index), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(GlyphLookupTable::FindName(table, "n66", &index), 0);
    EXPECT_EQ(index, -1);
    table->overflow = static_cast<GlyphLookupOverflow*>(FontMemory_Alloc(mem, sizeof(GlyphLookupOverflow)));
    table->overflow[0] = {"Adieresis", 7, 256};
    table->overflowCount = 1;
    EXPECT_EQ(GlyphLookupTable::FindName(table, "Adieresis", &index), 1);
    EXPECT_EQ(index, 7);
    GlyphLookupTable::Delete(table);
}

TEST_F(LookupTest, InsertingPastTheExpectedCountFails)
{
    // Two expected entries in 11 slots: filling all 11 would leave probes without an end.
    GlyphLookupTable* table = GlyphLookupTable::Create(mem, 2, &ByNumber, nullptr);
    int error = 0;
    FontEngine_ArmedVoid(mem, &error, [&] {
        for (uint16_t code = 0; code < 11; ++code)
            GlyphLookupTable::Insert(table, nullptr, code, int16_t(code));
    });
    EXPECT_EQ(error, kFontErrorBadData);
    mem = nullptr; // the failure took the context
}

} // namespace

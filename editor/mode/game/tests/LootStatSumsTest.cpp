#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootStatSums.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include "gameplay/rules/LootGeneration.h"

#include <gtest/gtest.h>

using namespace loot_test;

namespace {

// A description whose attribute 4 is the template's level and attribute 22 (a percentage) 10.
bool TestInfo(const cLootTemplate& record, Gameplay::cLootItemInfo& info)
{
    if (record.mWord4 == 99)
        return false;
    info.mStats[4] = float(record.mWord4);
    info.mStats[22] = 10.0f;
    return true;
}

TEST(LootStatSumsTest, EachLootKeyCountsOnceAndFlairPartsAddNothing)
{
    Catalogue catalogue;
    Messages messages;
    LootInventory inventory(&messages.mServer, &Catalogue::Find);
    inventory.RegisterMessages();
    std::vector<cLootUpdateEntry> entries = {Entry(1, 100, kClawAsset), Entry(2, 101, kHornAsset),
                                             Entry(3, 102, kHatAsset, 0, 1), Entry(4, 103, kHatAsset)};
    const uint32_t levels[] = {3, 5, 7, 99};
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].mTemplateWord4 = levels[i];
    SendUpdate(messages.mServer, 1, 0, entries);

    float sums[Gameplay::kLootInfoAttributeCount];
    std::fill(std::begin(sums), std::end(sums), 8.0f);
    // A part and its twin with key 1, no loot part, the flair part 3, part 2, part 4 whose
    // description cannot be built and an unknown key.
    SumLootAttributes(&inventory, {1, 1, 0, 3, 2, 4, 77}, sums, &TestInfo);
    EXPECT_FLOAT_EQ(sums[4], 3.0f + 5.0f);
    EXPECT_FLOAT_EQ(sums[22], 2 * 10.0f * 0.01f);
    EXPECT_FLOAT_EQ(sums[0], 0.0f);

    SumLootAttributes(nullptr, {1}, sums, &TestInfo);
    EXPECT_FLOAT_EQ(sums[4], 0.0f);
}

} // namespace

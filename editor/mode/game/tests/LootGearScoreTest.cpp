/*
 * Checks how the levels of a creature's loot parts are gathered and turned into a gear score.
 * CollectGearLevels looks up each loot key in the inventory and fills a fixed row of places, and
 * ComputeGearAndPoints makes the score from such keys. The fixture lists eight items with known
 * levels, so a list of keys has a row that can be worked out by hand.
 */
#include "editor/mode/game/LootGearScore.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace loot_test;

namespace {

class LootGearScoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mInventory.RegisterMessages();
        std::vector<cWebPartRecord> entries;
        const uint32_t levels[] = {7, 3, 9, 0, 4, 5, 6, 8};
        // Item ids run from 1, so item 1 has level 7, item 2 level 3 and item 4 level 0. Item 3
        // has the highest level, 9, but is flair, so counting it by mistake would show.
        for (uint64_t i = 0; i < 8; ++i)
        {
            cWebPartRecord entry = Entry(i + 1, 100 + i, kClawAsset, 5, i == 2 ? 1 : 0);
            entry.mLevel = levels[i];
            entries.push_back(entry);
        }
        SendUpdate(mMessages.mServer, 1, 0, entries);
    }
    std::vector<float> Levels(const std::vector<uint64_t>& keys) const
    {
        // Left without initial values on purpose of the check: CollectGearLevels has to write all
        // the places, including the zeros after the last level found.
        float levels[kGearLevelPlaces];
        CollectGearLevels(mInventory, keys, levels);
        return std::vector<float>(std::begin(levels), std::end(levels));
    }

    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
};

TEST_F(LootGearScoreTest, EachLootKeyCountsOnceAndFlairOrLevelZeroPartsAddNothing)
{
    // Item 1 and its twin, plain parts (0), the flair item 3, item 4 of level 0, an unknown key.
    EXPECT_EQ(Levels({1, 1, 0, 3, 2, 4, 99}), (std::vector<float>{7, 3, 0, 0, 0, 0}));
    // Only the first six levels are taken.
    EXPECT_EQ(Levels({1, 2, 5, 6, 7, 8, 4}), (std::vector<float>{7, 3, 4, 5, 6, 8}));
    EXPECT_EQ(Levels({}), (std::vector<float>(6, 0.0f)));
}

TEST_F(LootGearScoreTest, ACreatureWithoutLootPartsScores300)
{
    // The level curve is 1 at level 0: six empty places at 50 each.
    float gear = -1.0f;
    float points = -1.0f;
    // Key 0 is a plain part and item 3 is flair, so no level is gathered: 6 x 50 = 300.
    ASSERT_TRUE(ComputeGearAndPoints(&mInventory, {0, 0, 3}, gear, points));
    EXPECT_FLOAT_EQ(gear, 300.0f);
    float untouched = 12.0f;
    // Without an inventory the call reports failure and leaves both outputs as they were.
    EXPECT_FALSE(ComputeGearAndPoints(nullptr, {1}, untouched, untouched));
    EXPECT_EQ(untouched, 12.0f);
}

} // namespace

/*
 * Checks the card's state without windows: cLootCardState works out the name colour, frame style,
 * markers and free count from an inventory and a small entry. Setup takes the inventory, the entry
 * and a rarity, and Update later reads the inventory again for the same entry. The colour depends
 * on the quality of the entry's template and the frame on the rarity passed in, so the two can
 * differ.
 */
#include "editor/mode/game/LootCardState.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include <gtest/gtest.h>

using namespace loot_test;

namespace {

class LootCardStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mInventory.RegisterMessages();
        // Item 1 is new and free, item 2 is excluded and already fitted to creature 7, so both
        // marker combinations are there from the start.
        cWebPartRecord legendary = Entry(1, 100, kClawAsset, 0, 0, kLootItemNew);
        legendary.mRarity = 4;
        cWebPartRecord excluded = Entry(2, 200, kHornAsset, 7, 0, kLootItemExcluded);
        excluded.mRarity = 2;
        SendUpdate(mMessages.mServer, 1, 0, {legendary, excluded});
    }
    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
};

// The top byte 0x7F is the half alpha and stays the same in each case, white included.
TEST_F(LootCardStateTest, TheNameTakesTheQualitysColourAtHalfAlpha)
{
    const struct
    {
        cLootCardEntry entry;
        uint32_t colour;
    } cases[] = {{{100, 1, false}, 0x7FFFFE00}, // quality 4
                 {{200, 2, false}, 0x7F3468E7}, // quality 2
                 {{100, 1, true}, 0x7FFFFFFF},  // the count flag gives white
                 {{999, 0, false}, 0x7FFFFFFF}}; // no template: white
    for (const auto& c : cases)
    {
        cLootCardState card;
        card.Setup(&mInventory, c.entry, 0);
        EXPECT_EQ(card.mNameColour, c.colour) << c.entry.mTemplateId;
    }
    cLootCardState none;
    // Without an inventory no template can be looked up, so the result is the same white as for an
    // unknown template.
    none.Setup(nullptr, {100, 1, false}, 1);
    EXPECT_EQ(none.mNameColour, 0x7FFFFFFFu);
    EXPECT_FALSE(none.mNewMarker);
}

// The values 0 and -1 have no style of their own and fall back to the style of rarity 3.
TEST_F(LootCardStateTest, RarityValuesPickTheirFrameStyles)
{
    const struct
    {
        int32_t rarity;
        uint32_t style;
    } cases[] = {{1, 0x986CBFEF}, {2, 0x4979CA0B}, {3, 0x41E2FEF2}, {4, 0x3FF49AAE},
                 {8, 0xCFC31D2C}, {16, 0x77CAD60F}, {0, 0x41E2FEF2}, {-1, 0x41E2FEF2}};
    for (const auto& c : cases)
        EXPECT_EQ(LootCardFrameStyle(c.rarity), c.style) << c.rarity;
    cLootCardState card;
    card.Setup(&mInventory, {100, 1, false}, 8);
    EXPECT_EQ(card.mFrameStyle, 0xCFC31D2Cu);
}

TEST_F(LootCardStateTest, ACardWhoseLastFreeCopyWasFittedHidesItsNewMarker)
{
    cLootCardState card;
    card.Setup(&mInventory, {100, 1, false}, 0);
    EXPECT_TRUE(card.mNewMarker);
    EXPECT_FALSE(card.mFittedMarker);
    card.Update(&mInventory, {100, 1, false});
    EXPECT_TRUE(card.mNewMarker);
    EXPECT_EQ(card.mFreeCount, 1u);

    // Item 1 was the one free copy of template 100, so the free count goes from 1 to 0. The item
    // still has its new flag, but the marker also needs a free copy.
    SendFit(mMessages.mServer, 5, {1});
    card.Update(&mInventory, {100, 1, false});
    EXPECT_FALSE(card.mNewMarker);
    EXPECT_TRUE(card.mFittedMarker);

    cLootCardState excluded;
    excluded.Setup(&mInventory, {200, 2, false}, 0);
    EXPECT_TRUE(excluded.mExcludedMarker);
    EXPECT_TRUE(excluded.mFittedMarker);
    EXPECT_FALSE(excluded.mNewMarker);
}

} // namespace

// The loot inventory as the inventory screen's entries: one per item in order, with the loot
// record made from the item's template, and the entries following the inventory's changes.

#include "editor/mode/game/LootInventoryEntries.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

using namespace loot_test;

namespace {

// Items go straight in through AddItem, with no message sent. No Catalogue object is needed,
// because each template already carries its asset.
class LootInventoryEntriesTest : public ::testing::Test
{
protected:
    // Makes a template whose level and quality vary, while the first two modifier ids stay 0x501
    // and 0x502 and the third stays 0. A nonzero plain value makes the entry's rarity 0 whatever
    // the quality is.
    cLootTemplate Template(uint64_t id, OV::cAsset* asset, uint32_t level, uint32_t quality, uint8_t plain = 0)
    {
        cLootTemplate record;
        record.mTemplateId = id;
        record.mpAsset = asset;
        record.mWords[0] = 0x501;
        record.mWords[1] = 0x502;
        record.mWords[2] = 0;
        record.mWord4 = level;
        record.mQuality = quality;
        record.mPlainRarity = plain;
        return record;
    }
    void Add(uint64_t item, uint64_t creature, const cLootTemplate& record, uint8_t flair, uint32_t flags)
    {
        mInventory.AddItem(item, creature, 1, record, flair, flags, 0, 0, 0, 0, 0);
    }

    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    OV::cAsset mClaw{"Claw.Part", 0x0C1A, 0, 0};
    OV::cAsset mHat{"Hat.Part", 0x0B47, 0, 0};
    // Holds a pointer to mInventory, so it is declared after it and destroyed before it.
    cLootInventoryEntries mEntries{&mInventory};
};

// The three items cover an ordinary new item, a fitted flair item whose quality is beyond the top
// rarity, and an item with the plain mark. Two of the ids use the high bits, so an id cut to 32
// bits would not match.
TEST_F(LootInventoryEntriesTest, EachItemGivesAnEntryWithItsTemplatesLevelAndRarity)
{
    Add(0x1000000000000001ull, 0, Template(7, &mClaw, 12, 3), 0, kLootItemNew);
    // Quality 9 is held to the top rarity, 6. The excluded flag alone gives status 0.
    Add(0x8000000000000002ull, 44, Template(8, &mHat, 30, 9), 1, kLootItemExcluded);
    // Quality 4 would give rarity 4, but the plain mark turns it into 0. New and excluded together
    // still give status 2, so the excluded flag does not take the new mark away.
    Add(3, 0, Template(9, &mClaw, 5, 4, 1), 0, kLootItemNew | kLootItemExcluded);
    ASSERT_EQ(mEntries.GetEntryCount(), 3u);
    const struct
    {
        uint64_t mPartId;
        uint32_t mAsset;
        int32_t mLevel, mRarity;
        uint64_t mCreature;
        uint8_t mFlair;
        uint64_t mStatus;
    } kExpected[] = {
        {0x1000000000000001ull, 0x0C1A, 12, 3, 0, 0, 2}, // new: the screen's new mark
        {0x8000000000000002ull, 0x0B47, 30, 6, 44, 1, 0}, // quality above the top rarity
        {3, 0x0C1A, 5, 0, 0, 0, 2},                       // counted as rarity 0
    };
    for (size_t i = 0; i < 3; ++i)
    {
        const cInventoryEntry* entry = mEntries.GetEntry(i);
        ASSERT_NE(entry, nullptr) << i;
        const auto& e = kExpected[i];
        EXPECT_EQ(entry->mPartId, e.mPartId) << i;
        EXPECT_EQ(entry->mLoot.mLootId, e.mPartId) << i;
        EXPECT_EQ(entry->mLoot.mPartAssetId, e.mAsset) << i;
        EXPECT_EQ(entry->mLoot.mModifierAssetIds[0], 0x501u) << i;
        EXPECT_EQ(entry->mLoot.mModifierAssetIds[1], 0x502u) << i;
        EXPECT_EQ(entry->mLoot.mModifierAssetIds[2], 0u) << i;
        EXPECT_EQ(entry->mLoot.mLevel, e.mLevel) << i;
        EXPECT_EQ(entry->mLoot.mRarity, e.mRarity) << i;
        EXPECT_EQ(entry->mCreatureId, e.mCreature) << i;
        EXPECT_EQ(entry->mInUse, e.mCreature != 0) << i;
        EXPECT_EQ(entry->mFlair, e.mFlair) << i;
        EXPECT_EQ(entry->mLoot.mFlair, e.mFlair) << i;
        EXPECT_EQ(entry->mStatus, e.mStatus) << i;
        EXPECT_EQ(entry->mMarketStatus, 0) << i;
        // Compares addresses: the loot record found by id is the one inside the entry, not a
        // second copy.
        EXPECT_EQ(mEntries.FindLootRecord(e.mPartId), &entry->mLoot) << i;
    }
    // Index 3 is one past the last entry and gives null, as does an id that was not added.
    EXPECT_EQ(mEntries.GetEntry(3), nullptr);
    EXPECT_EQ(mEntries.FindLootRecord(4), nullptr);
    // Only the second item has a creature, 44.
    EXPECT_EQ(mEntries.GetEquippedCount(), 1u);
}

TEST_F(LootInventoryEntriesTest, TheEntriesFollowTheInventoryAndNothingWithoutOne)
{
    const cLootTemplate claw = Template(7, &mClaw, 12, 3);
    Add(1, 0, claw, 0, 0);
    Add(2, 0, claw, 0, 0);
    ASSERT_EQ(mEntries.GetEntryCount(), 2u);
    // Kept across the fit below to show that the entry is updated where it stands. A screen may
    // hold such a pointer while items are fitted and freed.
    const cInventoryEntry* held = mEntries.GetEntry(1);
    // Fitting an item keeps the count: the held entry shows the change in place.
    mInventory.SetItemCreature(2, 9);
    ASSERT_EQ(mEntries.GetEntryCount(), 2u);
    EXPECT_EQ(mEntries.GetEntry(1), held);
    EXPECT_EQ(held->mCreatureId, 9u);
    EXPECT_EQ(mEntries.GetEquippedCount(), 1u);
    // An add changes the count, and from here on the held pointer is not read again: only a fit is
    // shown to leave entries at their addresses.
    Add(3, 0, claw, 0, 0);
    EXPECT_EQ(mEntries.GetEntryCount(), 3u);
    mInventory.Clear();
    EXPECT_EQ(mEntries.GetEntryCount(), 0u);
    EXPECT_EQ(mEntries.FindLootRecord(1), nullptr);

    // The program's entries read the game client's inventory: none here.
    const IInventoryManager* program = cLootInventoryEntries::Program();
    ASSERT_NE(program, nullptr);
    // With no inventory behind them the program's entries count as empty, so callers need no check
    // of their own.
    EXPECT_EQ(program->GetEntryCount(), 0u);
    EXPECT_EQ(program->GetEquippedCount(), 0u);
}

TEST_F(LootInventoryEntriesTest, CountingAgainWithoutAChangeReadsNothingAgain)
{
    const cLootTemplate claw = Template(7, &mClaw, 12, 3);
    Add(1, 0, claw, 0, 0);
    Add(2, 0, claw, 0, 0);
    ASSERT_EQ(mEntries.GetEntryCount(), 2u);
    // A mark on the kept entry survives counts that find the inventory unchanged (a screen
    // walking the list counts it at every step)...
    auto* held = const_cast<cInventoryEntry*>(mEntries.GetEntry(0));
    // The inventory's items have market status 0, so 77 can only last as long as the entry is not
    // filled again.
    held->mMarketStatus = 77;
    // The const reference matters: FindItem on a changeable inventory hands out an item that may
    // be altered and so moves the revision, which would make the next count read everything again.
    const LootInventory& reader = mInventory;
    EXPECT_NE(reader.FindItem(1), nullptr);
    EXPECT_NE(reader.FindItemTemplate(2), nullptr);
    EXPECT_EQ(reader.CountFreeItems(7, 0), 2u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(mEntries.GetEntryCount(), 2u);
    EXPECT_EQ(held->mMarketStatus, 77);
    // ... and goes with the next change.
    mInventory.SetItemCreature(1, 5);
    ASSERT_EQ(mEntries.GetEntryCount(), 2u);
    // The fit moved the revision, so this count filled the entry anew at the same address: the
    // mark of 77 is replaced by the item's own 0 and the creature becomes 5.
    EXPECT_EQ(held->mMarketStatus, 0);
    EXPECT_EQ(held->mCreatureId, 5u);
}

// The entries rely on the revision to notice changes. A call that hands out a changeable item has
// to move it too, because the caller may write to the item later without telling the inventory.
TEST_F(LootInventoryEntriesTest, EveryChangeAndEveryChangeableHandOutMovesTheRevision)
{
    const cLootTemplate claw = Template(7, &mClaw, 12, 3);
    // The order counts, as all the cases work on one inventory: item 9 is added first and cleared
    // last. After the fit to creature 3 no free copy of template 7 is left, so "find free" has to
    // move the revision even when it finds nothing.
    const struct
    {
        const char* mWhat;
        void (*mDo)(LootInventory&, const cLootTemplate&);
    } kCases[] = {
        {"add", [](LootInventory& inventory, const cLootTemplate& record) {
             inventory.AddItem(9, 0, 1, record, 0, 0, 0, 0, 0, 0, 0);
         }},
        {"find to change", [](LootInventory& inventory, const cLootTemplate&) { inventory.FindItem(9); }},
        {"fit", [](LootInventory& inventory, const cLootTemplate&) { inventory.SetItemCreature(9, 3); }},
        {"find free", [](LootInventory& inventory, const cLootTemplate&) { inventory.FindFreeItem(7, 0); }},
        {"collect", [](LootInventory& inventory, const cLootTemplate&) {
             std::vector<cLootItem*> items;
             inventory.CollectItems(7, 0, items);
         }},
        {"clear", [](LootInventory& inventory, const cLootTemplate&) { inventory.Clear(); }},
    };
    for (const auto& c : kCases)
    {
        const uint64_t before = mInventory.GetRevision();
        c.mDo(mInventory, claw);
        // Only a difference is asked for, not a step of one, so a call may move the revision more
        // than once.
        EXPECT_NE(mInventory.GetRevision(), before) << c.mWhat;
    }
}

} // namespace

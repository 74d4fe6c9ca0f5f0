// The web API's part list reply, read by the real reader from a reply document, reaches the
// loot inventory through the program's message server and becomes its items and templates.

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/tests/support/ReplyHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace loot_test;

namespace {

// Puts its own message server in the program's place, since the reader sends its reply through the
// program's server and not through one passed to it.
class LootInventoryPartListTest : public ::testing::Test
{
protected:
    LootInventoryPartListTest()
    {
        // The server is initialised before it becomes the program's server and before the
        // inventory registers with it.
        mServer.Init();
        mOld = Zo::Messaging::SetMessageServer(&mServer);
        mInventory.RegisterMessages();
    }
    ~LootInventoryPartListTest() override
    {
        // Undone in the opposite order. The inventory unregisters here and not in its own
        // destructor, because the server is shut down in this body, before the members are
        // destroyed.
        mInventory.UnregisterMessages();
        Zo::Messaging::SetMessageServer(mOld);
        mServer.Shutdown();
    }

    // The account and creature come from the request, not from the reply's text: the account
    // becomes the items' owner, and the creature limits which of the owner's items are replaced.
    // Creature 0 means no filter.
    void Reply(uint64_t accountId, uint64_t creatureId, const std::string& parts)
    {
        ReplyTo(new cApiGetPartListRequest(false, accountId, creatureId),
                "<response><stat>ok</stat><parts>" + parts + "</parts></response>");
    }

    Catalogue mCatalogue;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOld = nullptr;
    LootInventory mInventory{&mServer, &Catalogue::Find};
};

// Claw 0x1001 = 4097, horn 0x1002 = 4098; 3001 is in no catalogue.
const char kThreeParts[] =
    "<part><id>501</id><reference_id>40</reference_id><rigblock_asset_id>4097</rigblock_asset_id>"
    "<rarity>3</rarity><level>7</level><is_flair>0</is_flair><creature_id>0</creature_id>"
    "<prefix_asset_id>11</prefix_asset_id><prefix_secondary_asset_id>12</prefix_secondary_asset_id>"
    "<suffix_asset_id>13</suffix_asset_id><cost>250</cost><usage>2</usage><market_status>1</market_status>"
    "<status>4</status><creation_date>1700000000</creation_date></part>"
    "<part><id>502</id><reference_id>41</reference_id><rigblock_asset_id>4098</rigblock_asset_id>"
    "<rarity>1</rarity><is_flair>1</is_flair><creature_id>9</creature_id></part>"
    "<part><id>503</id><reference_id>42</reference_id><rigblock_asset_id>3001</rigblock_asset_id>"
    "<rarity>5</rarity></part>";

// Follows single values from the reply's text to the records. Rarity and market status are counted
// from 1 in the reply and from 0 in the inventory, so an error of one in either would show here.
TEST_F(LootInventoryPartListTest, TheReadersPartListFillsTheInventory)
{
    Reply(77, 0, kThreeParts);

    // The part whose asset no catalogue holds is left out.
    ASSERT_EQ(mInventory.GetItemCount(), 2u);
    ASSERT_EQ(mInventory.GetTemplateCount(), 2u);
    const cLootItem* first = mInventory.FindItem(501);
    ASSERT_NE(first, nullptr);
    // The reference id becomes the template id, while the part's own id becomes the item id.
    EXPECT_EQ(first->mTemplateId, 40u);
    EXPECT_EQ(first->mOwnerId, 77u);
    EXPECT_EQ(first->mCreatureId, 0u);
    EXPECT_EQ(first->mFlair, 0);
    EXPECT_EQ(first->mFlags, kLootItemNew); // status 4: bit 2
    EXPECT_EQ(first->mWord1, 250u);
    EXPECT_EQ(first->mWord2, 2u);
    EXPECT_EQ(first->mWord3, 0u); // market status 1, counted from 0
    EXPECT_EQ(first->mWord4, 1700000000u);
    // Asset id 4097 has been resolved to the catalogue's own object.
    EXPECT_EQ(first->mpAsset, mCatalogue.Get(kClawAsset));
    const cLootTemplate* claw = mInventory.FindTemplate(40);
    ASSERT_NE(claw, nullptr);
    EXPECT_EQ(claw->mQuality, 2u); // rarity 3, counted from 0
    EXPECT_EQ(claw->mWord4, 7u);
    // The three words keep the order prefix, secondary prefix, suffix.
    EXPECT_EQ(claw->mWords[0], 11u);
    EXPECT_EQ(claw->mWords[1], 12u);
    EXPECT_EQ(claw->mWords[2], 13u);

    const cLootItem* second = mInventory.FindItem(502);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mFlair, 1);
    EXPECT_EQ(second->mCreatureId, 9u);
    EXPECT_EQ(second->mpAsset, mCatalogue.Get(kHornAsset));
    // Rarity 1 is the lowest in the reply and becomes quality 0.
    EXPECT_EQ(mInventory.FindTemplate(41)->mQuality, 0u);
    EXPECT_EQ(mInventory.FindItem(503), nullptr);
}

// Both replies are for account 77. What is removed depends on the creature in the request.
TEST_F(LootInventoryPartListTest, ALaterListReplacesTheOwnersItemsOrOnlyTheFilteredCreatures)
{
    Reply(77, 0, kThreeParts);
    // Filtered by creature 9: only its item (502) goes; 501 stays.
    Reply(77, 9,
          "<part><id>600</id><reference_id>41</reference_id><rigblock_asset_id>4098</rigblock_asset_id>"
          "<creature_id>9</creature_id></part>");
    // Item 501 is on no creature, so the filter for creature 9 does not reach it, although it has
    // the same owner.
    EXPECT_NE(mInventory.FindItem(501), nullptr);
    EXPECT_EQ(mInventory.FindItem(502), nullptr);
    EXPECT_NE(mInventory.FindItem(600), nullptr);
    // Unfiltered and empty: every item of the owner goes.
    Reply(77, 0, "");
    // An empty parts element still counts as a list, so it clears the owner's items.
    EXPECT_EQ(mInventory.GetItemCount(), 0u);
}

} // namespace

/*
 * Checks the loot inventory through the messages that fill it and through direct calls. A part
 * list update replaces the items of an owner, or of one creature of that owner, and adds templates
 * as needed; a creature update then fits items to a creature and frees its others. The inventory
 * announces both kinds of change on the same server, and the fixture records what was sent. The
 * inventory has to be registered before a message can reach it. Lookups by id have to stay right
 * while items move to other places in the list.
 */
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace loot_test;

namespace {

class LootInventoryTest : public ::testing::Test
{
protected:
    void SetUp() override { mInventory.RegisterMessages(); }

    // The ids in list order, so a comparison checks the order as well as the content.
    std::vector<uint64_t> ItemIds() const
    {
        std::vector<uint64_t> ids;
        for (const cLootItem& item : mInventory.GetItems())
            ids.push_back(item.mItemId);
        return ids;
    }
    // The ids of the recorded announcements, oldest first.
    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& sent : mMessages.mSent)
            ids.push_back(sent.mId);
        return ids;
    }

    Catalogue mCatalogue;
    Messages mMessages;
    // Declared last because it takes the address of mMessages.mServer; being destroyed first, it
    // can still unregister there.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
};

// Items 10 and 11 both go, although 11 is fitted to creature 5: with creature 0 in the update only
// the owner matters. Item 20 belongs to owner 2 and stays, and 12 is added after it.
TEST_F(LootInventoryTest, AnUpdateWithoutCreatureReplacesEveryItemOfTheOwner)
{
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset), Entry(11, 101, kHornAsset, 5)});
    SendUpdate(mMessages.mServer, 2, 0, {Entry(20, 100, kClawAsset)});
    SendUpdate(mMessages.mServer, 1, 0, {Entry(12, 102, kHatAsset)});
    EXPECT_EQ(ItemIds(), (std::vector<uint64_t>{20, 12}));
    EXPECT_EQ(mInventory.FindItem(12)->mOwnerId, 1u);
    // Templates are never removed by an update.
    EXPECT_EQ(mInventory.GetTemplateCount(), 3u);
}

// Item 10 is on creature 5 and goes. Item 11 is free and item 12 is on creature 6, so both stay
// although the owner is the same.
TEST_F(LootInventoryTest, AnUpdateForACreatureReplacesOnlyThatCreaturesItems)
{
    SendUpdate(mMessages.mServer, 1, 0,
               {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), Entry(12, 101, kHornAsset, 6)});
    SendUpdate(mMessages.mServer, 1, 5, {Entry(13, 102, kHatAsset, 5)});
    EXPECT_EQ(ItemIds(), (std::vector<uint64_t>{11, 12, 13}));
}

TEST_F(LootInventoryTest, EntriesFillTheItemAndTemplateRecords)
{
    cWebPartRecord entry = Entry(10, 100, kClawAsset, 0, 1, kLootItemNew);
    // The values all differ, so two fields filled the wrong way round would be noticed.
    entry.mCost = 11;
    entry.mUsage = 12;
    entry.mMarketStatus = 13;
    entry.mCreationDate = 14;
    entry.mLevel = 4;
    entry.mRarity = 3;
    entry.mPrefixAssetId = 0xA1;
    entry.mSuffixAssetId = 0xA3;
    // Item 11 names template 100 again but with another asset. The template is made from the first
    // entry that names it, and later entries leave it as it is.
    SendUpdate(mMessages.mServer, 7, 0, {entry, Entry(11, 100, kHornAsset)});

    ASSERT_EQ(mInventory.GetTemplateCount(), 1u);
    ASSERT_EQ(mInventory.GetItemCount(), 2u);
    const cLootTemplate* record = mInventory.FindTemplate(100);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpAsset, mCatalogue.Get(kClawAsset));
    EXPECT_EQ(record->mWords[0], 0xA1u);
    // The entry gives no secondary prefix, so the middle word stays 0 and the suffix still goes to
    // the third.
    EXPECT_EQ(record->mWords[1], 0u);
    EXPECT_EQ(record->mWords[2], 0xA3u);
    EXPECT_EQ(record->mWord4, 4u);
    EXPECT_EQ(record->mQuality, 3u);
    const cLootItem* item = mInventory.FindItem(10);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mTemplateId, 100u);
    EXPECT_EQ(item->mOwnerId, 7u);
    EXPECT_EQ(item->mWord1, 11u);
    // Only a fit marks an item changed.
    EXPECT_EQ(item->mChanged, 0u);
    EXPECT_EQ(item->mFlair, 1);
    EXPECT_EQ(item->mFlags, kLootItemNew);
    EXPECT_EQ(item->mWord2, 12u);
    EXPECT_EQ(item->mWord3, 13u);
    EXPECT_EQ(item->mWord4, 14u);
    // The second item takes its own entry's asset; the template stays the first one's.
    EXPECT_EQ(mInventory.FindItem(11)->mpAsset, mCatalogue.Get(kHornAsset));
    EXPECT_EQ(mInventory.FindItemTemplate(11), record);
}

TEST_F(LootInventoryTest, AnEntryWithAnUnknownAssetIsSkippedAndTheOthersAdded)
{
    SendUpdate(mMessages.mServer, 1, 0,
               {Entry(10, 100, kClawAsset), Entry(11, 101, kUnknownAsset), Entry(12, 102, kHornAsset)});
    EXPECT_EQ(ItemIds(), (std::vector<uint64_t>{10, 12}));
    // The skipped entry leaves no template behind either.
    EXPECT_EQ(mInventory.FindTemplate(101), nullptr);
    // One announcement for the whole update, not one for each item.
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{kMsgLootInventoryUpdated}));
}

TEST_F(LootInventoryTest, OnlyAValidUpdateWithAListChangesAnythingAndIsAnnounced)
{
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset)});
    // The last argument, 0, marks the reply as not valid, so item 10 is not replaced by 11.
    SendUpdate(mMessages.mServer, 1, 0, {Entry(11, 100, kClawAsset)}, 0);
    // Valid, but with no list set. This has to differ from an empty list, which would remove the
    // owner's items.
    cWebPartListReply noList;
    noList.mOk = true;
    noList.mAccountId = 1;
    OV::MessageBasicRC* message = nRecordMessage::Make(kMsgPartListReceived, &noList);
    // The reference is held across Send and given back afterwards, so the message lives until all
    // handlers have run.
    message->AddRef();
    mMessages.mServer.Send(kMsgPartListReceived, message);
    message->Release();
    EXPECT_EQ(ItemIds(), (std::vector<uint64_t>{10}));
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{kMsgLootInventoryUpdated}));
    // An empty list that is set: the owner's items go.
    SendUpdate(mMessages.mServer, 1, 0, {});
    EXPECT_TRUE(ItemIds().empty());
    EXPECT_EQ(SentIds().size(), 2u);
}

// Creature 5 starts with items 10 and 12 and is saved with 11 and 12. So 10 is freed, 11 is fitted
// and 12 stays, while 13 on creature 6 is not touched.
TEST_F(LootInventoryTest, AFitMessageFitsTheListedItemsAndFreesTheOthersOfTheCreature)
{
    SendUpdate(mMessages.mServer, 1, 0,
               {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), Entry(12, 101, kHornAsset, 5),
                Entry(13, 101, kHornAsset, 6)});
    // Drops the announcement of the update above, so that only those of the fit are counted.
    mMessages.mSent.clear();
    SendFit(mMessages.mServer, 5, {11, 12});
    EXPECT_EQ(mInventory.FindItem(10)->mCreatureId, 0u);
    EXPECT_EQ(mInventory.FindItem(11)->mCreatureId, 5u);
    EXPECT_EQ(mInventory.FindItem(11)->mChanged, 1u);
    EXPECT_EQ(mInventory.FindItem(12)->mCreatureId, 5u);
    EXPECT_EQ(mInventory.FindItem(13)->mCreatureId, 6u);
    ASSERT_EQ(mMessages.mSent.size(), 3u);
    // Item id and new creature, in list order. Item 12 is announced too, although its creature was
    // already 5.
    const uint64_t expected[3][2] = {{10, 0}, {11, 5}, {12, 5}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mMessages.mSent[i].mId, kMsgLootItemCreatureChanged);
        EXPECT_EQ(mMessages.mSent[i].mItemId, expected[i][0]);
        EXPECT_EQ(mMessages.mSent[i].mCreatureId, expected[i][1]);
    }
}

// Three messages that have to be ignored: one without a creature, one not valid and one without a
// list. The last names creature 5, so taking the missing list for an empty one would free item 10.
TEST_F(LootInventoryTest, AFitMessageWithoutCreatureListOrValidityChangesNothing)
{
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset, 5)});
    mMessages.mSent.clear();
    SendFit(mMessages.mServer, 0, {10});
    SendFit(mMessages.mServer, 6, {10}, 0);
    cWebCreatureUpdateReply noList;
    noList.mOk = true;
    noList.mAssetId = 5;
    OV::MessageBasicRC* message = nRecordMessage::Make(kMsgCreatureUpdated, &noList);
    message->AddRef();
    mMessages.mServer.Send(kMsgCreatureUpdated, message);
    message->Release();
    EXPECT_EQ(mInventory.FindItem(10)->mCreatureId, 5u);
    EXPECT_TRUE(mMessages.mSent.empty());
}

// Item 10 is fitted, 11 and 13 are free without flair, and 12 is free with flair. This gives two
// free copies for flair 0 and one for flair 1.
TEST_F(LootInventoryTest, CountsAndFindsFreeItemsByTemplateAndFlair)
{
    SendUpdate(mMessages.mServer, 1, 0,
               {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), Entry(12, 100, kClawAsset, 0, 1),
                Entry(13, 100, kClawAsset)});
    EXPECT_EQ(mInventory.CountFreeItems(100, 0), 2u);
    EXPECT_EQ(mInventory.CountFreeItems(100, 1), 1u);
    EXPECT_EQ(mInventory.CountFreeItems(101, 0), 0u);
    // Of the free copies 11 and 13, the first in the list is returned.
    EXPECT_EQ(mInventory.FindFreeItem(100, 0)->mItemId, 11u);
    EXPECT_EQ(mInventory.FindFreeItem(100, 1)->mItemId, 12u);
    EXPECT_FALSE(mInventory.IsItemFree(10));
    EXPECT_TRUE(mInventory.IsItemFree(11));
    // An unknown item counts as not free, so a caller cannot go on to fit an item that is not
    // there.
    EXPECT_FALSE(mInventory.IsItemFree(99));
    EXPECT_EQ(mInventory.CountFittedItems(), 1u);
    std::vector<cLootItem*> collected;
    EXPECT_TRUE(mInventory.CollectItems(100, 0, collected));
    // Collecting includes fitted items: 10, 11 and 13. Only the flair item 12 is left out.
    EXPECT_EQ(collected.size(), 3u);
    EXPECT_FALSE(mInventory.CollectItems(101, 0, collected));

    EXPECT_EQ(mInventory.SetItemCreature(11, 9)->mCreatureId, 9u);
    EXPECT_EQ(mInventory.CountFreeItems(100, 0), 1u);
    // An unknown item gives null and nothing is fitted.
    EXPECT_EQ(mInventory.SetItemCreature(99, 9), nullptr);
}

TEST_F(LootInventoryTest, AnswersItsThreeInterfacesAndNeverConsumesAMessage)
{
    const struct
    {
        // The inventory's own type id, 0x09E7E9D8, is not answered as an interface; GetTypeId is
        // what returns it.
        uint32_t id;
        bool answered;
    } cases[] = {{0x09E7E9BE, true}, {0xEE3F516E, true}, {0x03A3AA3A, true}, {0x09E7E9D8, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(mInventory.QueryInterface(c.id) != nullptr, c.answered) << std::hex << c.id;
    EXPECT_EQ(mInventory.GetTypeId(), 0x09E7E9D8u);

    const std::vector<cWebPartRecord> entries = {Entry(10, 100, kClawAsset)};
    cWebPartListReply reply;
    reply.mOk = true;
    // The reply points at the vector and does not own it, so the entries have to outlive the
    // message.
    reply.mParts = &entries;
    OV::MessageBasicRC* update = nRecordMessage::Make(kMsgPartListReceived, &reply);
    update->AddRef();
    // The result is false even though the update is applied, as item 10 being found further down
    // shows.
    EXPECT_FALSE(mInventory.HandleMessage(kMsgPartListReceived, update));
    update->Release();
    const std::vector<uint64_t> ids = {10};
    cWebCreatureUpdateReply saved;
    saved.mOk = true;
    // In this reply the asset id is the id of the creature that was saved.
    saved.mAssetId = 3;
    saved.mPartIds = &ids;
    OV::MessageBasicRC* fit = nRecordMessage::Make(kMsgCreatureUpdated, &saved);
    fit->AddRef();
    EXPECT_FALSE(mInventory.HandleMessage(kMsgCreatureUpdated, fit));
    EXPECT_EQ(mInventory.FindItem(10)->mCreatureId, 3u);
    fit->Release();
    // A message of the wrong form is ignored.
    cLootItemChangedMessage other(nullptr);
    // The message id says which form to expect, but the object's own form has to be checked before
    // it is read. A null message is ignored as well.
    EXPECT_FALSE(mInventory.HandleMessage(kMsgPartListReceived, &other));
    EXPECT_FALSE(mInventory.HandleMessage(kMsgCreatureUpdated, &other));
    EXPECT_FALSE(mInventory.HandleMessage(kMsgCreatureUpdated, nullptr));
    EXPECT_EQ(mInventory.GetItemCount(), 1u);
}

// The inventory also keeps parts with a count of uses, apart from the loot items. Resetting
// ownership and clearing treat these differently.
TEST_F(LootInventoryTest, UnregisteringStopsTheMessagesAndClearEmptiesEverything)
{
    mInventory.AddUse(0x55);
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset)});
    mInventory.UnregisterMessages();
    EXPECT_FALSE(mInventory.IsRegistered());
    // No handler is registered any more, so item 10 is neither removed nor replaced by 11.
    SendUpdate(mMessages.mServer, 1, 0, {Entry(11, 100, kClawAsset)});
    EXPECT_EQ(ItemIds(), (std::vector<uint64_t>{10}));
    mInventory.ResetOwnership();
    // ResetOwnership sets the count to 0 but the part stays known; Clear forgets the part itself.
    EXPECT_TRUE(mInventory.HasPart(0x55));
    EXPECT_EQ(mInventory.GetPartCount(0x55), 0);
    mInventory.Clear();
    EXPECT_FALSE(mInventory.HasPart(0x55));
    EXPECT_EQ(mInventory.GetItemCount(), 0u);
    EXPECT_EQ(mInventory.GetTemplateCount(), 0u);
}

// Item ids are not unique across owners. Both copies stay in the list, and a lookup by id gives
// the one that comes first.
TEST_F(LootInventoryTest, AnItemIdListedTwiceIsFoundAtItsFirstPlaceUntilThatOneGoes)
{
    // Owner 1 lists item 10 of template 100, owner 2 lists item 10 again of template 101.
    SendUpdate(mMessages.mServer, 1, 0, {Entry(10, 100, kClawAsset), Entry(11, 100, kClawAsset)});
    SendUpdate(mMessages.mServer, 2, 0, {Entry(10, 101, kHornAsset, 4), Entry(12, 102, kHatAsset)});
    ASSERT_EQ(ItemIds(), (std::vector<uint64_t>{10, 11, 10, 12}));
    EXPECT_EQ(mInventory.FindItem(10), &mInventory.GetItems()[0]);
    EXPECT_EQ(mInventory.FindItemTemplate(10)->mTemplateId, 100u);
    // Judged by the first copy, which is free, although the second is fitted to creature 4.
    EXPECT_TRUE(mInventory.IsItemFree(10));
    // Owner 1's items are replaced: the second item 10 (fitted to creature 4) is found now.
    SendUpdate(mMessages.mServer, 1, 0, {Entry(13, 100, kClawAsset)});
    // Items 10 and 11 of owner 1 went, so the second item 10 moved from place 2 to place 0. The
    // lookup has to follow the move and may not lose the id along with its first copy.
    ASSERT_EQ(ItemIds(), (std::vector<uint64_t>{10, 12, 13}));
    EXPECT_EQ(mInventory.FindItem(10), &mInventory.GetItems()[0]);
    EXPECT_EQ(mInventory.FindItem(10)->mCreatureId, 4u);
    EXPECT_EQ(mInventory.FindItemTemplate(10)->mTemplateId, 101u);
    EXPECT_FALSE(mInventory.IsItemFree(10));
    // Item 11 had no second copy, so nothing is found for its id.
    EXPECT_EQ(mInventory.FindItem(11), nullptr);
    EXPECT_EQ(mInventory.FindItemTemplate(11), nullptr);
    // The template of the items that went stays.
    EXPECT_EQ(mInventory.FindTemplate(100), &mInventory.GetTemplates()[0]);
}

// Removing items from the front moves the later ones down, so a place remembered for an id has to
// be worked out again. The addresses are compared to catch a lookup that still uses an old place.
TEST_F(LootInventoryTest, ItemsAndTemplatesAreFoundAtTheirPlacesThroughAddsRemovesAndClear)
{
    SendUpdate(mMessages.mServer, 1, 5, {Entry(20, 200, kClawAsset, 5), Entry(21, 201, kHornAsset, 5)});
    SendUpdate(mMessages.mServer, 1, 6, {Entry(22, 202, kHatAsset, 6), Entry(23, 200, kClawAsset, 6)});
    // Creature 5's items are replaced: 20 and 21 go, 24 comes at the end.
    SendUpdate(mMessages.mServer, 1, 5, {Entry(24, 201, kHornAsset, 5)});
    // Before the update the list was 20, 21, 22, 23. With the first two gone, 22 moves from place
    // 2 to 0, 23 from 3 to 1, and 24 is added at 2.
    ASSERT_EQ(ItemIds(), (std::vector<uint64_t>{22, 23, 24}));
    // Item id, its place in the list (-1: not listed), its template id.
    const struct
    {
        uint64_t item;
        int place;
        uint64_t templateId;
    } items[] = {{20, -1, 0}, {21, -1, 0}, {22, 0, 202}, {23, 1, 200}, {24, 2, 201}, {0, -1, 0}, {99, -1, 0}};
    for (const auto& c : items)
    {
        // Picks the const FindItem, so that the lookup for reading is tested and not the one that
        // hands out a changeable item.
        const cLootItem* item = std::as_const(mInventory).FindItem(c.item);
        const cLootTemplate* record = mInventory.FindItemTemplate(c.item);
        if (c.place < 0)
        {
            EXPECT_EQ(item, nullptr) << c.item;
            EXPECT_EQ(record, nullptr) << c.item;
            continue;
        }
        EXPECT_EQ(item, &mInventory.GetItems()[size_t(c.place)]) << c.item;
        ASSERT_NE(record, nullptr) << c.item;
        EXPECT_EQ(record->mTemplateId, c.templateId) << c.item;
    }
    // Templates in the order first listed: 200, 201, 202.
    const uint64_t templates[] = {200, 201, 202};
    // Item 24 names template 201 again, which adds no second record, and the items' removal leaves
    // the template places alone.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mInventory.FindTemplate(templates[i]), &mInventory.GetTemplates()[i]) << templates[i];
    EXPECT_EQ(mInventory.FindTemplate(203), nullptr);

    mInventory.Clear();
    // Ids known before the clear have to be forgotten along with the records, or a lookup would
    // point into an empty list.
    EXPECT_EQ(mInventory.FindItem(22), nullptr);
    EXPECT_EQ(mInventory.FindItemTemplate(22), nullptr);
    EXPECT_EQ(mInventory.FindTemplate(200), nullptr);
    // Listed again after the clear, template 202 comes first.
    cLootTemplate record;
    record.mTemplateId = 202;
    record.mQuality = 3;
    record.mpAsset = mCatalogue.Get(kHatAsset);
    mInventory.AddItem(22, 0, 1, record, 0, 0, 0, 0, 0, 0, 0);
    // The same record is used again with another id. Template 202 is still found afterwards, so
    // the inventory keeps its own copy of what it was given.
    record.mTemplateId = 200;
    mInventory.AddItem(23, 0, 1, record, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(mInventory.FindItem(23), &mInventory.GetItems()[1]);
    EXPECT_EQ(mInventory.FindItemTemplate(23), &mInventory.GetTemplates()[1]);
    // Template 202 was at place 2 before the clear and is at place 0 now, so no old place was
    // kept.
    EXPECT_EQ(mInventory.FindTemplate(202), &mInventory.GetTemplates()[0]);
}

// Uses no fixture, because the inventory has to be created on the heap and destroyed in the middle
// of the test while the server lives on.
TEST(LootInventoryLifeTest, TheFactorysInventoryLivesByItsCountAndUnregistersWhenDestroyed)
{
    Messages messages;
    auto* inventory = new LootInventory(&messages.mServer, &Catalogue::Find);
    // A new inventory starts with a count of 0, so this first reference makes it 1 and the next
    // AddRef returns 2.
    inventory->AddRef();
    inventory->RegisterMessages();
    EXPECT_EQ(inventory->AddRef(), 2);
    EXPECT_EQ(inventory->Release(), 1);
    // The count reaches 0 and the inventory destroys itself; the pointer may not be used from here
    // on.
    EXPECT_EQ(inventory->Release(), 0);
    // Sent after the inventory is gone: the handler was removed (the sanitizer would see it).
    SendUpdate(messages.mServer, 1, 0, {Entry(10, 100, kClawAsset)});
    // An inventory still registered would have announced the update, so an empty record shows that
    // no handler ran.
    EXPECT_TRUE(messages.mSent.empty());
}

} // namespace

/*
 * Checks how LootCardItem turns an item of the loot inventory into a visible card: the layouts it
 * loads, the name's colour, the markers, the frame image and the count of free copies. The fixture
 * puts test layouts into the global editor neighbours and fills an inventory by message; SetupCard
 * then builds the windows, and UpdateCard brings them in line after the inventory has changed. The
 * frame follows the rarity that the reader function returns, while the name's colour follows the
 * item's template. Neighbours and reader are shared by the whole program, so TearDown puts both
 * back.
 */
#include "editor/mode/game/LootCardItem.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/ui/EditorUINeighbours.h"

#include <gtest/gtest.h>

using namespace loot_test;
using namespace game_test;

namespace {

// Returned by the rarity reader set in SetUp. It keeps its value from one test to the next, so a
// test that checks the frame sets it first.
int32_t gRarity = 0;

class LootCardItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy of the whole record, taken before the layouts are replaced, so that TearDown can
        // restore it.
        mSaved = EditorUINeighbours();
        EditorUINeighbours().mpLayouts = &mLayouts;
        mLayouts.mChildIds = {LootCardItem::kCardFrame,     LootCardItem::kNameWindow,    LootCardItem::kNewMarker,
                              LootCardItem::kFittedMarker,  LootCardItem::kExcludedMarker, LootCardItem::kFrameWindow,
                              LootCardItem::kDetailsCount};
        LootCardItem::SetRarityReader([](const LootInventory&, uint64_t) { return gRarity; });
        // An inventory is destroyed when its count falls to zero, and this one is a fixture
        // member, not a heap object. The extra reference keeps paired AddRef and Release calls
        // from getting there.
        mInventory.AddRef();
        mInventory.RegisterMessages();
        // Items 1 and 2 are two free copies of template 100, both of quality 4; only item 1
        // carries the new flag.
        cWebPartRecord golden = Entry(1, 100, kClawAsset, 0, 0, kLootItemNew);
        golden.mRarity = 4;
        cWebPartRecord second = Entry(2, 100, kClawAsset);
        second.mRarity = 4;
        SendUpdate(mMessages.mServer, 1, 0, {golden, second});
        mWindow.mArea[2] = 64;
        mWindow.mArea[3] = 80;
        mData = new cLootPaletteItemData;
        mData->AddRef();
        mData->mLayoutKey = {0x5151, 0, 0};
        mData->mTemplateId = 100;
        mData->mItemId = 1;
        mItem = new LootCardItem;
        mItem->AddRef();
    }
    void TearDown() override
    {
        // The item is shut down and released while the neighbours still point at mLayouts and the
        // rarity reader is still set.
        mItem->Shutdown();
        mItem->Release();
        mData->Release();
        LootCardItem::SetRarityReader(nullptr);
        EditorUINeighbours() = mSaved;
    }
    // Usable after SetupCard, since the card layout is dereferenced without a check.
    TreeWindow* Card(uint32_t id) { return static_cast<TreeWindow*>(mItem->GetCardLayout()->FindWindowByID(id, true)); }

    sEditorUINeighbours mSaved;
    TreeLayouts mLayouts;
    Catalogue mCatalogue;
    Messages mMessages;
    // Declared after mMessages, so it is destroyed first: its destructor still has a server to
    // unregister from.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    TreeWindow mWindow;
    cLootPaletteItemData* mData = nullptr;
    LootCardItem* mItem = nullptr;
};

TEST_F(LootCardItemTest, TheCardNamesTheItemInItsQualityColourWithItsMarkers)
{
    gRarity = 4;
    mItem->SetupCard(*mData, &mWindow, &mInventory, nullptr);
    ASSERT_NE(mItem->GetCardLayout(), nullptr);
    EXPECT_EQ(mLayouts.mLayouts[0]->mLoads[0], (std::vector<uint32_t>{0x5151, 0x0510A95B, 0x05B598FA, 1, 0x05B598FA}));
    EXPECT_EQ(Card(LootCardItem::kNameWindow)->mColour, 0x7FFFFE00u); // quality 4
    EXPECT_TRUE(Card(LootCardItem::kNewMarker)->Visible());
    EXPECT_FALSE(Card(LootCardItem::kFittedMarker)->Visible());
    EXPECT_EQ(Card(LootCardItem::kCardFrame)->mArea[2], 64.0f); // the item window's size
    EXPECT_EQ(Card(LootCardItem::kCardFrame)->mArea[3], 80.0f);
    // The key's first number is the frame style for rarity 4; the other two are the same for
    // rarity 3 in the next test.
    EXPECT_EQ(mLayouts.mImageLoads, (std::vector<Zo::ResourceKey>{{0x3FF49AAE, 0x2F7D0004, 0x011C0C59}}));
}

TEST_F(LootCardItemTest, AMissingTemplateIsWhiteAndRarityThreeTakesTheDefaultFrame)
{
    gRarity = 3;
    // No template 999 was listed and item id 0 matches no item, so the card has neither a quality
    // nor flags to show.
    mData->mTemplateId = 999;
    mData->mItemId = 0;
    mItem->SetupCard(*mData, &mWindow, &mInventory, nullptr);
    EXPECT_EQ(Card(LootCardItem::kNameWindow)->mColour, 0x7FFFFFFFu);
    EXPECT_FALSE(Card(LootCardItem::kNewMarker)->Visible());
    EXPECT_EQ(mLayouts.mImageLoads, (std::vector<Zo::ResourceKey>{{0x41E2FEF2, 0x2F7D0004, 0x011C0C59}}));
}

TEST_F(LootCardItemTest, TheNewMarkerGoesWithTheLastFreeCopyAndTheDetailsCountCopies)
{
    mData->mCountFlag = true;
    const Zo::ResourceKey details{0x6161, 0, 0};
    // Passing a details key is what gives the card a details layout; the other tests pass null.
    mItem->SetupCard(*mData, &mWindow, &mInventory, &details);
    ASSERT_NE(mItem->GetDetailsLayout(), nullptr);
    mItem->UpdateCard(&mInventory);
    EXPECT_TRUE(Card(LootCardItem::kNewMarker)->Visible());
    IUIWindow* window = mItem->GetDetailsLayout()->FindWindowByID(LootCardItem::kDetailsCount, true);
    // Fetched once and read again after the second UpdateCard, so the update has to write into the
    // same window.
    auto* count = static_cast<TreeWindow*>(window);
    EXPECT_EQ(count->mCaption, u"2");
    // Both copies fitted to creatures: no free copy left, the new marker goes.
    SendFit(mMessages.mServer, 7, {1, 2});
    mItem->UpdateCard(&mInventory);
    EXPECT_FALSE(Card(LootCardItem::kNewMarker)->Visible());
    EXPECT_TRUE(Card(LootCardItem::kFittedMarker)->Visible());
    EXPECT_EQ(count->mCaption, u"0");
    // Hovering hides the details, leaving shows them again.
    TreeLayout* layout = static_cast<TreeLayout*>(mItem->GetDetailsLayout());
    mItem->HideDetails();
    EXPECT_FALSE(layout->mVisible);
    mItem->ShowDetails();
    EXPECT_TRUE(layout->mVisible);
}

} // namespace

/*
 * Tests a loot slot panel from its layout to the screen. The fixture gives the panel a window
 * tree, a property list naming the slot windows and an inventory of six items. Sync turns a
 * model's part records into slot contents: the loot id finds the item in the inventory, and
 * SlotPartData supplies category and icon for its asset. The highlight calls then pick a slot and
 * Bind draws the result into the windows, so the tests call them in that order. The handler tests
 * follow the button and tooltip handlers that Create hangs on the windows, and the last test
 * checks ComputeLootDifference on bare record lists.
 */
#include "app/kernel/AppServiceTables.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootItemTooltip.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/LootSlotHandlers.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace loot_test;
using game_test::TreeWindow;

namespace {

constexpr uint32_t kWeapon = 0xE810D505; // FNV-1 of "weapon"
constexpr uint32_t kFlair = 0x62CDECBD;  // FNV-1 of "flair"
constexpr uint32_t kOffense = 0x775A5EE1;

// Claws are weapons, hats offense parts; horns are worn as flair.
bool SlotPartData(OV::cAsset* asset, cLootPartData& out)
{
    if (!asset)
        return false;
    out.mPartKey = {asset->mId, 0x77, 0x40};
    out.mPictureKey = {asset->mId, 0x2F7D0004, 0x41};
    // The capital W is matched to kWeapon, the hash of the lower-case name, so a claw reaches the
    // weapon slots whatever the case. Horns report defense here, yet they land in the flair slots
    // because their inventory entries carry the flair flag.
    out.mCategoryName = asset->mId == kClawAsset ? "Weapon" : asset->mId == kHatAsset ? "offense" : "defense";
    return true;
}

// A twin index of -1 stands for a part without a mirrored twin. Both records of a mirrored pair
// carry the same loot id.
cLootPartRecord Record(uint64_t lootId, int32_t twin = -1, uint32_t word0 = 0)
{
    cLootPartRecord record;
    record.mLootId = lootId;
    record.mTwinIndex = twin;
    record.mWords[0] = word0;
    return record;
}

// Stores an array property. The 4 is the size in bytes of one element, and count is in elements,
// not bytes.
void SetUInt32s(cPropertyList* list, uint32_t id, uint32_t count, const uint32_t* values)
{
    ZoVariant array;
    array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values, 4, count);
    list->SetProperty(id, array);
}

// Holds a panel with two weapon slots, two flair slots and one offense slot, all empty after
// SetUp. The inventory knows items 1 to 6, but a slot stays empty until a test syncs records that
// name them.
class LootSlotPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panel window holds its button and every listed slot window (and one flair
        // window past the flair count), each slot window with its icon, count, lock, empty
        // marker and highlight.
        mWindow.Add(LootSlotPanel::kButtonWindow);
        for (uint32_t id : {0xA1u, 0xA2u, 0xF1u, 0xF2u, 0xF3u, 0x01u})
        {
            TreeWindow* slot = mWindow.Add(id);
            for (uint32_t part : {LootSlotPanel::kIconWindow, LootSlotPanel::kCountWindow, LootSlotPanel::kLockedWindow,
                                  LootSlotPanel::kEmptyWindow, LootSlotPanel::kHighlightWindow})
                slot->Add(part);
        }
        // The instance and group used here must match the key passed to Create below, or the panel
        // comes up without slots.
        cPropertyList* layout = mProperties.Make(0x5107, 0x40464100);
        SetUInt32s(layout, 0x92133818, 2, kWeaponWindows);   // "techSlotWindows"
        SetUInt32s(layout, 0xC4A8DC10, 3, kFlairWindows);    // "flairSlotWindows"
        SetUInt32s(layout, 0x8C29D149, 1, kOffenseWindows); // "offensiveSlotWindows"
        // The flair count of 2 is smaller than the three flair windows listed, so 0xF3 gets no
        // slot. The window tree has to be complete by now, because Create binds its handlers to
        // windows it finds there.
        mPanel = LootSlotPanel::Create({0x5107, 0, 0x40464100}, &mWindow, 2, &SlotPartData);
        ASSERT_NE(mPanel, nullptr);
        // The inventory must be listening before the part list is sent, or it would miss the
        // items.
        mInventory.RegisterMessages();
        // The claws 1 and 2 have templates of their own, 100 and 101, as do the hats 5 and 6. The
        // horns 3 and 4 share template 102 and are marked as flair, which is what lets them stack.
        SendUpdate(mMessages.mServer, 1, 0,
                   {Entry(1, 100, kClawAsset), Entry(2, 101, kClawAsset), Entry(3, 102, kHornAsset, 0, 1),
                    Entry(4, 102, kHornAsset, 0, 1), Entry(5, 103, kHatAsset), Entry(6, 104, kHatAsset)});
    }
    // The panel goes while the window tree is still alive, since its handlers hold references to
    // those windows. The pointer is null here after a test that destroyed the panel itself.
    void TearDown() override { LootSlotPanel::Destroy(mPanel); }

    static constexpr uint32_t kWeaponWindows[2] = {0xA1, 0xA2};
    static constexpr uint32_t kFlairWindows[3] = {0xF1, 0xF2, 0xF3};
    static constexpr uint32_t kOffenseWindows[1] = {0x01};
    EditorUITest::ListingPropertyManager mProperties;
    TreeWindow mWindow;
    // Find looks assets up through a static pointer to the living catalogue, so this object has to
    // exist for as long as the inventory resolves parts.
    Catalogue mCatalogue;
    Messages mMessages;
    // Declared after mMessages because it is given the address of that server; members are
    // destroyed in reverse order, so the inventory also goes first.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    LootSlotPanel* mPanel = nullptr;
};

TEST_F(LootSlotPanelTest, OnlyTheFirstFlairCountFlairWindowsBecomeSlots)
{
    ASSERT_EQ(mPanel->GetSlots(kWeapon).size(), 2u);
    EXPECT_EQ(mPanel->GetSlots(kWeapon)[1].mWindowId, 0xA2u);
    EXPECT_EQ(mPanel->GetSlots(kWeapon)[1].mIndex, 1u);
    EXPECT_FALSE(mPanel->GetSlots(kWeapon)[0].mStacking);
    ASSERT_EQ(mPanel->GetSlots(kFlair).size(), 2u);
    EXPECT_TRUE(mPanel->GetSlots(kFlair)[0].mStacking);
    EXPECT_TRUE(mPanel->GetSlots(0x36932030).empty()); // no eye windows listed

    // Without a window there is no panel at all, whereas a layout key that matches no property
    // list still gives a panel, just one with no slots.
    EXPECT_EQ(LootSlotPanel::Create({0x5107, 0, 0x40464100}, nullptr, 2), nullptr);
    LootSlotPanel* bare = LootSlotPanel::Create({0xDEAD, 0, 0x40464100}, &mWindow, 2);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->GetSlots(kWeapon).empty());
    LootSlotPanel::Destroy(bare);
}

TEST_F(LootSlotPanelTest, SyncFillsStacksAndEmptiesTheSlots)
{
    // A mirrored pair of claws, a second claw, two identical flair horns, two hats for one
    // offense slot.
    mPanel->Sync({Record(1, 1), Record(1, 0), Record(2), Record(3), Record(4), Record(5), Record(6)}, &mInventory);
    // These references are read again after the second Sync, which works because the panel refills
    // its slots in place and does not rebuild the vectors.
    const std::vector<cLootSlot>& weapons = mPanel->GetSlots(kWeapon);
    // The two records of the mirrored claw share loot id 1 and count as one item.
    EXPECT_EQ(weapons[0].mItems, (std::vector<uint64_t>{1}));
    EXPECT_EQ(weapons[0].mCount, 1);
    EXPECT_EQ(weapons[0].mTemplateAssetId, kClawAsset);
    // The icon comes from the picture key of SlotPartData, not from its part key, whose type is
    // 0x77.
    EXPECT_EQ(weapons[0].mIconKey.mType, 0x2F7D0004u);
    EXPECT_EQ(weapons[1].mItems, (std::vector<uint64_t>{2}));
    const std::vector<cLootSlot>& flair = mPanel->GetSlots(kFlair);
    // Item 4 joins item 3 in the first flair slot, giving a count of 2 and leaving the second one
    // empty.
    EXPECT_EQ(flair[0].mItems, (std::vector<uint64_t>{3, 4}));
    EXPECT_EQ(flair[0].mCount, 2);
    EXPECT_TRUE(flair[1].mItems.empty());
    EXPECT_EQ(mPanel->GetSlots(kOffense)[0].mItems, (std::vector<uint64_t>{5})); // no room for 6

    // The first claw leaves the model: its slot empties at the next sync; the others stay.
    mPanel->Sync({Record(2), Record(3), Record(4)}, &mInventory);
    EXPECT_TRUE(weapons[0].mItems.empty());
    EXPECT_EQ(weapons[0].mCount, 0);
    EXPECT_EQ(weapons[0].mTemplateAssetId, 0u);
    // Claw 2 does not move up into the freed first slot; an item keeps its slot as long as the
    // model still has it.
    EXPECT_EQ(weapons[1].mItems, (std::vector<uint64_t>{2}));
    EXPECT_EQ(flair[0].mCount, 2);
    EXPECT_TRUE(mPanel->GetSlots(kOffense)[0].mItems.empty());
}

TEST_F(LootSlotPanelTest, HighlightingSlotsAndCategories)
{
    mPanel->Sync({Record(1), Record(2), Record(3)}, &mInventory);
    std::vector<uint64_t> items = {77};
    mPanel->GetHighlightedItems(items);
    EXPECT_EQ(items, (std::vector<uint64_t>{77})); // none highlighted: unchanged
    mPanel->HighlightSlot(0xA2);
    ASSERT_NE(mPanel->FindHighlighted(), nullptr);
    EXPECT_EQ(mPanel->FindHighlighted()->mWindowId, 0xA2u);
    // With a highlighted slot the list is replaced, not appended to, so the 77 is gone.
    mPanel->GetHighlightedItems(items);
    EXPECT_EQ(items, (std::vector<uint64_t>{2}));
    std::vector<uint64_t> category;
    // Collects from every slot of the highlighted slot's category: 0xA2 is highlighted, but claw 1
    // in 0xA1 is returned too.
    mPanel->CollectCategoryItems(category);
    EXPECT_EQ(category, (std::vector<uint64_t>{1, 2}));
    // Picks the first slot of the category and takes the highlight away from 0xA2, so one slot at
    // most is highlighted.
    mPanel->HighlightCategory(kFlair);
    EXPECT_EQ(mPanel->FindHighlighted()->mWindowId, 0xF1u);
    EXPECT_FALSE(mPanel->GetSlots(kWeapon)[1].mHighlighted);
    EXPECT_FALSE(mPanel->RefusesCategory(102));
    mPanel->ResetSlots(false);
    EXPECT_TRUE(mPanel->GetSlots(kWeapon)[0].mItems.empty());
}

TEST_F(LootSlotPanelTest, CreateBindsTheButtonAndATooltipToEachSlotWindowAndDestroyLetsThemGo)
{
    TreeWindow* button = mWindow.At(LootSlotPanel::kButtonWindow);
    ASSERT_EQ(mPanel->GetButtonHandlers().size(), 1u);
    const cLootSlotButtonHandler* handler = mPanel->GetButtonHandlers()[0];
    EXPECT_EQ(handler->GetWindow(), button);
    EXPECT_EQ(handler->GetValue(), LootSlotPanel::kButtonWindow);
    EXPECT_EQ(handler->GetData(), mPanel);
    EXPECT_EQ(button->mProcedures.size(), 1u);

    // Weapons, offense, then the two flair slots: each tooltip keeps its own entry.
    struct Expected
    {
        uint32_t window;
        uint32_t category;
        uint32_t index;
    };
    const Expected expected[] = {{0xA1, kWeapon, 0}, {0xA2, kWeapon, 1}, {0x01, kOffense, 0}, {0xF1, kFlair, 0},
                                 {0xF2, kFlair, 1}};
    ASSERT_EQ(mPanel->GetTooltipHandlers().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const cLootSlotTooltipHandler* tooltip = mPanel->GetTooltipHandlers()[i];
        TreeWindow* window = mWindow.At(expected[i].window);
        EXPECT_EQ(tooltip->GetWindow(), window) << i;
        EXPECT_EQ(tooltip->GetValue(), expected[i].window) << i;
        // The handler points at the element inside the panel's own vector, so the slot vectors
        // must not grow or be rebuilt once the handlers exist.
        EXPECT_EQ(tooltip->GetSlot(), &mPanel->GetSlots(expected[i].category)[expected[i].index]) << i;
        EXPECT_EQ(window->mProcedures.size(), 1u) << i;
        // Binding also sets this flag on the window; 0xF3, which has no slot, is checked below to
        // lack it.
        EXPECT_EQ(window->GetWindowFlags() & 2u, 2u) << i;
        EXPECT_EQ(window->mRefs, 2) << i; // held by its procedure
    }
    // The flair window past the flair count is left alone.
    EXPECT_TRUE(mWindow.At(0xF3)->mProcedures.empty());
    EXPECT_EQ(mWindow.At(0xF3)->GetWindowFlags() & 2u, 0u);

    LootSlotPanel::Destroy(mPanel);
    // Keeps TearDown from destroying the same panel a second time.
    mPanel = nullptr;
    for (uint32_t id : {LootSlotPanel::kButtonWindow, 0xA1u, 0xA2u, 0x01u, 0xF1u, 0xF2u})
    {
        EXPECT_TRUE(mWindow.At(id)->mProcedures.empty()) << id;
        // The count falls from 2 back to 1, so the procedure's reference was released along with
        // the panel.
        EXPECT_EQ(mWindow.At(id)->mRefs, 1) << id;
    }
}

// Redraws the slot windows with a layout set that records the images it loads.
class LootSlotPanelBindTest : public LootSlotPanelTest
{
protected:
    // The neighbours table is global, so it is copied before the test layouts are put in and
    // restored in TearDown; otherwise later tests would load images through a destroyed object.
    void SetUp() override
    {
        LootSlotPanelTest::SetUp();
        mSavedNeighbours = EditorUINeighbours();
        EditorUINeighbours().mpLayouts = &mLayouts;
    }
    void TearDown() override
    {
        EditorUINeighbours() = mSavedNeighbours;
        LootSlotPanelTest::TearDown();
    }
    TreeWindow* Part(uint32_t slot, uint32_t part) { return mWindow.At(slot)->At(part); }

    sEditorUINeighbours mSavedNeighbours;
    game_test::TreeLayouts mLayouts;
};

TEST_F(LootSlotPanelBindTest, FilledSlotsShowIconAndCountEmptyOnesTheirMarkers)
{
    // A claw in the first weapon slot, two horns stacked in the first flair slot; the second
    // weapon slot is empty, highlighted and locked, and starts out looking filled.
    mPanel->Sync({Record(1), Record(3), Record(4)}, &mInventory);
    mPanel->HighlightSlot(0xA2);
    mPanel->FindHighlighted()->mLocked = true;
    // This is not a real texture and must never be dereferenced. It only has to be non-null, so
    // that the test can see Bind clear the old icon of an empty slot.
    cTexture* stale = reinterpret_cast<cTexture*>(uintptr_t(0x77));
    Part(0xA2, LootSlotPanel::kIconWindow)->mImage = stale;
    Part(0xA2, LootSlotPanel::kCountWindow)->SetFlag(1, true);
    Part(0xA2, LootSlotPanel::kEmptyWindow)->SetFlag(1, false);
    mPanel->Bind(&mWindow);

    struct Case
    {
        uint32_t slot;
        uintptr_t image; // 0x1000 + the icon's instance, as the test layouts hand them out
        bool countShown;
        std::u16string count;
        bool locked;
        bool empty;
        bool highlighted;
    };
    // The claw's image is 0x1000 + 0x1001 = 0x2001 and the horn's is 0x2002. A count of 1 is shown
    // as well, and lock and highlight are drawn independently of whether the slot is filled.
    const Case cases[] = {
        {0xA1, 0x1000 + kClawAsset, true, u"1", false, false, false},
        {0xA2, 0, false, u"", true, true, true},
        {0xF1, 0x1000 + kHornAsset, true, u"2", false, false, false},
        {0xF2, 0, false, u"", false, true, false},
        {0x01, 0, false, u"", false, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(uintptr_t(Part(c.slot, LootSlotPanel::kIconWindow)->mImage), c.image) << c.slot;
        EXPECT_EQ(Part(c.slot, LootSlotPanel::kCountWindow)->Visible(), c.countShown) << c.slot;
        EXPECT_EQ(Part(c.slot, LootSlotPanel::kCountWindow)->mCaption, c.count) << c.slot;
        EXPECT_EQ(Part(c.slot, LootSlotPanel::kLockedWindow)->Visible(), c.locked) << c.slot;
        EXPECT_EQ(Part(c.slot, LootSlotPanel::kEmptyWindow)->Visible(), c.empty) << c.slot;
        EXPECT_EQ(Part(c.slot, LootSlotPanel::kHighlightWindow)->Visible(), c.highlighted) << c.slot;
    }
    // One load for each filled slot; the three empty slots request no image.
    ASSERT_EQ(mLayouts.mImageLoads.size(), 2u);
    EXPECT_EQ(mLayouts.mImageLoads[0].mType, 0x2F7D0004u);

    // The claw leaves the model: its slot is redrawn empty.
    mPanel->Sync({Record(3), Record(4)}, &mInventory);
    mPanel->Bind(&mWindow);
    EXPECT_EQ(Part(0xA1, LootSlotPanel::kIconWindow)->mImage, nullptr);
    EXPECT_FALSE(Part(0xA1, LootSlotPanel::kCountWindow)->Visible());
    EXPECT_TRUE(Part(0xA1, LootSlotPanel::kEmptyWindow)->Visible());

    // Slot windows missing under the screen window are skipped; a null screen does nothing.
    TreeWindow bare;
    mPanel->Bind(&bare);
    mPanel->Bind(nullptr);
}

// Before the first Bind the panel has no drawn window to update. Afterwards it remembers the one
// it drew, and each highlight change reaches the windows without another Bind.
TEST_F(LootSlotPanelBindTest, AHighlightShowsAtOnceInTheWindowLastDrawn)
{
    // Not drawn yet: the highlight is only recorded.
    mPanel->HighlightSlot(0xA2);
    EXPECT_FALSE(Part(0xA2, LootSlotPanel::kHighlightWindow)->Visible());
    mPanel->Bind(&mWindow);
    EXPECT_TRUE(Part(0xA2, LootSlotPanel::kHighlightWindow)->Visible());

    mPanel->HighlightCategory(kFlair);
    EXPECT_FALSE(Part(0xA2, LootSlotPanel::kHighlightWindow)->Visible());
    EXPECT_TRUE(Part(0xF1, LootSlotPanel::kHighlightWindow)->Visible());
    EXPECT_FALSE(Part(0xF2, LootSlotPanel::kHighlightWindow)->Visible());
    mPanel->HighlightSlot(0xA1);
    EXPECT_TRUE(Part(0xA1, LootSlotPanel::kHighlightWindow)->Visible());
    EXPECT_FALSE(Part(0xF1, LootSlotPanel::kHighlightWindow)->Visible());
    // A category without slots highlights nothing.
    mPanel->HighlightCategory(0x1234);
    for (uint32_t slot : {0xA1u, 0xA2u, 0x01u, 0xF1u, 0xF2u})
        EXPECT_FALSE(Part(slot, LootSlotPanel::kHighlightWindow)->Visible()) << slot;
}

// Counts the slot tooltips shown and closed.
class SlotTooltips final : public ILootTooltipView
{
public:
    void ShowEditorLootTooltip(const cLootItem&, const cLootTemplate&, const cLootTemplate*, const float[2],
                               const std::string&, const std::u16string*, uint32_t, bool, float (&)[2]) override
    {
        ++mShown;
    }
    void ShowEditorComparisonLootTooltip(const cLootItem&, const cLootTemplate&, const std::string&, float (&)[2],
                                         const std::u16string&, uint32_t) override
    {
    }
    void CloseLootTooltip(const std::string&) override { ++mClosed; }
    int mShown = 0;
    int mClosed = 0;
};

// The lambda installed as the host's inventory hook captures nothing, so it reaches the fixture's
// inventory through this global.
LootInventory* gSlotInventory = nullptr;

TEST_F(LootSlotPanelTest, AHoverChangeWithoutASenderIsThePointerLeavingTheSlot)
{
    // The host table, the message manager and the tooltip view are all global and are pointed at
    // objects of this test, so they are put back at the end.
    const sEditorHostGame savedGame = EditorHostGame();
    Zo::Messaging::MessageServer* savedServer = GetMessageManager();
    Zo::Messaging::MessageServer appServer;
    SetMessageManager(&appServer);
    gSlotInventory = &mInventory;
    EditorHostGame().mInventory = [] { return gSlotInventory; };
    SlotTooltips tooltips;
    cLootSlotTooltipHandler::SetTooltipView(&tooltips);

    // The claw fills the first weapon slot, whose window 0xA1 has the first tooltip.
    mPanel->Sync({Record(1)}, &mInventory);
    cLootSlotTooltipHandler* handler = mPanel->GetTooltipHandlers()[0];
    TreeWindow* slot = mWindow.At(0xA1);
    ASSERT_EQ(handler->GetWindow(), slot);
    sUIMessage hover;
    hover.mType = 10;
    hover.mValue = 1;
    hover.mpWindow = slot;
    hover.mpSender = slot; // the hover went to the slot's window
    handler->HandleUIMessage(slot, hover);
    EXPECT_TRUE(handler->IsShown());
    EXPECT_EQ(tooltips.mShown, 1);
    // Type and value stay the same as for the entering message; the missing sender alone tells the
    // handler that the pointer left.
    hover.mpSender = nullptr; // another window took the hover
    handler->HandleUIMessage(slot, hover);
    EXPECT_FALSE(handler->IsShown());
    EXPECT_EQ(tooltips.mClosed, 1);
    // Coming back shows it again; a leave while nothing is shown closes nothing.
    hover.mpSender = slot;
    handler->HandleUIMessage(slot, hover);
    EXPECT_TRUE(handler->IsShown());
    EXPECT_EQ(tooltips.mShown, 2);
    hover.mpSender = nullptr;
    handler->HandleUIMessage(slot, hover);
    // The second leave finds nothing shown, so the closed count goes from 1 to 2 and not to 3.
    handler->HandleUIMessage(slot, hover);
    EXPECT_EQ(tooltips.mClosed, 2);

    // The view is a local object held through a static pointer, which must be cleared before the
    // object goes out of scope.
    cLootSlotTooltipHandler::SetTooltipView(nullptr);
    SetMessageManager(savedServer);
    EditorHostGame() = savedGame;
}

// Each count is the number in b minus the number in a, with a twin pair counted as one.
TEST(LootDifferenceTest, CountsAddedAndRemovedItemsWithTwinsOnce)
{
    const std::vector<cLootPartRecord> a = {Record(1, -1, 11), Record(2, 2, 22), Record(2, 1, 23)};
    const std::vector<cLootPartRecord> b = {Record(2, -1, 24), Record(3, 1, 33), Record(3, 0, 34), Record(3, -1, 35),
                                            Record(0)};
    std::map<uint64_t, cLootDifference> out;
    ComputeLootDifference(a, b, out);
    // Loot id 0 means no loot part and gets no entry, while item 2 keeps its entry although its
    // count is 0.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].mCount, -1);
    EXPECT_EQ(out[1].mWords[0], 11u);
    // The pair in a counts once and the single part in b once, so 1 - 1 = 0.
    EXPECT_EQ(out[2].mCount, 0);
    EXPECT_EQ(out[2].mWords[0], 22u); // A's words
    EXPECT_EQ(out[3].mCount, 2);      // the twin pair once, the third part once
    EXPECT_EQ(out[3].mWords[0], 33u);
}

} // namespace

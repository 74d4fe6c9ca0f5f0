/*
 * Checks what the loot palette's page window, view and panel make of a model: which slots are laid
 * out, when page navigation shows, which tabs are bound and how pages are sorted. Items go from an
 * update into the inventory, then by AddItem into the model, where TestPartData picks the category
 * and the category splits them into pages of 12. The model therefore needs its inventory and
 * categories before items are added. Windows and layouts are in-memory trees that record loads,
 * visibility and references, and the tests read these back.
 */
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootPalettePageWindow.h"
#include "editor/mode/game/LootPalettePanel.h"
#include "editor/mode/game/LootPaletteView.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"
#include "editor/mode/game/tests/TreeWindow.h"

#include "app/kernel/PropertyList.h"
#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

#include <vector>

using namespace loot_test;
using namespace game_test;

namespace {

// The ids are also used as the sort order, so these become categories 0, 1 and 2 by their rising
// values.
constexpr uint32_t kFirst = 0x0A0A;
constexpr uint32_t kSecond = 0x0D0D;
constexpr uint32_t kThird = 0x0E0E;

// Horns go to the second category and any other asset to the first, so the third stays empty.
// False for a null asset reports that there is no part data.
bool TestPartData(OV::cAsset* asset, cLootPartData& out)
{
    if (!asset)
        return false;
    out.mPartKey.mInstance = asset->mId;
    out.mCategoryId = asset->mId == kHornAsset ? kSecond : kFirst;
    return true;
}

class LootPalettePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mInventory.AddRef();
        mInventory.RegisterMessages();
        mModel = new LootPaletteModel(&TestPartData);
        mModel->AddRef();
        mModel->SetInventory(&mInventory);
        for (uint32_t id : {kFirst, kSecond, kThird})
        {
            LootPaletteCategory* category = mModel->NewCategory();
            Zo::ResourceKey key;
            key.mInstance = id;
            category->SetKey(key);
            category->mOrder = id;
            // Thirteen items are then the fewest that need a second page.
            category->mItemsPerPage = 12;
            mModel->InsertCategory(category);
            // Gives up the test's reference after the insert; from here on the category is reached
            // through the model.
            category->Release();
        }
        // The children that each slot layout is built with. The page window and the tests look
        // them up by these ids.
        mLayouts.mChildIds = {LootPalettePageWindow::kSlotFrame, LootPalettePageWindow::kSlotHidden1,
                              LootPalettePageWindow::kSlotHidden2};
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the model lets go of its items while
        // mInventory still exists.
        mModel->ReleaseItems();
        mModel->Release();
    }
    // Gives each item a template of its own: the first call with 3 makes items 1 to 3 of templates
    // 101 to 103. mNextId moves on, so a second call does not reuse ids.
    void Fill(uint64_t count, uint32_t asset)
    {
        std::vector<cWebPartRecord> entries;
        for (uint64_t i = 0; i < count; ++i)
            entries.push_back(Entry(mNextId + i, 100 + mNextId + i, asset));
        SendUpdate(mMessages.mServer, 1, 0, entries);
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        for (uint64_t i = 0; i < count; ++i)
            ASSERT_TRUE(mModel->AddItem(*mInventory.FindItem(mNextId + i), false));
        mNextId += count;
    }

    Catalogue mCatalogue;
    Messages mMessages;
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    LootPaletteModel* mModel = nullptr;
    TreeLayouts mLayouts;
    uint64_t mNextId = 1;
};

TEST_F(LootPalettePanelTest, APageOfThreeItemsInEightSlotsShowsFiveEmptySlots)
{
    Fill(3, kClawAsset);
    LootPalettePage* page = mModel->GetLootCategory(0)->GetLootPage(0);
    page->mSlotLayoutInstance = 0x5107;
    // 4 columns by 2 rows make the eight slots.
    page->mColumns = 4;
    page->mRows = 2;
    page->mCellWidth = 30;
    page->mCellHeight = 20;
    page->mColumnGap = 2;
    page->mLeftOffset = 1;
    TreeWindow parent;
    TreeWindow own({});
    own.mArea[0] = 3;
    own.mArea[2] = 50;
    LootPalettePageWindow window(&mLayouts, &own);
    ASSERT_TRUE(window.SetPage(page, &parent, mModel, 0, false));
    ASSERT_EQ(window.GetSlotLayouts().size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        const TreeLayout& slot = *mLayouts.mLayouts[i];
        // Slots 0 to 2 lie under the three items and are hidden; 3 to 7 show as the five empty
        // ones.
        EXPECT_EQ(slot.mVisible, i >= 3) << i;
        EXPECT_EQ(slot.mLoads[0], (std::vector<uint32_t>{0x5107, 0x0510A95B, 0x40464100, 1, 0x05B598FA}));
        EXPECT_EQ(slot.mpParent, &parent);
        EXPECT_EQ(slot.mParentId, 0x05B598FAu);
    }
    // Slot 5: column 1, row 1.
    TreeLayout& fifth = *mLayouts.mLayouts[5];
    // Left offset 1 plus one column of width 30 and gap 2 gives 33. No row gap is set, so row 1
    // starts at 20.
    EXPECT_EQ(fifth.mRoot.At(LootPalettePageWindow::kSlotFrame)->mArea[0], 1.0f + 32.0f);
    EXPECT_EQ(fifth.mRoot.At(LootPalettePageWindow::kSlotFrame)->mArea[1], 20.0f);
    EXPECT_FALSE(fifth.mRoot.At(LootPalettePageWindow::kSlotHidden1)->Visible());
    window.Layout();
    EXPECT_EQ(own.mArea[3], 40.0f); // 2 rows x 20
    // Layout changes the height alone; the width given at the start stays.
    EXPECT_EQ(own.mArea[2], 50.0f);
    window.Clear();
    // Clear unloads and releases each slot layout once. The object can still be read because
    // mLayouts holds it.
    EXPECT_EQ(fifth.mUnloads, 1);
    EXPECT_EQ(fifth.mReleases, 1);

    page->mSlotLayoutInstance = 0; // no slot layout: nothing laid out
    EXPECT_FALSE(window.SetPage(page, &parent, mModel, 0, false));
    // A failed SetPage leaves no slots behind from an earlier page.
    EXPECT_TRUE(window.GetSlotLayouts().empty());
}

TEST_F(LootPalettePanelTest, PageNavigationShowsOnlyForSeveralPagesOrOnRequest)
{
    Fill(13, kClawAsset); // two pages in the first category
    Fill(2, kHornAsset);  // one page in the second
    TreeWindow content, navigation;
    LootPaletteView view(&mLayouts);
    view.Setup(&content, nullptr, &navigation);
    view.SetCategory(mModel->GetLootCategory(1), mModel);
    EXPECT_EQ(view.GetPages().size(), 1u);
    EXPECT_FALSE(navigation.Visible());
    mModel->GetLootCategory(1)->mShowNavigation = true;
    // The flag is read when a category is set, so the same category has to be set again for it to
    // take effect.
    view.SetCategory(mModel->GetLootCategory(1), mModel);
    EXPECT_TRUE(navigation.Visible());
    view.SetCategory(mModel->GetLootCategory(0), mModel);
    // Two pages and not three: setting a category replaces the pages of the one before.
    EXPECT_EQ(view.GetPages().size(), 2u);
    EXPECT_TRUE(navigation.Visible());
    EXPECT_EQ(view.GetCurrentPage(), 0);
    EXPECT_EQ(view.GetPages()[1].mpWindow->GetPageIndex(), 1);
}

// The size is that of one element, 4 bytes for an id and 12 for a key of three 32-bit parts, and
// count is the number of elements.
void SetArray(cPropertyList* list, uint32_t id, uint16_t type, const void* data, uint32_t size, uint32_t count)
{
    ZoVariant array;
    array.Assign(type, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, data, size, count);
    list->SetProperty(id, array);
}

TEST_F(LootPalettePanelTest, TabsComeFromAgreeingArraysAndFromTheCategoriesOwnIds)
{
    TreeLayout layout;
    TreeWindow* strip = layout.mRoot.Add(0x100);
    for (uint32_t id : {0x7001u, 0x7002u, 0x7003u})
    {
        TreeWindow* tab = strip->Add(id); // nested below the root
        // The marker starts out shown, so finding it hidden later proves that the panel took up
        // this tab.
        tab->Add(LootPalettePanel::kTabMarker)->SetFlag(1, true);
        tab->Add(LootPalettePanel::kTabIcon);
        tab->Add(LootPalettePanel::kTabText);
        // Makes the window count as a button, so the panel lists it in GetButtons.
        tab->mInterfaces.insert(LootPalettePanel::kButtonInterface);
    }
    mModel->GetLootCategory(2)->mTabControlId = 0x7003;
    mModel->GetLootCategory(2)->mHasName = true;
    mModel->GetLootCategory(2)->mName = u"Flair";
    auto* second = new cPropertyList;
    second->AddRef();
    const uint32_t controls[2] = {0x7001, 0x7002};
    // The first two keys are deliberately not in category order, so a tab matched by position
    // instead of by key would fail.
    const Zo::ResourceKey categories[3] = {{kSecond, 0, 0}, {kFirst, 0, 0}, {kThird, 0, 0}};
    const Zo::ResourceKey icons[3] = {{0x11, 0, 0}, {0x12, 0, 0}, {0x13, 0, 0}};
    const Zo::ResourceKey names[3] = {{0x21, 0, 0x99}, {0x22, 0, 0x99}, {0x23, 0, 0x99}};
    SetArray(second, LootPalettePanel::kTabControls, kVariantTypeUInt32, controls, 4, 2);
    SetArray(second, LootPalettePanel::kTabCategories, kVariantTypeKey, categories, 12, 3);
    SetArray(second, LootPalettePanel::kTabIcons, kVariantTypeKey, icons, 12, 3);
    SetArray(second, LootPalettePanel::kTabNames, kVariantTypeKey, names, 12, 3);
    mModel->SetSecondList(second);

    // Two controls against three of everything else: only the category's own tab.
    LootPalettePanel panel(&mLayouts, nullptr);
    panel.Attach(mModel, &layout);
    panel.BuildViews(nullptr);
    ASSERT_EQ(panel.GetTabs().size(), 1u);
    EXPECT_EQ(panel.GetTabs()[0].mControlId, 0x7003u);
    EXPECT_EQ(panel.GetTabs()[0].mCategory, 2);
    // Every category gets a view, even the two without a tab.
    EXPECT_EQ(panel.GetViews().size(), 3u);
    TreeWindow* own = layout.mRoot.Find(0x7003);
    EXPECT_FALSE(own->At(LootPalettePanel::kTabMarker)->Visible());
    EXPECT_EQ(own->mTooltip, u"Flair");
    EXPECT_EQ(panel.GetButtons(), (std::vector<IUIWindow*>{own}));
    // The arrays were dropped as a whole, not cut to the shorter length, so this tab is untouched
    // and no icon is loaded.
    EXPECT_TRUE(layout.mRoot.Find(0x7001)->At(LootPalettePanel::kTabMarker)->Visible());
    EXPECT_TRUE(mLayouts.mImageLoads.empty());
    panel.Detach();
    // Detach has given back the panel's references and only the tree's own is left. The panel can
    // then be attached again below.
    EXPECT_EQ(own->mRefs, 1);

    // Three of each: the array tabs first, each on the category of its key, with its icon.
    const uint32_t three[3] = {0x7001, 0x7002, 0x7004};
    // Sets the same property again, now with three controls, so that all four arrays agree in
    // length.
    SetArray(second, LootPalettePanel::kTabControls, kVariantTypeUInt32, three, 4, 3);
    panel.Attach(mModel, &layout);
    panel.BuildViews(nullptr);
    ASSERT_EQ(panel.GetTabs().size(), 3u); // 0x7004 has no window
    EXPECT_EQ(panel.GetTabs()[0].mControlId, 0x7001u);
    EXPECT_EQ(panel.GetTabs()[0].mCategory, 1); // kSecond
    EXPECT_EQ(panel.GetTabs()[1].mCategory, 0); // kFirst
    EXPECT_EQ(panel.GetTabs()[2].mControlId, 0x7003u);
    // The third icon is not loaded, because its control 0x7004 has no window and the tab is
    // skipped.
    EXPECT_EQ(mLayouts.mImageLoads, (std::vector<Zo::ResourceKey>{{0x11, 0, 0}, {0x12, 0, 0}}));
    // The test layouts return a made-up pointer of 0x1000 plus the icon's instance, so 0x12
    // becomes 0x1012.
    EXPECT_EQ(layout.mRoot.Find(0x7002)->At(LootPalettePanel::kTabIcon)->mImage,
              reinterpret_cast<cTexture*>(uintptr_t(0x1012)));
    EXPECT_EQ(panel.GetButtons().size(), 3u);
    panel.Detach();
    second->Release();
}

TEST_F(LootPalettePanelTest, TheSortButtonsSortEveryCategory)
{
    std::vector<cWebPartRecord> entries;
    const uint32_t words[3][2] = {{0, 5}, {1, 0}, {0, 9}}; // (word 4, word 3)
    for (uint64_t i = 0; i < 3; ++i)
    {
        // Claws and horns alternate, so claws get ids 1, 3 and 5 and horns 2, 4 and 6, and both
        // categories hold the same three pairs of words.
        for (uint32_t asset : {kClawAsset, kHornAsset})
        {
            cWebPartRecord entry = Entry(mNextId, 100 + mNextId, asset);
            entry.mCreationDate = words[i][0];
            entry.mMarketStatus = words[i][1];
            entries.push_back(entry);
            ++mNextId;
        }
    }
    SendUpdate(mMessages.mServer, 1, 0, entries);
    for (const cLootItem& item : mInventory.GetItems())
        ASSERT_TRUE(mModel->AddItem(item, false));
    TreeLayout layout;
    for (uint32_t id : LootPalettePanel::kListenedWindows)
        layout.mRoot.Add(id);
    LootPalettePanel panel(&mLayouts, nullptr);
    panel.Attach(mModel, &layout);
    for (uint32_t id : LootPalettePanel::kListenedWindows)
        EXPECT_EQ(layout.mRoot.At(id)->mProcedures, (std::vector<IUIWinProc*>{&panel})) << id;
    sUIMessage click;
    click.mType = LootPalettePanel::kClick;
    click.mControl = LootPalettePanel::kSortByItem;
    // False lets the click go on to other procedures, although the sort has been done.
    EXPECT_FALSE(panel.HandleUIMessage(nullptr, click));
    // By the item words, as the model's mode 1: (1, 0), (0, 9), (0, 5) in both categories.
    for (uint32_t c = 0; c < 2; ++c)
    {
        const LootPalettePage* page = mModel->GetLootCategory(c)->GetLootPage(0);
        ASSERT_EQ(page->GetItemCount(), 3u);
        // The larger first word leads, and a tie goes to the larger second word. For claws that is
        // 3, 5, 1; the horns have the same order one id higher, hence + c.
        EXPECT_EQ(page->GetItem(0)->mItemId, 3u + c) << c;
        EXPECT_EQ(page->GetItem(1)->mItemId, 5u + c) << c;
        EXPECT_EQ(page->GetItem(2)->mItemId, 1u + c) << c;
    }
    panel.Detach();
    // Detach takes the panel out of the windows' procedures, so no window keeps a pointer to it
    // once it is gone.
    EXPECT_TRUE(layout.mRoot.At(LootPalettePanel::kSortByItem)->mProcedures.empty());
}

} // namespace

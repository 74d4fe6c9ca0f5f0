/*
 * Builds a palette panel from fake layouts, widgets and a category catalogue, then checks its
 * placing of windows, page and category selection, tabs, paint picking, preview and sub-palettes.
 * A test fills the palette, the catalogue and the window areas first and calls Show last, since
 * Init works from what is there. Input then arrives as UI messages or as editor messages, and
 * results are read from windows, page entries and the page changes that were sent. The paint
 * fixtures call Show at the end of their own SetUp.
 */
#include "editor/ui/PalettePanel.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/LocalizedAssetString.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteLayoutPage.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/PaletteServices.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "editor/ui/SubPaletteSelector.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakePaletteWidgets.h"
#include "editor/ui/tests/FakeSwatchLayer.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace EditorUITest;

namespace {

constexpr uint32_t kPanelLayout = 0x89845152u;
constexpr uint32_t kButtonLayoutBase = 0x7000u;
constexpr uint32_t kPaintGroup = 0x406A0200u;
constexpr uint32_t kPageGroup = 0x12345678u;
constexpr uint32_t kItemListGroup = 0x40346D78u;

class FakeCatalogue final : public IEditorCategoryCatalogue
{
public:
    // The answer points into the map, whose records keep their address while others are added. An
    // unknown id gives null.
    const EditorCategoryRecord* FindCategory(uint32_t id) const override
    {
        const auto it = mRecords.find(id);
        return it == mRecords.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, EditorCategoryRecord> mRecords;
};

class PageChanges final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // The message carries the panel at index 0, the new page index at 1 and the old one at 2.
        // A message of another class is not recorded.
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
            mSeen.push_back({basic->GetPointer(0), basic->GetInt32(1), basic->GetInt32(2)});
        return false;
    }
    struct Seen
    {
        void* mPanel;
        int32_t mNew;
        int32_t mOld;
    };
    std::vector<Seen> mSeen;
};

class PalettePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpPaletteWidgets = &mWidgets;
        SetEditorCategoryCatalogue(&mCatalogue);
        mPalette->AddRef();
        mContext->AddRef();
        mParent.mArea[2] = 300;
        mParent.mArea[3] = 580;
        // Areas are left, top, right, bottom. The content's 50 to 400 is just a start: the panel
        // places it anew, and the tests check where it ends up.
        auto& panel = mLayouts.mWindowsOf[kPanelLayout];
        panel[cPalettePanel::kRoot] = {0, 0, 300, 580};
        panel[cPalettePanel::kPageTabs] = {0, 500, 300, 520};
        panel[cPalettePanel::kContent] = {0, 50, 300, 400};
        panel[cPalettePanel::kFrame] = {0, 0, 300, 580};
        panel[cPalettePanel::kStripArea] = {0, 0, 300, 40};
        mServer->AddHandler(&mChanges, kMsgPalettePageChanged);
        // Button windows are controls with a drawable.
        mLayouts.mHook = [this](uint32_t id, FakeWindow& window) {
            if (id != cPalettePanel::kButtonWindow)
                return;
            // One control is added for each button window as it is made, so mControls[i] belongs
            // to category button i. They are held by pointer so that their addresses stay the same
            // while the vector grows.
            mControls.push_back(std::make_unique<FakeControl>());
            window.mInterfaces[kWindowControlInterface] = static_cast<IWindowControl*>(mControls.back().get());
            // All buttons share the one drawable.
            window.mInterfaces[kUIButtonDrawableInterface] = static_cast<IUIButtonDrawable*>(&mDrawable);
        };
    }
    void TearDown() override
    {
        // The panel goes first, while its palette and context are still held. A few tests shut it
        // down themselves, so Shutdown has to bear a second call.
        if (mPanel)
        {
            mPanel->Shutdown();
            mPanel->Release();
        }
        mPalette->Release();
        mContext->Release();
        SetEditorCategoryCatalogue(nullptr);
    }
    cPalettePage* AddPage(int32_t category, uint32_t order)
    {
        // The test takes no reference of its own: the page lives as long as the palette holds it.
        auto* page = new cPalettePage;
        page->mCategory = category;
        page->mPageOrder = order;
        mPalette->AddPage(page);
        return page;
    }
    // Categories 10.. in catalogue order, a page each, and a strip row of the given width
    // whose buttons are 60 x 40.
    void Categories(int count, float rowWidth, Area firstButton = {0, 0, 60, 40})
    {
        auto& strip = mLayouts.mWindowsOf[cPalettePanel::kStripLayout];
        strip[cPalettePanel::kStripRoot] = {0, 0, 300, 48};
        strip[cPalettePanel::kButtonRow] = {0, 0, rowWidth, 48};
        strip[cPalettePanel::kPreviousButton] = {0, 0, 10, 10};
        strip[cPalettePanel::kNextButton] = {0, 0, 10, 10};
        for (int i = 0; i < count; ++i)
        {
            EditorCategoryRecord record;
            record.mCategoryId = uint32_t(10 + i);
            record.mOrder = i;
            // Each category has a layout of its own, which lets the area of the first button
            // differ from the others. The panel takes the button size for the whole row from that
            // first one.
            record.mButtonLayoutId = kButtonLayoutBase + uint32_t(i);
            mCatalogue.mRecords[record.mCategoryId] = record;
            mLayouts.mWindowsOf[record.mButtonLayoutId][cPalettePanel::kButtonWindow] =
                i == 0 ? firstButton : Area{0, 0, 60, 40};
        }
        for (int i = 0; i < count; ++i)
            AddPage(10 + i, uint32_t(i));
    }
    void Show()
    {
        // Pages, categories and window areas have to be set before this call. TearDown shuts down
        // and releases just this one panel, so a test calls it once.
        mPanel = new cPalettePanel;
        mPanel->AddRef();
        mPanel->Init(mPalette, &mParent, mContext);
    }
    // Usable only after Show with categories, because the strip's layout has to be loaded by then.
    FakeWindow* Strip(uint32_t id) { return mLayouts.Loaded(cPalettePanel::kStripLayout)->Window(id); }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    KeyedLayouts mLayouts;
    FakeSwatchLayer mLayer;
    FakeWidgets mWidgets;
    FakeCatalogue mCatalogue;
    PageChanges mChanges;
    std::vector<std::unique_ptr<FakeControl>> mControls;
    FakeDrawable mDrawable;
    FakeWindow mParent;
    cPalette* mPalette = new cPalette;
    cPalettePanelContext* mContext = new cPalettePanelContext;
    cPalettePanel* mPanel = nullptr;
};

} // namespace

TEST_F(PalettePanelTest, OnePageWithoutAlwaysShownTabsHidesThemAndTheContentReachesTheFrame)
{
    AddPage(0, 0);
    Show();
    // Bit 0 of the flags is the shown state, here and in the tests below.
    EXPECT_EQ(mPanel->GetWindow(cPalettePanel::kPageTabs)->GetWindowFlags() & 1u, 0u);
    // No strip: top 5; no tabs shown: the frame's height 580 - 5.
    EXPECT_EQ(AreaOf(mPanel->GetWindow(cPalettePanel::kContent)), (Area{0, 5, 300, 575}));
    // Init leaves the root hidden; SetVisible is what shows a panel.
    EXPECT_EQ(mPanel->GetWindow(cPalettePanel::kRoot)->GetWindowFlags() & 1u, 0u);
}

// A panel whose window stands 40 down the screen keeps the content's places in its own frame:
// 5 below its top and the frame's height less 5.
TEST_F(PalettePanelTest, APanelPlacedDownTheScreenKeepsItsContentInsideIt)
{
    // Takes the place of SetUp's hook, which is not needed without category buttons. A panel that
    // mixed screen places with its own would put the content's top somewhere other than 5.
    mLayouts.mHook = [](uint32_t, FakeWindow& window) { window.mScreenDown = 40.0f; };
    AddPage(0, 0);
    Show();
    EXPECT_EQ(AreaOf(mPanel->GetWindow(cPalettePanel::kContent)), (Area{0, 5, 300, 575}));
}

TEST_F(PalettePanelTest, TwoPagesShowTheTabsAndTheContentEndsAboveThem)
{
    AddPage(0, 0);
    AddPage(0, 1);
    Show();
    EXPECT_EQ(mPanel->GetWindow(cPalettePanel::kPageTabs)->GetWindowFlags() & 1u, 1u);
    // The tabs begin at 500 and the content stops 5 above them, at 495.
    EXPECT_EQ(AreaOf(mPanel->GetWindow(cPalettePanel::kContent)), (Area{0, 5, 300, 495}));
}

TEST_F(PalettePanelTest, ARowOf300TakesFourButtonsOf60AndSevenCategoriesMakeTwoButtonPages)
{
    // Seven buttons at four to a page give 0 to 3 on the first page and 4 to 6 on the second.
    Categories(7, 300);
    Show();
    const auto& buttons = mPanel->GetCategoryButtons();
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(mPanel->GetButtonsPerPage(), 4); // (300 - 3) / 63
    // gap (300 - 4 x 60) / 5 = 12; top (48 - 40) / 2 = 4; button 5 is the second of its page.
    EXPECT_EQ(AreaOf(buttons[0]), (Area{12, 4, 72, 44}));
    EXPECT_EQ(AreaOf(buttons[5]), (Area{84, 4, 144, 44}));
    EXPECT_EQ(mPanel->GetButtonPage(), 0);
    // The first button page offers next but not previous, and the last page has no next shown.
    EXPECT_EQ(Strip(cPalettePanel::kNextButton)->mFlags & 1u, 1u);
    EXPECT_EQ(Strip(cPalettePanel::kPreviousButton)->mFlags & 1u, 0u);
    EXPECT_EQ(static_cast<FakeWindow*>(buttons[3])->mFlags & 1u, 1u);
    EXPECT_EQ(static_cast<FakeWindow*>(buttons[4])->mFlags & 1u, 0u);
    // A button's command is its category id, 10 + 2 for the third. This is why a click with
    // control 15 below chooses category 15.
    EXPECT_EQ(mControls[2]->mCommand, 12u);
    EXPECT_EQ(mControls[0]->mFlags & 4u, 4u); // the first page's category is selected

    sUIMessage next;
    next.mType = cPalettePanel::kClick;
    next.mControl = cPalettePanel::kNextButton;
    EXPECT_TRUE(mPanel->HandleUIMessage(nullptr, next));
    EXPECT_EQ(mPanel->GetButtonPage(), 1);
    EXPECT_EQ(static_cast<FakeWindow*>(buttons[4])->mFlags & 1u, 1u);
    EXPECT_EQ(Strip(cPalettePanel::kNextButton)->mFlags & 1u, 0u);
    mPanel->HandleUIMessage(nullptr, next); // the last page's next shows the first
    EXPECT_EQ(mPanel->GetButtonPage(), 0);

    sUIMessage category;
    category.mType = cPalettePanel::kClick;
    category.mControl = 15;
    mPanel->HandleUIMessage(nullptr, category);
    EXPECT_EQ(mPanel->GetCurrentCategory(), 15u);
    // Category 15 is the sixth, index 5, and 5 / 4 puts it on button page 1, so the strip turns to
    // that page as well.
    EXPECT_EQ(mPanel->GetSelectedIndex(), 5);
    EXPECT_EQ(mPanel->GetButtonPage(), 1);
    EXPECT_EQ(mControls[0]->mFlags & 4u, 0u);
    EXPECT_EQ(mControls[5]->mFlags & 4u, 4u);
}

TEST_F(PalettePanelTest, ACategoryButtonShowsItsNameAsATooltipCentredBelowIt)
{
    cLocalizedAssetString name;
    name.SetText(u"Mouths", false);
    Categories(2, 300);
    // Set after Categories, which writes the records anew, and before Show, which reads them.
    mCatalogue.mRecords[10].mpName = &name;
    Show();
    const auto& buttons = mPanel->GetCategoryButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const auto* named = static_cast<FakeWindow*>(buttons[0]);
    EXPECT_EQ(named->mTooltip, u"Mouths");
    EXPECT_EQ(named->mTooltipPlace.mPlacement, 1u);
    EXPECT_EQ(named->mTooltipPlace.mOffsetX, 0.0f);
    EXPECT_EQ(named->mTooltipPlace.mOffsetY, 10.0f);
    EXPECT_EQ(static_cast<FakeWindow*>(buttons[1])->mTooltip, u""); // no name, no tooltip
}

TEST_F(PalettePanelTest, ARowTooNarrowForFourGivesFourQuarterWidthButtons)
{
    Categories(5, 100);
    Show();
    const auto& buttons = mPanel->GetCategoryButtons();
    ASSERT_EQ(buttons.size(), 5u);
    // (100 - 3) / 63 lets only one whole button in, fewer than the least number of four, so the
    // row is split into four instead: 100 / 4 = 25 each.
    EXPECT_EQ(mPanel->GetButtonsPerPage(), 4);
    // Width 25, height 25 x 40 / 60; no gap left.
    const Area first = AreaOf(buttons[1]);
    EXPECT_FLOAT_EQ(first[2] - first[0], 25.0f);
    EXPECT_NEAR(first[3] - first[1], 50.0f / 3.0f, 1e-4);
    // With no gap between them the second button begins where the first ends, at 25.
    EXPECT_FLOAT_EQ(first[0], 25.0f);
}

TEST_F(PalettePanelTest, AFirstButtonWithoutASizeLeavesTheButtonsWhereTheyAre)
{
    Categories(3, 300, {0, 0, 0, 0});
    Show();
    const auto& buttons = mPanel->GetCategoryButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // There is no width to divide the row by, so six per page are taken and no button is moved or
    // resized.
    EXPECT_EQ(mPanel->GetButtonsPerPage(), 6);
    EXPECT_EQ(AreaOf(buttons[0]), (Area{0, 0, 0, 0}));
    EXPECT_EQ(AreaOf(buttons[1]), (Area{0, 0, 60, 40}));
}

TEST_F(PalettePanelTest, CyclingFromTheLastPageWrapsToTheFirstEnabledAndTellsTheChange)
{
    for (uint32_t i = 0; i < 3; ++i)
        AddPage(0, i);
    Show();
    mPanel->SetPageEnabled(0, false);
    ASSERT_TRUE(mPanel->SelectPage(2));
    // Choosing the page already shown is refused, and so is choosing a disabled one.
    EXPECT_FALSE(mPanel->SelectPage(2));
    EXPECT_FALSE(mPanel->SelectPage(0));
    // Showing the panel and selecting page 2 may have sent changes already; clearing them leaves
    // the cycle's own to be counted.
    mChanges.mSeen.clear();
    // One step on from page 2 wraps to 0, which is disabled, so the cycle goes on to 1.
    ASSERT_TRUE(mPanel->CyclePage(1));
    EXPECT_EQ(mPanel->GetSelectedIndex(), 1);
    ASSERT_EQ(mChanges.mSeen.size(), 1u);
    EXPECT_EQ(mChanges.mSeen[0].mPanel, static_cast<void*>(mPanel));
    EXPECT_EQ(mChanges.mSeen[0].mNew, 1);
    EXPECT_EQ(mChanges.mSeen[0].mOld, 2);
    EXPECT_TRUE(mPanel->GetPageEntries()[1].mShown);
    EXPECT_FALSE(mPanel->GetPageEntries()[2].mShown);
}

// Adds two colour pickers and a palette with a single paint. SetUp reads mColourList and
// mWithPreview and ends with Show, so a derived fixture has to set them in its constructor; a test
// body would be too late.
class PalettePanelPaintTest : public PalettePanelTest
{
protected:
    static void SetColour(cPropertyList* list, uint32_t id, std::array<float, 3> rgb)
    {
        ZoVariant colour;
        colour.Assign(kVariantTypeColorRGB, 0, rgb.data(), sizeof(float) * 3, 1);
        list->SetProperty(id, colour);
    }
    void SetUp() override
    {
        PalettePanelTest::SetUp();
        auto& panel = mLayouts.mWindowsOf[kPanelLayout];
        panel[cPalettePanel::kPickerWindow1] = {10, 400, 290, 440};
        panel[cPalettePanel::kPickerWindow2] = {10, 450, 290, 490};
        mPalette->mHasColourPickers = true;
        // A page with one paint item of two colours; the paint's list is its item list.
        cPropertyList* pageList = mProperties.Make(0x900, kPageGroup);
        // A grid of 2 x 1 for one paint: cell 0 holds it and cell 1 stays empty.
        SetInt32(pageList, 0x30A95517u, 2);
        SetInt32(pageList, 0x033A8EC2u, 1);
        cPropertyList* items = mProperties.Make(1, kItemListGroup);
        SetKey(items, 0x1F7D3CF3u, {0x900, 0, 0});
        SetKeys(items, 0xEEEAD734u, {{0x55, kListType, kPaintGroup}});
        cPropertyList* paint = mProperties.Make(0x55, kPaintGroup);
        if (mColourList)
        {
            // Black entries are passed over: the first other one is the paint's colour.
            SetKey(paint, 0x02196AD5u, {cPalettePanel::kKindColourListPaint, 0, 0});
            // Three colours of three floats. The black one comes first, so the paint's colour has
            // to be the second, {0.25, 0.75, 0.5}, and the white one after it is not reached.
            const float colours[9] = {0.0f, 0.0f, 0.0f, 0.25f, 0.75f, 0.5f, 1.0f, 1.0f, 1.0f};
            ZoVariant array;
            array.Assign(kVariantTypeColorRGB, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, colours,
                         sizeof(float) * 3, 3);
            paint->SetProperty(cPalettePanel::kPropertyColourList, array);
        }
        else
        {
            SetKey(paint, 0x02196AD5u, {cPalettePanel::kKindTwoColourPaint, 0, 0});
            SetColour(paint, cPalettePanel::kPropertyColourA, {0.5f, 0.25f, 0.0f});
            SetColour(paint, cPalettePanel::kPropertyColourB, {0.0f, 0.5f, 1.0f});
        }
        auto* page = new cPalettePage;
        // The test holds the page while loading it and until the palette has it; after the release
        // the palette alone keeps it alive.
        page->AddRef();
        EXPECT_TRUE(page->Load({0x900, kListType, kPageGroup}, 0x77));
        mPalette->AddPage(page);
        page->Release();
        if (mWithPreview)
        {
            // The preview creature's list names the model it shows.
            mLayouts.mWindowsOf[kPanelLayout][cPalettePanel::kPreviewWindow] = {200, 10, 290, 100};
            SetKey(mProperties.Make(0xEF4519FFu, 0x40606000u), 0x13C6A371u, {0x6E76B39Au, 0, 0x40626200u});
            // The manager has to be set before Show, during which the panel makes its preview
            // swatch.
            mSwatches = new cSwatchManager;
            mSwatches->AddRef();
            SetSwatchManager(mSwatches);
        }
        Show();
    }
    void TearDown() override
    {
        // The panel is taken down first, since its preview swatch still belongs to the manager
        // that is shut down below.
        PalettePanelTest::TearDown();
        if (mSwatches)
        {
            SetSwatchManager(nullptr);
            mSwatches->Shutdown();
            mSwatches->Release();
        }
    }
    void Pick(FakePicker& picker, uint32_t defaultChoice, uint32_t argb)
    {
        // The picker's address tells the panel which of the two colours is meant. defaultChoice is
        // 1 for a press on the default choice and 0 for any other colour.
        SendEditorMessageNow(kMsgColourPicked, new cColourPickedMessage(&picker, defaultChoice, argb));
    }
    void Activate()
    {
        cPaletteItemRecord* item = mPalette->GetPage(0)->GetCell(0);
        // Goes through the message server, as an activation from the palette would, and not to the
        // panel directly.
        SendEditorMessageNow(cPalettePanel::kMsgItemActivated, new cPaletteActivationMessage(-1, {}, item));
    }
    void Selection(uint32_t& id, Area& one, Area& two)
    {
        // GetPaintSelection fills plain float arrays; they are copied into Areas so that a test
        // can compare a colour in one step.
        float a[3];
        float b[3];
        mPanel->GetPaintSelection(id, a, b);
        one = Area(a, a + 3);
        two = Area(b, b + 3);
    }

    ListingPropertyManager mProperties;
    bool mColourList = false;
    bool mWithPreview = false;
    cSwatchManager* mSwatches = nullptr;
};

class PalettePanelPreviewPaintTest : public PalettePanelPaintTest
{
protected:
    PalettePanelPreviewPaintTest() { mWithPreview = true; }
    // The preview swatch shown and brought to its model.
    FakeModel* ShowPreview()
    {
        mPanel->SetVisible(true);
        // Null unless the panel was shown with a preview window and a manager, which mWithPreview
        // provides.
        cSwatchItem* preview = mPanel->GetPreviewSwatch();
        preview->SetForcedActive(true);
        preview->Update(16);
        return static_cast<FakeModel*>(preview->GetModel());
    }
    static Area ColourOf(const FakeModel& model) { return Area(model.mColour, model.mColour + 4); }
};

class PalettePanelColourListPaintTest : public PalettePanelPaintTest
{
protected:
    PalettePanelColourListPaintTest() { mColourList = true; }
};

TEST_F(PalettePanelPaintTest, AHandPickedColourStaysWhenAPaintIsPickedButItsPickerMoves)
{
    FakePicker& one = mWidgets.mPickers[0];
    ASSERT_EQ(mWidgets.mPickersMade, 2);
    EXPECT_EQ(one.mSetup, (std::vector<uint32_t>{0x2AB48ADDu, 0xFFFFFFFFu}));
    EXPECT_TRUE(mPanel->GetColour1FollowsPaint());
    // Choice 0 is a colour picked by hand, which ends colour 1's following of the paint.
    // 0xFF336699 becomes 0x33, 0x66 and 0x99, each over 255; the alpha has no place in the three
    // floats.
    Pick(one, 0, 0xFF336699u);
    EXPECT_FALSE(mPanel->GetColour1FollowsPaint());
    uint32_t id = 0;
    Area c1;
    Area c2;
    Selection(id, c1, c2);
    EXPECT_EQ(c1, (Area{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f}));

    // Drops the choices from the setup, so that front() below is what the activation itself put
    // in.
    one.mChoices.clear();
    Activate();
    Selection(id, c1, c2);
    EXPECT_EQ(id, 0x55u);
    EXPECT_EQ(c1, (Area{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f}));
    // Each colour follows the paint on its own: colour 2 was not touched by hand and takes the
    // paint's second colour.
    EXPECT_EQ(c2, (Area{0.0f, 0.5f, 1.0f}));
    ASSERT_FALSE(one.mChoices.empty());
    // Picker one is still given the paint's own first colour, although the selection keeps the one
    // picked by hand.
    EXPECT_EQ(one.mChoices.front(), (Area{0.5f, 0.25f, 0.0f}));

    Pick(one, 1, 0xFF000000u); // the default choice follows the paint again
    EXPECT_TRUE(mPanel->GetColour1FollowsPaint());
}

// The item picked last is the one of the paint id in the palette's page cells; before a pick
// there is none.
TEST_F(PalettePanelPaintTest, ThePickedItemIsTheCellsItemOfThePaintPickedLast)
{
    EXPECT_EQ(mPanel->GetPickedItem(), nullptr);
    Activate();
    cPaletteItemRecord* picked = mPanel->GetPickedItem();
    ASSERT_NE(picked, nullptr);
    // The very record of the cell is answered, not an equal copy.
    EXPECT_EQ(picked, mPalette->GetPage(0)->GetCell(0));
    EXPECT_EQ(picked->GetItemKey().mInstance, 0x55u);
}

// The default choice stands for the paint's own colour: picking a paint gives each picker's
// default choice that paint's colour, which is what it shows and what a press on it sends.
TEST_F(PalettePanelPaintTest, APickedPaintGivesEachPickersDefaultChoiceItsColour)
{
    FakePicker& one = mWidgets.mPickers[0];
    FakePicker& two = mWidgets.mPickers[1];
    ASSERT_EQ(mWidgets.mPickersMade, 2);
    Activate();
    EXPECT_EQ(one.mColour, (Area{0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(two.mColour, (Area{0.0f, 0.5f, 1.0f}));
}

TEST_F(PalettePanelColourListPaintTest, APickedPaintOfAColourListGivesPickerOneItsFirstColourNotBlack)
{
    FakePicker& one = mWidgets.mPickers[0];
    FakePicker& two = mWidgets.mPickers[1];
    ASSERT_EQ(mWidgets.mPickersMade, 2);
    Activate();
    EXPECT_EQ(one.mColour, (Area{0.25f, 0.75f, 0.5f}));
    EXPECT_TRUE(two.mColour.empty()) << "a colour list names no second colour";
    uint32_t id = 0;
    Area c1;
    Area c2;
    Selection(id, c1, c2);
    // The selection agrees with the picker: the black entry is passed over here too.
    EXPECT_EQ(c1, (Area{0.25f, 0.75f, 0.5f}));
}

TEST_F(PalettePanelPaintTest, SetPaintSelectionKeepsAColourGivenAsMinusOnes)
{
    const float keep[3] = {-1, -1, -1};
    const float red[3] = {1, 0, 0};
    const float green[3] = {0, 1, 0};
    mPanel->SetPaintSelection(0x77, red, green);
    // Id 0 keeps the id in the same way as the minus ones keep a colour. The paint stays 0x77 and
    // colour 1 stays red, while colour 2 turns from green to red.
    mPanel->SetPaintSelection(0, keep, red);
    uint32_t id = 0;
    Area c1;
    Area c2;
    Selection(id, c1, c2);
    EXPECT_EQ(id, 0x77u);
    EXPECT_EQ(c1, (Area{1, 0, 0}));
    EXPECT_EQ(c2, (Area{1, 0, 0}));
}

TEST_F(PalettePanelTest, APreviewWindowGetsAHiddenSwatchOfThePreviewCreatureThatFollowsThePanel)
{
    // The window and the manager both have to be in place before Show, because the swatch is made
    // there.
    mLayouts.mWindowsOf[kPanelLayout][cPalettePanel::kPreviewWindow] = {200, 10, 290, 100};
    auto* manager = new cSwatchManager;
    manager->AddRef();
    SetSwatchManager(manager);
    // Clears the global manager even if an ASSERT ends the test early, so that later tests do not
    // find it.
    const Zo::Test::tOnScopeEnd restoreSwatches{[&] { SetSwatchManager(nullptr); }};
    Show();
    cSwatchItem* preview = mPanel->GetPreviewSwatch();
    ASSERT_NE(preview, nullptr);
    const Zo::ResourceKey key = preview->GetItemKey();
    EXPECT_EQ(key.mInstance, 0xEF4519FFu);
    EXPECT_EQ(key.mType, 0x00B1B104u);
    EXPECT_EQ(key.mGroup, 0x40606000u);
    EXPECT_EQ(preview->GetCameraSetupId(), 0x2D03CED2u);
    EXPECT_FALSE(preview->IsVisible());
    mPanel->SetVisible(true);
    EXPECT_TRUE(preview->IsVisible());
    mPanel->SetVisible(false);
    EXPECT_FALSE(preview->IsVisible());

    // This extra reference keeps the swatch alive past Shutdown, so its count can still be read.
    preview->AddRef();
    const int32_t held = preview->GetRefCount();
    mPanel->Shutdown();
    EXPECT_EQ(mPanel->GetPreviewSwatch(), nullptr);
    EXPECT_LT(preview->GetRefCount(), held); // let go by the panel and the manager
    preview->Release();
    manager->Shutdown();
    manager->Release();
}

// The page tabs window 300 wide holds one tab per page, 150 each: a left press at x 200 is on
// the second tab and shows its page, one at x 20 the first again; another button, or a press
// past the window's right edge, changes nothing.
TEST_F(PalettePanelTest, EachPageHasATabInTheFillOfItsStateAndADisabledPagesTabTakesNoPress)
{
    for (uint32_t order = 0; order < 3; ++order)
        AddPage(0, order);
    Show();
    FakeWindow* tabs = mLayouts.Loaded(kPanelLayout)->Window(cPalettePanel::kPageTabs);
    std::vector<FakeWindow*> shown;
    // The layer keeps the windows it made; those with the tabs window as parent are the page tabs.
    for (const auto& made : mLayer.mMade)
        if (made->mpParent == tabs)
            shown.push_back(made.get());
    ASSERT_EQ(shown.size(), 3u);
    // The tabs window is 300 x 20: thirds of 100, each inset by 2.
    const Area places[] = {{2, 2, 98, 18}, {102, 2, 198, 18}, {202, 2, 298, 18}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(AreaOf(shown[i]), places[i]) << i;
        // Flag 0x10 lets a press fall through to the tabs window, whose procedure works out the
        // page from x. Without it the tab windows would take the press themselves.
        EXPECT_NE(shown[i]->mFlags & 0x10u, 0u) << "tab " << i << " lets presses through";
    }
    const auto fills = [&] {
        std::vector<uint32_t> out;
        // The last fill is the one in force; 0 stands for a tab that was never filled.
        for (FakeWindow* tab : shown)
            out.push_back(tab->mFillColours.empty() ? 0u : tab->mFillColours.back());
        return out;
    };
    constexpr uint32_t kSelected = 0xFF6C7C96u, kOther = 0xFF2A303Cu, kDisabled = 0xFF1A1C20u;
    EXPECT_EQ(fills(), (std::vector<uint32_t>{kSelected, kOther, kOther}));

    mPanel->SetPageEnabled(2, false);
    mPanel->Update(0.0f);
    EXPECT_EQ(fills(), (std::vector<uint32_t>{kSelected, kOther, kDisabled}));

    // The panel's procedure on the tabs window, called directly as the window system would do for
    // a press.
    IUIWinProc* procedure = tabs->mProcedures[0];
    const auto press = [&](float x) {
        sUIMessage message;
        message.mpWindow = tabs;
        message.mType = 6;
        message.mButton = 1000;
        message.mX = x;
        message.mY = 10.0f;
        return procedure->HandleUIMessage(tabs, message);
    };
    mChanges.mSeen.clear();
    // With tabs of 100 each, x 250 lies on the third, index 2, whose page is disabled.
    EXPECT_FALSE(press(250.0f)) << "the disabled page's tab takes no press";
    EXPECT_EQ(mPanel->GetSelectedIndex(), 0);
    EXPECT_TRUE(mChanges.mSeen.empty());
    EXPECT_TRUE(press(150.0f));
    EXPECT_EQ(mPanel->GetSelectedIndex(), 1);
    // A press on a tab refreshes the fills at once, with no Update in between.
    EXPECT_EQ(fills(), (std::vector<uint32_t>{kOther, kSelected, kDisabled}));
    // A page chosen another way moves the selected fill at the next update.
    ASSERT_TRUE(mPanel->SelectPage(0));
    mPanel->Update(0.0f);
    EXPECT_EQ(fills(), (std::vector<uint32_t>{kSelected, kOther, kDisabled}));

    mPanel->Shutdown();
    // The fake layer still holds these windows, so their counts can be read after the panel has
    // let go.
    for (FakeWindow* tab : shown)
        EXPECT_EQ(tab->mRefs, 0) << "the tabs' windows are given back";
}

TEST_F(PalettePanelTest, ALeftPressOnAPageTabShowsThatPage)
{
    AddPage(0, 0);
    AddPage(0, 1);
    Show();
    FakeWindow* tabs = mLayouts.Loaded(kPanelLayout)->Window(cPalettePanel::kPageTabs);
    // Exactly one procedure is expected, and the calls below go to it.
    ASSERT_EQ(tabs->mProcedures.size(), 1u);
    IUIWinProc* procedure = tabs->mProcedures[0];
    const auto press = [&](float x, uint32_t button) {
        sUIMessage message;
        message.mpWindow = tabs;
        message.mType = 6;
        message.mButton = button;
        message.mX = x;
        message.mY = 10.0f;
        return procedure->HandleUIMessage(tabs, message);
    };
    mChanges.mSeen.clear();

    // Button 1001 is not the left one, and x 300 is already outside, as the tabs cover 0 up to but
    // not including 300.
    EXPECT_FALSE(press(200.0f, 1001));
    EXPECT_FALSE(press(300.0f, 1000));
    EXPECT_EQ(mPanel->GetSelectedIndex(), 0);

    // Two tabs of 150 each: x 200 falls on index 1, and x 20 below on index 0.
    EXPECT_TRUE(press(200.0f, 1000));
    EXPECT_EQ(mPanel->GetSelectedIndex(), 1);
    EXPECT_FALSE(mPanel->GetPageEntries()[0].mShown);
    EXPECT_TRUE(mPanel->GetPageEntries()[1].mShown);
    ASSERT_EQ(mChanges.mSeen.size(), 1u);
    EXPECT_EQ(mChanges.mSeen[0].mNew, 1);
    EXPECT_EQ(mChanges.mSeen[0].mOld, 0);

    EXPECT_TRUE(press(20.0f, 1000));
    EXPECT_EQ(mPanel->GetSelectedIndex(), 0);
    EXPECT_TRUE(mPanel->GetPageEntries()[0].mShown);
    EXPECT_FALSE(mPanel->GetPageEntries()[1].mShown);

    mPanel->Shutdown();
    // The procedure has to leave the window with the panel, or a later press would call into a
    // panel that is gone.
    EXPECT_TRUE(tabs->mProcedures.empty());
}

// The paint palette's preview creature repaints in what is picked: its model is drawn in its
// colour (flag 0x2, with 0x8 and the painter's setting 7), in the paint's first colour while
// colour 1 follows the paint, else in the colour picked by hand; a model the swatch shows
// after the pick is painted by the panel's next frame.
TEST_F(PalettePanelPreviewPaintTest, ThePreviewCreatureIsPaintedInThePaintOrTheColourPicked)
{
    // The paint is picked before the swatch has a model, so the colour cannot be applied yet and
    // has to wait for the Update below.
    Activate();
    FakeModel* model = ShowPreview();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mKey.mInstance, 0x6E76B39Au);
    EXPECT_EQ(model->mKey.mGroup, 0x40626200u);
    mPanel->Update(0.016f);
    // The mask 0xA covers both flags, 0x2 and 0x8, and both must be set.
    EXPECT_EQ(model->mFlags & 0xAu, 0xAu);
    EXPECT_EQ(model->mPainterSetting, 7);
    EXPECT_EQ(ColourOf(*model), (Area{0.5f, 0.25f, 0.0f, 1.0f}));

    // Now the model is there, so a pick shows on it at once, without another Update.
    FakePicker& one = mWidgets.mPickers[0];
    Pick(one, 0, 0xFF336699u);
    EXPECT_EQ(ColourOf(*model), (Area{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}));
    // The second colour does not show on a creature drawn in one colour.
    Pick(mWidgets.mPickers[1], 0, 0xFFFF0000u);
    EXPECT_EQ(ColourOf(*model), (Area{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}));
    // The default choice gives the paint's colour back.
    Pick(one, 1, 0xFF804000u);
    // The model takes the colour the message carries: 0x80 / 255 is about 0.502, not exactly the
    // 0.5 in the paint's list.
    EXPECT_EQ(ColourOf(*model), (Area{0x80 / 255.0f, 0x40 / 255.0f, 0.0f, 1.0f}));
}

TEST_F(PalettePanelPreviewPaintTest, WithoutAPaintPickedThePreviewCreatureIsWhite)
{
    FakeModel* model = ShowPreview();
    ASSERT_NE(model, nullptr);
    // Red and alpha are spoilt on purpose, so white and opaque can only come from the Update and
    // not from the model's starting values.
    model->mColour[0] = 0.0f;
    model->mColour[3] = 0.25f; // drawn opaque all the same
    mPanel->Update(0.016f);
    EXPECT_EQ(ColourOf(*model), (Area{1.0f, 1.0f, 1.0f, 1.0f}));
}

// A palette with a sub-palette and a selector window 300 wide: the selector holds a nested
// panel of the sub-palette (its root on the panel's root) and two tabs of 150, the palette's
// own pages and the sub-palette. A left press at x 200 chooses the sub-palette: its panel shows
// where the panel's own page was (that page's view hidden) and answers the paint state; one
// at x 20 brings the own page back.
TEST_F(PalettePanelTest, TheSubPaletteSelectorsTabsChooseBetweenThePalettesOwnPagesAndItsSubPalette)
{
    AddPage(0, 0);
    auto* sub = new cPalette;
    sub->AddRef();
    sub->mKey = {0x4A0B0003u, 0, 0x406B7000u};
    auto* page = new cPalettePage;
    sub->AddPage(page);
    mPalette->AddSubPalette(sub);
    // The palette holds the sub-palette now, so the pointer stays good for the comparison with the
    // nested panel's palette.
    sub->Release();
    // Needed before Show, because the selector is made together with the panel.
    mLayouts.mWindowsOf[kPanelLayout][cPalettePanel::kSubPaletteWindow] = {0, 540, 300, 560};
    Show();
    auto* selector = dynamic_cast<cSubPaletteSelector*>(mPanel->GetSubPaletteSelector());
    ASSERT_NE(selector, nullptr);
    // One nested panel but two tabs: the first tab stands for the palette's own pages, which have
    // no nested panel.
    ASSERT_EQ(selector->GetPanelCount(), 1);
    cPalettePanel* nested = selector->GetPanel(0);
    EXPECT_EQ(nested->GetPalette(), sub);
    EXPECT_EQ(nested->GetWindow(cPalettePanel::kRoot)->GetWindowFlags() & 1u, 0u) << "hidden until chosen";
    EXPECT_EQ(selector->GetTabCount(), 2u);
    // Null means that the palette's own pages are chosen.
    EXPECT_EQ(selector->GetCurrentPanel(), nullptr);

    sUIMessage press;
    press.mType = cPaletteTabStrip::kMouseDown;
    press.mButton = cPaletteTabStrip::kLeftButton + 1;
    // On the 300 wide selector each of the two tabs takes 150, so x 200 is the sub-palette's tab
    // and x 20 the own pages'.
    press.mX = 200;
    press.mY = 10;
    EXPECT_FALSE(selector->HandleUIMessage(nullptr, press)) << "only the left button chooses";
    press.mButton = cPaletteTabStrip::kLeftButton;
    EXPECT_TRUE(selector->HandleUIMessage(nullptr, press));
    EXPECT_EQ(selector->GetCurrentPanel(), nested);
    EXPECT_FALSE(mPanel->GetPageEntries()[0].mShown);
    EXPECT_EQ(nested->GetWindow(cPalettePanel::kRoot)->GetWindowFlags() & 1u, 1u);
    const float red[3] = {1, 0, 0};
    const float green[3] = {0, 1, 0};
    // Set on the nested panel and read back through the outer one, which passes the question on
    // while the sub-palette is chosen.
    nested->SetPaintSelection(0x99, red, green);
    uint32_t id = 0;
    float c1[3];
    float c2[3];
    mPanel->GetPaintSelection(id, c1, c2);
    EXPECT_EQ(id, 0x99u);

    press.mX = 20;
    EXPECT_TRUE(selector->HandleUIMessage(nullptr, press));
    EXPECT_EQ(selector->GetCurrentPanel(), nullptr);
    EXPECT_TRUE(mPanel->GetPageEntries()[0].mShown);
    EXPECT_EQ(nested->GetWindow(cPalettePanel::kRoot)->GetWindowFlags() & 1u, 0u);
    mPanel->GetPaintSelection(id, c1, c2);
    // The outer panel answers from its own state again. No paint was picked there, so the id is 0
    // and the nested panel's 0x99 has not leaked into it.
    EXPECT_EQ(id, 0u);
}


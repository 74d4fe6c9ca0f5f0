/*
 * Loads a palette page from property lists, shows it in a TestPage and checks the scale, which
 * item gets which kind of cell, and where the cells lie. Items writes the lists and loads mPage;
 * Show builds the view and runs Init, which fills it. A swatch kind becomes a swatch cell, other
 * known kinds become window procedures made by a class factory or by the page itself, and an
 * unknown kind gets nothing unless it names a custom class. What the page reads at Init, such as
 * mPageValue or the scale, must be set before Show. The last tests cover the rollover and the
 * mapping of kinds to classes.
 */
#include "editor/ui/PaletteLayoutPage.h"

#include "editor/ui/PaletteGroupItem.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/ItemStatusRecord.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/SwatchManager.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/PaletteSwatchCell.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

constexpr uint32_t kPageGroup = 0x12345678u;
// 0x12345678 & 0xFF00FF is 0x00340078, and with 0x40006D00 added in that gives 0x40346D78. If
// kPageGroup changes, this constant has to follow, or the page will not find its items.
constexpr uint32_t kItemListGroup = 0x40346D78u; // (page group & 0xFF00FF) | 0x40006D00
constexpr uint32_t kItemsGroup = 0x4070u;
constexpr uint32_t kPageId = 0x900;
constexpr uint32_t kColumnsId = 0x30A95517u;
constexpr uint32_t kRowsId = 0x033A8EC2u;
constexpr uint32_t kListPage = 0x1F7D3CF3u;
constexpr uint32_t kListKeys = 0xEEEAD734u;
constexpr uint32_t kKindProperty = 0x02196AD5u;
constexpr uint32_t kClassProperty = 0x6A1D4698u; // FNV-1 of "paletteitemuiclassid"
constexpr uint32_t kSwatchKind = 0xA2E50993u;
constexpr uint32_t kButtonKind = 0x0142462Au;
constexpr uint32_t kCustomClass = 0x00C0FFEEu;

// A concrete item procedure the class factory makes.
class MadeWinProc final : public cPaletteItemWinProc, public Zo::IClassObject
{
public:
    explicit MadeWinProc(uint32_t classId, int32_t argument) : mClassId(classId), mArgument(argument) {}
    int32_t AddRef() override { return cPaletteItemWinProc::AddRef(); }
    int32_t Release() override { return cPaletteItemWinProc::Release(); }
    void* AsInterface(uint32_t id) override { return Cast(id); }
    void OnPress() override {}
    void OnRelease() override {}
    uint32_t mClassId;
    int32_t mArgument;
};

class ItemClasses final : public Zo::IClassFactory
{
public:
    // Writes no more ids than the caller has room for and returns how many it wrote: a capacity of
    // 2 gives the button and toggle classes and the answer 2.
    uint32_t GetClassIds(uint32_t* ids, uint32_t capacity) override
    {
        const uint32_t all[] = {cPaletteLayoutPage::kClassButton, cPaletteLayoutPage::kClassToggle,
                                cPaletteLayoutPage::kClassGroup, kCustomClass};
        uint32_t n = 0;
        for (; n < 4 && n < capacity; ++n)
            ids[n] = all[n];
        return n;
    }
    // A null argument is noted as -1. mMade takes no reference, so its entries may be read only
    // while the view still holds the items.
    Zo::IClassObject* CreateObject(uint32_t classId, void* argument) override
    {
        auto* made = new MadeWinProc(classId, argument ? *static_cast<int32_t*>(argument) : -1);
        mMade.push_back(made);
        return made;
    }
    const char* GetClassName(uint32_t) override { return nullptr; }
    std::vector<MadeWinProc*> mMade;
};

// Reports a main window size the tests can set; it starts at the 800 x 600 against which the
// page's scale is measured.
class SizedLayouts final : public FakeLayouts
{
public:
    bool GetMainWindowSize(float& width, float& height) override
    {
        width = mWidth;
        height = mHeight;
        return true;
    }
    float mWidth = 800;
    float mHeight = 600;
};

class TestPage final : public cPaletteLayoutPage
{
public:
    // Counts the calls, so a test can see that the layout was announced once and not again on a
    // refill.
    void OnLayoutLoaded() override { ++mLoadedCalls; }
    int mLoadedCalls = 0;
};

class PaletteLayoutPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpLayouts = &mLayouts;
        // The former registry is kept and comes back in TearDown, as mRegistry dies with the
        // fixture.
        mPreviousRegistry = Zo::SetClassFactoryRegistry(&mRegistry);
        mRegistry.RegisterFactory(&mClasses, 0);
        mContainer = mLayouts.mLayout.Add(cPaletteLayoutPage::kContainer);
        // With left and top at 0 this makes a container of 400 x 200, the size the proportional
        // cell sums below rest on.
        mContainer->mArea[2] = 400;
        mContainer->mArea[3] = 200;
        // The member initialisers create page and context without a reference; the fixture takes
        // its own here and gives it back in TearDown.
        mPage->AddRef();
        mContext->AddRef();
        mPageList = mProperties.Make(kPageId, kPageGroup);
        SetInt32(mPageList, kColumnsId, 4);
        SetInt32(mPageList, kRowsId, 2);
    }
    void TearDown() override
    {
        // The view goes first, while the page and context it was given still exist. It is null
        // when a test made no view here or has already shut it down itself.
        if (mView)
        {
            mView->Shutdown();
            mView->Release();
        }
        mPage->Release();
        mContext->Release();
        mRegistry.UnregisterFactory(&mClasses);
        Zo::SetClassFactoryRegistry(mPreviousRegistry);
    }
    // Items of the given kinds (instances 1..n), with a custom class on the listed instances.
    void Items(const std::vector<uint32_t>& kinds, const std::vector<uint32_t>& custom = {})
    {
        // The list's own instance does not matter to the page; the derived group and the page key
        // set next tie the two together.
        cPropertyList* list = mProperties.Make(1, kItemListGroup);
        SetKey(list, kListPage, {kPageId, 0, 0});
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t i = 1; i <= kinds.size(); ++i)
        {
            // No columns or rows are written, so items take the cells in order: instance 1 lies in
            // cell 0, instance 2 in cell 1.
            keys.push_back({i, kListType, kItemsGroup});
            cPropertyList* item = mProperties.Make(i, kItemsGroup);
            // The kind is stored as the instance of a key, not as a plain number.
            SetKey(item, kKindProperty, {kinds[i - 1], 0, 0});
            if (std::find(custom.begin(), custom.end(), i) != custom.end())
                SetUInt32(item, kClassProperty, kCustomClass);
        }
        SetKeys(list, kListKeys, keys);
        // The second argument, 0x77, returns as the group of the item's picture key. A failure
        // here ends this helper but not the test that called it.
        ASSERT_TRUE(mPage->Load({kPageId, kListType, kPageGroup}, 0x77));
    }
    // A null context is allowed. The view's one reference belongs to the fixture, and TearDown
    // shuts the view down and releases it.
    void Show(cPalettePanelContext* context)
    {
        mView = new TestPage;
        mView->AddRef();
        mView->Init(mPage, &mParent, context, 0, 0);
    }

    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    SizedLayouts mLayouts;
    ListingPropertyManager mProperties;
    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mPreviousRegistry = nullptr;
    ItemClasses mClasses;
    FakeWindow* mContainer = nullptr;
    FakeWindow mParent;
    cPropertyList* mPageList = nullptr;
    cPalettePage* mPage = new cPalettePage;
    cPalettePanelContext* mContext = new cPalettePanelContext;
    TestPage* mView = nullptr;
};

} // namespace

TEST_F(PaletteLayoutPageTest, TheScaleComesFromTheContextUnlessItsSecondFloatIsUnset)
{
    struct Case
    {
        float mContext[2];
        float mScreen[2];
        float mExpected[2];
    };
    // Both cases use the same screen, so the context alone makes the difference. In the second
    // case 0.75 is set, and neither 1600 nor 900 has any effect.
    const Case cases[] = {
        {{2.0f, -1.0f}, {1600, 900}, {2.0f, 1.5f}}, // 1600 / 800, 900 / 600
        {{0.5f, 0.75f}, {1600, 900}, {0.5f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        mContext->mScale[0] = c.mContext[0];
        mContext->mScale[1] = c.mContext[1];
        mLayouts.mWidth = c.mScreen[0];
        mLayouts.mHeight = c.mScreen[1];
        // Each case needs a view of its own, since the scale is worked out in Init. These views
        // are local, so mView stays null and TearDown leaves them alone.
        auto* view = new TestPage;
        view->AddRef();
        view->Init(mPage, &mParent, mContext, 0, 0);
        EXPECT_NEAR(view->GetScaleX(), c.mExpected[0], 1e-5f);
        EXPECT_NEAR(view->GetScaleY(), c.mExpected[1], 1e-5f);
        view->Shutdown();
        view->Release();
    }
}

TEST_F(PaletteLayoutPageTest, InitLoadsTheLayoutFillsOnceAndHidesTheContainer)
{
    Items({kSwatchKind, kButtonKind, 0x12345u /* no class */, kSwatchKind});
    // Made visible first, so that the cleared bit below shows that Init hid it.
    mContainer->mFlags = 1;
    Show(nullptr);
    ASSERT_EQ(mLayouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mLayout.mLoads[0],
              (std::vector<uint32_t>{0xD8006607u, 0x0510A95Bu, 0x40464100u, 1u, 0x05B598FAu}));
    EXPECT_EQ(mLayouts.mLayout.mParent, &mParent);
    EXPECT_EQ(mView->mLoadedCalls, 1);
    EXPECT_EQ(mContainer->mFlags & 1u, 0u);
    // Of four items, the two swatches become cells, the button becomes a procedure, and 0x12345 is
    // passed over without an error.
    EXPECT_EQ(mView->GetSwatchCells().size(), 2u);
    ASSERT_EQ(mView->GetItemWinProcs().size(), 1u);
    EXPECT_EQ(mClasses.mMade.at(0)->mClassId, cPaletteLayoutPage::kClassButton);

    // Neither a second Fill nor a refill request may double the cells. mMade staying at 1 shows
    // that the button was not made anew either.
    mView->Fill();
    mPage->mRefillRequest = true;
    mView->Update(0.1f);
    EXPECT_FALSE(mPage->mRefillRequest);
    EXPECT_EQ(mView->GetSwatchCells().size(), 2u);
    EXPECT_EQ(mView->GetItemWinProcs().size(), 1u);
    EXPECT_EQ(mClasses.mMade.size(), 1u);
}

TEST_F(PaletteLayoutPageTest, ACustomClassAlwaysTakesTheWindowProcedurePath)
{
    Items({kSwatchKind, 0x12345u, kSwatchKind}, {1, 2});
    Show(nullptr);
    // Item 3 alone stays a swatch cell. Item 1 is a swatch kind too, but its custom class wins,
    // and item 2 has a kind without a class and is made just because it names one.
    EXPECT_EQ(mView->GetSwatchCells().size(), 1u);
    ASSERT_EQ(mView->GetItemWinProcs().size(), 2u);
    EXPECT_EQ(mClasses.mMade.at(0)->mClassId, kCustomClass);
    EXPECT_EQ(mClasses.mMade.at(1)->mClassId, kCustomClass);
    EXPECT_EQ(mView->GetItemWinProcs()[0]->GetItem()->GetItemKey().mInstance, 1u);
}

TEST_F(PaletteLayoutPageTest, GroupItemsOfPageKindsGetThePageValue)
{
    mPage->mPageValue = 0;
    Items({0xDEE3D8A8u, 0xBD110A25u});
    // Set after the load and before Show, so the 42 seen below was read while the view was filled.
    mPage->mPageValue = 42;
    Show(nullptr);
    ASSERT_EQ(mClasses.mMade.size(), 2u);
    EXPECT_EQ(mClasses.mMade[0]->mClassId, cPaletteLayoutPage::kClassGroup);
    EXPECT_EQ(mClasses.mMade[0]->mArgument, 42);
    // The kind 0xBD110A25 does not take the page's value; -1 is its argument from ClassOfKind, and
    // also what the factory notes for a null pointer.
    EXPECT_EQ(mClasses.mMade[1]->mArgument, -1);
}

// Where no factory makes the window layer's classes (the program registers none), the page
// makes its own: a paint (kind 0xBD110A25) gets a group item of any group, a colour of a page
// (0xDEE3D8A8) one of the page's value, each in a window at its cell.
TEST_F(PaletteLayoutPageTest, WithoutAFactoryThePageMakesItsOwnGroupItemsInTheirCells)
{
    mRegistry.UnregisterFactory(&mClasses);
    mPage->mPageValue = 0;
    Items({0xBD110A25u, 0xDEE3D8A8u});
    mPage->mPageValue = 42;
    // A scale of 1 keeps the expected areas equal to the cell sizes given in the page.
    mContext->mScale[0] = mContext->mScale[1] = 1.0f;
    mPage->mCellWidth = 50;
    mPage->mCellHeight = 40;
    Show(mContext);
    EXPECT_TRUE(mClasses.mMade.empty());
    ASSERT_EQ(mView->GetItemWinProcs().size(), 2u);
    // 0xFFFFFFFF is -1 as an unsigned number, the group of an item that takes no page value.
    const uint32_t groups[2] = {0xFFFFFFFFu, 42u};
    for (size_t i = 0; i < 2; ++i)
    {
        // Cast answers null when the object is no group item, so the pointer is checked before it
        // is used.
        auto* group = static_cast<cPaletteGroupItem*>(mView->GetItemWinProcs()[i]->Cast(0xECCC3657u));
        ASSERT_NE(group, nullptr) << i;
        EXPECT_EQ(group->GetGroup(), groups[i]);
        EXPECT_EQ(group->GetItem()->GetItemKey().mInstance, i + 1);
        // Cell i of a page of 4 columns: (50 i, 0)-(50 i + 50, 40).
        auto* window = static_cast<FakeWindow*>(group->GetWindow());
        ASSERT_NE(window, nullptr) << i;
        EXPECT_EQ(std::vector<float>(window->mArea, window->mArea + 4),
                  (std::vector<float>{50.0f * float(i), 0, 50.0f * float(i) + 50, 40}));
    }
    // TearDown unregisters this factory, so it is put back to keep the two calls paired.
    mRegistry.RegisterFactory(&mClasses, 0);
}

TEST_F(PaletteLayoutPageTest, GroupSwatchDetailAndModelKindsMakeTheirItems)
{
    Items({0xECCC3657u, 0xB4E4F69Bu, 0x87E8A1AFu, 0x12345u});
    mPage->mPageValue = 42;
    Show(nullptr);
    ASSERT_EQ(mView->GetItemWinProcs().size(), 3u);
    // Each of these kinds doubles as the id under which Cast finds the item's type, so one array
    // can check all three. The fourth item has an unknown kind and adds no procedure.
    const uint32_t kinds[3] = {0xECCC3657u, 0xB4E4F69Bu, 0x87E8A1AFu};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mView->GetItemWinProcs()[i]->Cast(kinds[i]), nullptr) << i;
    auto* group = static_cast<cPaletteGroupItem*>(mView->GetItemWinProcs()[0]->Cast(0xECCC3657u));
    EXPECT_EQ(group->GetGroup(), 42u);
}

TEST_F(PaletteLayoutPageTest, ALayoutThatDoesNotLoadLeavesThePageWithoutWindows)
{
    Items({kSwatchKind, kButtonKind});
    // With the layout not loading, Init must stop before it looks for the container or fills
    // cells. TearDown still calls Shutdown on this view, which has to cope with having no windows.
    mLayouts.mLayout.mLoadable = false;
    Show(nullptr);
    EXPECT_TRUE(mView->GetSwatchCells().empty());
    EXPECT_TRUE(mView->GetItemWinProcs().empty());
    EXPECT_EQ(mView->GetContainer(), nullptr);
}

TEST_F(PaletteLayoutPageTest, ALockedItemWithAnEmptyLockLayoutShowsTheFixedLockImage)
{
    Items({kSwatchKind});
    // A status that owns nothing is what makes the item locked; with a null context the same kind
    // of item comes out unlocked.
    auto* status = new ItemStatusRecord; // owns nothing
    mContext->SetItemStatus(status);
    mContext->mScale[0] = mContext->mScale[1] = 1.0f;
    mPage->mCellWidth = 50;
    mPage->mCellHeight = 40;
    Show(mContext);
    ASSERT_EQ(mView->GetSwatchCells().size(), 1u);
    cPaletteSwatchCell* cell = mView->GetSwatchCells()[0];
    EXPECT_TRUE(cell->IsLocked());
    EXPECT_EQ(cell->GetSwatch(), nullptr);
    // Exactly one image window was made, so the lock image takes the place of the item's picture
    // and is not laid over it.
    ASSERT_EQ(mLayer.mImageWindowKeys.size(), 1u);
    EXPECT_EQ(mLayer.mImageWindowKeys[0], (Zo::ResourceKey{0x3CF13A01u, 0x2F7D0004u, 0x011C0BDEu}));
    auto* window = static_cast<FakeWindow*>(cell->GetWindow());
    EXPECT_EQ(std::vector<float>(window->mArea, window->mArea + 4), (std::vector<float>{0, 0, 50, 40}));
    EXPECT_EQ(window->mFlags & 18u, 16u); // flag 16 on, flag 2 off
}

TEST_F(PaletteLayoutPageTest, AnUnlockedItemShowsItsPictureAtTheCell)
{
    Items({kSwatchKind});
    mPage->mCellWidth = 50;
    mPage->mCellHeight = 40;
    Show(nullptr);
    ASSERT_EQ(mLayer.mImageWindowKeys.size(), 1u);
    // The picture's key joins the item's instance 1 with the 0x77 given to Load as its group.
    EXPECT_EQ(mLayer.mImageWindowKeys[0], (Zo::ResourceKey{1, 0x2F7D0004u, 0x77}));
    EXPECT_FALSE(mView->GetSwatchCells()[0]->IsLocked());
}

TEST_F(PaletteLayoutPageTest, CellFiveOfFourByTwoLiesInColumnOneRowOne)
{
    mContext->mScale[0] = mContext->mScale[1] = 2.0f;
    // Cell 5 with 4 columns: column 5 % 4 = 1, row 5 / 4 = 1.
    mPage->mColumns = 4;
    mPage->mRows = 2;
    mPage->mCellWidth = 50;
    mPage->mCellHeight = 40;
    mPage->mColumnGap = 10;
    mPage->mRowGap = 5;
    mPage->mLeftOffset = 3;
    mPage->mTopOffset = 4;
    Show(mContext);
    float rect[4] = {};
    // left (10 + 50) x 1 x 2 + 3 x 2; top (5 + 40) x 1 x 2 + 4 x 2; size 100 x 80.
    mView->GetCellRect(5, rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{126, 98, 226, 178}));
    // The same sums without the factor 2: left 60 + 3 = 63, top 45 + 4 = 49, and a size of 50 x 40
    // gives 113 and 89.
    mPage->mUnscaled = true;
    mView->GetCellRect(5, rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{63, 49, 113, 89}));

    // Proportional, in a 400 x 200 container with margins of 5% of the width and 10% of the
    // height: centre ((400 - 40) / 4 + 20) x 1.5 = 165, ((200 - 40) / 2 + 20) x 1.5 = 150.
    mPage->mProportional = true;
    // The first two margins are shares of the height, 0.1 x 200 = 20 each, and the last two shares
    // of the width, 0.05 x 400 = 20 each. The factor 1.5 in the sums is column or row 1 plus a
    // half, which reaches the middle of the cell.
    mPage->mMargins[0] = mPage->mMargins[1] = 0.1f;
    mPage->mMargins[2] = mPage->mMargins[3] = 0.05f;
    mPage->mFixedCellSize = true;
    mPage->mCellWidth = 40;
    mPage->mCellHeight = 30;
    mView->GetCellRect(5, rect);
    // The fixed size of 40 x 30 lies around the centre (165, 150): 165 - 20 = 145 and 150 - 15 =
    // 135.
    EXPECT_NEAR(rect[0], 145, 1e-3);
    EXPECT_NEAR(rect[1], 135, 1e-3);
    EXPECT_NEAR(rect[2], 185, 1e-3);
    EXPECT_NEAR(rect[3], 165, 1e-3);
    // Another cell has the same size, so the fixed size does not depend on the position.
    mView->GetCellRect(0, rect);
    EXPECT_NEAR(rect[2] - rect[0], 40, 1e-3);
    EXPECT_NEAR(rect[3] - rect[1], 30, 1e-3);

    // Shares: width 0.2 x 400 = 80, height 80 / 2 = 40, above 0.1 x 200 = 20: 40 x 20.
    mPage->mFixedCellSize = false;
    mPage->mCellWidthShare = 0.2f;
    mPage->mCellAspect = 2.0f;
    mPage->mCellHeightShare = 0.1f;
    mView->GetCellRect(5, rect);
    // The height is held to 20, and the aspect of 2 then gives the width, 20 x 2 = 40. The centre
    // stays at (165, 150), so the cell runs from 145 to 185 and from 140 to 160.
    EXPECT_NEAR(rect[0], 145, 1e-3);
    EXPECT_NEAR(rect[1], 140, 1e-3);
    EXPECT_NEAR(rect[2], 185, 1e-3);
    EXPECT_NEAR(rect[3], 160, 1e-3);
}

namespace {

// Reports each button as up, which lets the hover begin.
bool NoButton(uint32_t)
{
    return false;
}

// A swatch manager set up and published while the log is captured; taken down, and the capture
// ended, however the test ends.
class cPublishedSwatchManager
{
public:
    // Capture begins before the manager exists, so what Setup logs is caught as well. The manager
    // is published once it is set up, so others do not meet it half ready.
    cPublishedSwatchManager()
    {
        AppLogCapture(true);
        mpManager = new cSwatchManager;
        mpManager->AddRef();
        mpManager->Setup();
        SetSwatchManager(mpManager);
    }
    // Undoes the constructor in reverse: the global pointer is cleared before the manager shuts
    // down, and the capture ends last. As a destructor it also runs when an ASSERT leaves the test
    // early.
    ~cPublishedSwatchManager()
    {
        SetSwatchManager(nullptr);
        mpManager->Shutdown();
        mpManager->Release();
        AppLogCapture(false);
    }
    // A copy would shut down and release the same manager a second time.
    cPublishedSwatchManager(const cPublishedSwatchManager&) = delete;
    cPublishedSwatchManager& operator=(const cPublishedSwatchManager&) = delete;

    // Adds no reference; the pointer is good as long as this object lives.
    cSwatchManager* Get() const { return mpManager; }

private:
    cSwatchManager* mpManager = nullptr;
};

} // namespace

TEST_F(PaletteLayoutPageTest, ACellShowsTheRolloverWhileThePointerRestsOnIt)
{
    for (uint32_t id : {cPaletteItemRollover::kRoot, cPaletteItemRollover::kCurrencyMark,
                        cPaletteItemRollover::kRefusedPriceMark, cPaletteItemRollover::kOwnedMark,
                        cPaletteItemRollover::kPriceText, cPaletteItemRollover::kBackground,
                        cPaletteItemRollover::kNameText, cPaletteItemRollover::kBody,
                        cPaletteItemRollover::kReasonPanel, cPaletteItemRollover::kReasonIcon,
                        cPaletteItemRollover::kReasonText})
        mLayouts.mLayout.Add(id);
    // These windows and the button function are in place before the manager is set up below,
    // because its rollover works on this layout. kReasonGlyph is not among the windows, and the
    // rollover still shows.
    mNeighbours->mIsMouseButtonDown = &NoButton;
    const cPublishedSwatchManager published;
    cSwatchManager* manager = published.Get();
    ASSERT_NE(manager->GetRollover(), nullptr);

    Items({kSwatchKind});
    Show(mContext);
    cPaletteSwatchCell* cell = mView->GetSwatchCells().at(0);
    sUIMessage enter;
    enter.mType = cPaletteSwatchCell::kMessagePointerEntered;
    enter.mValue = 1;
    EXPECT_FALSE(cell->HandleUIMessage(cell->GetWindow(), enter));
    EXPECT_TRUE(manager->GetRollover()->IsVisible());

    sUIMessage leave;
    leave.mType = cPaletteSwatchCell::kMessagePointerLeft;
    leave.mValue = 1;
    // A leave message alone does not hide the rollover; the window under the pointer decides. Once
    // that is mParent, the same message hides it.
    mLayer.mpUnder = cell->GetWindow(); // still over the cell
    cell->HandleUIMessage(cell->GetWindow(), leave);
    EXPECT_TRUE(manager->GetRollover()->IsVisible());
    mLayer.mpUnder = &mParent;
    cell->HandleUIMessage(cell->GetWindow(), leave);
    EXPECT_FALSE(manager->GetRollover()->IsVisible());

    // The manager is a local and ends with this body, before TearDown, so the view is shut down
    // here while the manager is still published. Clearing mView keeps TearDown from doing it
    // again.
    mView->Shutdown();
    mView->Release();
    mView = nullptr;
}

namespace {

// The paint items' cells: a whole paint, a colour and a paint template are group items that carry
// the page's value (so that a drag out of the palette drops them on the model); a part's paint
// of two colours carries none; an unknown kind gets no cell.
TEST(PaletteLayoutPageKinds, PaintItemsAndPaintTemplatesAreGroupItemsOfThePagesValue)
{
    struct Case
    {
        uint32_t mKind;
        uint32_t mClass;
        int32_t mArgument;
    };
    const Case cases[] = {{0xDEE3D8A8u, cPaletteLayoutPage::kClassGroup, 7},
                          {0x17D37D90u, cPaletteLayoutPage::kClassGroup, 7},
                          {0x0674AB27u, cPaletteLayoutPage::kClassGroup, 7},
                          {0xBD110A25u, cPaletteLayoutPage::kClassGroup, -1},
                          {0x12345678u, cPaletteLayoutPage::kClassNone, -1}};
    for (const Case& c : cases)
    {
        // ClassOfKind needs no page object, so this test runs without the fixture. The 7 stands
        // for the page's value and comes back as the argument for the kinds that carry it; the
        // others give -1.
        const cPaletteLayoutPage::sItemClass made = cPaletteLayoutPage::ClassOfKind(c.mKind, 7);
        // The kind is printed in hex, so a failure names the row of the table it came from.
        EXPECT_EQ(made.mClassId, c.mClass) << std::hex << c.mKind;
        EXPECT_EQ(made.mArgument, c.mArgument) << std::hex << c.mKind;
    }
}

} // namespace

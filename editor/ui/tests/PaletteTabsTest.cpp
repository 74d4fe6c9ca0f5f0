/*
 * Drives cPaletteTabs over a fake book of palettes, with the layouts, the swatch layer and the tab
 * widgets replaced by fakes. The fixture sets up the neighbours and the layout's windows first;
 * the book is filled next, and only then does Start pass it to Init. The tests then click or
 * select tabs and read back the group, the selection, the areas and the flags. Messages sent on
 * the way pass through the server to a recorder.
 */
#include "editor/ui/PaletteTabs.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "editor/mode/IPaletteBook.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakePaletteWidgets.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

constexpr uint32_t kTabLayout = 0x08511B8Au;
constexpr uint32_t kOwnTab = 0x7777u;

class FakeBook final : public IPaletteBook
{
public:
    ~FakeBook()
    {
        for (cPalette* palette : mPalettes)
            palette->Release();
    }
    // The count is kept but never acted on: the book is a plain member of the fixture, so a
    // Release to zero must not delete it.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t GetPaletteCount() const override { return int32_t(mPalettes.size()); }
    cPalette* GetPalette(int32_t index) const override
    {
        return index >= 0 && index < GetPaletteCount() ? mPalettes[size_t(index)] : nullptr;
    }
    uint32_t GetTabLayoutId() const override { return kTabLayout; }
    int32_t GetStartIndex() const override { return mStart; }
    cPalette* Add()
    {
        auto* palette = new cPalette;
        palette->AddRef();
        mPalettes.push_back(palette);
        return palette;
    }
    int32_t mRefs = 1;
    int32_t mStart = -1;
    std::vector<cPalette*> mPalettes;
};

class Messages final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        // An entry is the id followed by values 0 and 2 of the message; one of another type is
        // still recorded, with zeros for both.
        mSeen.push_back({id, basic ? basic->GetUInt32(0) : 0, basic ? basic->GetUInt32(2) : 0});
        return false;
    }
    std::vector<std::vector<uint32_t>> mSeen;
};

class PaletteTabsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpPaletteWidgets = &mWidgets;
        mContext->AddRef();
        auto& layout = mLayouts.mWindowsOf[kTabLayout];
        layout[cPaletteTabs::kButtonArea] = {0, 0, 450, 30};
        layout[cPaletteTabs::kPanelParent] = {0, 30, 450, 600};
        layout[cPaletteTabs::kPreviousArrow] = {0, 0, 10, 10};
        layout[cPaletteTabs::kNextArrow] = {0, 0, 10, 10};
        layout[kOwnTab] = {0, 0, 80, 30};
        // Only the window of the layout's own tab gets a control interface here; it leads to
        // mOwnControl, where a test can read the flags set on it.
        mLayouts.mHook = [this](uint32_t id, FakeWindow& window) {
            if (id == kOwnTab)
                window.mInterfaces[kWindowControlInterface] = static_cast<IWindowControl*>(&mOwnControl);
        };
        mServer->AddHandler(&mMessages, kMsgPaletteTabSelected);
        mServer->AddHandler(&mMessages, kMsgPaletteTabClicked);
    }
    void TearDown() override
    {
        if (mTabs)
        {
            mTabs->Shutdown();
            mTabs->Release();
        }
        mContext->Release();
    }
    void Show(int palettes)
    {
        for (int i = 0; i < palettes; ++i)
            mBook.Add();
        Start();
    }
    void Start()
    {
        mTabs = new cPaletteTabs;
        mTabs->AddRef();
        mTabs->Init(&mBook, &mParent, mContext, nullptr);
    }
    static sUIMessage Click(uint32_t control)
    {
        sUIMessage message;
        message.mType = cPaletteTabs::kClick;
        message.mControl = control;
        return message;
    }

    // Members are destroyed in reverse order, so the server and the neighbours outlive the fakes,
    // the recorder and the book declared below them.
    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    KeyedLayouts mLayouts;
    FakeSwatchLayer mLayer;
    FakeWidgets mWidgets;
    FakeControl mOwnControl;
    Messages mMessages;
    FakeBook mBook;
    FakeWindow mParent;
    cPalettePanelContext* mContext = new cPalettePanelContext;
    cPaletteTabs* mTabs = nullptr;
};

} // namespace

// Nine tabs fit the 450-wide area, so tabs 0 to 8 form group 0 and tab 9 is alone in group 1.
// Previous from group 0 wraps to group 1 and selects tab 9; next wraps back and selects tab 0.
// Window flag 1 follows the group shown, control flag 4 the selected tab.
TEST_F(PaletteTabsTest, TheArrowsWrapBetweenTheTwoGroupsOfTenTabs)
{
    Show(10);
    ASSERT_EQ(mTabs->GetTabs().size(), 10u);
    EXPECT_TRUE(mTabs->HasGeneratedTabs());
    EXPECT_EQ(mTabs->GetSelectedIndex(), 0);
    EXPECT_TRUE(mTabs->HandleUIMessage(nullptr, Click(cPaletteTabs::kPreviousArrow)));
    EXPECT_EQ(mTabs->GetTabPage(), 1);
    EXPECT_EQ(mTabs->GetSelectedIndex(), 9);
    EXPECT_EQ(static_cast<FakeWindow*>(mTabs->GetTabs()[9])->mFlags & 1u, 1u);
    EXPECT_EQ(static_cast<FakeWindow*>(mTabs->GetTabs()[8])->mFlags & 1u, 0u);
    EXPECT_EQ(mWidgets.mTabControls[9]->mFlags & 4u, 4u);
    EXPECT_EQ(mWidgets.mTabControls[0]->mFlags & 4u, 0u);
    mTabs->HandleUIMessage(nullptr, Click(cPaletteTabs::kNextArrow));
    EXPECT_EQ(mTabs->GetTabPage(), 0);
    EXPECT_EQ(mTabs->GetSelectedIndex(), 0);
}

TEST_F(PaletteTabsTest, ABookOfOnePaletteWithoutATabControlGetsNoTab)
{
    Show(1);
    EXPECT_TRUE(mTabs->GetTabs().empty());
    EXPECT_FALSE(mTabs->HasGeneratedTabs());
    EXPECT_EQ(mTabs->GetSelectedIndex(), 0);
}

TEST_F(PaletteTabsTest, TwelveHundredUnitTabsInA450AreaLieNinePerGroupAtWidth50)
{
    Show(12);
    const auto& tabs = mTabs->GetTabs();
    ASSERT_EQ(tabs.size(), 12u);
    // Scale 450 / 900: 50 x 20 tabs, no gap, centred in the 30-high area.
    EXPECT_EQ(AreaOf(tabs[0]), (Area{0, 5, 50, 25}));
    // Tab 8 starts at 8 x 50 = 400 and ends the first group. Tab 9 starts again at the left edge,
    // because both groups share one area; tab 11 is the third there, at 2 x 50.
    EXPECT_EQ(AreaOf(tabs[8]), (Area{400, 5, 450, 25}));
    EXPECT_EQ(AreaOf(tabs[9]), (Area{0, 5, 50, 25}));
    EXPECT_EQ(AreaOf(tabs[11]), (Area{100, 5, 150, 25}));
}

// A width of 0 gives nothing to scale by, so no tab is placed: tab 1 keeps the 0 x 40 area it was
// made with.
TEST_F(PaletteTabsTest, ATabWithoutASizeLeavesTheLayoutAlone)
{
    mWidgets.mTabSize[0] = 0;
    Show(3);
    EXPECT_EQ(AreaOf(mTabs->GetTabs()[1]), (Area{0, 0, 0, 40}));
}

TEST_F(PaletteTabsTest, SelectingTheSelectedTabSendsTheSelectionAgain)
{
    Show(2);
    mMessages.mSeen.clear();
    EXPECT_EQ(mTabs->SelectTab(0), 0);
    ASSERT_EQ(mMessages.mSeen.size(), 1u);
    EXPECT_EQ(mMessages.mSeen[0], (std::vector<uint32_t>{kMsgPaletteTabSelected, kTabLayout, 0}));
    EXPECT_EQ(mTabs->GetSelectedIndex(), 0);
    // With two tabs, 5 is past the end and comes back as 2, while -1 comes back unchanged; neither
    // moves the selection from 0.
    EXPECT_EQ(mTabs->SelectTab(5), 2);
    EXPECT_EQ(mTabs->SelectTab(-1), -1);
    EXPECT_EQ(mTabs->GetSelectedIndex(), 0);
}

TEST_F(PaletteTabsTest, ATabClickSelectsItsPaletteAndSendsTheControlAndLayoutIds)
{
    mBook.Add();
    // The control id has to be set before Init sees the book, so this test fills it by hand
    // instead of calling Show.
    mBook.Add()->mTabControlId = kOwnTab;
    Start();
    ASSERT_EQ(mTabs->GetTabIds().size(), 2u); // a generated tab and the layout's own
    EXPECT_EQ(mTabs->GetTabIds()[1], (std::pair<uint32_t, int32_t>{kOwnTab, 1}));
    mMessages.mSeen.clear();
    EXPECT_TRUE(mTabs->HandleUIMessage(nullptr, Click(kOwnTab)));
    EXPECT_EQ(mTabs->GetSelectedIndex(), 1);
    EXPECT_EQ(mOwnControl.mFlags & 4u, 4u);
    ASSERT_EQ(mMessages.mSeen.size(), 2u);
    // The click message is the second of the two, and carries the control's id ahead of the
    // layout's.
    EXPECT_EQ(mMessages.mSeen[1], (std::vector<uint32_t>{kMsgPaletteTabClicked, kOwnTab, kTabLayout}));
    EXPECT_FALSE(mTabs->HandleUIMessage(nullptr, Click(0x1234)));
}

// The level select window: the catalog's levels listed by name case-insensitively with the
// level being played chosen, select handing the chosen level to the callback and hiding, and
// cancel shown only when allowed.

#include "ui/flash/screens/LevelSelectUI.h"

#include "ui/windows/IUIWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using OV::UI::cLevelSelectUI;

// Stands in for a control's window. Only the visibility flag is recorded; the other methods are
// inert, and the fixed reference count means nothing here controls its lifetime, since it lives by
// value inside cFakeLayout.
class cFakeWindow final : public IUIWindow
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override { area[0] = area[1] = area[2] = area[3] = 0; }
    void SetArea(const float*) override {}
    void SetSize(float, float) override {}
    void SetFlag(uint32_t flag, bool on) override
    {
        // Only flag 1 touches mVisible, so setting some other flag cannot make a visibility check
        // pass by accident.
        if (flag == 1)
            mVisible = on;
    }
    void SetCaption(const std::u16string&) override {}
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return false; }
    bool RemoveChild(IUIWindow*) override { return false; }
    void RequestRedraw() override {}
    bool AddWindowProcedure(IUIWinProc*) override { return false; }
    bool RemoveWindowProcedure(IUIWinProc*) override { return false; }
    // Starts true so that a hidden cancel button can only come from an explicit SetFlag(1, false).
    bool mVisible = true;
};

// Keeps the captions in the order they were added, which is what the sorting tests compare. For
// the key only the last one added is kept.
class cFakeList final : public IUIList
{
public:
    void Clear() override
    {
        mItems.clear();
        // Clearing puts the selection back to 0 and not to -1, so an empty list still reports
        // index 0 as selected. A caller has to check the index against the levels it has before
        // using it.
        mSelected = 0;
    }
    bool AddItem(uint32_t key, uint32_t, uint32_t, const char16_t* caption) override
    {
        mItemKey = key;
        mItems.push_back(caption);
        return true;
    }
    bool Select(int32_t index) override
    {
        // The index is stored without a range check, so the tests see exactly the row the screen
        // asked for.
        mSelected = index;
        return true;
    }
    int32_t GetSelectedIndex() override { return mSelected; }
    int32_t GetItemCount() override { return int32_t(mItems.size()); }
    std::vector<std::u16string> mItems;
    int32_t mSelected = 0;
    uint32_t mItemKey = 0;
};

class cFakeLayout final : public IUILayout
{
public:
    bool Load(uint32_t key, uint32_t, uint32_t, bool visible, uint32_t parent) override
    {
        mKey = key;
        mParent = parent;
        mVisible = visible;
        return true;
    }
    void Unload() override { mUnloaded = true; }
    void SetVisible(bool visible) override { mVisible = visible; }
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    void AddWindowProcedure(IWindowProcedure* procedure) override { mpProcedure = procedure; }
    void RemoveWindowProcedure(IWindowProcedure*) override { mpProcedure = nullptr; }
    void Release() override { mReleased = true; }
    bool AttachToParent(IUIWindow*, bool, uint32_t) override { return true; }
    // Only the cancel button has a window here; every other id gives null, the select button's
    // included.
    IUIWindow* FindWindowByID(uint32_t id, bool) override
    {
        return id == cLevelSelectUI::kCancelButton ? &mCancel : nullptr;
    }
    IUIList* FindList(uint32_t id) override { return id == cLevelSelectUI::kListWindow ? &mList : nullptr; }

    uint32_t mKey = 0, mParent = 0;
    // The flag starts true, the opposite of what the tests expect after CreateWindow, so the
    // hidden state must come from the screen's own call.
    bool mVisible = true, mUnloaded = false, mReleased = false;
    IWindowProcedure* mpProcedure = nullptr;
    cFakeWindow mCancel;
    cFakeList mList;
};

class cFakeLayouts final : public IUILayouts
{
public:
    // Hands out the one layout held by value. Unload and Release only set flags on it, so it can
    // still be inspected after the screen has let it go.
    IUILayout* CreateLayout(const char*) override { return &mLayout; }
    bool ShowMessageBox(IMessageBoxHandler*, void*, uint32_t, uint32_t) override { return false; }
    cFakeLayout mLayout;
};

class LevelSelectUI : public ::testing::Test
{
protected:
    // The lambdas read the fixture's members when they are called, not when the screen is built,
    // so a test can change mLevels later. They capture this, so the screen must not outlive the
    // fixture.
    cLevelSelectUI::Sources Sources()
    {
        cLevelSelectUI::Sources sources;
        sources.mLevels = [this] { return mLevels; };
        sources.mCurrentLevel = [this] { return mCurrent; };
        return sources;
    }
    cFakeLayouts mLayouts;
    // Deliberately out of order: by name the rows become "A", "a2", "b", so the current level 0xA2
    // moves from the last place to row 1.
    std::vector<cLevelSelectUI::Level> mLevels{{0xB, "b"}, {0xA, "A"}, {0xA2, "a2"}};
    uint32_t mCurrent = 0xA2;
    std::vector<uint32_t> mChosen;
};

TEST_F(LevelSelectUI, LevelsAreListedByNameWithThePlayedOneChosen)
{
    cLevelSelectUI ui(&mLayouts, Sources());
    EXPECT_FALSE(ui.Show(true, nullptr, true)); // no window yet
    ASSERT_TRUE(ui.CreateWindow(nullptr));
    EXPECT_EQ(mLayouts.mLayout.mKey, cLevelSelectUI::kLayoutInstance);
    EXPECT_EQ(mLayouts.mLayout.mParent, cLevelSelectUI::kParentLayer);
    EXPECT_FALSE(mLayouts.mLayout.mVisible);
    ASSERT_TRUE(ui.Show(true, [this](uint32_t asset) { mChosen.push_back(asset); }, false));
    EXPECT_TRUE(mLayouts.mLayout.mVisible);
    EXPECT_EQ(mLayouts.mLayout.mList.mItems, (std::vector<std::u16string>{u"A", u"a2", u"b"}));
    EXPECT_EQ(mLayouts.mLayout.mList.mItemKey, cLevelSelectUI::kItemLayoutInstance);
    EXPECT_EQ(mLayouts.mLayout.mList.mSelected, 1);
    EXPECT_FALSE(mLayouts.mLayout.mCancel.mVisible);

    // Writing the field directly plays the part of a click. Row 2 of the sorted list is "b", so
    // the callback must get 0xB; looking row 2 up in the unsorted levels would give 0xA2 instead.
    mLayouts.mLayout.mList.mSelected = 2; // the player picks "b"
    ASSERT_NE(mLayouts.mLayout.mpProcedure, nullptr);
    // Sent through the procedure the layout was given, which also proves that the screen
    // registered itself for messages.
    EXPECT_TRUE(mLayouts.mLayout.mpProcedure->HandleWindowMessage(kWindowMessageCommand, cLevelSelectUI::kSelectButton));
    EXPECT_EQ(mChosen, (std::vector<uint32_t>{0xB}));
    EXPECT_FALSE(mLayouts.mLayout.mVisible);
    // Both halves of the message have to match: a command from an unknown control, and an unknown
    // message naming the select button, are each reported as not handled.
    EXPECT_FALSE(ui.HandleWindowMessage(kWindowMessageCommand, 0x1234));
    EXPECT_FALSE(ui.HandleWindowMessage(0x1234, cLevelSelectUI::kSelectButton));
}

TEST_F(LevelSelectUI, AccentedCapitalsSortWithTheirSmallLetters)
{
    // Folded through Latin-1: "\u00E0y" < "\u00C0z" (both a-grave, then y < z) < "\u00E9a" < "\u00C9b";
    // in the C locale the capitals (0xC0, 0xC9) would come before both small letters.
    mLevels = {{1, "\u00C9b"}, {2, "\u00E9a"}, {3, "\u00C0z"}, {4, "\u00E0y"}};
    // Level 3 is the capital a-grave name, third in the source but second once sorted, hence the
    // selected row 1 below.
    mCurrent = 3;
    cLevelSelectUI ui(&mLayouts, Sources());
    ASSERT_TRUE(ui.CreateWindow(nullptr));
    ASSERT_TRUE(ui.Show(true, nullptr, true));
    // The names go in as narrow strings and come out as UTF-16 captions, so this checks the
    // conversion as well as the order.
    EXPECT_EQ(mLayouts.mLayout.mList.mItems,
              (std::vector<std::u16string>{u"\u00E0y", u"\u00C0z", u"\u00E9a", u"\u00C9b"}));
    EXPECT_EQ(mLayouts.mLayout.mList.mSelected, 1);
}

TEST_F(LevelSelectUI, SelectWithoutLevelsOnlyHidesAndHidingLeavesTheList)
{
    mLevels.clear();
    cLevelSelectUI ui(&mLayouts, Sources());
    ASSERT_TRUE(ui.CreateWindow(nullptr));
    ASSERT_TRUE(ui.Show(true, [this](uint32_t asset) { mChosen.push_back(asset); }, true));
    EXPECT_TRUE(mLayouts.mLayout.mCancel.mVisible);
    // The fake list reports row 0 although it is empty. The command still counts as handled, but
    // with no level behind that row the callback must not run.
    EXPECT_TRUE(ui.HandleWindowMessage(kWindowMessageCommand, cLevelSelectUI::kSelectButton));
    EXPECT_TRUE(mChosen.empty());

    mLevels = {{0x1, "one"}};
    // There is a level to list now, so an empty list proves that hiding skips the fill. The last
    // argument is false too, yet the cancel button stays visible: that argument counts only when
    // showing.
    ASSERT_TRUE(ui.Show(false, nullptr, false));
    EXPECT_TRUE(mLayouts.mLayout.mList.mItems.empty()); // hiding fills nothing
    EXPECT_TRUE(mLayouts.mLayout.mCancel.mVisible);
    EXPECT_TRUE(ui.HandleWindowMessage(kWindowMessageCommand, cLevelSelectUI::kCancelButton));
    ui.DestroyWindow();
    EXPECT_TRUE(mLayouts.mLayout.mUnloaded);
    EXPECT_TRUE(mLayouts.mLayout.mReleased);
    // After DestroyWindow the screen is back to where it was before CreateWindow, and Show refuses
    // again.
    EXPECT_FALSE(ui.Show(true, nullptr, true));
}

} // namespace

// Drop-down menus: letter search, the layout of the rows around the menu button with its scroll
// buttons and highlight window, the wheel, choosing an item, Escape through a submenu chain and
// the tuning values of the "UI" list.

#include "ui/windows/widgets/PopupMenu.h"

#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/render/UIStdDrawable.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cPropertyListStore;

// FNV-1 of the lower-cased names (worked out with a short script).
constexpr uint32_t kExtraHeightId = 0x2F0BDB17;
constexpr uint32_t kRepeatId = 0x3277992E;
constexpr uint32_t kWheelSkipId = 0xAC38E1CB;

// The fixture installs its own window manager with an 800 x 600 screen and one main window that
// parents the menus. Menus report to the main window by message, and mNotices turns those reports
// into mChosen and mLayouts, which the tests read.
class PopupMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tuning is shared state that is read once and then kept. Resetting it here and again
        // in TearDown stops the values of one test from reaching the next.
        ResetPopupMenuTuning();
        mpBefore = Zo::AxlWin::SetWindowManager(&mManager);
        SetPropertyManager(&mProperties);
        // The screen size travels as a message, so the queue has to run before a layout can depend
        // on 600 as the bottom edge.
        mManager.PostScreenSize(800, 600);
        mManager.ProcessMessages();
        mpMain = NewAllocated<Window>("test", nullptr);
        // This reference belongs to the fixture and lasts until TearDown releases it.
        mpMain->AddRef();
        mpMain->SetArea({0, 0, 800, 600});
        ASSERT_TRUE(mManager.SetMainWindow(mpMain, false));
        mNotices.mOnMessage = [this](WinMessage& m) {
            // The caption is read with its length from parameter 1, not up to a terminator.
            // Caption and index are joined as in "Black#1"; the index becomes a single character,
            // so this form holds for 0 to 9 only.
            if (m.mType == kMsgPopupMenuItemChosen)
                mChosen.push_back(std::u16string(m.Get<const char16_t>(0), m.GetUInt(1)) + u"#" +
                                  char16_t(u'0' + m.GetInt(2)));
            if (m.mType == kMsgPopupMenuLaidOut)
                ++mLayouts;
            return false;
        };
        mpMain->AddWinProc(&mNotices);
    }
    void TearDown() override
    {
        // mNotices is a member of the fixture, so the main window has to drop it before the
        // fixture goes away.
        mpMain->RemoveWinProc(&mNotices);
        // Gives back the one reference that was taken for each menu and item.
        for (Window* window : mHeld)
            window->Release();
        // The shutdown runs while the fixture still holds the main window, so that window cannot
        // disappear under the manager.
        mManager.Shutdown();
        mpMain->Release();
        SetPropertyManager(nullptr);
        Zo::AxlWin::SetWindowManager(mpBefore);
        ResetPopupMenuTuning();
    }

    // Both scroll buttons are made 20 x 10. The long-list tests build on this: the height of 10
    // enters the count of rows that fit, and the width of 20 decides where the button is centred.
    cOVUIPopupMenuWin* Menu(IWindow* parent, const WinRect& area)
    {
        auto* menu = NewAllocated<cOVUIPopupMenuWin>("test", nullptr);
        // The extra reference keeps the pointer valid for the test, whatever the parent does with
        // its children. TearDown releases it through mHeld.
        menu->AddRef();
        mHeld.push_back(menu);
        menu->SetArea(area);
        parent->AddChild(menu);
        menu->GetUpButton()->SetArea({0, 0, 20, 10});
        menu->GetDownButton()->SetArea({0, 0, 20, 10});
        return menu;
    }
    // Each item is 100 x 20, which gives the menu its row height of 20 and its row width of 100.
    // Items get their index from the order of the calls, starting at 0.
    cOVUIPopupMenuItemWin* Item(cOVUIPopupMenuWin* menu, const char16_t* caption)
    {
        auto* item = NewAllocated<cOVUIPopupMenuItemWin>("test", nullptr);
        item->AddRef();
        mHeld.push_back(item);
        item->SetCaption(caption);
        item->SetArea({0, 0, 100, 20});
        menu->AddItem(item, true);
        return item;
    }
    void Items(cOVUIPopupMenuWin* menu, int count)
    {
        for (int i = 0; i < count; ++i)
            Item(menu, u"Row");
    }
    // Looks at the window's own flag only; a hidden parent makes no difference to the result.
    static bool Visible(IWindow* window) { return (window->GetFlags() & kWinVisible) != 0; }
    // An open menu is modal and a closed one is not, so the tests use this to tell whether a menu
    // is open.
    bool Modal(cOVUIPopupMenuWin* menu) const { return mManager.IsModal(menu); }

    WindowManager mManager;
    WindowManager* mpBefore = nullptr;
    cPropertyListStore mProperties;
    Window* mpMain = nullptr;
    std::vector<Window*> mHeld;
    Testing::cRecordingWinProc mNotices{100, kMaskCustom};
    std::vector<std::u16string> mChosen;
    int mLayouts = 0;
};

TEST_F(PopupMenus, LettersMoveTheHighlightToTheNextMatchAndWrapAround)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    Item(menu, u"Blue");
    Item(menu, u"Black");
    Item(menu, u"Red");
    // The search starts after the highlighted row. From row 2 it wraps to Blue at 0, goes on to
    // Black at 1, then passes Red and wraps to 0 again.
    menu->SetHighlightedIndex(2);
    const int32_t expected[] = {0, 1, 0};
    for (int32_t index : expected) {
        menu->OnChar(1, u'b');
        EXPECT_EQ(menu->GetHighlightedIndex(), index);
    }
    // Case is ignored both ways: a small b found "Blue" above, and a capital R finds "Red". A
    // letter without a match gives -1, not the current row.
    EXPECT_EQ(menu->FindItemByLetter(u'R'), 2);
    EXPECT_EQ(menu->FindItemByLetter(u'x'), -1);
}

TEST_F(PopupMenus, RowsThatFitOpenAroundTheButtonWithoutScrollButtons)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    Items(menu, 3);
    ASSERT_EQ(menu->GetItemCount(), 3);
    // The row height is taken from the items' own 20-high areas.
    EXPECT_EQ(menu->GetRowHeight(), 20.0f);
    menu->SetHighlightedIndex(1);
    menu->Layout(false);

    EXPECT_TRUE(Modal(menu));
    EXPECT_FALSE(Visible(menu->GetUpButton()));
    EXPECT_FALSE(Visible(menu->GetDownButton()));
    // The highlighted row lies over the button: rows 0, 1 and 2 at -20, 0 and 20.
    const float tops[] = {-20.0f, 0.0f, 20.0f};
    // Counting the rows keeps the loop from passing without having checked a single item.
    int rows = 0;
    // The children also include the scroll buttons and the highlight window. AsPopupMenuItem gives
    // null for those, so only real rows are compared.
    for (auto it = menu->ChildrenBegin(); it != menu->ChildrenEnd(); ++it)
        if (cOVUIPopupMenuItemWin* item = AsPopupMenuItem(*it)) {
            EXPECT_TRUE(Visible(item));
            EXPECT_EQ(item->GetArea().mTop, tops[item->GetIndex()]) << item->GetIndex();
            EXPECT_EQ(item->GetArea().Width(), 100.0f);
            ++rows;
        }
    EXPECT_EQ(rows, 3);
    // Count x row height + 2 x the extra height (2), from one row above the first.
    IWindow* highlight = menu->GetHighlightWindow();
    ASSERT_NE(highlight, nullptr);
    // With three rows this is 3 x 20 + 2 x 2 = 64, and the top is the first row's -20 less the
    // extra 2.
    EXPECT_EQ(highlight->GetArea().Height(), 64.0f);
    EXPECT_EQ(highlight->GetArea().mTop, -22.0f);
    EXPECT_EQ(*std::prev(menu->ChildrenEnd()), highlight); // sent to the back
    // No queue runs between Layout and this check, so the notice has to arrive while Layout is
    // still running.
    EXPECT_EQ(mLayouts, 1);
}

TEST_F(PopupMenus, ALongListShowsTheRowsThatFitWithTheUpButtonAboveTheFirst)
{
    // 40 rows of 20 on a 600-high screen; the button at y 300 with row 30 selected: 14 rows
    // fit above ((300 - 10) / 20), so rows 16 to 39 show.
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 300, 200, 320});
    Items(menu, 40);
    // Below the button there is room for the rest: rows 30 to 39 need 10 x 20 = 200, which ends at
    // 500 on the 600-high screen. That is why the down button stays hidden.
    menu->SetHighlightedIndex(30);
    menu->Layout(false);

    ASSERT_TRUE(Visible(menu->GetUpButton()));
    EXPECT_FALSE(Visible(menu->GetDownButton()));
    // Row 16 lies at (16 - 30) x 20 = -280 from the menu, and one row higher is -300. With the
    // menu at y 300 the button starts exactly at the top of the screen.
    EXPECT_EQ(menu->GetUpButton()->GetArea().mTop, -300.0f); // one row above row 16
    // (100 - 20) / 2 = 40.
    EXPECT_EQ(menu->GetUpButton()->GetArea().mLeft, 40.0f);  // centred over the 100-wide rows
    for (auto it = menu->ChildrenBegin(); it != menu->ChildrenEnd(); ++it)
        if (cOVUIPopupMenuItemWin* item = AsPopupMenuItem(*it)) {
            // Rows outside the shown range stay children of the menu and are only hidden, so the
            // loop still meets all 40.
            EXPECT_EQ(Visible(item), item->GetIndex() >= 16) << item->GetIndex();
            if (item->GetIndex() == 30) {
                EXPECT_EQ(item->GetArea().mTop, 0.0f);
            }
        }
    // Rows 16-39 (24 x 20 + 4) and the up button's row: top (16 - 30) x 20 - 2 - 20.
    EXPECT_EQ(menu->GetHighlightWindow()->GetArea().Height(), 504.0f);
    // The height is 480 + 4 + 20 = 504: the highlight window also covers the row that the up
    // button takes.
    EXPECT_EQ(menu->GetHighlightWindow()->GetArea().mTop, -302.0f);
}

TEST_F(PopupMenus, AWheelNotchScrollsAtMostTheSkipAndStopsWhenTheButtonHides)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 300, 200, 320});
    Items(menu, 40);
    struct Case
    {
        int32_t start;
        int32_t after;
    } cases[] = {
        {30, 25}, // five rows
        {17, 15}, // at 15 every row above fits (15 x 20 is not above 300): the button hides
    };
    for (const Case& c : cases) {
        // Both cases use the same menu, which stays open, so the highlight and the layout are set
        // afresh before each notch.
        menu->SetHighlightedIndex(c.start);
        menu->Layout(false);
        // A delta of 120 is one notch and moves towards lower rows. From 17 a full skip of five
        // would reach 12, but at 16 the rows above need 320 and at 15 only 300, so the scroll ends
        // at 15.
        menu->OnMouseWheel(0, 0, 0, 120);
        EXPECT_EQ(menu->GetHighlightedIndex(), c.after) << c.start;
    }
}

TEST_F(PopupMenus, AScrollButtonRepeatsWhileThePointerRestsOnIt)
{
    // The virtual clock is in place before the menu is made, so the button's timing depends only
    // on the steps below.
    Testing::VirtualTime time;
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 300, 200, 320});
    Items(menu, 40);
    menu->SetHighlightedIndex(30);
    menu->Layout(false);
    cOVUIPopupMenuScrollButton* up = menu->GetUpButton();
    // Focus 1 is the pointer's. Gaining it starts the wait, and the first scroll comes only after
    // a full interval, not at once.
    up->OnGainedFocus(1, nullptr);
    // One millisecond short of the default interval of 250, so the update must not scroll yet. The
    // next millisecond completes it and moves one row, from 30 to 29.
    time.mClock.AdvanceMilliseconds(249);
    up->OnUpdate();
    EXPECT_EQ(menu->GetHighlightedIndex(), 30);
    time.mClock.AdvanceMilliseconds(1);
    up->OnUpdate();
    EXPECT_EQ(menu->GetHighlightedIndex(), 29);
    // The button has to go on asking for updates after a scroll, or the repeat would end after one
    // row.
    EXPECT_TRUE(up->GetFlags() & kWinUpdates);
    up->OnLostFocus(1, nullptr);
    // Four intervals pass, but without the pointer's focus an update no longer scrolls.
    time.mClock.AdvanceMilliseconds(1000);
    up->OnUpdate();
    EXPECT_EQ(menu->GetHighlightedIndex(), 29);
}

TEST_F(PopupMenus, ChoosingAnItemClosesTheMenuStoresItAndPostsEveryTime)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    Item(menu, u"Blue");
    cOVUIPopupMenuItemWin* black = Item(menu, u"Black");
    cOVUIPopupMenuItemWin* red = Item(menu, u"Red");
    menu->Layout(false);
    ASSERT_TRUE(Modal(menu));

    black->OnMouseUp(5, 5, uint32_t(kMouseButtonPrimary), 0);
    EXPECT_FALSE(Modal(menu));
    EXPECT_EQ(menu->GetSelectedIndex(), 1);
    // The menu takes over the chosen item's caption and so shows the current choice while closed.
    EXPECT_EQ(menu->GetCaption(), u"Black");
    EXPECT_FALSE(Visible(black));
    EXPECT_TRUE(black->GetState() & kButtonChecked);
    // The same item again: selected and posted again.
    menu->Layout(false);
    black->OnMouseUp(5, 5, uint32_t(kMouseButtonPrimary), 0);
    EXPECT_EQ(mChosen, (std::vector<std::u16string>{u"Black#1", u"Black#1"}));

    // A disabled item closes the menu and changes nothing.
    menu->Layout(false);
    // Clears the enabled bit alone and leaves the item's other state bits as they were.
    red->SetButtonState(red->GetState() & ~kButtonEnabled);
    red->OnMouseUp(5, 5, uint32_t(kMouseButtonPrimary), 0);
    EXPECT_FALSE(Modal(menu));
    EXPECT_EQ(menu->GetSelectedIndex(), 1);
    // Still the two notices from before: the click on the disabled item posted none.
    EXPECT_EQ(mChosen.size(), 2u);
}

TEST_F(PopupMenus, EscapeInASubmenuClosesTheWholeChain)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    Item(menu, u"Plain");
    auto* sub = NewAllocated<cOVUIPopupMenuWin>("test", nullptr);
    sub->AddRef();
    mHeld.push_back(sub);
    sub->SetArea({0, 0, 100, 20});
    sub->SetCaption(u"More");
    // A submenu is added like any other item: it takes the next index in its parent and has rows
    // of its own.
    menu->AddItem(sub, true);
    EXPECT_EQ(sub->GetOwnIndex(), 1);
    EXPECT_FALSE(Visible(sub));
    cOVUIPopupMenuItemWin* inner = Item(sub, u"Inner");

    // Choosing the inner item passes the choice up: the menu's selection is the submenu.
    menu->Layout(true);
    // The choice runs from the inner item to the submenu and on to the outer menu. There the
    // selected index is the submenu's own, 1, while the caption is that of the item finally
    // chosen, not "More".
    inner->OnMouseUp(5, 5, uint32_t(kMouseButtonPrimary), 0);
    EXPECT_EQ(menu->GetSelectedIndex(), 1);
    EXPECT_EQ(menu->GetCaption(), u"Inner");

    // The submenu is the selection now, so opening the menu opens it too, to the right.
    menu->Layout(true);
    ASSERT_TRUE(Modal(menu));
    ASSERT_TRUE(Visible(inner));
    EXPECT_EQ(inner->GetArea().mLeft, 100.0f); // the parent's width
    // The key goes to the submenu only, yet the outer menu must close as well. 27 is the code of
    // Escape, and true tells the caller that the key was used.
    EXPECT_TRUE(sub->OnKeyDown(1, 27, 0));
    EXPECT_FALSE(Modal(menu));
    EXPECT_FALSE(Visible(inner));
    EXPECT_FALSE(Visible(sub));
}

TEST_F(PopupMenus, KeysReachTheMenuBeforeTheModalWindowTakesThem)
{
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    Item(menu, u"Blue");
    Item(menu, u"Red");
    menu->Layout(false);
    ASSERT_TRUE(Modal(menu));
    // Opening the menu gave it the keyboard focus, which is focus 0. The messages below name that
    // focus and not the menu, so they depend on this.
    ASSERT_EQ(mManager.GetFocus(0), menu);
    WinMessage character = MakeMessage(kMsgChar);
    character.SetUInt(0, 0).SetUInt(1, 'r'); // keyboard focus
    // Unlike a direct call of OnChar, this sends the character through the manager's queue and
    // routing, the path on which a modal window could take it first.
    mManager.PostInput(character);
    mManager.ProcessMessages();
    EXPECT_EQ(menu->GetHighlightedIndex(), 1);
    WinMessage escape = MakeMessage(kMsgKeyDown);
    escape.SetUInt(0, 0).SetUInt(1, 27).SetUInt(2, 0);
    mManager.PostInput(escape);
    mManager.ProcessMessages();
    EXPECT_FALSE(Modal(menu));
    // Nothing was chosen, so the highlight that the letter moved to 1 is dropped again.
    EXPECT_EQ(menu->GetHighlightedIndex(), 0); // back on the selection
}

TEST_F(PopupMenus, TuningComesFromTheUIListOnceAndAnotherTypeGivesZero)
{
    // The list is filled before the first menu exists, because values set after the tuning has
    // been read have no effect.
    cPropertyList& list = mProperties.List(kUIPropertyList);
    list.SetProperty(kExtraHeightId, ZoVariant(5.0f));
    list.SetProperty(kWheelSkipId, ZoVariant(1.5f)); // a float where a count is wanted
    cOVUIPopupMenuWin* menu = Menu(mpMain, {100, 100, 200, 120});
    EXPECT_EQ(GetPopupMenuTuning().mExtraHeight, 5.0f);
    // The float is not converted to 1, and the default is not kept either: a value of the wrong
    // type counts as 0.
    EXPECT_EQ(GetPopupMenuTuning().mWheelSkip, 0u);
    // The list has no entry for the repeat time at this point, so the default stands.
    EXPECT_EQ(GetPopupMenuTuning().mScrollRepeatMs, 250u);
    // Read once: a later change and a new menu leave the values.
    list.SetProperty(kRepeatId, ZoVariant(uint32_t(100)));
    list.SetProperty(kExtraHeightId, ZoVariant(7.0f));
    Menu(mpMain, {300, 100, 400, 120});
    EXPECT_EQ(GetPopupMenuTuning().mExtraHeight, 5.0f);
    Items(menu, 2);
    menu->Layout(false);
    // The layout works with the value that was read first: 40 + 10 = 50. The later 7 would have
    // given 54.
    EXPECT_EQ(menu->GetHighlightWindow()->GetArea().Height(), 2 * 20.0f + 2 * 5.0f);
}

} // namespace

namespace {

// The three drawable properties of layouts: a drawable is held, anything else clears the field,
// and reading hands out a counted copy.
TEST(PopupMenuProperties, DrawablesAreStoredAsDrawablesAndReadAsCopies)
{
    auto* menu = Zo::AxlWin::NewAllocated<OV::UI::cOVUIPopupMenuWin>("test", nullptr);
    menu->AddRef();
    auto* drawable = Zo::AxlWin::NewAllocated<OV::UI::cOVUIStdDrawable>("test", nullptr);
    drawable->AddRef();
    Zo::AxlWin::ClassValueRef object;
    menu->GetClassDescriptor(object);
    const Zo::AxlWin::TypeRecord& record = OV::UI::cOVUIPopupMenuWin::Record();
    // The link to the base class takes the first entry, and the three drawables make up the other
    // three.
    ASSERT_EQ(record.mPropertyCount, 4u);
    EXPECT_EQ(record.mpProperties[0].TypeCode(), Zo::AxlWin::kTypeBaseLink);

    struct Case
    {
        uint32_t id;
        Zo::AxlWin::IDrawable* (OV::UI::cOVUIPopupMenuWin::*get)() const;
    } cases[] = {{OV::UI::kPropPopupHighlightDrawable, &OV::UI::cOVUIPopupMenuWin::GetHighlightDrawable},
                 {OV::UI::kPropPopupUpButtonDrawable, &OV::UI::cOVUIPopupMenuWin::GetUpButtonDrawable},
                 {OV::UI::kPropPopupDownButtonDrawable, &OV::UI::cOVUIPopupMenuWin::GetDownButtonDrawable}};
    for (const Case& c : cases) {
        const Zo::AxlWin::PropertyDescriptor* descriptor = nullptr;
        for (uint32_t i = 0; i < record.mPropertyCount; ++i)
            if (record.mpProperties[i].mId == c.id)
                descriptor = &record.mpProperties[i];
        ASSERT_NE(descriptor, nullptr) << std::hex << c.id;
        EXPECT_EQ(descriptor->TypeCode(), Zo::AxlWin::kTypeObject);
        const Zo::AxlWin::PropertyAccessor& accessor = *descriptor->mpAccessor;

        // The drawable goes in through its ISerializable side but is expected back as an
        // IDrawable. The setter therefore has to ask the object for that interface and cannot
        // simply store the pointer.
        Zo::IClassObject* given[] = {static_cast<Zo::AxlWin::ISerializable*>(drawable)};
        ASSERT_TRUE(accessor.mpSetter(object, {nullptr, given, 1}, *descriptor, nullptr));
        EXPECT_EQ((menu->*c.get)(), static_cast<Zo::AxlWin::IDrawable*>(drawable));

        Zo::AxlWin::ValueRef copy;
        // The getter allocates the storage for the copy from the given allocator, and the pointer
        // in it carries its own reference. The caller owes both a Release and a Free, in that
        // order, since the pointer is read from the storage.
        ASSERT_TRUE(accessor.mpGetter(copy, object, *descriptor, Zo::GetDefaultCoreAllocator()));
        ASSERT_EQ(copy.mCount, 1u);
        auto* held = *static_cast<Zo::AxlWin::IDrawable**>(copy.mpAddress);
        EXPECT_EQ(held, static_cast<Zo::AxlWin::IDrawable*>(drawable));
        held->Release();
        Zo::GetDefaultCoreAllocator()->Free(copy.mpAddress, 0);

        // A window is no drawable: the field clears.
        Zo::IClassObject* window[] = {static_cast<Zo::AxlWin::IWindow*>(menu)};
        // An object of the wrong kind still counts as a successful set; only the emptied field
        // shows that it was not accepted.
        ASSERT_TRUE(accessor.mpSetter(object, {nullptr, window, 1}, *descriptor, nullptr));
        EXPECT_EQ((menu->*c.get)(), nullptr);
    }
    drawable->Release();
    menu->Release();
}

} // namespace

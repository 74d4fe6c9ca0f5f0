// Rollovers: loaded on demand, flipped to the other side of the anchor at the screen edges,
// and their values refreshed on the tick at most once per interval.

#include "ui/windows/widgets/UIRollover.h"
#include "ui/windows/widgets/UIRolloverWindow.h"

#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/testing/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cLayoutStreamBuilder;

// The first two ids are written into the layout stream below, and the third goes to a window that
// a test adds at run time. The tests find their windows by these ids.
constexpr uint32_t kRolloverWindow = 0x10;
constexpr uint32_t kNameField = 0x11;
constexpr uint32_t kAmountField = 0x12;

// "RolloverTest": a 120 x 40 window with one text field.
std::vector<uint8_t> RolloverLayout()
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kCID_Window).U32(kCID_Window);
    b.Window(0, true, kRolloverWindow, 0, 0, 120, 40);
    // Record 0 lists record 1 as its child, which puts the text field inside the rollover's
    // window, where Caption's lookup by id finds it.
    b.Record(0, 1).Property(kPropWinChildren, 19, 1).U16(1);
    b.Window(1, false, kNameField, 4, 4, 100, 20);
    return b.Trailer().Bytes();
}

class cAmountWindow final : public Window, public IUIAmountWindow
{
public:
    // The cast to IUIAmountWindow matters because the result is a void pointer: with two base
    // classes the interface can lie at another address than the object itself. Other ids go on to
    // Window.
    void* AsInterface(uint32_t id) override
    {
        return id == kIID_UIAmountWindow ? static_cast<IUIAmountWindow*>(this) : Window::AsInterface(id);
    }
    void SetAmount(float amount) override { mAmount = amount; }
    // Starts outside the 0 to 100 range, so an amount that was never set can't pass for a clamped
    // one.
    float mAmount = -1.0f;
};

class UIRollovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(Zo::HashKeyName(u"RolloverTest"), RolloverLayout());
        mpRollover = NewAllocated<UIRollover>("test", nullptr);
        mpRollover->AddRef();
        // This only names the layout. The window exists once EnsureLoaded has succeeded, so tests
        // that use GetWindow call that first.
        mpRollover->SetLayout(u"RolloverTest", kLayoutGroup);
    }
    void TearDown() override
    {
        // The window is unloaded while the layout environment still exists, since the fixture's
        // members are destroyed only after TearDown.
        mpRollover->Unload();
        mpRollover->Release();
    }
    void Tick(uint64_t ms)
    {
        // The clock moves before the message is handled, so the handler runs at the new time.
        // Tick(0) sends an update with no time passing.
        mTime.mClock.AdvanceMilliseconds(ms);
        WinMessage update = MakeMessage(kMsgUpdate, mpRollover->GetWindow());
        mpRollover->HandleMessage(update);
    }
    std::u16string Caption(uint32_t id) const
    {
        IWindow* field = mpRollover->GetWindow()->FindChildByControlID(id, true);
        return field ? std::u16string(field->GetCaption()) : u"<none>";
    }
    static ZoVariant Text(const std::u16string& text)
    {
        ZoVariant value;
        value.SetString16(&text);
        return value;
    }

    // Declared before the environment, so the virtual clock is constructed first and destroyed
    // after it.
    Testing::VirtualTime mTime;
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    UIRollover* mpRollover = nullptr;
};

TEST_F(UIRollovers, LoadsOnDemandTakingTheFirstTopLevelWindow)
{
    EXPECT_EQ(mpRollover->GetWindow(), nullptr);
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    ASSERT_NE(mpRollover->GetWindow(), nullptr);
    EXPECT_EQ(mpRollover->GetWindowID(), kRolloverWindow);
    UIRollover missing;
    missing.SetLayout(u"NoSuchLayout", kLayoutGroup);
    // An unknown layout name is reported as false and leaves the rollover without a window.
    EXPECT_FALSE(missing.EnsureLoaded());
    EXPECT_EQ(missing.GetWindow(), nullptr);
}

TEST_F(UIRollovers, PastAnEdgeItGoesToTheOtherSideOfTheAnchor)
{
    struct Case
    {
        float x, y;
        float left, top; // worked out by hand: 120 x 40 on 800 x 600, offset (10, 5)
    };
    // The offset keeps its size on the far side. In the first case 750 + 10 = 760 would end at
    // 880, so the left edge becomes 620, which is 750 - 10 - 120. In the second, 580 + 5 = 585
    // would end at 625, so the top becomes 535, which is 580 - 5 - 40. Each axis flips on its own.
    const Case cases[] = {
        {750, 100, 760 - 20 - 120, 105}, // right edge 880 > 800
        {100, 580, 110, 585 - 10 - 40},  // bottom 625 > 600
        {100, 100, 110, 105},            // inside
    };
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    ASSERT_TRUE(mpRollover->GetLayout().AttachToParent(nullptr, true, kLayerGeneric));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(mpRollover->ShowAt(c.x, c.y, 10, 5));
        const WinRect& area = mpRollover->GetWindow()->GetArea();
        EXPECT_EQ(area.mLeft, c.left);
        EXPECT_EQ(area.mTop, c.top);
        // An unchanged width shows that the window was moved and not cut off at the edge.
        EXPECT_EQ(area.Width(), 120.0f);
    }
}

TEST_F(UIRollovers, TheFirstTickRefreshesThenOnlyAfterTheInterval)
{
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    mpRollover->SetItem(kNameField, Text(u"Apple"), 0, nullptr);
    Tick(0);
    EXPECT_EQ(Caption(kNameField), u"Apple");
    // Setting the item stores the new value, but the field keeps showing "Apple" until a tick
    // refreshes it.
    mpRollover->SetItem(kNameField, Text(u"Pear"), 0, nullptr);
    Tick(600);
    EXPECT_EQ(Caption(kNameField), u"Apple");
    // Each tick compares the time the tick before it read: 0.6 s, then 1.2 s.
    Tick(600);
    EXPECT_EQ(Caption(kNameField), u"Apple");
    // No time passes here, yet this tick refreshes, because it compares the 1.2 s read by the tick
    // before. The interval therefore lies between 0.6 s and 1.2 s.
    Tick(0);
    EXPECT_EQ(Caption(kNameField), u"Pear");
    ASSERT_EQ(mpRollover->GetItems().size(), 1u); // the same id twice: one item
}

TEST_F(UIRollovers, AnAmountIsClampedToZeroToHundred)
{
    ASSERT_TRUE(mpRollover->EnsureLoaded());
    auto* amount = NewAllocated<cAmountWindow>("test", nullptr);
    amount->SetControlID(kAmountField);
    mpRollover->GetWindow()->AddChild(amount);
    struct Case
    {
        int32_t value;
        float shown;
    };
    for (const Case c : {Case{150, 100.0f}, Case{-3, 0.0f}, Case{42, 42.0f}}) {
        SCOPED_TRACE(c.value);
        mpRollover->SetItem(kAmountField, ZoVariant(c.value), UIRollover::kItemAmount, nullptr);
        // Refresh writes the value at once, so this test needs no ticks. Each pass replaces the
        // item of the same id.
        mpRollover->Refresh();
        EXPECT_EQ(amount->mAmount, c.shown);
    }
}

} // namespace

namespace {

// An editor popup: showing through the rollover's shown state, its own operation counted.
class cTestRolloverWindow final : public OV::UI::UIRolloverWindow
{
public:
    void ShowPopup(bool show) override { SetShown(show); }
    void EditorOperation() override { ++mOperations; }
    int mOperations = 0;
};

TEST_F(UIRollovers, TheRolloverWindowInterfaceReachesThePopup)
{
    auto* popup = NewAllocated<cTestRolloverWindow>("test", nullptr);
    popup->AddRef();
    popup->SetLayout(u"RolloverTest", kLayoutGroup);
    auto* view = static_cast<IUIRolloverWindow*>(popup->AsInterface(kIID_UIRolloverWindow));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPopupWindow(), nullptr); // not loaded yet
    EXPECT_NE(popup->AsInterface(0x2F009DD0u), nullptr);
    // The popup is not itself a window; its window is reached through GetPopupWindow.
    EXPECT_EQ(popup->AsInterface(kIID_IWindow), nullptr);
    ASSERT_TRUE(popup->EnsureLoaded());
    IWindow* window = view->GetPopupWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetControlID(), kRolloverWindow);
    view->ShowPopup(false);
    EXPECT_FALSE(window->GetFlags() & kWinVisible);
    view->EditorOperation();
    EXPECT_EQ(popup->mOperations, 1);
    EXPECT_TRUE(view->UnloadPopup());
    // Unloading drops the window but not the popup object, so the view can still be called.
    EXPECT_EQ(view->GetPopupWindow(), nullptr);
    // Gives back the reference taken through popup->AddRef, as both pointers lead to the same
    // object.
    view->Release();
}

} // namespace

// Modal windows: keyboard input swallowed on the modal window, Esc and Enter pressing the
// listed buttons, and the focus going back when a modal window ends.

#include "ui/windows/widgets/ModalWindows.h"

#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using UIWindowsTesting::cPropertyListStore;

// Ids shared between the button lists and the buttons the tests create; a key finds its button by
// matching the two.
constexpr uint32_t kCancelId = 0x0CA9CE11;
constexpr uint32_t kOkId = 0x000000C0;

// Begin and end go into one log, so a comparison checks their order and number as well as the
// result.
class cLoggingCallback final : public IModalCallback
{
public:
    void OnModalBegin(Window*) override { mLog.push_back("begin"); }
    void OnModalEnd(Window*, int32_t result) override { mLog.push_back("end " + std::to_string(result)); }
    std::vector<std::string> mLog;
};

// Counts the input a window's procedures see (returns false: nothing is taken).
struct InputCounter
{
    // The window keeps a pointer to mProc and the lambda captures this, so a counter must stay
    // where it was built and must be destroyed before its window. As a local of the test body it
    // is gone before TearDown releases anything.
    explicit InputCounter(Window* window) : mpWindow(window)
    {
        mProc.mOnMessage = [this](WinMessage& m) {
            // Character and key-down messages share one count; a test that posts both expects
            // neither to arrive.
            if (m.mType == kMsgChar || m.mType == kMsgKeyDown)
                ++mKeys;
            if (m.mType == kMsgMouseDown)
                ++mPresses;
            return false;
        };
        window->AddWinProc(&mProc);
    }
    ~InputCounter() { mpWindow->RemoveWinProc(&mProc); }
    Window* mpWindow;
    Testing::cRecordingWinProc mProc{100, kMaskInput};
    int mKeys = 0;
    int mPresses = 0;
};

class ModalWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous global manager is remembered so that TearDown can put it back for whatever
        // runs next.
        mpBefore = Zo::AxlWin::SetWindowManager(&mManager);
        SetPropertyManager(&mProperties);
        mManager.PostScreenSize(800, 600);
        mManager.ProcessMessages();
        mpMain = NewAllocated<Window>("test", nullptr);
        // The fixture's own reference keeps mpMain valid through the manager's shutdown; TearDown
        // releases it afterwards.
        mpMain->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpMain, false));
    }
    void TearDown() override
    {
        // The references taken in Child are returned before the shutdown, and the global managers
        // are unset or restored last, so they remain available while windows are torn down.
        for (Window* window : mHeld)
            window->Release();
        mManager.Shutdown();
        mpMain->Release();
        SetPropertyManager(nullptr);
        Zo::AxlWin::SetWindowManager(mpBefore);
    }
    // The extra reference keeps the window readable after EndModal has taken it out of its parent.
    Window* Child(Window* parent, const WinRect& area)
    {
        auto* window = static_cast<Window*>(CreateUIWindow(parent));
        window->SetArea(area);
        window->AddRef();
        mHeld.push_back(window);
        return window;
    }
    // Unlike Child, this keeps no reference: the button belongs to its parent, so the returned
    // pointer is good only while the parent holds it.
    WinButton* Button(Window* parent, uint32_t id, const WinRect& area)
    {
        WinButton* button = WinButton::CreateButton(kButtonPush, 0, 0);
        button->SetControlID(id);
        button->SetArea(area);
        parent->AddChild(button);
        return button;
    }
    // No target is named, so the focus and the modal state decide who sees the key. It is
    // processed before this returns, and counts can be checked right away.
    void Post(uint32_t type, uint32_t value, uint32_t modifiers = 0)
    {
        WinMessage m = MakeMessage(type);
        m.SetUInt(0, 0).SetUInt(1, value).SetUInt(2, modifiers);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    void ListButtons(uint32_t property, std::initializer_list<uint32_t> ids)
    {
        // The lists live in the shared UI property list, not with a window, so they apply to
        // whichever window is modal.
        cPropertyListStore::SetUInt32Array(mProperties.List(kUIPropertyList), property, ids);
    }

    WindowManager mManager;
    WindowManager* mpBefore = nullptr;
    cPropertyListStore mProperties;
    Window* mpMain = nullptr;
    std::vector<Window*> mHeld;
};

TEST_F(ModalWindows, KeysOutsideTheModalWindowDoNothingButClicksReachIt)
{
    Window* field = Child(mpMain, {0, 0, 100, 20});
    Window* modal = Child(mpMain, {200, 200, 400, 300});
    InputCounter outside(field);
    InputCounter inside(modal);
    mManager.SetFocus(0, field);
    // A control step: it shows that the counter sees keys while the field has the focus, so the
    // unchanged count later means the keys were held back.
    Post(kMsgChar, 'a');
    ASSERT_EQ(outside.mKeys, 1);

    cLoggingCallback callback;
    ASSERT_TRUE(OV::UI::DoModal(modal, &callback, false));
    EXPECT_EQ(callback.mLog, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(mManager.GetFocus(0), modal);
    Post(kMsgKeyDown, 'b');
    Post(kMsgChar, 'b');
    EXPECT_EQ(outside.mKeys, 1);
    WinMessage press = MakeMessage(kMsgMouseDown);
    // The point (250, 250) lies inside the modal window's area of 200 to 400 by 200 to 300.
    press.SetFloat(0, 250).SetFloat(1, 250).SetUInt(2, kHeldPrimary).SetInt(3, kMouseButtonPrimary);
    mManager.PostInput(press);
    mManager.ProcessMessages();
    EXPECT_EQ(inside.mPresses, 1);

    OV::UI::EndModal(modal, 7, false);
    EXPECT_EQ(callback.mLog, (std::vector<std::string>{"begin", "end 7"}));
    // The focus returns to the window that had it before DoModal, and the next key proves it: the
    // count goes from 1 for 'a' to 2 for 'c', with both 'b' messages missing.
    EXPECT_EQ(mManager.GetFocus(0), field);
    Post(kMsgChar, 'c');
    EXPECT_EQ(outside.mKeys, 2);
}

TEST_F(ModalWindows, EscPressesOnlyAShownListedButton)
{
    ListButtons(OV::UI::kPropertyEscButtons, {kCancelId});
    ListButtons(OV::UI::kPropertyEnterButtons, {kOkId});
    Window* modal = Child(mpMain, {200, 200, 400, 300});
    WinButton* cancel = Button(modal, kCancelId, {10, 10, 60, 30});
    InputCounter clicks(cancel);
    // Hidden but still listed and still a child, so visibility is the only thing that stops the
    // press.
    cancel->SetFlags(kWinVisible, false);
    cLoggingCallback callback;
    ASSERT_TRUE(OV::UI::DoModal(modal, &callback, false));

    Post(kMsgKeyDown, OV::UI::kKeyEscape);
    EXPECT_EQ(clicks.mPresses, 0);
    EXPECT_FALSE(OV::UI::PressModalButtonForKey(OV::UI::kKeyEscape));
    // Enter lists no button here.
    EXPECT_FALSE(OV::UI::PressModalButtonForKey(OV::UI::kKeyEnter));

    cancel->SetFlags(kWinVisible, true);
    Post(kMsgKeyDown, OV::UI::kKeyEscape);
    EXPECT_EQ(clicks.mPresses, 1);
    // With Shift the key is swallowed and presses nothing.
    Post(kMsgKeyDown, OV::UI::kKeyEscape, 1);
    EXPECT_EQ(clicks.mPresses, 1);
    // Called directly, the function presses the button itself and reports it, hence the second
    // press; the earlier call returned false because the listed button was hidden.
    EXPECT_TRUE(OV::UI::PressModalButtonForKey(OV::UI::kKeyEscape));
    EXPECT_EQ(clicks.mPresses, 2);
    // Passing true also detaches the window from its parent. The reference in mHeld keeps modal,
    // and cancel inside it, alive for the checks and for the counter's destructor.
    OV::UI::EndModal(modal, 0, true);
    EXPECT_EQ(modal->GetParent(), nullptr);
    // A listed button in the main window is pressed, but that is no modal button.
    WinButton* other = Button(mpMain, kOkId, {0, 0, 10, 10});
    InputCounter otherClicks(other);
    EXPECT_FALSE(OV::UI::PressModalButtonForKey(OV::UI::kKeyEnter));
    EXPECT_EQ(otherClicks.mPresses, 1);
}

TEST_F(ModalWindows, EndingTheTopOfTwoGivesTheFocusBack)
{
    struct Case
    {
        // Whether the focus sits on a child of the lower window, not on that window itself, when
        // the upper one opens.
        bool rememberedInsideLower;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.rememberedInsideLower);
        Window* lower = Child(mpMain, {0, 0, 300, 300});
        Window* inner = Child(lower, {10, 10, 50, 50});
        Window* upper = Child(mpMain, {400, 0, 600, 200});
        cLoggingCallback a, b;
        ASSERT_TRUE(OV::UI::DoModal(lower, &a, false));
        if (c.rememberedInsideLower) {
            ASSERT_TRUE(mManager.SetFocus(0, inner));
        }
        ASSERT_TRUE(OV::UI::DoModal(upper, &b, false));
        EXPECT_EQ(mManager.GetFocus(0), upper);
        // The upper window ends first. The focus goes back to what the lower one had: inner if it
        // was focused there, otherwise lower itself. Once both have ended it falls to the main
        // window.
        OV::UI::EndModal(upper, 1, true);
        EXPECT_EQ(mManager.GetFocus(0), c.rememberedInsideLower ? inner : lower);
        OV::UI::EndModal(lower, 2, true);
        EXPECT_EQ(mManager.GetFocus(0), mpMain);
        // The lower window logs a single begin and a single end, so being covered and uncovered by
        // the upper one is not reported to its callback.
        EXPECT_EQ(a.mLog, (std::vector<std::string>{"begin", "end 2"}));
    }
}

// A null window is refused with false and leaves no modal state behind, so there is nothing to end
// afterwards.
TEST_F(ModalWindows, NoWindowNoModal)
{
    EXPECT_FALSE(OV::UI::DoModal(nullptr, nullptr, true));
    EXPECT_EQ(mManager.GetModalWindow(), nullptr);
}

} // namespace

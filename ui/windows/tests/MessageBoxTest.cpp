// Message boxes: a description laid out into the box layout, shown modally, and closed by its
// buttons, keys, commands and time-out with the result its caller hears.

#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/widgets/ModalWindows.h"

#include "ui/windows/IUILayouts.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/testing/PropertyListFakes.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/script/config/ConfigManager.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/text/ControlClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;
using UIWindowsTesting::cLayoutStreamBuilder;
using UIWindowsTesting::cPropertyListStore;

// Every test that fills in a description writes to one property list, found under this group and
// the kDescription instance. The key built in Show and the list returned by Description must name
// the same pair, or the box would be looked up where nothing was written.
constexpr uint32_t kDescriptionGroup = 0x0A0B0C0D;
constexpr uint32_t kDescription = 0x100;
constexpr uint32_t kTable = 0x77;
// A hidden control is still enabled and differs from a shown one only in the visible bit, which is
// the bit Shown reads.
constexpr uint32_t kHidden = kWinEnabled;
constexpr uint32_t kShown = kWinEnabled | kWinVisible;

// The box layout: the box window with four hidden buttons, the body text, the hidden close
// window, the title and the hidden title bar.
std::vector<uint8_t> BoxLayout()
{
    // The stream is written front to back: header, class ids, then one window with its records for
    // each class id, in the same order. Window 0 is the box, so children[i] is window i + 1 and
    // takes its class from classes[i + 1]. Adding a control means changing both arrays, the 9 in
    // the header and the 8s below together.
    cLayoutStreamBuilder b;
    const uint32_t classes[] = {kCID_Window,    kCID_WinButton, kCID_WinButton, kCID_WinButton, kCID_WinButton,
                                kCID_WinText,   kCID_Window,    kCID_WinText,   kCID_Window};
    b.Header(3, 0, 0, 0, 9);
    for (uint32_t id : classes)
        b.U32(id);
    struct Child
    {
        uint32_t id;
        WinRect area;
        uint32_t flags;
    };
    // Areas are relative to the box, which is 300 wide and 160 high (100 to 400 by 100 to 260), so
    // the close window's right edge at 300 touches the box's own. The four button ids must stay
    // consecutive, because ButtonText computes them from an index.
    const Child children[] = {
        {0x05107B17, {10, 120, 60, 140}, kHidden},   {0x05107B18, {70, 120, 120, 140}, kHidden},
        {0x05107B19, {180, 120, 230, 140}, kHidden}, {0x05107B1A, {240, 120, 290, 140}, kHidden},
        {kMessageBoxBody, {10, 30, 290, 100}, kShown}, {kMessageBoxCloseWindow, {280, 0, 300, 20}, kHidden},
        {kMessageBoxTitle, {10, 0, 200, 20}, kShown}, {kMessageBoxTitleBar, {0, 0, 300, 24}, kHidden},
    };
    b.Window(0, true, kMessageBoxWindow, 100, 100, 400, 260);
    // The property announces eight values, and the loop after it writes exactly those: the window
    // indexes 1 to 8 that make the other windows children of window 0.
    b.Record(0, 1).Property(kPropWinChildren, 19, 8);
    for (uint16_t i = 1; i <= 8; ++i)
        b.U16(i);
    for (uint16_t i = 0; i < 8; ++i) {
        const Child& c = children[i];
        b.Window(uint16_t(i + 1), false, c.id, c.area.mLeft, c.area.mTop, c.area.mRight, c.area.mBottom);
        // Each child carries its own flags record, so whether a button starts out hidden is
        // decided here and a test can tell that showing the box changed it.
        b.Record(uint16_t(i + 1), 1).Property(kPropWinFlags, 9, 1).U32(c.flags);
    }
    return b.Trailer().Bytes();
}

// Results are collected in a list instead of a single value, so comparing with a one-element
// vector also fails when a box reports its end twice or not at all.
class cResultCallback final : public IModalCallback
{
public:
    void OnModalBegin(Window*) override { ++mBegins; }
    void OnModalEnd(Window*, int32_t result) override { mResults.push_back(result); }
    int mBegins = 0;
    std::vector<int32_t> mResults;
};

// The context comes back as a bare pointer and is read as a C string, so a test must pass
// zero-terminated text that lives until the box has closed.
class cBoxHandler final : public IMessageBoxHandler
{
public:
    void OnMessageBoxOpened(void* context) override { mLog.push_back("opened " + std::string(static_cast<const char*>(context))); }
    void OnMessageBoxClosed(void* context) override { mLog.push_back("closed " + std::string(static_cast<const char*>(context))); }
    std::vector<std::string> mLog;
};

class MessageBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(kMessageBoxDefaultLayout, BoxLayout());
        SetPropertyManager(&mProperties);
    }
    void TearDown() override
    {
        // Boxes left open go first, while the property and config managers are still set. The
        // config manager is then unset before the test's reference is released, so the global
        // pointer never names an object that this release may destroy.
        CloseAllMessageBoxes();
        SetConfigManager(nullptr);
        if (mpConfig)
            mpConfig->Release();
        SetPropertyManager(nullptr);
    }

    // Asking for the list is enough to start a description, so a test that wants none must call
    // Show before it touches this, as SetUpFailuresShowNothingAndLeaveNothingOpen does.
    cPropertyList& Description() { return mProperties.List(kDescription, kDescriptionGroup); }
    // The property id of a button's text is the control id of that button. ButtonText(2) therefore
    // writes property 0x05107B19 with text 12 of kTable, and the third button is the one that
    // shows.
    void ButtonText(uint32_t index) { cPropertyListStore::SetText(Description(), 0x05107B17 + index, kTable, 10 + index); }
    bool Show(cResultCallback& callback) { return ShowMessageBox(&callback, Zo::ResourceKey{kDescription, 0, kDescriptionGroup}); }
    // Open boxes are listed in the order they were shown, so the last entry is the newest. With
    // none open this is null, and BoxWindow and Find pass that null on.
    cOVUIMessageBox* Open() const { return GetOpenMessageBoxes().empty() ? nullptr : GetOpenMessageBoxes().back(); }
    IWindow* BoxWindow() const { return Open() ? Open()->GetBoxWindow() : nullptr; }
    IWindow* Find(uint32_t id) const { return BoxWindow() ? BoxWindow()->FindChildByControlID(id, true) : nullptr; }
    // False means either hidden or not found, so an EXPECT_FALSE on this says something only once
    // the test knows that a box is open.
    bool Shown(uint32_t id) const { return Find(id) && (Find(id)->GetFlags() & kWinVisible); }
    // The message names no target window: it goes in as input and the manager routes it, so these
    // keys test the modal routing as well as the box's own handling. Processing follows at once,
    // so a box closed by the key has reported by the time this returns.
    void Key(uint32_t key, uint32_t modifiers = 0)
    {
        WinMessage m = MakeMessage(kMsgKeyDown);
        m.SetUInt(0, 0).SetUInt(1, key).SetUInt(2, modifiers);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }

    // Members are built in this order and destroyed in reverse. The virtual time therefore exists
    // before the environment and outlasts it, and mManager can bind to a member of mEnv that is
    // already built.
    Testing::VirtualTime mTime;
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    WindowManager& mManager = mEnv.mManager;
    cPropertyListStore mProperties;
    // Stays null unless a test creates one; TearDown then gives back the single reference held
    // here.
    ConfigManager* mpConfig = nullptr;
};

TEST_F(MessageBoxes, ButtonsWithTextShowAndEnterPressesAShownOneOnly)
{
    struct Case
    {
        // Button index written to the description, counted from 0.
        int32_t enterIndex;
        // Index the open box reports back, or -1 when the described button has no text and so is
        // not shown.
        int32_t kept;
        int32_t result; // 0: Enter leaves the box open
    };
    // Only buttons 0 and 2 get text. Index 2 is kept and Enter closes the box with 0x05107B17 + 2
    // = 0x05107B19; index 1 names a hidden button, so it is dropped to -1 and Enter does nothing.
    for (const Case c : {Case{2, 2, 0x05107B19}, Case{1, -1, 0}}) {
        SCOPED_TRACE(c.enterIndex);
        ButtonText(0);
        ButtonText(2);
        cPropertyListStore::SetInt32(Description(), kPropertyMessageBoxEnterButton, c.enterIndex);
        cResultCallback callback;
        ASSERT_TRUE(Show(callback));
        ASSERT_EQ(GetOpenMessageBoxes().size(), 1u);
        EXPECT_EQ(callback.mBegins, 1);
        EXPECT_TRUE(Shown(0x05107B17));
        EXPECT_FALSE(Shown(0x05107B18));
        EXPECT_TRUE(Shown(0x05107B19));
        EXPECT_FALSE(Shown(0x05107B1A));
        EXPECT_EQ(Open()->GetEnterButton(), c.kept);
        EXPECT_EQ(Open()->GetEscButton(), -1);
        EXPECT_EQ(Open()->GetResult(), kMessageBoxNoResult);
        Key(kKeyEnter);
        if (c.result) {
            EXPECT_EQ(callback.mResults, (std::vector<int32_t>{c.result}));
            EXPECT_TRUE(GetOpenMessageBoxes().empty());
        } else {
            EXPECT_TRUE(callback.mResults.empty());
            EXPECT_EQ(GetOpenMessageBoxes().size(), 1u);
            // The callback is local to this pass of the loop, so the box that Enter left open has
            // to be closed before the callback goes out of scope.
            CloseAllMessageBoxes();
            EXPECT_EQ(callback.mResults, (std::vector<int32_t>{kMessageBoxNoResult}));
        }
        // Drops the whole list, so the next case starts without the texts and Enter index of this
        // one.
        mProperties.Remove(kDescription, kDescriptionGroup);
    }
}

TEST_F(MessageBoxes, ShiftEnterIsSwallowedAndEscPressesItsButton)
{
    ButtonText(0);
    // Enter and Esc both name button 0, so a plain Enter would close the box too; only the
    // modifier can explain the empty result list below.
    cPropertyListStore::SetInt32(Description(), kPropertyMessageBoxEnterButton, 0);
    cPropertyListStore::SetInt32(Description(), kPropertyMessageBoxEscButton, 0);
    cResultCallback callback;
    ASSERT_TRUE(Show(callback));
    // Delivered straight to the box window instead of through Key, because the test needs the
    // return value: true means the box took the key even though it pressed nothing.
    WinMessage shifted = MakeMessage(kMsgKeyDown, BoxWindow());
    shifted.SetUInt(1, kKeyEnter).SetUInt(2, 1);
    EXPECT_TRUE(BoxWindow()->DeliverMessage(shifted));
    EXPECT_TRUE(callback.mResults.empty());
    Key(kKeyEscape);
    EXPECT_EQ(callback.mResults, (std::vector<int32_t>{0x05107B17}));
}

TEST_F(MessageBoxes, ATimeOutClosesFiveSecondsAfterShowing)
{
    ButtonText(0);
    cPropertyListStore::SetInt32(Description(), kPropertyMessageBoxTimeout, 5000);
    cResultCallback callback;
    ASSERT_TRUE(Show(callback));
    // The clock stops 10 ms short of the 5000 ms limit, then moves on to 5010. Checking both sides
    // shows that the box neither closes early nor stays open. Each step needs ProcessMessages so
    // that the manager can act on the new time.
    mTime.mClock.AdvanceMilliseconds(4990);
    mManager.ProcessMessages();
    EXPECT_TRUE(callback.mResults.empty());
    mTime.mClock.AdvanceMilliseconds(20);
    mManager.ProcessMessages();
    EXPECT_EQ(callback.mResults, (std::vector<int32_t>{kMessageBoxTimedOut}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
}

TEST_F(MessageBoxes, CommandsCloseWithTheSendersIdOrTheOtherCommandCode)
{
    struct Case
    {
        uint32_t source;
        int32_t result;
    };
    // The same command is sent from three sources. A button answers with its own id, the close
    // window with kMessageBoxClose, and the body, which is neither, with kMessageBoxOtherCommand.
    for (const Case c : {Case{kMessageBoxBody, kMessageBoxOtherCommand}, Case{0x05107B17, 0x05107B17},
                         Case{kMessageBoxCloseWindow, kMessageBoxClose}}) {
        SCOPED_TRACE(c.source);
        ButtonText(0);
        cResultCallback callback;
        ASSERT_TRUE(Show(callback));
        // The box is the target and the control is the source. Find ignores visibility, so the
        // close window serves as a source although the layout hides it.
        WinMessage command = MakeMessage(kMsgButtonClick, BoxWindow(), Find(c.source));
        EXPECT_TRUE(BoxWindow()->DeliverMessage(command));
        EXPECT_EQ(callback.mResults, (std::vector<int32_t>{c.result}));
        EXPECT_TRUE(GetOpenMessageBoxes().empty());
    }
}

// The click travels through the button itself, so the box is closed while its own button is still
// handling the mouse release. The other command test skips that path by handing the box a
// ready-made command.
TEST_F(MessageBoxes, ABoxClosedByItsOwnButtonFinishesCleanly)
{
    ButtonText(0);
    cResultCallback callback;
    ASSERT_TRUE(Show(callback));
    IWindow* button = Find(0x05107B17);
    ASSERT_NE(button, nullptr);
    // A reference into the button, so it must not be read once the box has closed. Its last use is
    // in building the release message, before the send that closes the box.
    const WinRect& area = button->GetArea();
    for (uint32_t type : {uint32_t(kMsgMouseDown), uint32_t(kMsgMouseUp)}) {
        WinMessage m = MakeMessage(type, button);
        // The point is relative to the button: half of 50 by 20 gives (25, 10), well inside it.
        // Press and release share the point, and only the press reports the button as held.
        m.SetFloat(0, area.Width() / 2).SetFloat(1, area.Height() / 2);
        m.SetUInt(2, type == kMsgMouseDown ? kHeldPrimary : 0).SetInt(3, kMouseButtonPrimary);
        mManager.SendMessage(m, false);
    }
    EXPECT_EQ(callback.mResults, (std::vector<int32_t>{0x05107B17}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    // The layout goes with the release sweep; nothing is left modal.
    EXPECT_EQ(mManager.GetModalWindow(), nullptr);
}

// One callback serves all three attempts, so the zero begin count at the end covers each of them.
TEST_F(MessageBoxes, SetUpFailuresShowNothingAndLeaveNothingOpen)
{
    cResultCallback callback;
    // No description.
    EXPECT_FALSE(Show(callback));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    // Gated with the option off.
    ButtonText(0);
    // The description is otherwise good enough to show, so the gate alone accounts for the
    // refusal. The new config manager has had no option set.
    cPropertyListStore::SetBool(Description(), kPropertyMessageBoxGated, true);
    mpConfig = new ConfigManager; // one reference, the test's
    SetConfigManager(mpConfig);
    EXPECT_FALSE(Show(callback));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    // A layout that does not load.
    cPropertyListStore::SetBool(Description(), kPropertyMessageBoxGated, false);
    // The gate is lifted first so that it cannot hide this failure. Instance 0x5555 was never
    // added to the environment, which holds only the default layout from SetUp.
    ZoVariant missing;
    missing.SetKey(ZoVariant::Key{{0x5555, kLayoutResourceType, kLayoutGroup}});
    Description().SetProperty(kPropertyMessageBoxLayout, missing);
    EXPECT_FALSE(Show(callback));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    EXPECT_EQ(callback.mBegins, 0);
    EXPECT_EQ(mManager.GetModalWindow(), nullptr);
}

TEST_F(MessageBoxes, TheFrontEndsBoxHasOneButtonAndTellsItsHandler)
{
    cBoxHandler handler;
    // The box hands this pointer back on opening and again on closing, so the array has to outlive
    // it.
    char context[] = "lua";
    Zo::AxlWin::cUILayouts layouts;
    // Nothing is written to the property store here; the call itself supplies the text id and its
    // table.
    ASSERT_TRUE(layouts.ShowMessageBox(&handler, context, 42, kMessageBoxStringTable));
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"opened lua"}));
    EXPECT_TRUE(Shown(0x05107B17));
    EXPECT_FALSE(Shown(0x05107B18));
    EXPECT_EQ(mManager.GetModalWindow(), BoxWindow());
    // Enter closes this box although the test configured no Enter button.
    Key(kKeyEnter);
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"opened lua", "closed lua"}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
}

// A box shown by the key of its description tells its answer the id of the button that
// closed it (the third, pressed by Enter); a key without a description shows nothing.
TEST_F(MessageBoxes, ABoxShownByItsKeyTellsItsAnswerTheButtonThatClosedIt)
{
    class cAnswer final : public IMessageBoxAnswer
    {
    public:
        void OnMessageBoxAnswer(uint32_t button) override { mButtons.push_back(button); }
        std::vector<uint32_t> mButtons;
    } answer;
    ButtonText(0);
    ButtonText(2);
    cPropertyListStore::SetInt32(Description(), kPropertyMessageBoxEnterButton, 2);
    Zo::AxlWin::cUILayouts layouts;
    // Instance 0x101 has no list in the store, so the call returns false and the answer hears
    // nothing.
    EXPECT_FALSE(layouts.ShowMessageBoxByKey({kDescription + 1, 0, kDescriptionGroup}, &answer));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    ASSERT_TRUE(layouts.ShowMessageBoxByKey({kDescription, 0, kDescriptionGroup}, &answer));
    EXPECT_EQ(mManager.GetModalWindow(), BoxWindow());
    EXPECT_TRUE(Shown(0x05107B19));
    EXPECT_TRUE(answer.mButtons.empty());
    Key(kKeyEnter);
    EXPECT_EQ(answer.mButtons, (std::vector<uint32_t>{0x05107B19u}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
}

// An answer withdrawn before it goes away is never told again: its boxes close at once
// without telling it, and closing all at shutdown reaches nothing freed. Another answer's box
// stays open and is still told.
TEST_F(MessageBoxes, AWithdrawnAnswerIsNeverToldAndItsBoxesClose)
{
    // Writes to a vector owned by the test, so what was told can still be read after the answer
    // itself is deleted.
    class cAnswer final : public IMessageBoxAnswer
    {
    public:
        explicit cAnswer(std::vector<uint32_t>& buttons) : mButtons(buttons) {}
        void OnMessageBoxAnswer(uint32_t button) override { mButtons.push_back(button); }
        std::vector<uint32_t>& mButtons;
    };
    ButtonText(0);
    std::vector<uint32_t> goneButtons, keptButtons;
    auto* gone = new cAnswer(goneButtons);
    cAnswer kept(keptButtons);
    Zo::AxlWin::cUILayouts layouts;
    // The withdrawn answer owns the first and third boxes and the kept one the second, so
    // withdrawal has to remove entries on both sides of a box that stays, including the one on
    // top.
    ASSERT_TRUE(layouts.ShowMessageBoxByKey({kDescription, 0, kDescriptionGroup}, gone));
    ASSERT_TRUE(layouts.ShowMessageBoxByKey({kDescription, 0, kDescriptionGroup}, &kept));
    ASSERT_TRUE(layouts.ShowMessageBoxByKey({kDescription, 0, kDescriptionGroup}, gone));
    ASSERT_EQ(GetOpenMessageBoxes().size(), 3u);
    cOVUIMessageBox* keptBox = GetOpenMessageBoxes()[1];

    // This must come before the delete: an open box would otherwise still hold the pointer and use
    // it when it closes.
    layouts.ForgetMessageBoxAnswer(gone);
    delete gone;
    EXPECT_TRUE(goneButtons.empty());
    EXPECT_EQ(GetOpenMessageBoxes(), (std::vector<cOVUIMessageBox*>{keptBox}));
    // The top box is gone, so the modal state has to fall back to the box beneath it that is still
    // open.
    EXPECT_EQ(mManager.GetModalWindow(), keptBox->GetBoxWindow());

    layouts.ForgetMessageBoxAnswer(nullptr); // nothing to withdraw
    EXPECT_EQ(GetOpenMessageBoxes().size(), 1u);
    CloseAllMessageBoxes();
    EXPECT_TRUE(goneButtons.empty());
    // The answer takes an unsigned id, so the no-result code reaches it converted to uint32_t.
    EXPECT_EQ(keptButtons, (std::vector<uint32_t>{uint32_t(kMessageBoxNoResult)}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
    EXPECT_EQ(mManager.GetModalWindow(), nullptr);
}

// Both boxes come from the same description but have their own callbacks, so each caller must hear
// of its own box exactly once.
TEST_F(MessageBoxes, ClosingAllTellsEveryCallerTheBoxClosedByCode)
{
    ButtonText(0);
    cResultCallback first, second;
    ASSERT_TRUE(Show(first));
    ASSERT_TRUE(Show(second));
    EXPECT_EQ(GetOpenMessageBoxes().size(), 2u);
    CloseAllMessageBoxes();
    EXPECT_EQ(first.mResults, (std::vector<int32_t>{kMessageBoxNoResult}));
    EXPECT_EQ(second.mResults, (std::vector<int32_t>{kMessageBoxNoResult}));
    EXPECT_TRUE(GetOpenMessageBoxes().empty());
}

} // namespace

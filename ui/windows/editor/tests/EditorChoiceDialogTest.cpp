/*
 * Drives a modal choice dialog, and the naming panel that puts up the same layout, through a
 * window manager with a small layout built in memory. The dialog's fixture opens it; tests then
 * send key or click messages to its window and read the two choices, the cancelled state and the
 * number of callbacks. Closing releases the layout, so a window pointer taken earlier must be
 * fetched again on reopening. The panel tests cover how the outcome reaches a listener and what
 * happens when the panel is released.
 */
#include "ui/windows/editor/EditorChoiceDialog.h"
#include "ui/windows/editor/EditorNamingPanel.h"

#include "ui/windows/IUILayouts.h"

#include "ui/windows/testing/LayoutStreamBuilder.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zo::AxlWin;
using OV::Editor::cEditorChoiceDialog;
using UIWindowsTesting::cLayoutStreamBuilder;

// The dialog window with the six choice buttons, OK, Cancel, the optional and the icon window.
std::vector<uint8_t> DialogLayout()
{
    // The order matters: the first eight ids become buttons in the class list below, the last two
    // plain windows.
    const uint32_t ids[] = {cEditorChoiceDialog::kFirstGroup[0],  cEditorChoiceDialog::kFirstGroup[1],
                            cEditorChoiceDialog::kFirstGroup[2],  cEditorChoiceDialog::kSecondGroup[0],
                            cEditorChoiceDialog::kSecondGroup[1], cEditorChoiceDialog::kSecondGroup[2],
                            cEditorChoiceDialog::kOkCommand,      cEditorChoiceDialog::kCancelCommand,
                            cEditorChoiceDialog::kOptionalWindow, cEditorChoiceDialog::kIconWindow};
    constexpr uint16_t kChildren = 10;
    cLayoutStreamBuilder b;
    // Eleven objects: the dialog window is 0 and its ten children are 1 to 10. The class ids, the
    // child list and the window records all follow that numbering.
    b.Header(3, 0, 0, 0, kChildren + 1);
    b.U32(kCID_Window);
    for (uint16_t i = 0; i < kChildren; ++i)
        b.U32(i < 8 ? kCID_WinButton : kCID_Window);
    b.Window(0, true, cEditorChoiceDialog::kDialogWindow, 0, 0, 300, 200);
    b.Record(0, 1).Property(kPropWinChildren, 19, kChildren);
    for (uint16_t i = 1; i <= kChildren; ++i)
        b.U16(i);
    // Children are 10 high and start 15 apart, from 10 down to 155, so they do not overlap and fit
    // the dialog's height of 200.
    for (uint16_t i = 0; i < kChildren; ++i)
        b.Window(uint16_t(i + 1), false, ids[i], 10, float(10 + 15 * i), 100, float(20 + 15 * i));
    return b.Trailer().Bytes();
}

class cEndCallback final : public IModalCallback
{
public:
    void OnModalBegin(Window*) override { ++mBegins; }
    void OnModalEnd(Window*, int32_t) override { ++mEnds; }
    int mBegins = 0;
    int mEnds = 0;
};

class EditorChoiceDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.AddLayout(cEditorChoiceDialog::kLayoutInstance, DialogLayout());
        mpDialog = NewAllocated<cEditorChoiceDialog>("test", nullptr, &mCallback);
        mpDialog->AddRef();
        ASSERT_TRUE(mpDialog->Show(0, false));
        ASSERT_TRUE(mpDialog->Run());
        mpWindow = mpDialog->GetDialogWindow();
    }
    void TearDown() override { mpDialog->Release(); }

    void Key(uint32_t key, uint32_t modifiers = 0)
    {
        WinMessage m = MakeMessage(kMsgKeyDown, mpWindow);
        m.SetUInt(0, 0).SetUInt(1, key).SetUInt(2, modifiers);
        mEnv.mManager.SendMessage(m, false);
    }
    void Command(uint32_t id)
    {
        IWindow* button = mpWindow->FindChildByControlID(id, true);
        WinMessage m = MakeMessage(kMsgButtonClick, mpWindow, button);
        m.SetUInt(0, id).SetUInt(1, id);
        mEnv.mManager.SendMessage(m, false);
    }
    // Sets the button's state directly and sends no click, so a test clears the old button of a
    // group itself.
    void Check(uint32_t id, bool on)
    {
        auto* button = static_cast<WinButton*>(mpWindow->FindChildByControlID(id, true)->AsInterface(kIID_IWinButton));
        button->SetButtonStateFlag(kButtonChecked, on);
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    cEndCallback mCallback;
    cEditorChoiceDialog* mpDialog = nullptr;
    IWindow* mpWindow = nullptr;
};

} // namespace

TEST_F(EditorChoiceDialog, ShownModallyOnTheMessageBoxLayer)
{
    ASSERT_NE(mpWindow, nullptr);
    EXPECT_EQ(mpWindow->GetParent(), mEnv.mpLayouts->GetLayerWindow(cEditorChoiceDialog::kLayerMessageBoxes));
    EXPECT_TRUE(mEnv.mManager.IsModal(static_cast<Window*>(mpWindow)));
    EXPECT_EQ(mCallback.mBegins, 1);
    EXPECT_TRUE(mpDialog->IsOpen());
    // Centred on the 800 x 600 layer.
    const WinRect area = mpWindow->GetArea();
    // (800 - 300) / 2 = 250 across and (600 - 200) / 2 = 200 down.
    EXPECT_FLOAT_EQ(area.mLeft, 250.0f);
    EXPECT_FLOAT_EQ(area.mTop, 200.0f);
    IWindow* optional = mpWindow->FindChildByControlID(cEditorChoiceDialog::kOptionalWindow, true);
    EXPECT_FALSE(optional->GetFlags() & kWinVisible);
}

TEST_F(EditorChoiceDialog, EnterTakesTheDefaults)
{
    Key(cEditorChoiceDialog::kKeyEnter);
    EXPECT_FALSE(mpDialog->IsCancelled());
    // With no button touched, the defaults are the middle button of the first group and the first
    // button of the second.
    EXPECT_EQ(mpDialog->GetFirstChoice(), 1);
    EXPECT_EQ(mpDialog->GetSecondChoice(), 0);
    EXPECT_FALSE(mpDialog->IsOpen());
    EXPECT_EQ(mCallback.mEnds, 1);
    EXPECT_EQ(mpDialog->GetDialogWindow(), nullptr); // the layout is released
}

TEST_F(EditorChoiceDialog, OkReadsTheCheckedButtons)
{
    // The default buttons are cleared as the new ones are set, so one button is checked in each
    // group when OK reads them.
    Check(cEditorChoiceDialog::kFirstGroup[1], false);
    Check(cEditorChoiceDialog::kFirstGroup[2], true);
    Check(cEditorChoiceDialog::kSecondGroup[0], false);
    Check(cEditorChoiceDialog::kSecondGroup[1], true); // the second button stands for index 2
    Command(cEditorChoiceDialog::kOkCommand);
    EXPECT_EQ(mpDialog->GetFirstChoice(), 2);
    EXPECT_EQ(mpDialog->GetSecondChoice(), 2);
    EXPECT_FALSE(mpDialog->IsCancelled());
}

// With a modifier held, Enter and Escape neither accept nor cancel. Each modifier bit is tried
// alone; a plain letter does not close the dialog either.
TEST_F(EditorChoiceDialog, ModifiedKeysAreSwallowed)
{
    for (uint32_t modifiers : {0x01u, 0x02u, 0x04u, 0x40u}) {
        Key(cEditorChoiceDialog::kKeyEnter, modifiers);
        Key(cEditorChoiceDialog::kKeyEscape, modifiers);
    }
    EXPECT_TRUE(mpDialog->IsOpen());
    EXPECT_EQ(mCallback.mEnds, 0);
    Key('A');
    EXPECT_TRUE(mpDialog->IsOpen());
}

TEST_F(EditorChoiceDialog, CancelLeavesNoChoice)
{
    // The first pass cancels the dialog that SetUp opened and the second opens the same object
    // again, so this also shows that a closed dialog can be reused.
    for (bool byKey : {false, true}) {
        if (byKey) {
            ASSERT_TRUE(mpDialog->Show(0, true));
            ASSERT_TRUE(mpDialog->Run());
            mpWindow = mpDialog->GetDialogWindow();
            Key(cEditorChoiceDialog::kKeyEscape);
        } else {
            Command(cEditorChoiceDialog::kCancelCommand);
        }
        EXPECT_TRUE(mpDialog->IsCancelled());
        EXPECT_EQ(mpDialog->GetFirstChoice(), -1);
        EXPECT_EQ(mpDialog->GetSecondChoice(), -1);
        EXPECT_FALSE(mpDialog->IsOpen());
    }
    EXPECT_EQ(mCallback.mEnds, 2);
}

namespace {

// Answers by reading the panel's results and letting it go at once, as the editor screen does.
class cPanelAnswer final : public IMessageBoxAnswer
{
public:
    void OnMessageBoxAnswer(uint32_t button) override
    {
        mButtons.push_back(button);
        // The results are read before Release, which may destroy the panel; the null pointer
        // afterwards lets the test see that this ran.
        mCancelled = mpPanel->IsCancelled();
        mResults = {mpPanel->GetWindowResult(), mpPanel->GetValueResult()};
        mpPanel->Release();
        mpPanel = nullptr;
    }
    IEditorNamingPanel* mpPanel = nullptr;
    std::vector<uint32_t> mButtons;
    // Starts true, so the false expected after Enter must come from the panel.
    bool mCancelled = true;
    std::vector<int32_t> mResults;
};

class EditorNamingPanel : public ::testing::Test
{
protected:
    void SetUp() override { mEnv.AddLayout(cEditorChoiceDialog::kLayoutInstance, DialogLayout()); }
    void Key(uint32_t key)
    {
        // The tests hold no pointer to the panel's dialog, so the key goes to whichever window is
        // modal.
        WinMessage m = MakeMessage(kMsgKeyDown, mEnv.mManager.GetModalWindow());
        m.SetUInt(0, 0).SetUInt(1, key).SetUInt(2, 0);
        mEnv.mManager.SendMessage(m, false);
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
};

} // namespace

TEST_F(EditorNamingPanel, TheAnswerIsToldOnceWhenThePanelClosesAndMayLetItGo)
{
    for (uint32_t key : {cEditorChoiceDialog::kKeyEnter, cEditorChoiceDialog::kKeyEscape})
    {
        cPanelAnswer answer;
        answer.mpPanel = OV::Editor::CreateEditorNamingPanel();
        ASSERT_TRUE(answer.mpPanel->Open(0, 1, &answer));
        ASSERT_NE(mEnv.mManager.GetModalWindow(), nullptr);
        Key(key);
        // The button is 0 for Enter and Escape alike, so IsCancelled has to tell them apart. The
        // single entry also proves that the listener was called once.
        EXPECT_EQ(answer.mButtons, (std::vector<uint32_t>{0}));
        // The panel was released inside its own callback, so its closing code must not count on
        // the caller's reference lasting past the answer.
        EXPECT_EQ(answer.mpPanel, nullptr);
        if (key == cEditorChoiceDialog::kKeyEnter)
        {
            EXPECT_FALSE(answer.mCancelled);
            EXPECT_EQ(answer.mResults, (std::vector<int32_t>{1, 0})); // the default buttons
        }
        else
        {
            EXPECT_TRUE(answer.mCancelled);
            EXPECT_EQ(answer.mResults, (std::vector<int32_t>{-1, -1}));
        }
    }
}

// The listener has no panel set here: releasing the open panel must end the modal state without
// calling it.
TEST_F(EditorNamingPanel, APanelLetGoWhileOpenClosesItsDialogWithoutAnAnswer)
{
    cPanelAnswer answer;
    IEditorNamingPanel* panel = OV::Editor::CreateEditorNamingPanel();
    ASSERT_TRUE(panel->Open(0, 0, &answer));
    panel->Release();
    EXPECT_EQ(mEnv.mManager.GetModalWindow(), nullptr);
    EXPECT_TRUE(answer.mButtons.empty());
}

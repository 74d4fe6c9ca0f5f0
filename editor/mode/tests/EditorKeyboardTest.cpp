// The editor mode's keys: the arrow notches, undo and redo, the digit shortcuts and the cursor
// flags of the paint sub-mode.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/parts/EditorRigblock.h"
#include "ui/windows/IUIWindowManager.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;

// Lets a test choose where the focus is: with mbTextFocus set, IsFocusOnRootWindow answers false,
// as it does while a text field takes the typing.
class cFocusWindows final : public IUIWindowManager
{
public:
    void GetMainWindowArea(float area[4]) override
    {
        for (int i = 0; i < 4; ++i)
            area[i] = 0;
    }
    void GetCursorPosition(float& x, float& y) override { x = y = 0; }
    bool IsFocusOnRootWindow() override { return !mbTextFocus; }
    bool mbTextFocus = false;
};

// The modifier bit for Ctrl in the second argument of OnKeyDown. The tests below pass the other
// bits as plain numbers: 1 for Shift, 4 for Alt.
constexpr uint32_t kCtrl = 2;

struct Keyboard : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetWindowManager(&windows);
    }
    void TearDown() override
    {
        // The pointer state goes first, while the reference taken by the test still holds the
        // selected part. Tests that make no part leave the pointer null.
        mode->ClearPointerState();
        if (part)
            part->Release();
        EditorModeFixture::TearDown();
    }
    cFocusWindows windows;
    cEditorRigblock* part = nullptr;
};

TEST_F(Keyboard, UpAndDownAreOneWheelNotchOnTheSelectedPartUnlessATextFieldHasFocus)
{
    part = new cEditorRigblock;
    part->AddRef();
    mode->SetSelectedPart(part, true);
    ASSERT_EQ(mode->GetSelectedPart(), part);
    windows.mbTextFocus = true;
    EXPECT_FALSE(mode->OnKeyDown(38, 0));
    EXPECT_EQ(part->mScale, 1.0f);
    windows.mbTextFocus = false;
    EXPECT_TRUE(mode->OnKeyDown(38, 0));
    EXPECT_NEAR(part->mScale, 1.0778800783f, 1e-5f); // e^0.075
    // Closes the gesture of the first notch, so that the down key starts one of its own. Its
    // factor e^-0.075 takes 1.07788 back to 1.
    mode->EndWheelGesture();
    EXPECT_TRUE(mode->OnKeyDown(40, 0));
    EXPECT_NEAR(part->mScale, 1.0f, 1e-5f);
}

TEST_F(Keyboard, CtrlZAndCtrlYDoNothingInThePreview)
{
    mode->PushUndo(false, nullptr);
    mode->PushUndo(false, nullptr);
    // Two steps are pushed so that there is an earlier one to go back to; otherwise a blocked undo
    // would look the same as a working one.
    const int32_t top = mode->GetUndoPosition();
    mode->mSubMode = 2;
    mode->OnKeyDown(90, kCtrl);
    EXPECT_EQ(mode->GetUndoPosition(), top);
    mode->mSubMode = 0;
    mode->OnKeyDown(90, 0); // Z alone is no shortcut
    EXPECT_EQ(mode->GetUndoPosition(), top);
    mode->OnKeyDown(90, kCtrl);
    EXPECT_EQ(mode->GetUndoPosition(), top - 1);
    // There is now a step to redo, so an unchanged position shows that sub-mode 2 holds back
    // Ctrl+Y as well.
    mode->mSubMode = 2;
    mode->OnKeyDown(89, kCtrl);
    EXPECT_EQ(mode->GetUndoPosition(), top - 1);
    mode->mSubMode = 0;
    mode->OnKeyDown(89, kCtrl);
    EXPECT_EQ(mode->GetUndoPosition(), top);
}

TEST_F(Keyboard, DigitsWaitForThePaintShortcuts)
{
    EXPECT_FALSE(mode->OnKeyDown('3', 0));
    EXPECT_EQ(mode->GetUsageFlag(22), 0);
    mode->SetPaintShortcuts(true);
    EXPECT_TRUE(mode->OnKeyDown('3', 0));
    EXPECT_EQ(mode->GetUsageFlag(22), 1);
    // The mask picks out two bits: '3' sets the lower one alone, '5' sets both.
    EXPECT_EQ(mode->GetCursorFlags() & 0x60u, 0x20u);
    EXPECT_TRUE(mode->OnKeyDown('5', 0));
    EXPECT_EQ(mode->GetCursorFlags() & 0x60u, 0x60u);
}

TEST_F(Keyboard, ReleasingAltInPaintModeClearsItsFlags)
{
    mode->mSubMode = 1;
    mode->mbPaintPaletteShown = 1;
    mode->SetPaintShortcuts(true);
    mode->OnKeyDown(18, 4);
    EXPECT_EQ(mode->GetCursorFlags(), 0x71u); // shortcuts, Alt and both hint bits of kind 0
    EXPECT_EQ(mode->GetModifierWord(), 4u);
    // The release arrives with modifier word 0. Of 0x71 just the shortcuts bit 0x1 stays; 0x10,
    // 0x20 and 0x40 go.
    mode->OnKeyUp(18, 0);
    EXPECT_EQ(mode->GetCursorFlags(), 0x1u);
    // Ctrl and Shift without Alt: the brush bit of mode 1 and the Shift bit.
    mode->OnKeyDown(17, 2);
    mode->OnKeyDown(16, 3);
    EXPECT_EQ(mode->GetCursorFlags(), 0x7u);
    // Tab locks the parts in any sub-mode.
    mode->OnKeyDown(9, 0);
    EXPECT_EQ(mode->GetCursorFlags() & 0x80u, 0x80u);
    EXPECT_EQ(mode->GetUsageFlag(14), 1);
}

} // namespace

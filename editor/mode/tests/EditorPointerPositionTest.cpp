// Where the editor finds the pointer when a palette cell is let go: on the main window, in the
// units of the mode's pointer events (client pixels times the UI scale, whole units).

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "app/kernel/IMainWindow.h"
#include "compat/win32/windows.h"
#include "ui/windows/core/WindowCreation.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

class cPlacedMainWindow final : public IMainWindow
{
public:
    HWND__* GetHandle() const override { return mHandle; }
    HWND mHandle = nullptr;
};

struct PointerPosition : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mScale[0] = UIScaleX;
        mScale[1] = UIScaleY;
        // A window without a frame whose client area starts at (100, 50) on the screen.
        mMain.mHandle = CreateWindowHeadless(u"PointerPositionTest", &Plain, 0);
        ASSERT_NE(mMain.mHandle, nullptr);
        ASSERT_TRUE(MoveWindow(mMain.mHandle, 100, 50, 640, 480, 0));
    }
    void TearDown() override
    {
        SetMainWindow(nullptr);
        if (mMain.mHandle)
            DestroyWindow(mMain.mHandle);
        UIScaleX = mScale[0];
        UIScaleY = mScale[1];
        EditorModeFixture::TearDown();
    }
    cPlacedMainWindow mMain;
    float mScale[2] = {1, 1};
};

TEST_F(PointerPosition, IsTheClientPointScaledToWholeUIUnits)
{
    struct Case
    {
        const char* mName;
        float mScaleX, mScaleY;
        int mScreenX, mScreenY;
        int32_t mX, mY;
    };
    // Client point = screen point - (100, 50); units = client point * scale, cut to whole units
    // towards zero.
    const Case cases[] = {
        {"scale 1", 1.0f, 1.0f, 201, 111, 101, 61},
        // (101, 61) * (1.5, 0.75) = (151.5, 45.75).
        {"scaled up and down", 1.5f, 0.75f, 201, 111, 151, 45},
        // (-3, 1) * (1.5, 0.75) = (-4.5, 0.75).
        {"left of the window", 1.5f, 0.75f, 97, 51, -4, 0},
    };
    SetMainWindow(static_cast<IMainWindow*>(&mMain));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        UIScaleX = c.mScaleX;
        UIScaleY = c.mScaleY;
        ASSERT_TRUE(SetCursorPos(c.mScreenX, c.mScreenY));
        int32_t x = -99, y = -99;
        ASSERT_TRUE(mode->GetMainWindowPointer(x, y));
        EXPECT_EQ(x, c.mX);
        EXPECT_EQ(y, c.mY);
    }
}

TEST_F(PointerPosition, IsNotKnownWithoutAMainWindow)
{
    SetMainWindow(nullptr);
    int32_t x = -99, y = -99;
    EXPECT_FALSE(mode->GetMainWindowPointer(x, y));
    EXPECT_EQ(x, -99);
    EXPECT_EQ(y, -99);
}

} // namespace

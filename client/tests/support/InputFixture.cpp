/*
 * Replaces the process-wide input source, main window and client neighbour table with test-owned
 * ones for each test, and puts them back afterwards. SetUp points the shared table at a member of
 * the fixture, so TearDown has to reset it before the fixture dies. In between, the Set methods
 * change the input state and the foreground window.
 */
#include "client/tests/support/InputFixture.h"

#include "client/game/ClientNeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/window/CanvasWindow.h"

#include "Core/AxlKernel/input/VirtualKeys.h"

#include "compat/win32/windows.h"

void InputFixture::SetUp()
{
    mScopedSource = std::make_unique<Zo::Input::cScopedInputSource>(mSource);
    mMainWindow = new CanvasWindow;
    ASSERT_TRUE(mMainWindow->Create());
    mPreviousMainWindow = GetMainWindow();
    SetMainWindow(mMainWindow);
    mOtherWindow = CreateWindowHeadless(u"OtherProgram", &DefWindowProcW, 0);
    SetForeground(true);
    gClientNeighbours.mUIWindows = &mWindows;
    mTriggers = std::make_unique<cTriggerSetManager>();
}

void InputFixture::TearDown()
{
    mTriggers.reset();
    gClientNeighbours = cClientNeighbours{};
    SetMainWindow(mPreviousMainWindow);
    // gtest runs TearDown even after a fatal assertion in SetUp, so this window may never have
    // been made.
    if (mOtherWindow)
        DestroyWindow(static_cast<HWND>(mOtherWindow));
    mMainWindow->Destroy();
    delete mMainWindow;
    mScopedSource.reset();
}

void InputFixture::SetKey(uint32_t key, bool down)
{
    mSource.SetKeyDown(int32_t(key), down);
}

void InputFixture::SetButton(uint32_t button, bool down)
{
    static const int32_t kKeys[5] = {Zo::Input::VK_LBUTTON, Zo::Input::VK_MBUTTON, Zo::Input::VK_RBUTTON, Zo::Input::VK_XBUTTON1,
                                     Zo::Input::VK_XBUTTON2};
    // The id must lie in 1000 to 1004. The middle button comes before the right one, so 1002 reads
    // index 2, VK_RBUTTON.
    mSource.SetKeyDown(kKeys[button - 1000], down);
}

void InputFixture::SetForeground(bool main)
{
    SetForegroundWindow(main ? mMainWindow->GetHandle() : static_cast<HWND>(mOtherWindow));
}

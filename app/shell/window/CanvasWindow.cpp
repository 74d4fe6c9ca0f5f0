#include "app/shell/window/CanvasWindow.h"

#include "app/shell/AppMessages.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

CanvasWindow::~CanvasWindow()
{
    Destroy();
}

bool CanvasWindow::Create()
{
    if (mWindow)
        return true;
    mWindow = CreateWindowHeadless(u"Canvas", &CanvasWindow::Procedure, reinterpret_cast<intptr_t>(this));
    if (!mWindow)
        return false;
    if (!mTitle.empty())
        SetWindowTextW(mWindow, mTitle.c_str());
    return true;
}

bool CanvasWindow::Destroy()
{
    if (mWindow) {
        HWND window = mWindow;
        mWindow = nullptr;
        DestroyWindow(window);
    }
    return true;
}

void CanvasWindow::LockRedraw(bool lock)
{
    if (lock) {
        ++mRedrawLockCount;
        return;
    }
    if (mRedrawLockCount == 0)
        return;
    if (--mRedrawLockCount == 0)
        Invalidate();
}

void CanvasWindow::Invalidate()
{
    mFramePending = true;
    if (mRedrawLockCount == 0 && mWindow) {
        InvalidateRect(mWindow, nullptr, 0);
        UpdateWindow(mWindow);
    }
}

void CanvasWindow::SetStyleFlags(int32_t flags)
{
    if (flags != -1)
        mStyleFlags = uint32_t(flags);
}

void CanvasWindow::SetTitle(const char16_t* title)
{
    mTitle = title ? title : u"";
    if (mWindow)
        SetWindowTextW(mWindow, mTitle.c_str());
}

bool CanvasWindow::IsActive() const
{
    return mWindow && GetForegroundWindow() == mWindow;
}

bool CanvasWindow::IsVisible() const
{
    return mWindow && IsWindowVisible(mWindow);
}

void CanvasWindow::Show(bool show)
{
    if (mWindow)
        ShowWindow(mWindow, show ? SW_SHOWNORMAL : SW_HIDE);
}

bool CanvasWindow::PumpMessages()
{
    if (!(mBehaviourFlags & kBehaviourPumpMessages))
        return true;
    if (mBehaviourFlags & kBehaviourContinuousRedraw) {
        mFramePending = true;
        if (mWindow)
            InvalidateRect(mWindow, nullptr, 0);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

LRESULT CanvasWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* canvas = reinterpret_cast<CanvasWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!canvas || canvas->mWindow != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return canvas->Handle(message, wParam, lParam);
}

LRESULT CanvasWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CLOSE:
        // Nobody vetoes headless: hide and ask the loop to end.
        Show(false);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(mWindow, message, wParam, lParam);
    }
}

void CanvasWindow::Paint()
{
    PAINTSTRUCT paint;
    BeginPaint(mWindow, &paint);
    EndPaint(mWindow, &paint);
    if (mRedrawLockCount > 0)
        return; // the background fill only; the frame stays pending
    if ((mBehaviourFlags & kBehaviourSleepInactive) && !IsActive())
        Zo::Time::Sleep(15);
    if (mFramePending) {
        mFramePending = false;
        ++mPaintCount;
        if (mListener)
            mListener->Send(kMsgAppPaint, nullptr);
    }
}

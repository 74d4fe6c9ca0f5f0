#pragma once
// The main window ("Canvas"), headless: a window of the compat window layer whose procedure
// turns paint requests into kMsgAppPaint on the listener and a close request into a quit; its
// pump is the second half of every main-loop pass.

#include "compat/win32/windows.h"

#include <cstdint>
#include <string>

namespace Zo::Messaging {
class MessageServer;
}

class CanvasWindow
{
public:
    enum : uint32_t
    {
        kBehaviourKeepAspect = 0x01,
        kBehaviourPowerSaving = 0x02,
        kBehaviourSleepInactive = 0x04,
        kBehaviourContinuousRedraw = 0x08,
        kBehaviourPumpMessages = 0x20,
        kBehaviourClipMonitors = 0x40,
        kBehaviourFocusLock = 0x80,
    };

    CanvasWindow() = default;
    virtual ~CanvasWindow();
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    // Creates the window; true when it exists afterwards (also when it existed before), false
    // when the window could not be created.
    virtual bool Create();
    virtual bool Destroy();
    bool IsRedrawEnabled() const { return mRedrawLockCount == 0; }
    // Nests redraw suppression; the last unlock invalidates. An unlock at count 0 does nothing.
    void LockRedraw(bool lock);
    // Frame pending; unless locked, the window becomes invalid and paints at once.
    void Invalidate();
    uint32_t GetStyleFlags() const { return mStyleFlags; }
    void SetStyleFlags(int32_t flags);
    uint32_t GetBehaviourFlags() const { return mBehaviourFlags; }
    void SetBehaviourFlags(uint32_t flags) { mBehaviourFlags = flags; }
    const std::u16string& GetTitle() const { return mTitle; }
    void SetTitle(const char16_t* title);
    // The foreground window belongs to this process: the canvas itself, headless.
    bool IsActive() const;
    bool IsVisible() const;
    void Show(bool show);
    bool IsFullScreen() const { return mFullScreen; }
    bool IsMinimized() const { return false; }
    void SetListener(Zo::Messaging::MessageServer* listener) { mListener = listener; }
    // One pass over the queue: false when the quit request was taken (messages behind it stay).
    virtual bool PumpMessages();
    HWND GetHandle() const { return mWindow; }
    bool IsFramePending() const { return mFramePending; }
    // Paint events sent to the listener.
    uint32_t GetPaintCount() const { return mPaintCount; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    uint32_t mStyleFlags = 15;
    uint32_t mBehaviourFlags = 0x2A;
    bool mFullScreen = false;
    bool mFramePending = false;
    uint32_t mRedrawLockCount = 0;
    uint32_t mPaintCount = 0;
    std::u16string mTitle;
    Zo::Messaging::MessageServer* mListener = nullptr;
    HWND mWindow = nullptr;
};

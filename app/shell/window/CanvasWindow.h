#pragma once
// The main window ("Canvas"), headless: a window of the compat window layer whose procedure
// turns window messages into window events (CanvasMessage.h) on its listener, raw keyboard
// and mouse messages into input events, paint requests into kMsgAppPaint and a close request
// that nobody vetoes into a quit. Its pump is the second half of every main-loop pass.

#include "app/kernel/IMainWindow.h"
#include "compat/win32/windows.h"

#include <cstdint>
#include <string>

namespace Zo::Messaging {
class MessageServer;
}
class CanvasMessage;
class ICanvasInputSink;

class CanvasWindow : public IMainWindow
{
public:
    enum : uint32_t
    {
        kStyleThickFrame = 0x01,
        kStyleMinimizeBox = 0x02,
        kStyleMaximizeBox = 0x04,
        kStyleCaption = 0x08,
    };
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
    // Private window messages: set the cursor (lParam: handle), move the pointer (lParam:
    // client x and y, 16 bits each).
    static constexpr UINT kMsgSetCursor = WM_USER + 0x100;
    static constexpr UINT kMsgSetCursorPosition = WM_USER + 0x101;
    static constexpr uint32_t kTimerIntervalMs = 2000;
    // FlushInput collects at most this many messages.
    static constexpr uint32_t kFlushLimit = 1024;

    using Callback = void (*)(const CanvasMessage& message, void* userData);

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
    // Stores the flags (unless -1) and applies the windowed styles they give.
    void SetStyleFlags(int32_t flags);
    uint32_t GetBehaviourFlags() const { return mBehaviourFlags; }
    // Stores the flags and sets the power policy of bit 0x02.
    void SetBehaviourFlags(uint32_t flags);
    const std::u16string& GetTitle() const { return mTitle; }
    void SetTitle(const char16_t* title);
    void GetMinClientSize(int32_t* width, int32_t* height) const;
    // Enlarges the window at its saved top-left corner when it is now smaller.
    void SetMinClientSize(int32_t width, int32_t height);
    RECT GetClientRectOnScreen() const;
    // Places the windowed client area; x 0x7FFFFFFF centres it in the work area.
    void SetClientRect(int32_t x, int32_t y, int32_t width, int32_t height);
    const RECT& GetSavedClientRect() const { return mSavedClientRect; }
    // The foreground window belongs to this process: the canvas itself, headless.
    bool IsActive() const;
    void Activate(bool activate);
    bool IsVisible() const;
    void Show(bool show);
    bool IsFullScreen() const override { return mFullScreen; }
    // The settings screens' window-mode switch: at once, keeping the current size.
    void RequestToggleFullScreen() override { SetFullScreen(!mFullScreen, 0, 0); }
    // Switches between the windowed frame and the full-screen popup frame; width and height
    // 0 keep the current size and position.
    void SetFullScreen(bool on, int32_t width, int32_t height);
    bool IsMinimized() const;
    bool IsMaximized() const;
    Zo::Messaging::MessageServer* GetListener() const { return mListener; }
    void SetListener(Zo::Messaging::MessageServer* listener) { mListener = listener; }
    void SetInputSink(ICanvasInputSink* sink) { mInputSink = sink; }
    void SetCallback(Callback callback, void* userData);
    // Calls the system only when the value changes.
    void ShowCursor(bool show) override;
    // Both post to the window's queue, so any thread may call them.
    void SetCursorPosition(int16_t x, int16_t y);
    void SetCursorHandle(HCURSOR cursor) override;
    HCURSOR GetCursorHandle() const { return mCursor; }
    // One pass over the queue: false when the quit request was taken (messages behind it stay).
    virtual bool PumpMessages();
    // Drops queued redundant keyboard input: characters, and key presses whose release is
    // also queued (with the release). The rest is posted again in order. Answers the number
    // of messages dropped.
    uint32_t FlushInput();
    void SetParentWindow(HWND parent) { mParentWindow = parent; }
    HWND GetParentWindow() const { return mParentWindow; }
    HWND GetHandle() const override { return mWindow; }
    ATOM GetClassAtom() const { return mClassAtom; }
    HMONITOR GetMonitor() const;
    bool IsFramePending() const { return mFramePending; }
    // Paint events sent to the listener.
    uint32_t GetPaintCount() const { return mPaintCount; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void SendEvent(uint32_t id, void* payload);
    void Paint();
    void Close();
    void ComputeStyles();
    void ApplyWindowedStyles();
    void MoveToSavedRect();
    void SaveRect();
    void SendRectChange(uint32_t flags, bool zeroRect);
    void OnMove();
    void OnSize(WPARAM type);
    void EndSizeMove();
    void OnKey(WPARAM wParam, LPARAM lParam, bool pressed);
    void OnCharacter(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnButton(uint32_t index, bool pressed, WPARAM wParam, LPARAM lParam);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    void OnCaptureChanged(HWND newOwner);
    void SendButton(uint32_t index, bool pressed, int32_t x, int32_t y, uint8_t modifiers);
    void ArmLeaveTracking();
    void SetMouseEffects(bool restore);
    void ReadMouseSetting(UINT setAction);
    void OnTimer();
    void OnSizing(WPARAM edge, RECT* proposed);
    void OnMinMaxInfo(MINMAXINFO* info);

    uint32_t mStyleFlags = 15;
    uint32_t mBehaviourFlags = 0x2A;
    bool mFullScreen = false;
    bool mInSizeMove = false;
    bool mSizedDuringSizeMove = false;
    bool mMovedDuringSizeMove = false;
    bool mLeaveTracking = false;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    bool mFramePending = false;
    uint32_t mRedrawLockCount = 0;
    uint32_t mPaintCount = 0;
    std::u16string mTitle;
    int32_t mMinClientWidth = 0;
    int32_t mMinClientHeight = 0;
    RECT mSavedClientRect{};
    bool mCursorVisible = true;
    bool mShadowRead = false;
    bool mTrailsRead = false;
    bool mSonarRead = false;
    Zo::Messaging::MessageServer* mListener = nullptr;
    ICanvasInputSink* mInputSink = nullptr;
    Callback mCallback = nullptr;
    void* mCallbackUserData = nullptr;
    bool mButtonHeld[3] = {false, false, false}; // left, middle, right
    ATOM mClassAtom = 0;
    HWND mWindow = nullptr;
    HWND mParentWindow = nullptr;
    HCURSOR mCursor = nullptr;
    DWORD mWindowStyle = WS_CAPTION | WS_SYSMENU;
    DWORD mExStyle = 0;
    BOOL mSavedShadow = 0;
    UINT mSavedTrails = 0;
    BOOL mSavedSonar = 0;
};

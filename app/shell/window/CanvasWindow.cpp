/*
 * Wraps one Win32 window and turns its messages into events for an input sink, a listener or a
 * callback. Create stores the object in the window's user data, Procedure finds it there again,
 * and Handle routes each message to a handler that builds a record on the stack and passes it to
 * SendEvent. PumpMessages drains the thread's queue and can ask for frames, while Paint announces
 * a frame when one is pending and redraw is not locked. The windowed placement lives in
 * mSavedClientRect as a client area in screen coordinates; SaveRect leaves it alone in full
 * screen, minimized and maximized states. Destroy detaches the object before the window goes, so
 * late messages get default handling.
 */
#include "app/shell/window/CanvasWindow.h"

#include "app/shell/AppMessages.h"
#include "app/shell/window/CanvasMessage.h"

#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char16_t* kClassName = u"Canvas";
constexpr uint32_t kButtonIds[3] = {1000, 1001, 1002}; // left, middle, right
constexpr DWORD kFullScreenStyleMask = 0xFF38FFFFu;     // without caption, frame and boxes
// The cleared bits, 0x80CF0000, are exactly WS_POPUP | WS_OVERLAPPEDWINDOW, the set
// ApplyWindowedStyles compares. Other bits such as WS_VISIBLE survive the change.
constexpr DWORD kWindowedStyleMask = 0x7F30FFFFu;       // also without popup and system menu
constexpr DWORD kEdgeStyles = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// The high bit of a key state means "down" and makes the SHORT negative; the low bit is a toggle
// or history bit and must not count. 0x8001 is down, 0x0001 is up.
bool IsDown(SHORT state)
{
    return state < 0;
}

// GetKeyState reports the keys as of the message being handled, not as they are physically now, so
// modifiers match the key event even when the queue lags behind.
uint8_t KeyModifiers()
{
    uint8_t modifiers = 0;
    if (IsDown(GetKeyState(VK_SHIFT)))
        modifiers |= CanvasInputEvent::kModifierShift;
    if (IsDown(GetKeyState(VK_CONTROL)))
        modifiers |= CanvasInputEvent::kModifierControl;
    if (IsDown(GetKeyState(VK_MENU)))
        modifiers |= CanvasInputEvent::kModifierAlt;
    if (IsDown(GetKeyState(VK_LWIN)) || IsDown(GetKeyState(VK_RWIN)))
        modifiers |= CanvasInputEvent::kModifierWindows;
    return modifiers;
}

// Shift and Control come with the mouse message. Alt and the Windows keys have no bit in wParam,
// so their current state is read instead and can be newer than the message.
uint8_t MouseModifiers(WPARAM wParam)
{
    uint8_t modifiers = 0;
    if (wParam & MK_SHIFT)
        modifiers |= CanvasInputEvent::kModifierShift;
    if (wParam & MK_CONTROL)
        modifiers |= CanvasInputEvent::kModifierControl;
    if (IsDown(GetAsyncKeyState(VK_MENU)))
        modifiers |= CanvasInputEvent::kModifierAlt;
    if (IsDown(GetAsyncKeyState(VK_LWIN)) || IsDown(GetAsyncKeyState(VK_RWIN)))
        modifiers |= CanvasInputEvent::kModifierWindows;
    return modifiers;
}

bool IsKeyRelease(UINT message)
{
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

bool IsKeyPress(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool IsCharacter(UINT message)
{
    return message == WM_CHAR || message == WM_SYSCHAR || message == WM_DEADCHAR || message == WM_SYSDEADCHAR;
}

} // namespace

// Destroy still sends the destroying event from here, so a sink, listener or callback target that
// is set must outlive this object or be detached first.
CanvasWindow::~CanvasWindow()
{
    Destroy();
}

// Succeeds at once if the window exists. Messages sent while CreateWindowExW runs find no user
// data yet and get default handling, so creation itself causes no move or size events.
bool CanvasWindow::Create()
{
    if (mWindow)
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &CanvasWindow::Procedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // A zero atom is not a failure yet: the window is created by class name, which also works if
    // the class is already registered. The atom then stays 0 and this object never unregisters the
    // class.
    mClassAtom = RegisterClassExW(&windowClass);
    mWindow = CreateWindowExW(mExStyle, kClassName, nullptr, mWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, mParentWindow, nullptr, nullptr, nullptr);
    if (!mWindow) {
        if (mClassAtom)
            UnregisterClassW(reinterpret_cast<const char16_t*>(uintptr_t(mClassAtom)), nullptr);
        mClassAtom = 0;
        return false;
    }
    // From here on Procedure routes messages to Handle; it needs both this pointer and mWindow,
    // which was assigned just above.
    SetWindowLongPtrW(mWindow, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    mCursor = LoadCursorW(nullptr, IDC_ARROW);
    ShowWindow(mWindow, SW_HIDE);
    UpdateWindow(mWindow);
    // Takes the default placement as the first windowed rectangle, replacing any stored before.
    mSavedClientRect = GetClientRectOnScreen();
    if (!mTitle.empty())
        SetWindowTextW(mWindow, mTitle.c_str());
    SetTimer(mWindow, 0, kTimerIntervalMs, nullptr);
    SetBehaviourFlags(0x2A);
    // The user's pointer settings must be read before the first mouse message, because
    // ArmLeaveTracking switches these effects off. A failed read leaves its flag false, and
    // SetMouseEffects then skips that setting.
    mShadowRead = SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &mSavedShadow, 0) != 0;
    mTrailsRead = SystemParametersInfoW(SPI_GETMOUSETRAILS, 0, &mSavedTrails, 0) != 0;
    mSonarRead = SystemParametersInfoW(SPI_GETMOUSESONAR, 0, &mSavedSonar, 0) != 0;
    SendEvent(kCanvasMsgCreated, nullptr);
    return true;
}

// Returns true with no window to destroy, so repeated calls do nothing. The event goes out first,
// while receivers can still use the window.
bool CanvasWindow::Destroy()
{
    if (!mWindow)
        return true;
    SendEvent(kCanvasMsgDestroying, nullptr);
    HWND window = mWindow;
    KillTimer(window, 0);
    // Cleared before DestroyWindow so that Procedure hands the messages sent during destruction to
    // DefWindowProcW instead of Handle.
    mWindow = nullptr;
    DestroyWindow(window);
    if (mClassAtom)
        UnregisterClassW(reinterpret_cast<const char16_t*>(uintptr_t(mClassAtom)), nullptr);
    mClassAtom = 0;
    mLeaveTracking = false;
    mInSizeMove = mSizedDuringSizeMove = mMovedDuringSizeMove = false;
    mButtonHeld[0] = mButtonHeld[1] = mButtonHeld[2] = false;
    // The pointer may still be over the client area, and no WM_MOUSELEAVE will reach Handle any
    // more, so the user's settings are put back here.
    SetMouseEffects(true);
    return true;
}

// Locks nest: after two locks the first unlock only lowers the count to 1, and the second reaches
// 0 and repaints. An unlock without a lock is ignored, so the count cannot wrap below zero.
void CanvasWindow::LockRedraw(bool lock)
{
    if (lock) {
        // Drops the update region already waiting, so the pending frame causes no WM_PAINT under
        // the lock. mFramePending stays set, and the last unlock invalidates again.
        if (mRedrawLockCount == 0 && mFramePending && mWindow)
            ValidateRect(mWindow, nullptr);
        ++mRedrawLockCount;
        return;
    }
    if (mRedrawLockCount == 0)
        return;
    if (--mRedrawLockCount == 0)
        Invalidate();
}

// The request is remembered even while locked or without a window. Otherwise UpdateWindow sends
// WM_PAINT directly, so on a visible window the paint event runs before this returns.
void CanvasWindow::Invalidate()
{
    mFramePending = true;
    if (mRedrawLockCount == 0 && mWindow) {
        InvalidateRect(mWindow, nullptr, 0);
        UpdateWindow(mWindow);
    }
}

// Only computes the two style members; Create, ApplyWindowedStyles and OnMinMaxInfo use them. A
// window with a parent becomes a child without a system menu. For example, thick frame plus
// caption without a parent gives WS_SYSMENU | WS_THICKFRAME | WS_CAPTION and the edge styles.
void CanvasWindow::ComputeStyles()
{
    mWindowStyle = mParentWindow ? WS_CHILD : WS_SYSMENU;
    mExStyle = 0;
    if (mStyleFlags & kStyleThickFrame) {
        mWindowStyle |= WS_THICKFRAME;
        mExStyle = kEdgeStyles;
    }
    if (mStyleFlags & kStyleMinimizeBox)
        mWindowStyle |= WS_MINIMIZEBOX;
    if (mStyleFlags & kStyleMaximizeBox)
        mWindowStyle |= WS_MAXIMIZEBOX;
    if (mStyleFlags & kStyleCaption)
        mWindowStyle |= WS_CAPTION;
}

// Passing -1 keeps the current flags and just applies them again, which is how SetFullScreen
// brings the windowed frame back.
void CanvasWindow::SetStyleFlags(int32_t flags)
{
    if (flags != -1)
        mStyleFlags = uint32_t(flags);
    ComputeStyles();
    if (mWindow)
        ApplyWindowedStyles();
}

void CanvasWindow::ApplyWindowedStyles()
{
    // New flags given in full screen only update the members; they reach the window when
    // SetFullScreen(false) applies the styles.
    if (mFullScreen)
        return;
    DWORD style = DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE));
    DWORD exStyle = DWORD(GetWindowLongPtrW(mWindow, GWL_EXSTYLE));
    // Compares just the bits this class manages, since others such as WS_VISIBLE change on their
    // own. A window leaving full screen always differs here, because it carries WS_POPUP and
    // mWindowStyle never does.
    if ((style & (WS_POPUP | WS_OVERLAPPEDWINDOW)) == mWindowStyle && (exStyle & kEdgeStyles) == mExStyle)
        return;
    MoveToSavedRect();
    // Read before the styles change so that a hidden window stays hidden. A visible one is shown
    // with SW_SHOWNORMAL, which also ends the maximized state that full screen uses.
    bool visible = IsWindowVisible(mWindow);
    SetWindowLongPtrW(mWindow, GWL_STYLE, intptr_t((style & kWindowedStyleMask) | mWindowStyle));
    SetWindowLongPtrW(mWindow, GWL_EXSTYLE, intptr_t((exStyle & ~kEdgeStyles) | mExStyle));
    // Windows caches frame metrics, so a style written with SetWindowLongPtrW shows its new frame
    // only after SWP_FRAMECHANGED.
    SetWindowPos(mWindow, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(mWindow, visible ? SW_SHOWNORMAL : SW_HIDE);
}

// Replaces the whole flag set. ES_CONTINUOUS alone withdraws an earlier request to keep system and
// display awake; with the other two it holds until changed. The state belongs to the calling
// thread, so a request must be withdrawn on the thread that made it.
void CanvasWindow::SetBehaviourFlags(uint32_t flags)
{
    mBehaviourFlags = flags;
    SetThreadExecutionState((flags & kBehaviourPowerSaving) ? ES_CONTINUOUS
                                                            : ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
}

// A null title counts as empty. The text is kept, so a title set before Create is applied there.
void CanvasWindow::SetTitle(const char16_t* title)
{
    mTitle = title ? title : u"";
    if (mWindow)
        SetWindowTextW(mWindow, mTitle.c_str());
}

void CanvasWindow::GetMinClientSize(int32_t* width, int32_t* height) const
{
    if (width)
        *width = mMinClientWidth;
    if (height)
        *height = mMinClientHeight;
}

// Grows a window that is too small, each dimension on its own: with a minimum of 800x600, a
// 640x700 client becomes 800x700. A larger window is left alone. Later drags are limited by
// OnMinMaxInfo.
void CanvasWindow::SetMinClientSize(int32_t width, int32_t height)
{
    mMinClientWidth = width;
    mMinClientHeight = height;
    RECT client = GetClientRectOnScreen();
    int32_t currentWidth = client.right - client.left;
    int32_t currentHeight = client.bottom - client.top;
    if (mWindow && (currentWidth < width || currentHeight < height))
        SetClientRect(mSavedClientRect.left, mSavedClientRect.top, std::max(currentWidth, width),
                      std::max(currentHeight, height));
}

// Gives an all-zero rectangle without a window or when the query fails. GetClientRect reports the
// origin as 0,0, so both corners are converted to screen coordinates.
RECT CanvasWindow::GetClientRectOnScreen() const
{
    RECT rect{};
    if (!mWindow || !GetClientRect(mWindow, &rect))
        return RECT{};
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ClientToScreen(mWindow, &topLeft);
    ClientToScreen(mWindow, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CanvasWindow::SetClientRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t left = x;
    int32_t top = y;
    // This x value asks for centring, and y is then ignored. In a work area of 1920x1040 at 0,0,
    // an 800x600 client gets left 560 and top 220.
    if (x == 0x7FFFFFFF) {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT both{std::max(area.left, screen.left), std::max(area.top, screen.top), std::min(area.right, screen.right),
                  std::min(area.bottom, screen.bottom)};
        // The work area is clipped to the primary screen, unless the two do not overlap; then it
        // is used as reported.
        if (both.left < both.right && both.top < both.bottom)
            area = both;
        left = area.left + (area.right - area.left - width) / 2;
        top = area.top + (area.bottom - area.top - height) / 2;
    }
    // Stored even when MoveToSavedRect declines to move the window, in full screen for example.
    mSavedClientRect = RECT{left, top, left + width, top + height};
    MoveToSavedRect();
}

void CanvasWindow::MoveToSavedRect()
{
    if (!mWindow || mFullScreen || IsMinimized() || IsMaximized())
        return;
    RECT rect = mSavedClientRect;
    // The saved rectangle is the client area, while MoveWindow wants the outer one. The styles are
    // read from the window itself, so the frame matches what it has now: a client left of 100 with
    // an 8-pixel border gives a window left of 92.
    AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE)), 0,
                       DWORD(GetWindowLongPtrW(mWindow, GWL_EXSTYLE)));
    MoveWindow(mWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 1);
}

// Skips every state whose rectangle is not a normal placement, so the last windowed one survives
// for the way back.
void CanvasWindow::SaveRect()
{
    if (mWindow && !mFullScreen && !IsMinimized() && !IsMaximized())
        mSavedClientRect = GetClientRectOnScreen();
}

// Compares root owners, so an active dialog owned by the same top window counts too.
// GetActiveWindow sees only the calling thread's windows and gives null when another thread's
// window is active.
bool CanvasWindow::IsActive() const
{
    HWND active = GetActiveWindow();
    return mWindow && active && GetAncestor(active, GA_ROOTOWNER) == GetAncestor(mWindow, GA_ROOTOWNER);
}

void CanvasWindow::Activate(bool activate)
{
    SetActiveWindow(activate ? mWindow : nullptr);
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

void CanvasWindow::SetFullScreen(bool on, int32_t width, int32_t height)
{
    if (on == mFullScreen || !mWindow)
        return;
    if (!on) {
        // Must come first: ApplyWindowedStyles and MoveToSavedRect both return early while this
        // flag is set.
        mFullScreen = false;
        SetStyleFlags(-1);
        MoveToSavedRect();
        return;
    }
    // Set before any style or size change, so that the move and size messages caused below do not
    // overwrite mSavedClientRect through SaveRect.
    mFullScreen = true;
    DWORD style = DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE));
    DWORD exStyle = DWORD(GetWindowLongPtrW(mWindow, GWL_EXSTYLE));
    SetWindowLongPtrW(mWindow, GWL_STYLE, intptr_t((style & kFullScreenStyleMask) | WS_POPUP | WS_SYSMENU));
    SetWindowLongPtrW(mWindow, GWL_EXSTYLE, intptr_t(exStyle & ~kEdgeStyles));
    // Restoring first makes the SW_SHOWMAXIMIZED below a real change even for a window that was
    // already maximized with its frame.
    ShowWindow(mWindow, SW_RESTORE);
    if (width > 0 && height > 0)
        SetWindowPos(mWindow, nullptr, 0, 0, width, height, SWP_FRAMECHANGED);
    else
        SetWindowPos(mWindow, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(mWindow, SW_SHOWMAXIMIZED);
}

// Asks the root owner, so a child canvas counts as minimized along with its top window;
// IsMaximized works the same way.
bool CanvasWindow::IsMinimized() const
{
    return mWindow && IsIconic(GetAncestor(mWindow, GA_ROOTOWNER));
}

bool CanvasWindow::IsMaximized() const
{
    return mWindow && IsZoomed(GetAncestor(mWindow, GA_ROOTOWNER));
}

void CanvasWindow::SetCallback(Callback callback, void* userData)
{
    mCallback = callback;
    mCallbackUserData = userData;
}

void CanvasWindow::ShowCursor(bool show)
{
    // The system call moves a counter rather than setting a state. Two hides would need two shows,
    // so repeated requests stop here.
    if (show == mCursorVisible)
        return;
    ::ShowCursor(show ? 1 : 0);
    mCursorVisible = show;
}

// Takes client coordinates. The move is posted and done later in Handle, and only if the window is
// then in the foreground. The 16-bit parameters fit the two halves of the LPARAM, and negative
// values survive because Handle reads them signed.
void CanvasWindow::SetCursorPosition(int16_t x, int16_t y)
{
    if (mWindow)
        PostMessageW(mWindow, kMsgSetCursorPosition, 0, MAKELPARAM(x, y));
}

// Handle ignores a null cursor, so passing null keeps the current one.
void CanvasWindow::SetCursorHandle(HCURSOR cursor)
{
    if (mWindow)
        PostMessageW(mWindow, kMsgSetCursor, 0, reinterpret_cast<LPARAM>(cursor));
}

HMONITOR CanvasWindow::GetMonitor() const
{
    // Gives null when the window touches no monitor, so callers must check the result.
    return MonitorFromWindow(mWindow, MONITOR_DEFAULTTONULL);
}

// Returns false only on WM_QUIT, which Close posts. Without kBehaviourPumpMessages it leaves the
// queue untouched and returns true.
bool CanvasWindow::PumpMessages()
{
    if (mBehaviourFlags & kBehaviourContinuousRedraw) {
        if (IsMinimized()) {
            Zo::Time::Sleep(200);
        } else {
            // No UpdateWindow here, unlike Invalidate: the paint arrives as an ordinary WM_PAINT
            // once the queue has nothing more urgent. Under a lock the frame just stays pending.
            mFramePending = true;
            if (mWindow && mRedrawLockCount == 0)
                InvalidateRect(mWindow, nullptr, 0);
        }
    }
    if (!(mBehaviourFlags & kBehaviourPumpMessages))
        return true;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        if (mListener || mCallback) {
            // Receivers see the message before translation. Setting handled skips both translation
            // and dispatch, so no WM_CHAR is made from it and the window procedure never gets it.
            CanvasQueuedMessage queued{&message, false};
            SendEvent(kCanvasMsgQueuedMessage, &queued);
            if (queued.handled)
                continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// Removes queued typing and returns how many messages were dropped. Press A, character a, release
// A all go and give 3. A press still held stays, and so does a release whose press was handled
// earlier, so its receiver still learns that the key went up.
uint32_t CanvasWindow::FlushInput()
{
    struct Entry
    {
        MSG message;
        bool dropped;
    };
    std::vector<Entry> entries;
    MSG message;
    // The batch is taken out completely before anything is posted back; otherwise this loop would
    // meet its own messages again.
    while (entries.size() < kFlushLimit && PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_UNICHAR, PM_REMOVE))
        entries.push_back(Entry{message, false});

    uint32_t dropped = 0;
    auto drop = [&dropped](Entry& entry) {
        entry.dropped = true;
        ++dropped;
    };
    // Newest first: characters go; a release takes its own press with it.
    for (size_t i = entries.size(); i-- > 0;) {
        Entry& entry = entries[i];
        if (entry.dropped)
            continue;
        const UINT id = entry.message.message;
        if (IsCharacter(id)) {
            drop(entry);
            continue;
        }
        if (!IsKeyRelease(id))
            continue;
        // Looks for the nearest older press of the same key. With press A, press B, release A,
        // release B, the search for B stops at A's release and B's pair stays; A's release then
        // skips press B and finds press A, so the result is 2.
        for (size_t j = i; j-- > 0;) {
            Entry& older = entries[j];
            // PeekMessage returns WM_QUIT whatever the filter says, so an entry can lie outside
            // the key range. It is passed over here and posted again below.
            if (older.dropped || older.message.message < WM_KEYFIRST || older.message.message > WM_UNICHAR)
                continue;
            if (IsKeyRelease(older.message.message))
                break; // an earlier release: this one stays
            if (older.message.wParam != entry.message.wParam)
                continue;
            // This can also be a character whose code equals the virtual key, such as 0x41. The
            // outer loop skips dropped entries, so it is counted once, and the search goes on to
            // the press.
            drop(older);
            if (IsKeyPress(older.message.message)) {
                drop(entry);
                break;
            }
        }
    }
    // Posts oldest first, so the remaining keys keep their order among themselves, though they now
    // stand behind whatever else was queued.
    for (const Entry& entry : entries) {
        if (!entry.dropped)
            PostMessageA(entry.message.hwnd, entry.message.message, entry.message.wParam, entry.message.lParam);
    }
    return dropped;
}

// Each event has one receiver. Input goes to the sink alone if one is set; everything else, and
// input without a sink, goes to the listener, or to the callback when there is no listener. For
// kCanvasMsgInput the payload must be a CanvasInputEvent, as the sink path dereferences it.
void CanvasWindow::SendEvent(uint32_t id, void* payload)
{
    if (id == kCanvasMsgInput && mInputSink) {
        mInputSink->HandleInput(*static_cast<CanvasInputEvent*>(payload));
        return;
    }
    CanvasMessage message(id, this, payload);
    if (mListener)
        mListener->Send(id, &message, nullptr);
    else if (mCallback)
        mCallback(message, mCallbackUserData);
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
    // The listener sees each message first and can replace the handling and the result. Changes to
    // the record's parameters have no effect, as the switch below uses the originals. A callback
    // alone gets no such preview.
    if (mListener) {
        CanvasWindowMessage record{mWindow, message, wParam, lParam, 0, false};
        SendEvent(kCanvasMsgWindowMessage, &record);
        if (record.handled)
            return record.result;
    }
    switch (message) {
    case WM_MOVE:
        OnMove();
        return 0;
    case WM_SIZE:
        OnSize(wParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            SendEvent(kCanvasMsgDeactivated, nullptr);
        } else {
            SendEvent(kCanvasMsgActivated, nullptr);
            // The high word is non-zero when the window is activated while minimized; that event
            // follows the plain activation.
            if (HIWORD(wParam) != 0)
                SendEvent(kCanvasMsgActivatedMinimized, nullptr);
        }
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ERASEBKGND:
        return 1; // headless: the background fill has nothing to draw on
    case WM_SETTINGCHANGE:
        ReadMouseSetting(UINT(wParam));
        return 0;
    case WM_ACTIVATEAPP:
        SendEvent(wParam ? kCanvasMsgAppActivated : kCanvasMsgAppDeactivated, nullptr);
        return 0;
    case WM_SETCURSOR:
        // Only the client area uses mCursor. Elsewhere the default handling picks the pointer,
        // such as the resize arrows on the frame.
        if (wParam && LOWORD(uintptr_t(lParam)) == HTCLIENT) {
            if (mCursor)
                SetCursor(mCursor);
            return 1;
        }
        return DefWindowProcW(mWindow, message, wParam, lParam);
    case WM_GETMINMAXINFO:
        OnMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DISPLAYCHANGE:
        SendEvent(kCanvasMsgDisplayChanged, nullptr);
        return 0;
    case WM_NCACTIVATE:
        // Answering 0 to a deactivation refuses the change of the caption, so a focus-locked
        // full-screen window keeps its active look and sends no event.
        if (!wParam && (mBehaviourFlags & kBehaviourFocusLock) && mFullScreen)
            return 0;
        SendEvent(wParam == 1 ? kCanvasMsgCaptionActivated : kCanvasMsgCaptionDeactivated, nullptr);
        return DefWindowProcW(mWindow, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(wParam, lParam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKey(wParam, lParam, false);
        return 0;
    case WM_CHAR:
        OnCharacter(wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer();
        return 0;
    case WM_MENUCHAR:
        // A default answer of 0 makes Windows beep for an Alt combination that matches no menu.
        // MNC_CLOSE in the high word closes the menu silently.
        if (LRESULT answer = DefWindowProcW(mWindow, message, wParam, lParam))
            return answer;
        return MNC_CLOSE << 16;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        return 0;
    // The class has CS_DBLCLKS, so the second press of a double click arrives as its own message.
    // It counts as a normal press; otherwise its release would have no press before it.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButton(0, true, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        OnButton(1, true, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        OnButton(2, true, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButton(0, false, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        OnButton(1, false, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        OnButton(2, false, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(wParam, lParam);
        return 0;
    case WM_SIZING:
        OnSizing(wParam, reinterpret_cast<RECT*>(lParam));
        // Tells Windows that the proposed rectangle has been processed, including any change
        // OnSizing made.
        return 1;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_ENTERSIZEMOVE:
        mInSizeMove = true;
        return 0;
    case WM_EXITSIZEMOVE:
        EndSizeMove();
        return 0;
    case WM_MOUSELEAVE:
        // Leave tracking is one-shot: clearing the flag lets the next mouse message arm it again.
        mLeaveTracking = false;
        SetMouseEffects(true);
        SendEvent(kCanvasMsgMouseLeave, nullptr);
        return 0;
    case kMsgSetCursor:
        if (lParam) {
            mCursor = reinterpret_cast<HCURSOR>(lParam);
            SetCursor(mCursor);
        }
        return 0;
    case kMsgSetCursorPosition:
        if (GetForegroundWindow() == mWindow) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(mWindow, &point);
            SetCursorPos(point.x, point.y);
        }
        return 0;
    default:
        return DefWindowProcW(mWindow, message, wParam, lParam);
    }
}

void CanvasWindow::Paint()
{
    if ((mBehaviourFlags & kBehaviourSleepInactive) && !IsActive())
        Zo::Time::Sleep(15);
    PAINTSTRUCT paint;
    // Needed even when no frame is sent: without BeginPaint the update region stays, and Windows
    // would keep producing WM_PAINT.
    BeginPaint(mWindow, &paint);
    // A locked paint only fills the background (nothing to draw on headless); the frame
    // stays pending. Other monitors need no fill either.
    if (mFramePending && mRedrawLockCount == 0) {
        // Cleared before the event, so a frame requested while receivers draw stays pending
        // instead of being lost.
        mFramePending = false;
        ++mPaintCount;
        SendEvent(kMsgAppPaint, nullptr);
    }
    EndPaint(mWindow, &paint);
}

// Receivers refuse by setting the bool to false. Otherwise the window is only hidden and the quit
// message ends PumpMessages; destroying it is left to Destroy.
void CanvasWindow::Close()
{
    bool allow = true;
    SendEvent(kCanvasMsgCloseRequest, &allow);
    if (!allow)
        return;
    ShowWindow(mWindow, SW_HIDE);
    PostQuitMessage(0);
}

void CanvasWindow::SendRectChange(uint32_t flags, bool zeroRect)
{
    CanvasRectChange change;
    change.flags = flags;
    if (!zeroRect)
        change.rect = GetClientRectOnScreen();
    SendEvent(kCanvasMsgRectChanged, &change);
}

void CanvasWindow::OnMove()
{
    uint32_t flags = CanvasRectChange::kMoved;
    if (mInSizeMove) {
        flags |= CanvasRectChange::kInSizeMove;
        mMovedDuringSizeMove = true;
    }
    // Runs before the event, so receivers already find the new placement saved. Moves while
    // minimized are not reported, because Windows parks minimized windows off screen.
    SaveRect();
    if (!IsMinimized())
        SendRectChange(flags, false);
}

void CanvasWindow::OnSize(WPARAM type)
{
    // These two types concern some other window being maximized or restored, not a size change of
    // this one.
    if (type == SIZE_MAXSHOW || type == SIZE_MAXHIDE)
        return;
    uint32_t flags = CanvasRectChange::kSized;
    // A resize step during a drag gives kSized | kInSizeMove, 0x12. The flag noted here lets
    // EndSizeMove report what the whole drag did.
    if (type == SIZE_RESTORED && mInSizeMove) {
        flags |= CanvasRectChange::kInSizeMove;
        mSizedDuringSizeMove = true;
    } else if (type == SIZE_MINIMIZED) {
        flags |= CanvasRectChange::kMinimized;
    } else if (type == SIZE_MAXIMIZED) {
        flags |= CanvasRectChange::kMaximized;
    }
    SaveRect();
    SendRectChange(flags, type == SIZE_MINIMIZED);
}

// Reached from WM_EXITSIZEMOVE and from a lost capture. The first call clears mInSizeMove, so a
// drag ends with one event. Dragging the left edge both moves and sizes, which gives 0x20 | 0x02 |
// 0x01 = 0x23.
void CanvasWindow::EndSizeMove()
{
    if (!mInSizeMove)
        return;
    uint32_t flags = CanvasRectChange::kSizeMoveEnd;
    if (mSizedDuringSizeMove)
        flags |= CanvasRectChange::kSized;
    if (mMovedDuringSizeMove)
        flags |= CanvasRectChange::kMoved;
    mInSizeMove = mSizedDuringSizeMove = mMovedDuringSizeMove = false;
    SaveRect();
    SendRectChange(flags, false);
}

void CanvasWindow::OnKey(WPARAM wParam, LPARAM lParam, bool pressed)
{
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceKeyboard;
    event.kind = CanvasInputEvent::kKindKey;
    event.key.virtualKey = uint32_t(wParam);
    event.key.modifiers = KeyModifiers();
    event.key.pressed = pressed ? 1 : 0;
    // Bit 30 is the key's previous state, so on a press it marks auto-repeat. It is always set on
    // a release, hence the test for pressed.
    event.key.repeat = (pressed && (uintptr_t(lParam) & (1u << 30))) ? 2 : 1;
    // Alt+Enter switches between full screen and a window, and says so once the switch is
    // asked for; the key goes no further.
    if (pressed && wParam == WPARAM(Zo::Input::VK_RETURN) && event.key.modifiers == CanvasInputEvent::kModifierAlt) {
        // Auto-repeated presses are swallowed but do not toggle, so holding the keys switches
        // once. The modifiers must be Alt alone: Alt+Shift+Enter goes out as a normal key.
        if (event.key.repeat == 1) {
            RequestToggleFullScreen();
            if (mListener)
                mListener->Post(kCanvasMsgFullScreenToggled, nullptr, 0);
        }
        return;
    }
    SendEvent(kCanvasMsgInput, &event);
}

void CanvasWindow::OnCharacter(WPARAM wParam, LPARAM lParam)
{
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceKeyboard;
    event.kind = CanvasInputEvent::kKindCharacter;
    // One UTF-16 unit per event, so a character outside the basic plane arrives as two events, one
    // for each surrogate.
    event.character.unit = uint32_t(wParam & 0xFFFF);
    event.character.modifiers = 0;
    event.character.repeat = LOWORD(uintptr_t(lParam));
    SendEvent(kCanvasMsgInput, &event);
}

void CanvasWindow::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    ArmLeaveTracking();
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceMouse;
    event.kind = CanvasInputEvent::kKindMouseMove;
    event.move.x = x;
    event.move.y = y;
    // Relative to the last position from any mouse message, since buttons and the wheel update it
    // too. After a click at 100,50, a move to 103,48 gives 3 and -2.
    event.move.dx = x - mLastMouseX;
    event.move.dy = y - mLastMouseY;
    event.move.modifiers = MouseModifiers(wParam);
    mLastMouseX = x;
    mLastMouseY = y;
    SendEvent(kCanvasMsgInput, &event);
}

void CanvasWindow::OnButton(uint32_t index, bool pressed, WPARAM wParam, LPARAM lParam)
{
    ArmLeaveTracking();
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);
    mLastMouseX = x;
    mLastMouseY = y;
    if (pressed) {
        // Capture keeps moves and the release coming when the pointer leaves the window during a
        // drag, where coordinates can be negative. It ends when the last of the three buttons is
        // up.
        SetCapture(mWindow);
        mButtonHeld[index] = true;
    } else {
        // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once;
        // OnCaptureChanged would otherwise report this button's release a second time.
        mButtonHeld[index] = false;
        if (!mButtonHeld[(index + 1) % 3] && !mButtonHeld[(index + 2) % 3])
            ReleaseCapture();
    }
    SendButton(index, pressed, x, y, MouseModifiers(wParam));
}

void CanvasWindow::SendButton(uint32_t index, bool pressed, int32_t x, int32_t y, uint8_t modifiers)
{
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceMouse;
    event.kind = CanvasInputEvent::kKindMouseButton;
    event.button.button = kButtonIds[index];
    event.button.pressed = pressed ? 1 : 0;
    event.button.x = x;
    event.button.y = y;
    event.button.modifiers = modifiers;
    SendEvent(kCanvasMsgInput, &event);
}

void CanvasWindow::OnWheel(WPARAM wParam, LPARAM lParam)
{
    ArmLeaveTracking();
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Unlike the other mouse messages handled here, WM_MOUSEWHEEL carries screen coordinates.
    ScreenToClient(mWindow, &point);
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    const int32_t delta = GET_WHEEL_DELTA_WPARAM(wParam);
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceMouse;
    event.kind = CanvasInputEvent::kKindWheel;
    event.wheel.delta = delta;
    // One notch is 120, so two notches towards the user, -240, at 3 lines per notch give -6 lines.
    event.wheel.lines = float(delta) * float(lines) / 120.0f;
    event.wheel.x = point.x;
    event.wheel.y = point.y;
    event.wheel.modifiers = MouseModifiers(wParam);
    mLastMouseX = point.x;
    mLastMouseY = point.y;
    SendEvent(kCanvasMsgInput, &event);
}

void CanvasWindow::OnCaptureChanged(HWND newOwner)
{
    // When another window takes the capture, the real releases may never arrive. Held buttons are
    // therefore released here at the last known position, without modifiers, so receivers do not
    // see them stuck down.
    if (newOwner != mWindow) {
        for (uint32_t index = 0; index < 3; ++index) { // left, middle, right
            if (!mButtonHeld[index])
                continue;
            mButtonHeld[index] = false;
            SendButton(index, false, mLastMouseX, mLastMouseY, 0);
        }
    }
    if (mInSizeMove)
        EndSizeMove();
}

// Windows sends WM_MOUSELEAVE only on request, so each mouse handler calls this first. If the
// request fails, the pointer effects stay on, because no leave message would come to restore them.
void CanvasWindow::ArmLeaveTracking()
{
    if (mLeaveTracking || !mWindow)
        return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, mWindow, 0};
    if (!TrackMouseEvent(&track))
        return;
    mLeaveTracking = true;
    SetMouseEffects(false);
}

void CanvasWindow::SetMouseEffects(bool restore)
{
    // Writes are not persisted; settings that could not be read are never written.
    if (mShadowRead)
        SystemParametersInfoW(SPI_SETCURSORSHADOW, 0, reinterpret_cast<void*>(intptr_t(restore ? mSavedShadow : 0)), 0);
    // Trails take their value in the second argument, while shadow and sonar take theirs in the
    // pointer argument.
    if (mTrailsRead)
        SystemParametersInfoW(SPI_SETMOUSETRAILS, restore ? mSavedTrails : 0, nullptr, 0);
    if (mSonarRead)
        SystemParametersInfoW(SPI_SETMOUSESONAR, 0, reinterpret_cast<void*>(intptr_t(restore ? mSavedSonar : 0)), 0);
}

// Keeps the saved values current when the user changes a setting, so a later restore does not
// bring back the old one. The zeros written by SetMouseEffects do not come back through here, as
// those calls ask for no change broadcast.
void CanvasWindow::ReadMouseSetting(UINT setAction)
{
    switch (setAction) {
    case SPI_SETMOUSETRAILS:
        mTrailsRead = SystemParametersInfoW(SPI_GETMOUSETRAILS, 0, &mSavedTrails, 0) != 0;
        break;
    case SPI_SETCURSORSHADOW:
        mShadowRead = SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &mSavedShadow, 0) != 0;
        break;
    case SPI_SETMOUSESONAR:
        mSonarRead = SystemParametersInfoW(SPI_GETMOUSESONAR, 0, &mSavedSonar, 0) != 0;
        break;
    default:
        break;
    }
}

void CanvasWindow::OnTimer()
{
    // In power-saving mode the countdown is left to run out.
    if (mBehaviourFlags & kBehaviourPowerSaving)
        return;
    UINT seconds = 0;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0))
        return;
    // Raises short time-outs: 30 becomes 60, and so does 0, while 600 is written back unchanged.
    if (seconds <= 60)
        seconds = 60;
    // Writing the time-out back restarts the screen-saver countdown.
    SystemParametersInfoW(SPI_SETSCREENSAVETIMEOUT, seconds, nullptr, 0);
}

void CanvasWindow::OnSizing(WPARAM edge, RECT* proposed)
{
    if (!(mBehaviourFlags & kBehaviourKeepAspect) || !proposed)
        return;
    RECT current{};
    GetWindowRect(mWindow, &current);
    RECT& n = *proposed;
    const RECT& r = current;
    switch (edge) {
    // Each case moves a neighbouring edge by the same number of pixels as the dragged one: an
    // 800x600 window pulled 40 to the right becomes 840x640. At the corners the vertical movement
    // decides and the horizontal one is overwritten.
    case WMSZ_LEFT:
        n.top = r.top + (n.left - r.left);
        break;
    case WMSZ_RIGHT:
        n.bottom = r.bottom + (n.right - r.right);
        break;
    case WMSZ_TOP:
    case WMSZ_TOPLEFT:
        n.left = r.left + (n.top - r.top);
        break;
    case WMSZ_TOPRIGHT:
        n.right = r.right - (n.top - r.top);
        break;
    case WMSZ_BOTTOM:
    case WMSZ_BOTTOMRIGHT:
        n.right = r.right + (n.bottom - r.bottom);
        break;
    case WMSZ_BOTTOMLEFT:
        n.left = r.left - (n.bottom - r.bottom);
        break;
    default:
        break;
    }
}

void CanvasWindow::OnMinMaxInfo(MINMAXINFO* info)
{
    if (!info)
        return;
    // Windows wants the minimum as an outer size, so the frame is measured as the growth of a
    // sample rectangle, whose own position and size cancel out. If 800x600 grows to 816x639, the
    // frame adds 16 and 39, and a 640x480 minimum becomes 656x519.
    RECT framed = mSavedClientRect;
    AdjustWindowRectEx(&framed, mWindowStyle, 0, mExStyle);
    const int32_t frameWidth = (framed.right - framed.left) - (mSavedClientRect.right - mSavedClientRect.left);
    const int32_t frameHeight = (framed.bottom - framed.top) - (mSavedClientRect.bottom - mSavedClientRect.top);
    info->ptMinTrackSize = POINT{mMinClientWidth + frameWidth, mMinClientHeight + frameHeight};
}

#pragma once
// The window and message calls the program makes, headless. A window is a record with a
// window procedure, user data, a title, a visible flag and an invalid flag; nothing is drawn.
// Each thread has its own queue of posted messages. PeekMessageW takes posted messages in
// order; when none is left and a window of the thread is invalid, it makes one WM_PAINT for
// it (the paint stays due until BeginPaint/ValidateRect). WM_QUIT is queued in order by
// PostQuitMessage and carries the exit code in wParam. The first window created becomes the
// foreground window, so a lone headless program counts as the active one.

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
using UINT = uint32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT
{
    int32_t left, top, right, bottom;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t time;
};

struct PAINTSTRUCT
{
    RECT rcPaint;
    BOOL fErase;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

inline constexpr int GWLP_USERDATA = -21;

// Creates a window of the class with the procedure; WM_CREATE is sent before it returns.
// Null when creation fails (see Win32Layer::FailNextCreate).
HWND CreateWindowHeadless(const char16_t* className, WNDPROC procedure, intptr_t userData);
// Sends WM_DESTROY, then forgets the window and drops its posted messages. FALSE for an
// unknown window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

intptr_t GetWindowLongPtrW(HWND window, int index);
intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value);

// Queues the message on the thread that created the window (the calling thread's queue for a
// null window). FALSE for an unknown non-null window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once; 0 for an unknown window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes (PM_REMOVE) or reads the first message of the calling thread whose window matches
// (null: any) and whose id is in [minimum, maximum] (both 0: any). FALSE when there is none.
BOOL PeekMessageW(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove);
// No input method headless: nothing to translate; FALSE.
BOOL TranslateMessage(const MSG* message);
// Hands a message with a window to its procedure and returns its answer; 0 otherwise.
LRESULT DispatchMessageW(const MSG* message);
// WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// Sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND window);
void* BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL SetWindowTextW(HWND window, const char16_t* text);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);

#pragma once
// The window and message calls the program makes, headless. A window is a record with a
// window procedure, user data, a title, a visible flag and an invalid flag; nothing is drawn.
// Each thread has its own queue of posted messages. PeekMessageW takes posted messages in
// order; when none is left and a window of the thread is invalid, it makes one WM_PAINT for
// it (the paint stays due until BeginPaint/ValidateRect). WM_QUIT is queued in order by
// PostQuitMessage and carries the exit code in wParam. The first window created becomes the
// foreground window, so a lone headless program counts as the active one.
//
// Window classes are registered by name (RegisterClassExW) and windows of a class are made by
// CreateWindowExW; CreateWindowHeadless makes a window straight from a procedure. A window has
// a screen rectangle, styles, and a minimised or maximised state; moving or sizing it sends
// WM_MOVE and WM_SIZE at once, as ShowWindow does for minimising, maximising and restoring.
// The frame that AdjustWindowRectEx adds: 4 pixels a side with WS_THICKFRAME, else 1 with
// WS_CAPTION's border; 2 more a side with WS_EX_CLIENTEDGE; 20 on top for a caption (all of
// WS_CAPTION) and 20 more for a menu.
//
// Key state, mouse capture, the cursor and the system settings (SystemParametersInfoW,
// GetSystemMetrics) come from a fake environment that tests set through Win32Layer.h: by
// default nothing is held, the wheel scrolls 3 lines, the primary screen is 1920 x 1080 with
// a work area of (0, 0, 1920, 1040), the cursor shadow and mouse sonar are on, the mouse
// trails 0, the screen-saver time-out 600 s. The clipboard and the input method manager are
// in ClipboardLayer.cpp and ImmLayer.cpp.

#include <cstddef>
#include <cstdint>

struct HWND__;
struct HINSTANCE__;
struct HCURSOR__;
struct HICON__;
struct HBRUSH__;
struct HMONITOR__;
struct HIMC__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HCURSOR = HCURSOR__*;
using HICON = HICON__*;
using HBRUSH = HBRUSH__*;
using HMONITOR = HMONITOR__*;
using HIMC = HIMC__*;
using HGLOBAL = void*;
using UINT = uint32_t;
using DWORD = uint32_t;
using ATOM = uint16_t;
using SHORT = int16_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT
{
    int32_t left, top, right, bottom;
};

struct POINT
{
    int32_t x, y;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t time;
    POINT pt;
};

struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
    HICON hIconSm;
};

struct MINMAXINFO
{
    POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// The change a WM_WINDOWPOSCHANGING asks about (lParam); the procedure may add SWP_ flags.
struct WINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x, y, cx, cy;
    UINT flags;
};

struct PAINTSTRUCT
{
    RECT rcPaint;
    BOOL fErase;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_UNICHAR = 0x0109;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_IME_SETCONTEXT = 0x0281;
inline constexpr UINT WM_IME_NOTIFY = 0x0282;
inline constexpr UINT WM_IME_COMPOSITIONFULL = 0x0284;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;

inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_THICKFRAME = 0x00040000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100u;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;
inline constexpr int CW_USEDEFAULT = int(0x80000000u);
inline constexpr UINT CS_DBLCLKS = 0x0008;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;

inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// WMSZ_* edges of WM_SIZING.
inline constexpr WPARAM WMSZ_LEFT = 1;
inline constexpr WPARAM WMSZ_RIGHT = 2;
inline constexpr WPARAM WMSZ_TOP = 3;
inline constexpr WPARAM WMSZ_TOPLEFT = 4;
inline constexpr WPARAM WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6;
inline constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
inline constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;

inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT MNC_CLOSE = 1;
inline constexpr DWORD TME_LEAVE = 0x0002;

inline constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
inline constexpr UINT SPI_SETSCREENSAVETIMEOUT = 0x000F;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_SETMOUSETRAILS = 0x005D;
inline constexpr UINT SPI_GETMOUSETRAILS = 0x005E;
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
inline constexpr UINT SPI_SETCURSORSHADOW = 0x101B;
inline constexpr UINT SPI_GETMOUSESONAR = 0x101C;
inline constexpr UINT SPI_SETMOUSESONAR = 0x101D;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

inline constexpr DWORD ES_SYSTEM_REQUIRED = 0x00000001u;
inline constexpr DWORD ES_DISPLAY_REQUIRED = 0x00000002u;
inline constexpr DWORD ES_CONTINUOUS = 0x80000000u;

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;

// The system cursors of LoadCursorW(nullptr, IDC_...).
inline const char16_t* const IDC_ARROW = reinterpret_cast<const char16_t*>(uintptr_t(32512));
inline const char16_t* const IDC_IBEAM = reinterpret_cast<const char16_t*>(uintptr_t(32513));
inline const char16_t* const IDC_WAIT = reinterpret_cast<const char16_t*>(uintptr_t(32514));
inline const char16_t* const IDC_CROSS = reinterpret_cast<const char16_t*>(uintptr_t(32515));
inline const char16_t* const IDC_SIZENWSE = reinterpret_cast<const char16_t*>(uintptr_t(32642));
inline const char16_t* const IDC_SIZENESW = reinterpret_cast<const char16_t*>(uintptr_t(32643));
inline const char16_t* const IDC_SIZEWE = reinterpret_cast<const char16_t*>(uintptr_t(32644));
inline const char16_t* const IDC_SIZENS = reinterpret_cast<const char16_t*>(uintptr_t(32645));
inline const char16_t* const IDC_SIZEALL = reinterpret_cast<const char16_t*>(uintptr_t(32646));
inline const char16_t* const IDC_NO = reinterpret_cast<const char16_t*>(uintptr_t(32648));
inline const char16_t* const IDC_HAND = reinterpret_cast<const char16_t*>(uintptr_t(32649));

inline constexpr uint16_t LOWORD(uintptr_t value) { return uint16_t(value & 0xFFFF); }
inline constexpr uint16_t HIWORD(uintptr_t value) { return uint16_t((value >> 16) & 0xFFFF); }
inline constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return WPARAM(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}
inline constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}
inline constexpr int GET_X_LPARAM(LPARAM value) { return int16_t(LOWORD(uintptr_t(value))); }
inline constexpr int GET_Y_LPARAM(LPARAM value) { return int16_t(HIWORD(uintptr_t(value))); }
inline constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM value) { return int16_t(HIWORD(value)); }

// Registers a class by name; 0 when the name is taken or missing. Unregistering takes the
// name or the atom (a pointer value below 0x10000).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(const char16_t* classNameOrAtom, HINSTANCE instance);
// Creates a window of a registered class; null for an unknown class or a scripted failure.
// WM_CREATE is sent before it returns. CW_USEDEFAULT places it at (100, 100), 640 x 480.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* parameter);
// Creates a window of the class with the procedure; WM_CREATE is sent before it returns.
// Null when creation fails (see Win32Layer::FailNextCreate).
HWND CreateWindowHeadless(const char16_t* className, WNDPROC procedure, intptr_t userData);
// Sends WM_DESTROY, then forgets the window and drops its posted messages. FALSE for an
// unknown window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// GWLP_USERDATA, GWL_STYLE and GWL_EXSTYLE.
intptr_t GetWindowLongPtrW(HWND window, int index);
intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value);

// Queues the message on the thread that created the window (the calling thread's queue for a
// null window). FALSE for an unknown non-null window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once; 0 for an unknown window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes (PM_REMOVE) or reads the first message of the calling thread whose window matches
// (null: any) and whose id is in [minimum, maximum] (both 0: any). FALSE when there is none.
BOOL PeekMessageW(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove);
BOOL PeekMessageA(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove);
// No input method headless: nothing to translate; FALSE.
BOOL TranslateMessage(const MSG* message);
// Hands a message with a window to its procedure and returns its answer; 0 otherwise.
LRESULT DispatchMessageW(const MSG* message);
// WM_CLOSE destroys the window, WM_PAINT validates it, WM_NCACTIVATE and WM_ERASEBKGND
// answer TRUE; everything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

// Geometry. Minimised windows keep their rectangle; IsIconic and IsZoomed answer the state.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// GA_ROOTOWNER: the window itself (headless windows have no owner chain).
HWND GetAncestor(HWND window, UINT flags);
inline constexpr UINT GA_ROOTOWNER = 3;
HMONITOR MonitorFromWindow(HWND window, DWORD flags);

// Input state.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
// Taking the capture sends WM_CAPTURECHANGED (lParam: the new owner) to the window that had it.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// FALSE when the environment has no leave tracking (Win32Layer::SetTrackMouseEventAvailable).
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// Cursor.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);
HCURSOR SetCursor(HCURSOR cursor);
// The display counter after the change.
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

// System settings: the integer actions read into a UINT or BOOL (pvParam) and are set from
// uiParam (mouse trails, screen-saver time-out) or from pvParam's value (shadow, sonar);
// SPI_GETWORKAREA fills a RECT.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni);
int GetSystemMetrics(int index);
// The longest time in milliseconds between the clicks of a double click (500 unless a test
// sets another through Win32Layer.h).
UINT GetDoubleClickTime();

// Display devices: with device null the display adapters, with an adapter's name the monitors
// attached to it, by index; FALSE past the last one.
struct DISPLAY_DEVICEW
{
    DWORD cb;
    char16_t DeviceName[32];
    char16_t DeviceString[128];
    DWORD StateFlags;
    char16_t DeviceID[128];
    char16_t DeviceKey[128];
};
inline constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
inline constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* displayDevice, DWORD flags);

// Monitors: the monitor of display adapter n is the handle 0x10001 + n (MonitorFromWindow
// answers adapter 0's). GetMonitorInfoW fills the desktop rectangle and the adapter's device
// name; a display device context answers GetDeviceCaps with the monitor's physical size in
// millimetres (Win32Layer::SetMonitorPhysicalSize).
struct MONITORINFOEXW
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
    char16_t szDevice[32];
};
struct HDC__;
using HDC = HDC__*;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info);
// A display context for a display device name ("\\.\DISPLAY1"); null for another name.
HDC CreateDCW(const char16_t* driver, const char16_t* device, const char16_t* port, const void* mode);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
DWORD SetThreadExecutionState(DWORD flags);
uintptr_t SetTimer(HWND window, uintptr_t id, UINT milliseconds, void* function);
BOOL KillTimer(HWND window, uintptr_t id);

// The clipboard (ClipboardLayer.cpp): one system clipboard holding one block per format.
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalFree(HGLOBAL block);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// One opener at a time; FALSE while it is open elsewhere or on a scripted failure.
BOOL OpenClipboard(HWND owner);
// Closing after a change notifies the first clipboard viewer (WM_DRAWCLIPBOARD) at once.
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block; null on failure (the caller keeps the block).
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Puts the window at the head of the viewer chain and sends it WM_DRAWCLIPBOARD; the
// previous head, which the window must pass notifications to.
HWND SetClipboardViewer(HWND window);
// Takes the window out of the chain: the head gets WM_CHANGECBCHAIN (removed, next).
BOOL ChangeClipboardChain(HWND remove, HWND next);

// The Windows folder: the folder the program's settings name, unknown (0) until one is set.
// Copies it with its terminator and returns its length when it fits in size units;
// otherwise returns the size needed, terminator included.
UINT GetWindowsDirectoryW(char16_t* buffer, UINT size);
// Sets the folder GetWindowsDirectoryW answers (null or empty: unknown again).
void Win32SetWindowsDirectory(const char16_t* folder);

// Cursor files (CursorFiles.cpp): LoadImageW with IMAGE_CURSOR and LR_LOADFROMFILE reads a
// Windows cursor file (an icon directory of type 2 whose first entry is a BMP with its AND
// mask, at 1, 4, 8 or 32 bits, or a PNG) into a cursor handle; GetIconInfo gives its hot
// spot; DestroyCursor frees it. A truncated or inconsistent file gives null.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_LOADFROMFILE = 0x10;
inline constexpr UINT LR_DEFAULTSIZE = 0x40;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
void* LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int cx, int cy, UINT flags);
BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info);
BOOL DestroyCursor(HCURSOR cursor);

// The console (ConsoleLayer.cpp): the process's standard output. GetConsoleMode fails when the
// output is no terminal; SetConsoleTextAttribute writes the ANSI colour sequence of the
// attribute's foreground (blue 1, green 2, red 4, intensity 8); WriteConsoleW writes the
// 16-bit text as UTF-8.
using HANDLE = void*;
using WORD = uint16_t;
inline constexpr DWORD STD_INPUT_HANDLE = DWORD(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = DWORD(-11);
inline constexpr DWORD STD_ERROR_HANDLE = DWORD(-12);
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));
inline constexpr WORD FOREGROUND_BLUE = 0x1;
inline constexpr WORD FOREGROUND_GREEN = 0x2;
inline constexpr WORD FOREGROUND_RED = 0x4;
inline constexpr WORD FOREGROUND_INTENSITY = 0x8;
// The handle of standard input, output or error; INVALID_HANDLE_VALUE for another id.
HANDLE GetStdHandle(DWORD id);
BOOL GetConsoleMode(HANDLE console, DWORD* mode);
BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes);
BOOL WriteConsoleW(HANDLE console, const void* text, DWORD length, DWORD* written, void* reserved);

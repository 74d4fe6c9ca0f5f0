/*
 * Keeps an in-memory model of windows, window classes, message queues, input state, cursor and
 * displays, and answers Win32 calls from it. One LayerState holds it all behind a recursive lock.
 * PostMessageW appends to the queue of the window's owner thread, which PeekMessageW later reads,
 * while SendMessageW calls the window procedure directly on the calling thread. Methods here
 * change records under the lock, release it, and only then send messages, so a window procedure
 * can call back in. The Desktop hooks in Win32Layer::Internal are told of changes, and the
 * Win32Layer functions at the end set up, inspect and reset the model.
 */
#include "compat/win32/LayerLog.h"
#include "compat/CallLogTrim.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/mmsystem.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A registered window class. The map in LayerState is keyed by class name, so the name itself is
// not repeated here.
struct ClassRecord
{
    ATOM atom = 0;
    WNDPROC procedure = nullptr;
    HCURSOR cursor = nullptr;
    UINT style = 0;
};

// State of one window. A pointer to a record is valid only while the lock is held and the window
// exists, because DestroyWindow erases it from the map.
struct WindowRecord
{
    WNDPROC procedure = nullptr;
    intptr_t userData = 0;
    // The thread that created the window. PostMessageW queues to it, and PeekMessageW reports
    // WM_PAINT for the window only on this thread.
    std::thread::id owner;
    std::u16string className;
    std::u16string title;
    bool visible = false;
    // One flag for the whole window, as no update region is kept. It stays set until ValidateRect
    // clears it, and PeekMessageW makes a WM_PAINT from it.
    bool invalid = false;
    bool minimised = false;
    // Can be true together with minimised: minimising leaves this flag alone, while SW_RESTORE and
    // SW_SHOWNORMAL clear both.
    bool maximised = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{100, 100, 740, 580}; // the window rectangle on screen
};

// The settings and input state that do not belong to a single window. Reset replaces the whole
// object with a fresh one, so a default written here is also the state after a reset.
struct Environment
{
    // The keys held right now, whatever the queue still contains: GetAsyncKeyState's answer.
    std::set<int> keysDown;
    // The keys held as the messages taken off the queue so far tell it: GetKeyState's answer.
    std::set<int> queuedKeysDown;
    HWND capture = nullptr;
    bool trackMouseEvent = true;
    // Windows waiting for one WM_MOUSELEAVE. TrackMouseEvent adds a window at most once, and
    // MouseLeft removes it when it posts the message.
    std::vector<HWND> leaveTracked;
    // Values keyed by the SPI_GET action. The matching SPI_SET action is translated to that key
    // before it stores.
    std::map<UINT, int32_t> parameters;
    // Actions that SystemParametersInfoW must refuse. They are matched exactly as passed, so
    // failing a get does not fail its set.
    std::set<UINT> failingParameters;
    RECT workArea{0, 0, 1920, 1040};
    int32_t screenWidth = 1920;
    int32_t screenHeight = 1080;
    HCURSOR cursor = nullptr;
    // The display counter of ShowCursor. The cursor counts as shown while this is zero or more.
    int cursorCount = 0;
    POINT cursorPosition{0, 0};
    DWORD executionState = 0;
    UINT doubleClickTime = 500;
    // Window and id pairs. The interval and callback given to SetTimer are not kept.
    std::set<std::pair<HWND, uintptr_t>> timers;
    // The outer index is the adapter and the inner index its monitor; each value is the StateFlags
    // that EnumDisplayDevicesW reports for that monitor.
    std::vector<std::vector<DWORD>> monitors{{DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE}};
    int monitorWidthMm = 510;
    int monitorHeightMm = 287;
    bool failCreateDC = false;
    // Contexts handed out by CreateDCW and not yet deleted. GetDeviceCaps answers only for handles
    // in this set.
    std::set<uintptr_t> displayContexts;
    uintptr_t nextDisplayContext = 0x20001;

    // Gives the readable parameters their starting values. A key missing from the map reads as 0,
    // because the lookups use operator[].
    Environment()
    {
        parameters[SPI_GETWHEELSCROLLLINES] = 3;
        parameters[SPI_GETCURSORSHADOW] = 1;
        parameters[SPI_GETMOUSETRAILS] = 0;
        parameters[SPI_GETMOUSESONAR] = 1;
        parameters[SPI_GETSCREENSAVETIMEOUT] = 600;
    }
};

// Everything the calls in this file share. The members are to be touched only with the lock held.
struct LayerState
{
    // Recursive because methods that hold it call others that take it again, such as
    // UnregisterClassW finishing inside one guard while Internal::Log can be reached from a hook
    // called under the same lock.
    std::recursive_mutex lock;
    std::map<HWND, WindowRecord> windows;
    std::map<std::u16string, ClassRecord> classes;
    // One queue per thread, created on first use by operator[]. Messages are kept in the order
    // they were posted.
    std::map<std::thread::id, std::deque<MSG>> queues;
    std::vector<std::string> log;
    // Next window handle, raised by 0x10 for each window. Reset leaves it alone, so a handle kept
    // from before a reset does not match a newer window.
    uintptr_t nextHandle = 0x1000;
    ATOM nextAtom = 0xC000;
    bool failNextCreate = false;
    // Foreground and active are tracked apart: SetForegroundWindow and LoseForeground change only
    // this one, SetActiveWindow only the other.
    HWND foreground = nullptr;
    HWND active = nullptr;
    Environment environment;
};

// Built on the first call, so other static initialisers can use the layer whatever order they run
// in.
LayerState& State()
{
    static LayerState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Appends to the call log. It takes no lock itself, so the caller must hold it; Internal::Log is
// the entry that locks. The trim runs before the push, so the limit is applied to the entries
// already there.
void Log(std::string text)
{
    std::vector<std::string>& log = State().log;
    compat::TrimCallLog(log, Win32Layer::kCallLogLimit);
    log.push_back(std::move(text));
}

// Returns null for an unknown handle, and for a null one too, since handles start at 0x1000. The
// lock must be held for as long as the result is used.
WindowRecord* Find(HWND window)
{
    auto found = State().windows.find(window);
    return found == State().windows.end() ? nullptr : &found->second;
}

// Filter test of PeekMessageW. Both bounds at zero mean no filter; otherwise both ends are
// included, so 0x100 to 0x109 accepts 0x109.
bool InRange(UINT id, UINT minimum, UINT maximum)
{
    return (minimum == 0 && maximum == 0) || (id >= minimum && id <= maximum);
}

// The frame AdjustWindowRectEx adds on each side: left, top, right, bottom.
RECT Frame(DWORD style, bool menu, DWORD exStyle)
{
    // The borders are exclusive and the thick frame wins. With WS_THICKFRAME and WS_CAPTION the
    // side is 4 and the top 4 + 20 = 24.
    int32_t side = (style & WS_THICKFRAME) ? 4 : (style & WS_BORDER) ? 1 : 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        side += 2;
    // The caption is compared with the full mask because WS_CAPTION covers more than one bit,
    // WS_BORDER among them. A plain border would otherwise count as a title bar.
    int32_t top = side + ((style & WS_CAPTION) == WS_CAPTION ? 20 : 0) + (menu ? 20 : 0);
    return RECT{side, top, side, side};
}

// The client area in screen coordinates: the window rectangle less its frame. The default
// rectangle 100, 100, 740, 580 with a thick frame and caption gives 104, 124, 736, 576, a client
// of 632 by 452. The record holds no menu, so none is counted.
RECT ClientOnScreen(const WindowRecord& record)
{
    RECT frame = Frame(record.style, false, record.exStyle);
    RECT client{record.rect.left + frame.left, record.rect.top + frame.top, record.rect.right - frame.right,
                record.rect.bottom - frame.bottom};
    // A window smaller than its frame gets an empty client area instead of a negative width or
    // height, which would also spoil the packed WM_SIZE parameter.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}

// Moves and sizes the window rectangle; WM_MOVE and WM_SIZE follow for what changed.
BOOL Place(HWND window, const RECT* position, const RECT* size)
{
    bool moved = false;
    bool sized = false;
    LPARAM moveParam = 0;
    LPARAM sizeParam = 0;
    {
        // The message parameters are worked out inside this block, because once the lock is
        // released a window procedure or another thread may change or erase the record.
        Guard guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        RECT rect = record->rect;
        int32_t width = rect.right - rect.left;
        int32_t height = rect.bottom - rect.top;
        if (size) {
            // Compared with the old size so that placing a window where it already is sends no
            // messages, though the call still returns 1.
            sized = size->right != width || size->bottom != height;
            width = size->right;
            height = size->bottom;
        }
        if (position) {
            moved = position->left != rect.left || position->top != rect.top;
            rect.left = position->left;
            rect.top = position->top;
        }
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        record->rect = rect;
        RECT client = ClientOnScreen(*record);
        // WM_MOVE carries the client area's origin, not the window's. The macro packs each value
        // into 16 bits, x in the low half and y in the high half.
        moveParam = MAKELPARAM(client.left, client.top);
        sizeParam = MAKELPARAM(client.right - client.left, client.bottom - client.top);
    }
    // The desktop hears of the new rectangle before the window procedure does. WM_MOVE then comes
    // before WM_SIZE when both changed.
    if (moved || sized)
        Win32Layer::Internal::DesktopPlaced(window);
    if (moved)
        Call(window, WM_MOVE, 0, moveParam);
    if (sized)
        Call(window, WM_SIZE, SIZE_RESTORED, sizeParam);
    return 1;
}

// Shared by CreateWindowExW and CreateWindowHeadless. The record is stored before WM_CREATE is
// sent, so the window procedure can already look up its own window, title, rectangle and user
// data.
HWND CreateWindowRecord(const char16_t* className, WNDPROC procedure, intptr_t userData, DWORD style,
                        DWORD exStyle, const char16_t* title, int x, int y, int width, int height, bool topLevel)
{
    HWND window = nullptr;
    {
        Guard guard(State().lock);
        Log("CreateWindow");
        // Fails one creation only, then clears itself. The attempt is already in the log by now.
        if (State().failNextCreate) {
            State().failNextCreate = false;
            return nullptr;
        }
        window = reinterpret_cast<HWND>(State().nextHandle);
        State().nextHandle += 0x10;
        WindowRecord record;
        record.procedure = procedure;
        record.userData = userData;
        record.owner = std::this_thread::get_id();
        // Null strings become empty ones, since a u16string must not be built from a null pointer.
        record.className = className ? className : u"";
        record.title = title ? title : u"";
        record.style = style;
        record.exStyle = exStyle;
        // The position and size are each taken as a pair: one CW_USEDEFAULT keeps the default for
        // both values. Given 10, 20 and 300, 200, this step makes 10, 20, 650, 500 and the next
        // 10, 20, 310, 220.
        if (x != CW_USEDEFAULT && y != CW_USEDEFAULT)
            record.rect = RECT{x, y, x + 640, y + 480};
        if (width != CW_USEDEFAULT && height != CW_USEDEFAULT)
            record.rect = RECT{record.rect.left, record.rect.top, record.rect.left + width, record.rect.top + height};
        State().windows.emplace(window, std::move(record));
        // A new window takes the foreground and becomes active only when no window holds the
        // foreground; later windows do not steal it.
        if (!State().foreground) {
            State().foreground = window;
            State().active = window;
        }
    }
    Win32Layer::Internal::DesktopCreated(window, topLevel);
    // Sent with the lock released. The result is ignored, so a window procedure cannot cancel the
    // creation, and lParam carries no creation data.
    SendMessageW(window, WM_CREATE, 0, 0);
    return window;
}

// Finds a class by name or by atom. Win32 passes an atom in the pointer argument, so a value below
// 0x10000 is compared as a number and never read as a string. The optional name receives the map
// key, which a caller with only an atom needs. The result is valid only under the lock.
ClassRecord* FindClass(const char16_t* nameOrAtom, std::u16string* name)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(nameOrAtom);
    if (!nameOrAtom)
        return nullptr;
    for (auto& [className, record] : State().classes) {
        if (value < 0x10000 ? record.atom == value : className == nameOrAtom) {
            if (name)
                *name = className;
            return &record;
        }
    }
    return nullptr;
}

// The high bit marks a held key, which makes the SHORT negative. The low toggle bit is never set,
// so Caps Lock style state cannot be read from it.
SHORT KeyState(const std::set<int>& held, int virtualKey)
{
    return held.count(virtualKey) ? SHORT(0x8000) : SHORT(0);
}

// A key message taken off the queue moves GetKeyState's keys: the key itself and, for Shift,
// Ctrl and Alt, the side its scan code or extended bit names, the generic code held while
// either side is.
void TakeKeyMessage(const MSG& message)
{
    const bool pressed = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if (!pressed && message.message != WM_KEYUP && message.message != WM_SYSKEYUP)
        return;
    std::set<int>& held = State().environment.queuedKeysDown;
    const int key = int(message.wParam);
    const auto set = [&held, pressed](int code) {
        if (pressed)
            held.insert(code);
        else
            held.erase(code);
    };
    // For Win32 key messages, bits 16 to 23 of lParam hold the scan code and bit 24 the extended
    // flag.
    const uint32_t bits = uint32_t(message.lParam);
    const bool extended = (bits >> 24) & 1u;
    int left = 0;
    int right = 0;
    bool rightSide = extended;
    switch (key) {
    case 0x10:
        left = 0xA0;
        right = 0xA1;
        // Shift is told apart by scan code, not by the extended bit: 0x36 is the right key. With
        // lParam 0x00360001 the shift gives 0x36, so 0xA1 is changed; any other scan code changes
        // 0xA0.
        rightSide = ((bits >> 16) & 0xFFu) == 0x36u;
        break;
    case 0x11:
        left = 0xA2;
        right = 0xA3;
        break;
    case 0x12:
        left = 0xA4;
        right = 0xA5;
        break;
    default:
        set(key);
        return;
    }
    set(rightSide ? right : left);
    // The generic code follows both sides. If left and right Shift are held and the right one is
    // released, 0xA0 remains in the set and 0x10 stays held.
    if (held.count(left) || held.count(right))
        held.insert(key);
    else
        held.erase(key);
}

} // namespace

namespace Win32Layer::Internal {

void Log(std::string text)
{
    Guard guard(State().lock);
    ::Log(std::move(text));
}

// Clears the foreground window only. The active window stays, and no message is sent.
void LoseForeground()
{
    Guard guard(State().lock);
    State().foreground = nullptr;
}

// Looks the class up by the window's stored class name. Gives 0 for an unknown window and also for
// a window whose class was never registered, which CreateWindowHeadless allows.
UINT WindowClassStyle(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    auto found = State().classes.find(record->className);
    return found == State().classes.end() ? 0 : found->second.style;
}

} // namespace Win32Layer::Internal

// Returns 0 for a null argument, a missing name or a name already registered; such calls are not
// logged. The text of the name is copied into the map key, so the caller's string may go away
// afterwards.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    Guard guard(State().lock);
    if (!windowClass || !windowClass->lpszClassName || FindClass(windowClass->lpszClassName, nullptr))
        return 0;
    Log("RegisterClass");
    ClassRecord record;
    record.atom = State().nextAtom++;
    record.procedure = windowClass->lpfnWndProc;
    record.cursor = windowClass->hCursor;
    record.style = windowClass->style;
    State().classes.emplace(windowClass->lpszClassName, record);
    return record.atom;
}

BOOL UnregisterClassW(const char16_t* classNameOrAtom, HINSTANCE)
{
    Guard guard(State().lock);
    std::u16string name;
    // Turns an atom into the name first, because window records hold only the class name.
    if (!FindClass(classNameOrAtom, &name))
        return 0;
    for (const auto& [handle, record] : State().windows) {
        if (record.className == name)
            return 0; // windows of the class still exist
    }
    Log("UnregisterClass");
    State().classes.erase(name);
    return 1;
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x, int y,
                     int width, int height, HWND, void*, HINSTANCE, void*)
{
    WNDPROC procedure = nullptr;
    std::u16string name;
    const bool topLevel = (style & WS_CHILD) == 0;
    {
        Guard guard(State().lock);
        ClassRecord* record = FindClass(className, &name);
        if (!record) {
            Log("CreateWindow(unknown class)");
            return nullptr;
        }
        procedure = record->procedure;
    }
    return CreateWindowRecord(name.c_str(), procedure, 0, style, exStyle, title, x, y, width, height, topLevel);
}

// Creates a window without a registered class: the procedure and user data come straight from the
// caller. The style is 0, so it has no frame and its client area equals its default 640 by 480
// rectangle.
HWND CreateWindowHeadless(const char16_t* className, WNDPROC procedure, intptr_t userData)
{
    return CreateWindowRecord(className, procedure, userData, 0, 0, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, false);
}

BOOL DestroyWindow(HWND window)
{
    {
        Guard guard(State().lock);
        if (!Find(window))
            return 0;
        Log("DestroyWindow");
    }
    // WM_DESTROY goes out while the record still exists and the lock is free, so the window
    // procedure can still read its user data. Erasing first would make SendMessageW find no window
    // and drop the message.
    SendMessageW(window, WM_DESTROY, 0, 0);
    Win32Layer::Internal::DesktopDestroyed(window);
    Guard guard(State().lock);
    State().windows.erase(window);
    for (auto& [thread, queue] : State().queues) {
        // Drops what is still queued for the window on every thread. WM_QUIT has a null window and
        // therefore stays, so a PostQuitMessage made during WM_DESTROY is still delivered.
        std::erase_if(queue, [window](const MSG& message) { return message.hwnd == window; });
    }
    Environment& environment = State().environment;
    std::erase_if(environment.timers, [window](const auto& timer) { return timer.first == window; });
    std::erase(environment.leaveTracked, window);
    if (environment.capture == window)
        environment.capture = nullptr;
    if (State().foreground == window)
        State().foreground = nullptr;
    if (State().active == window)
        State().active = nullptr;
    return 1;
}

BOOL IsWindow(HWND window)
{
    Guard guard(State().lock);
    return Find(window) != nullptr;
}

// Returns 0 for an unknown window or index, which looks the same as a stored value of 0.
intptr_t GetWindowLongPtrW(HWND window, int index)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return record->userData;
    case GWL_STYLE:
        return intptr_t(record->style);
    case GWL_EXSTYLE:
        return intptr_t(record->exStyle);
    default:
        return 0;
    }
}

intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    intptr_t previous = 0;
    switch (index) {
    case GWLP_USERDATA:
        previous = record->userData;
        record->userData = value;
        break;
    case GWL_STYLE:
        previous = intptr_t(record->style);
        record->style = DWORD(value);
        // Called with the lock held and after the new style is stored. Only a change of GWL_STYLE
        // is reported; the extended style and user data are not.
        Win32Layer::Internal::DesktopStyled(window);
        break;
    case GWL_EXSTYLE:
        previous = intptr_t(record->exStyle);
        record->exStyle = DWORD(value);
        break;
    default:
        return 0;
    }
    return previous;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Guard guard(State().lock);
    std::thread::id owner = std::this_thread::get_id();
    // A null window posts to the calling thread's own queue; otherwise the message goes to the
    // thread that created the window, whichever thread posts it.
    if (window) {
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        owner = record->owner;
    }
    // The cursor position is taken at posting time, so the message keeps it even if the cursor
    // moves before it is read. The time field is left at 0.
    State().queues[owner].push_back(MSG{window, message, wParam, lParam, 0, State().environment.cursorPosition});
    return 1;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(window, message, wParam, lParam);
}

// Copies the procedure under the lock and calls it after release. Holding the lock through the
// call would block other threads for as long as the handler runs. The call is made on the calling
// thread even if another thread owns the window. An unknown window gives 0, and a window without a
// procedure gets the default handling.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        Guard guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        procedure = record->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Guard guard(State().lock);
    Log("PostQuitMessage(" + std::to_string(exitCode) + ")");
    State().queues[std::this_thread::get_id()].push_back(MSG{nullptr, WM_QUIT, WPARAM(intptr_t(exitCode)), 0, 0, {}});
}

// Pumps the desktop, then returns the oldest message of this thread that passes the filters. A key
// message counts for GetKeyState only when it is removed here. If nothing queued matches, a
// WM_PAINT is made for an invalid window, so painting waits behind the queued messages that match.
BOOL PeekMessageW(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove)
{
    Win32Layer::Internal::DesktopPump();
    Guard guard(State().lock);
    std::deque<MSG>& queue = State().queues[std::this_thread::get_id()];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // WM_QUIT passes any window filter, since it belongs to no window, but it must still lie
        // within the message range.
        bool windowMatches = !window || it->hwnd == window || it->message == WM_QUIT;
        if (!windowMatches || !InRange(it->message, minimum, maximum))
            continue;
        if (message)
            *message = *it;
        if (remove & PM_REMOVE) {
            TakeKeyMessage(*it);
            // Erasing invalidates the iterator. The message was copied out and its key handled
            // above, and the method returns without another step of the loop.
            queue.erase(it);
        }
        return 1;
    }
    if (!InRange(WM_PAINT, minimum, maximum))
        return 0;
    for (auto& [handle, record] : State().windows) {
        // The flag is not cleared here, even with PM_REMOVE. The same WM_PAINT comes back on each
        // call until the window is validated, by BeginPaint or the default handling. With several
        // invalid windows, the map order decides which comes first.
        if (record.invalid && record.owner == std::this_thread::get_id() && (!window || window == handle)) {
            if (message)
                *message = MSG{handle, WM_PAINT, 0, 0, 0, {}};
            return 1;
        }
    }
    return 0;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove)
{
    return PeekMessageW(message, window, minimum, maximum, remove);
}

// Does nothing and posts no character messages; the return value says that nothing was translated.
BOOL TranslateMessage(const MSG*)
{
    return 0;
}

// Messages without a window, such as WM_QUIT or those posted to a thread, reach no procedure and
// give 0.
LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        // Without this, a window that leaves WM_PAINT to the default would stay invalid and
        // PeekMessageW would report it again without end.
        ValidateRect(window, nullptr);
        return 0;
    case WM_NCACTIVATE:
    case WM_ERASEBKGND:
        // For WM_NCACTIVATE, 1 lets the change go ahead; for WM_ERASEBKGND it says that the
        // background is done, though nothing is drawn.
        return 1;
    default:
        return 0;
    }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->invalid = true;
    return 1;
}

BOOL ValidateRect(HWND window, const RECT*)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->invalid = false;
    return 1;
}

// Paints at once by calling the window procedure, past the queue. The flag is read under the lock,
// and the message is sent after release.
BOOL UpdateWindow(HWND window)
{
    bool invalid = false;
    {
        Guard guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        invalid = record->invalid;
    }
    if (invalid)
        SendMessageW(window, WM_PAINT, 0, 0);
    return 1;
}

// Validates the window, which ends the run of WM_PAINT messages. The window handle itself serves
// as the paint context, and an unknown window gives null. The paint structure is zeroed, so its
// update rectangle is empty.
void* BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint)
        *paint = PAINTSTRUCT{};
    return ValidateRect(window, nullptr) ? reinterpret_cast<void*>(window) : nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return 1;
}

// Returns whether the window was visible before, not whether the call worked; an unknown window
// also gives 0.
BOOL ShowWindow(HWND window, int command)
{
    WPARAM sizeType = 0;
    bool sendSize = false;
    LPARAM sizeParam = 0;
    BOOL wasVisible = 0;
    {
        Guard guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        Log("ShowWindow(" + std::to_string(command) + ")");
        wasVisible = record->visible;
        // Every command but SW_HIDE makes the window visible, SW_MINIMIZE included.
        record->visible = command != SW_HIDE;
        bool wasMinimised = record->minimised;
        bool wasMaximised = record->maximised;
        if (command == SW_MINIMIZE) {
            record->minimised = true;
            // WM_SIZE is sent only when the state really changes, so minimising twice sends one
            // message.
            sendSize = !wasMinimised;
            sizeType = SIZE_MINIMIZED;
        } else if (command == SW_SHOWMAXIMIZED) {
            record->minimised = false;
            record->maximised = true;
            // A window that was maximised and then minimised still has its maximised flag, so the
            // minimised state must be tested as well for its return to be announced.
            sendSize = !wasMaximised || wasMinimised;
            sizeType = SIZE_MAXIMIZED;
        } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
            record->minimised = false;
            record->maximised = false;
            sendSize = wasMinimised || wasMaximised;
            sizeType = SIZE_RESTORED;
        }
        RECT client = ClientOnScreen(*record);
        // The stored rectangle is not changed in this method, so SIZE_MAXIMIZED and SIZE_RESTORED
        // carry the client size it already had. Minimised reports 0 by 0.
        sizeParam = sizeType == SIZE_MINIMIZED ? 0 : MAKELPARAM(client.right - client.left, client.bottom - client.top);
    }
    Win32Layer::Internal::DesktopShown(window, command);
    if (sendSize)
        SendMessageW(window, WM_SIZE, sizeType, sizeParam);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->visible;
}

BOOL SetWindowTextW(HWND window, const char16_t* text)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->title = text ? text : u"";
    Win32Layer::Internal::DesktopTitled(window);
    return 1;
}

HWND GetForegroundWindow()
{
    Guard guard(State().lock);
    return State().foreground;
}

// Changes the foreground only: the active window stays and no activation message is sent. An
// unknown window is refused and the old one kept.
BOOL SetForegroundWindow(HWND window)
{
    Guard guard(State().lock);
    if (!Find(window))
        return 0;
    State().foreground = window;
    return 1;
}

HWND GetActiveWindow()
{
    Guard guard(State().lock);
    return State().active;
}

// Unlike SetForegroundWindow, an unknown window is not refused: it clears the active window, as
// null does.
HWND SetActiveWindow(HWND window)
{
    Guard guard(State().lock);
    HWND previous = State().active;
    State().active = window && Find(window) ? window : nullptr;
    return previous;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record || !rect)
        return 0;
    *rect = record->rect;
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record || !rect)
        return 0;
    RECT client = ClientOnScreen(*record);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return 1;
}

// Adds the client area's screen origin. In a default window with thick frame and caption, the
// point 10, 10 becomes 114, 134; ScreenToClient takes the same origin away again.
BOOL ClientToScreen(HWND window, POINT* point)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record || !point)
        return 0;
    RECT client = ClientOnScreen(*record);
    point->x += client.left;
    point->y += client.top;
    return 1;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record || !point)
        return 0;
    RECT client = ClientOnScreen(*record);
    point->x -= client.left;
    point->y -= client.top;
    return 1;
}

// Grows a client rectangle to its window rectangle with the same Frame that ClientOnScreen takes
// off. With thick frame, caption and no menu, 0, 0, 640, 480 becomes -4, -24, 644, 484. With a
// menu, the result is 20 taller than what ClientOnScreen would undo.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return 0;
    RECT frame = Frame(style, menu != 0, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    {
        Guard guard(State().lock);
        // Logged before the window is looked up, so a call with an unknown handle appears in the
        // log although Place then returns 0.
        Log("MoveWindow(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
            std::to_string(height) + ")");
    }
    RECT position{x, y, 0, 0};
    RECT size{0, 0, width, height};
    return Place(window, &position, &size);
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    {
        Guard guard(State().lock);
        Log("SetWindowPos(" + std::to_string(flags) + ")");
    }
    RECT position{x, y, 0, 0};
    RECT size{0, 0, width, height};
    // A null pointer tells Place to keep that part, so SWP_NOMOVE with SWP_NOSIZE changes nothing
    // and sends no messages. The insert-after window is ignored.
    return Place(window, (flags & SWP_NOMOVE) ? nullptr : &position, (flags & SWP_NOSIZE) ? nullptr : &size);
}

BOOL IsIconic(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->minimised;
}

BOOL IsZoomed(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->maximised;
}

// No parent is recorded, so each existing window is its own ancestor whatever kind is asked for.
HWND GetAncestor(HWND window, UINT)
{
    return IsWindow(window) ? window : nullptr;
}

// Each window is placed on the first monitor, wherever its rectangle lies. The value must equal
// kFirstMonitor, since GetMonitorInfoW counts adapters from it.
HMONITOR MonitorFromWindow(HWND window, DWORD)
{
    return IsWindow(window) ? reinterpret_cast<HMONITOR>(uintptr_t(0x10001)) : nullptr;
}

// Follows the key messages this layer has taken off a queue, so it can lag behind GetAsyncKeyState
// while key messages still wait. The set is shared by all threads.
SHORT GetKeyState(int virtualKey)
{
    Guard guard(State().lock);
    return KeyState(State().environment.queuedKeysDown, virtualKey);
}

SHORT GetAsyncKeyState(int virtualKey)
{
    Guard guard(State().lock);
    return KeyState(State().environment.keysDown, virtualKey);
}

// Null or an unknown window leaves no capture. The previous holder is told after the lock is
// released, and not when it captures again itself.
HWND SetCapture(HWND window)
{
    HWND previous = nullptr;
    {
        Guard guard(State().lock);
        previous = State().environment.capture;
        State().environment.capture = window && Find(window) ? window : nullptr;
        Log("SetCapture");
        Win32Layer::Internal::DesktopCapture(State().environment.capture != nullptr);
    }
    if (previous && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

// Succeeds even when nothing is captured; then no WM_CAPTURECHANGED is sent.
BOOL ReleaseCapture()
{
    HWND previous = nullptr;
    {
        Guard guard(State().lock);
        previous = State().environment.capture;
        State().environment.capture = nullptr;
        Log("ReleaseCapture");
        Win32Layer::Internal::DesktopCapture(false);
    }
    if (previous)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

HWND GetCapture()
{
    Guard guard(State().lock);
    return State().environment.capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    Guard guard(State().lock);
    Environment& environment = State().environment;
    if (!environment.trackMouseEvent || !track || !Find(track->hwndTrack))
        return 0;
    // A repeated request is recorded once, so one MouseLeft ends the tracking. Requests without
    // TME_LEAVE return 1 but change nothing.
    if ((track->dwFlags & TME_LEAVE) &&
        std::find(environment.leaveTracked.begin(), environment.leaveTracked.end(), track->hwndTrack) ==
            environment.leaveTracked.end())
        environment.leaveTracked.push_back(track->hwndTrack);
    return 1;
}

// Uses the name pointer or resource number itself as the handle. The same number gives the same
// cursor each time; nothing is loaded and nothing needs freeing.
HCURSOR LoadCursorW(HINSTANCE, const char16_t* name)
{
    return reinterpret_cast<HCURSOR>(const_cast<char16_t*>(name));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    Guard guard(State().lock);
    HCURSOR previous = State().environment.cursor;
    State().environment.cursor = cursor;
    Win32Layer::Internal::DesktopCursor(cursor);
    return previous;
}

// Counts instead of switching: after two hides the counter is -2, and it takes two shows to reach
// 0 and have the cursor visible again.
int ShowCursor(BOOL show)
{
    Guard guard(State().lock);
    Log(show ? "ShowCursor(1)" : "ShowCursor(0)");
    State().environment.cursorCount += show ? 1 : -1;
    Win32Layer::Internal::DesktopCursorShown(State().environment.cursorCount >= 0);
    return State().environment.cursorCount;
}

BOOL SetCursorPos(int x, int y)
{
    Guard guard(State().lock);
    State().environment.cursorPosition = POINT{x, y};
    Win32Layer::Internal::DesktopCursorMoved(x, y);
    return 1;
}

BOOL GetCursorPos(POINT* point)
{
    Guard guard(State().lock);
    if (!point)
        return 0;
    *point = State().environment.cursorPosition;
    return 1;
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT)
{
    Guard guard(State().lock);
    Environment& environment = State().environment;
    // Checked before the action is looked at, so a failing set neither stores nor logs anything.
    if (environment.failingParameters.count(action))
        return 0;
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam)
            return 0;
        *static_cast<RECT*>(pvParam) = environment.workArea;
        return 1;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETSCREENSAVETIMEOUT:
    case SPI_GETMOUSETRAILS:
        if (!pvParam)
            return 0;
        *static_cast<UINT*>(pvParam) = UINT(environment.parameters[action]);
        return 1;
    case SPI_GETCURSORSHADOW:
    case SPI_GETMOUSESONAR:
        if (!pvParam)
            return 0;
        *static_cast<BOOL*>(pvParam) = environment.parameters[action] != 0;
        return 1;
    case SPI_SETSCREENSAVETIMEOUT:
    case SPI_SETMOUSETRAILS:
        // These two settings pass their value in uiParam and store it under the get action, so the
        // next get reads it back.
        environment.parameters[action == SPI_SETMOUSETRAILS ? SPI_GETMOUSETRAILS : SPI_GETSCREENSAVETIMEOUT] =
            int32_t(uiParam);
        Log("SystemParametersInfo(" + std::to_string(action) + "," + std::to_string(uiParam) + ")");
        return 1;
    case SPI_SETCURSORSHADOW:
    case SPI_SETMOUSESONAR:
        // Here the pointer argument is itself the boolean and is never followed: non-null means
        // on. In Win32 the set action of these two is one above its get action, so subtracting 1
        // finds the key.
        environment.parameters[action - 1] = pvParam ? 1 : 0;
        Log("SystemParametersInfo(" + std::to_string(action) + "," + std::to_string(pvParam ? 1 : 0) + ")");
        return 1;
    default:
        return 0;
    }
}

namespace {

// "\\.\DISPLAY<n>" and "\\.\DISPLAY<n>\Monitor<m>", as 16-bit text.
void CopyName(char16_t (&out)[32], const std::string& text)
{
    size_t i = 0;
    // Leaves room for the terminating zero: at most 31 characters of the 32 are copied and longer
    // text is cut. The rest of the buffer is not touched, so callers clear it first.
    for (; i < text.size() && i + 1 < std::size(out); ++i)
        out[i] = char16_t(text[i]);
    out[i] = 0;
}

// Adapters are counted from 0 in the tables but from 1 in names, so index 0 is DISPLAY1.
std::string AdapterName(size_t adapter)
{
    return "\\\\.\\DISPLAY" + std::to_string(adapter + 1);
}

} // namespace

// Handle of the first adapter; each following adapter has the next number.
constexpr uintptr_t kFirstMonitor = 0x10001;

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info)
{
    // The size must be that of the extended structure, because the device name is written too; a
    // caller with the smaller MONITORINFO gets 0.
    if (!info || info->cbSize != sizeof(MONITORINFOEXW))
        return 0;
    Guard guard(State().lock);
    const uintptr_t handle = reinterpret_cast<uintptr_t>(monitor);
    const Environment& environment = State().environment;
    // The lower bound is tested first, as the subtraction is unsigned and a smaller handle would
    // wrap to a huge index. Handle 0x10002 gives adapter 1, which exists only if two adapters are
    // set.
    if (handle < kFirstMonitor || handle - kFirstMonitor >= environment.monitors.size())
        return 0;
    const size_t adapter = handle - kFirstMonitor;
    // Each monitor reports the same rectangle and work area, since only one screen size is kept.
    info->rcMonitor = RECT{0, 0, environment.screenWidth, environment.screenHeight};
    info->rcWork = environment.workArea;
    info->dwFlags = adapter == 0 ? 1 : 0; // MONITORINFOF_PRIMARY
    std::memset(info->szDevice, 0, sizeof info->szDevice);
    CopyName(info->szDevice, AdapterName(adapter));
    return 1;
}

HDC CreateDCW(const char16_t*, const char16_t* device, const char16_t*, const void*)
{
    Guard guard(State().lock);
    Environment& environment = State().environment;
    if (!device || environment.failCreateDC)
        return nullptr;
    bool known = false;
    for (size_t adapter = 0; adapter < environment.monitors.size() && !known; ++adapter)
    {
        const std::string name = AdapterName(adapter);
        // The device name must match an adapter's exactly, case included; a monitor name gives no
        // context.
        known = std::u16string(device) == std::u16string(name.begin(), name.end());
    }
    if (!known)
        return nullptr;
    const uintptr_t dc = environment.nextDisplayContext++;
    environment.displayContexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC dc)
{
    Guard guard(State().lock);
    // A second delete of the same context, or an unknown handle, returns 0.
    return State().environment.displayContexts.erase(reinterpret_cast<uintptr_t>(dc)) ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    Guard guard(State().lock);
    const Environment& environment = State().environment;
    if (!environment.displayContexts.count(reinterpret_cast<uintptr_t>(dc)))
        return 0;
    if (index == HORZSIZE)
        return environment.monitorWidthMm;
    if (index == VERTSIZE)
        return environment.monitorHeightMm;
    return 0;
}

// With a null device the index counts adapters; with an adapter name it counts that adapter's
// monitors. Callers raise the index until 0 comes back. Monitor numbers start at 0, so the first
// one is Monitor0 on DISPLAY1.
BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* displayDevice, DWORD)
{
    if (!displayDevice)
        return 0;
    Guard guard(State().lock);
    const auto& adapters = State().environment.monitors;
    if (!device)
    {
        if (index >= adapters.size())
            return 0;
        *displayDevice = DISPLAY_DEVICEW{};
        displayDevice->cb = sizeof(DISPLAY_DEVICEW);
        CopyName(displayDevice->DeviceName, AdapterName(index));
        // Worked out from the index alone: the adapter at 0 is the primary one, whatever flags its
        // monitors carry in the table.
        displayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        return 1;
    }
    for (size_t adapter = 0; adapter < adapters.size(); ++adapter)
    {
        const std::string name = AdapterName(adapter);
        if (std::u16string(device) != std::u16string(name.begin(), name.end()))
            continue;
        if (index >= adapters[adapter].size())
            return 0;
        *displayDevice = DISPLAY_DEVICEW{};
        displayDevice->cb = sizeof(DISPLAY_DEVICEW);
        CopyName(displayDevice->DeviceName, name + "\\Monitor" + std::to_string(index));
        displayDevice->StateFlags = adapters[adapter][index];
        return 1;
    }
    return 0;
}

int GetSystemMetrics(int index)
{
    Guard guard(State().lock);
    switch (index) {
    case SM_CXSCREEN:
        return State().environment.screenWidth;
    case SM_CYSCREEN:
        return State().environment.screenHeight;
    default:
        return 0;
    }
}

UINT GetDoubleClickTime()
{
    Guard guard(State().lock);
    Log("GetDoubleClickTime");
    return State().environment.doubleClickTime;
}

// Stores the flags as given and returns the previous ones. One value serves all threads.
DWORD SetThreadExecutionState(DWORD flags)
{
    Guard guard(State().lock);
    DWORD previous = State().environment.executionState;
    State().environment.executionState = flags;
    return previous;
}

uint32_t timeBeginPeriod(uint32_t milliseconds)
{
    Guard guard(State().lock);
    Log("timeBeginPeriod " + std::to_string(milliseconds));
    return 0;
}

uint32_t timeEndPeriod(uint32_t milliseconds)
{
    Guard guard(State().lock);
    Log("timeEndPeriod " + std::to_string(milliseconds));
    return 0;
}

uint32_t timeGetTime()
{
    // The cast keeps the low 32 bits, so the value wraps round. Differences taken in uint32_t stay
    // right across one wrap.
    return uint32_t(Zo::Time::Clock().TickCount());
}

// Only records the pair, so no WM_TIMER is posted from here. Setting the same id again leaves one
// entry, and one KillTimer removes it. A null or unknown window gives 0.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT, void*)
{
    Guard guard(State().lock);
    if (!Find(window))
        return 0;
    State().environment.timers.insert({window, id});
    return 1;
}

BOOL KillTimer(HWND window, uintptr_t id)
{
    Guard guard(State().lock);
    return State().environment.timers.erase({window, id}) ? 1 : 0;
}

namespace Win32Layer {

// Puts the model back to its defaults without sending WM_DESTROY to the windows it drops. Window
// handles and atoms go on counting, while display context numbers start over with the new
// Environment. The other parts are reset after the lock is released.
void Reset()
{
    {
        Guard guard(State().lock);
        State().windows.clear();
        State().classes.clear();
        State().queues.clear();
        State().log.clear();
        State().failNextCreate = false;
        State().foreground = nullptr;
        State().active = nullptr;
        State().environment = Environment();
    }
    Internal::DesktopReset();
    Internal::ResetClipboard();
    Internal::ResetImm();
    Internal::ResetFileDialogs();
    Internal::ResetCursors();
}

void SetDoubleClickTime(UINT milliseconds)
{
    Guard guard(State().lock);
    State().environment.doubleClickTime = milliseconds;
}

void FailNextCreate()
{
    Guard guard(State().lock);
    State().failNextCreate = true;
}

std::u16string GetTitle(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    return record ? record->title : std::u16string();
}

bool IsInvalid(HWND window)
{
    Guard guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->invalid;
}

// Counts the calling thread's queue only. A pending WM_PAINT is not included, because PeekMessageW
// makes it from the invalid flag and never queues it.
size_t QueuedCount()
{
    Guard guard(State().lock);
    return State().queues[std::this_thread::get_id()].size();
}

std::vector<MSG> QueuedMessages()
{
    Guard guard(State().lock);
    const std::deque<MSG>& queue = State().queues[std::this_thread::get_id()];
    return std::vector<MSG>(queue.begin(), queue.end());
}

std::vector<std::string> CallLog()
{
    Guard guard(State().lock);
    return State().log;
}

bool IsClassRegistered(const char16_t* className)
{
    Guard guard(State().lock);
    return FindClass(className, nullptr) != nullptr;
}

// Changes both key sets, so GetKeyState and GetAsyncKeyState agree at once without a key message.
// The code is taken as given: holding 0xA0 does not hold 0x10.
void SetKeyDown(int virtualKey, bool down)
{
    Guard guard(State().lock);
    for (std::set<int>* held : {&State().environment.keysDown, &State().environment.queuedKeysDown}) {
        if (down)
            held->insert(virtualKey);
        else
            held->erase(virtualKey);
    }
}

// Changes only the immediate state. GetKeyState keeps its answer until a key message is taken off
// the queue.
void SetAsyncKeyDown(int virtualKey, bool down)
{
    Guard guard(State().lock);
    if (down)
        State().environment.keysDown.insert(virtualKey);
    else
        State().environment.keysDown.erase(virtualKey);
}

// The key must be the SPI_GET action, since that is what SystemParametersInfoW reads; a value
// stored under a set action would not be found.
void SetSystemParameter(UINT getAction, int32_t value)
{
    Guard guard(State().lock);
    State().environment.parameters[getAction] = value;
}

int32_t GetSystemParameter(UINT getAction)
{
    Guard guard(State().lock);
    return State().environment.parameters[getAction];
}

void FailSystemParameter(UINT action, bool fail)
{
    Guard guard(State().lock);
    if (fail)
        State().environment.failingParameters.insert(action);
    else
        State().environment.failingParameters.erase(action);
}

// Independent of SetScreenSize: neither call adjusts the other's value.
void SetWorkArea(const RECT& area)
{
    Guard guard(State().lock);
    State().environment.workArea = area;
}

void SetScreenSize(int32_t width, int32_t height)
{
    Guard guard(State().lock);
    State().environment.screenWidth = width;
    State().environment.screenHeight = height;
}

// Monitor handles are checked against this table at each call, so with a shorter table the handles
// past its end stop working.
void SetDisplayMonitors(const std::vector<std::vector<DWORD>>& monitorStatesPerAdapter)
{
    Guard guard(State().lock);
    State().environment.monitors = monitorStatesPerAdapter;
}

void SetMonitorPhysicalSize(int widthMm, int heightMm)
{
    Guard guard(State().lock);
    State().environment.monitorWidthMm = widthMm;
    State().environment.monitorHeightMm = heightMm;
}

void FailCreateDC(bool fail)
{
    Guard guard(State().lock);
    State().environment.failCreateDC = fail;
}

// Counts contexts created and not yet deleted, which shows whether each CreateDCW was matched by a
// DeleteDC.
size_t OpenDisplayContexts()
{
    Guard guard(State().lock);
    return State().environment.displayContexts.size();
}

void SetTrackMouseEventAvailable(bool available)
{
    Guard guard(State().lock);
    State().environment.trackMouseEvent = available;
}

bool IsLeaveTracked(HWND window)
{
    Guard guard(State().lock);
    const std::vector<HWND>& tracked = State().environment.leaveTracked;
    return std::find(tracked.begin(), tracked.end(), window) != tracked.end();
}

// Acts only for a tracked window and ends the tracking before it posts, so a second call posts
// nothing until TrackMouseEvent is called again. The message is queued, not sent.
void MouseLeft(HWND window)
{
    {
        Guard guard(State().lock);
        std::vector<HWND>& tracked = State().environment.leaveTracked;
        auto found = std::find(tracked.begin(), tracked.end(), window);
        if (found == tracked.end())
            return;
        tracked.erase(found);
    }
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

HCURSOR GetCurrentCursor()
{
    Guard guard(State().lock);
    return State().environment.cursor;
}

DWORD GetExecutionState()
{
    Guard guard(State().lock);
    return State().environment.executionState;
}

bool HasTimer(HWND window, uintptr_t id)
{
    Guard guard(State().lock);
    return State().environment.timers.count({window, id}) != 0;
}

} // namespace Win32Layer

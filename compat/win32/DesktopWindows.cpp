/*
 * Joins the layer's window records to real SDL windows, in both directions. Inward, DesktopPump
 * drains SDL's queue through Handle, whose handlers update the records and key state and send or
 * post the matching window messages. Outward, the functions in the Internal namespace at the end
 * carry changes of the records to SDL. Both share the one DesktopState behind Desk(); its applying
 * flag keeps a change that came from the desktop from being sent back to it. StartDesktop must
 * come first, and its thread becomes the one whose calls the back end acts on.
 */
#include "compat/win32/Desktop.h"
#include "compat/win32/DesktopKeys.h"
#include "compat/win32/DesktopPresent.h"
#include "compat/win32/DisplayWatch.h"
#include "compat/win32/LayerLog.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace {

// The core input library reads the keys, buttons and pointer the desktop gives the layer.
class cWindowLayerInput final : public Zo::Input::IInputSource
{
public:
    uint16_t GetAsyncKeyState(int32_t virtualKey) override { return uint16_t(::GetAsyncKeyState(virtualKey)); }
    uint16_t GetKeyState(int32_t virtualKey) override { return uint16_t(::GetKeyState(virtualKey)); }
    bool GetKeyboardState(uint8_t table[256]) override
    {
        // Only the held bit (0x80) is filled in, taken from the sign of GetKeyState; the low
        // toggle bit stays 0 even for keys such as Caps Lock.
        for (int key = 0; key < 256; ++key)
            table[key] = ::GetKeyState(key) < 0 ? 0x80 : 0;
        return true;
    }
    bool AreMouseButtonsSwapped() override { return false; }
    bool GetCursorPos(int32_t& x, int32_t& y) override
    {
        POINT point{};
        if (!::GetCursorPos(&point))
            return false;
        x = point.x;
        y = point.y;
        return true;
    }
    bool SetCursorPos(int32_t x, int32_t y) override { return ::SetCursorPos(x, y) != 0; }
};

// The whole state of the back end. Apart from the log sink and the watched display's name, which
// another thread reads, it has no locks and relies on the thread checks at the entry points.
struct DesktopState
{
    bool running = false;
    std::thread::id thread;
    // Ordered by handle value, so the "first" window taken by WindowOf and DesktopCursorMoved is
    // the one with the lowest handle, not necessarily the oldest. An entry is never null.
    std::map<HWND, SDL_Window*> windows;
    bool applying = false; // a change from the desktop is being applied to the records
    // Set while DesktopPump drains the queue, so that a nested call returns at once.
    bool pumping = false;
    std::set<int> keysDown;         // virtual keys, both the generic and the left/right codes
    uint32_t buttonsDown = 0;       // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    // True from the first non-empty editing text until the text is committed or emptied; it pairs
    // each WM_IME_STARTCOMPOSITION with one WM_IME_ENDCOMPOSITION.
    bool composing = false;
    bool cursorShown = true;
    HCURSOR cursor = nullptr;
    // System cursors by handle value, made on first use and freed in StopDesktop.
    std::map<uintptr_t, SDL_Cursor*> cursors;
    // The desktop cursor of the cursor file shown last (made again when another one shows).
    HCURSOR fileCursorHandle = nullptr;
    SDL_Cursor* fileCursor = nullptr;
    // The text last given to or taken from the desktop's clipboard. It means something only while
    // clipboardKnown is true, since an empty text is a valid value too.
    std::u16string clipboardSeen;
    bool clipboardKnown = false;
    cWindowLayerInput input;
    Zo::Input::IInputSource* previousInput = nullptr;
    bool vulkanLoaded = false; // SDL_Vulkan_LoadLibrary succeeded
    Win32Layer::DesktopWindowGoing going = nullptr;
    // Watches the X display connection once the first window is made; never destroyed while
    // it runs (the process may end with it running).
    Win32Layer::cDisplayWatch* displayWatch = nullptr;
};

DesktopState& Desk()
{
    static DesktopState state;
    return state;
}

// Atomic because DisplayLost loads it on the watch's thread while SetDesktopLogSink may store to
// it on another.
std::atomic<Win32Layer::DesktopLogSink> gLogSink{nullptr};
// The watched display's name, set before its watch starts; a plain array, so that the watch's
// thread can still read it while the process runs its exit (nothing destroys it).
char gWatchedDisplay[128] = "";

// On the display watch's thread: the X server closed the connection. Nothing can be shown or
// read any more and the calls on the main thread that would meet the error can take long, so
// the program ends at once, with the code Xlib's own fatal-error handler ends it with.
void DisplayLost(void*)
{
    char line[256];
    std::snprintf(line, sizeof(line),
                  "desktop: the connection to the X display %s is gone (its server ended or dropped the program); "
                  "the program ends with 1",
                  gWatchedDisplay);
    if (Win32Layer::DesktopLogSink sink = gLogSink.load())
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line);
    // _Exit runs no static destructors or exit handlers, which could otherwise tear down state the
    // main thread is still using.
    std::_Exit(1);
}

// Starts the display watch on the connection behind the first desktop window on X.
void WatchDisplay(SDL_Window* desktop)
{
    DesktopState& d = Desk();
    int connection = -1;
    std::string name;
    // One watch serves the process's single connection, so later windows return here.
    if (d.displayWatch || !Win32Layer::FindDisplayConnection(desktop, connection, name))
        return;
    std::snprintf(gWatchedDisplay, sizeof(gWatchedDisplay), "%s", name.c_str());
    d.displayWatch = new Win32Layer::cDisplayWatch();
    // A watch that does not start is dropped again, which lets the next window created try once
    // more.
    if (!d.displayWatch->Start(connection, &DisplayLost, nullptr)) {
        delete d.displayWatch;
        d.displayWatch = nullptr;
    }
}

// The back end acts on the calls of its own thread, and not on its own changes.
bool Active()
{
    const DesktopState& d = Desk();
    return d.running && !d.applying && std::this_thread::get_id() == d.thread;
}

// Marks a scope in which Active() answers false. The destructor clears the flag rather than
// restoring its former value, so scopes must not nest; Handle makes the only one, and
// DesktopPump's pumping guard keeps Handle from being entered twice.
struct Applying
{
    Applying() { Desk().applying = true; }
    ~Applying() { Desk().applying = false; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;
};

SDL_Window* DesktopWindowOf(HWND window)
{
    auto found = Desk().windows.find(window);
    return found == Desk().windows.end() ? nullptr : found->second;
}

// Lets the window's desktop window go, telling the going hook first.
void DestroyDesktopWindow(HWND window, SDL_Window* desktop)
{
    // The callers drop the map entry only after this, so the hook can still find the desktop
    // window and release what was made on it while it exists.
    if (Desk().going)
        Desk().going(window);
    SDL_DestroyWindow(desktop);
}

HWND WindowOf(uint32_t windowId)
{
    // An unknown or zero id gives null here, which matches no entry and falls through to the first
    // window.
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    for (const auto& [window, desktop] : Desk().windows) {
        if (desktop == sdl)
            return window;
    }
    // Keyboard and mouse events without a window go to the first one.
    return Desk().windows.empty() ? nullptr : Desk().windows.begin()->first;
}

// The client area in screen coordinates. A client rectangle starts at 0,0, so its right and bottom
// are its size: 800 by 600 with its origin at 100,50 gives {100, 50, 900, 650}.
RECT ClientOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

bool Held(int virtualKey)
{
    return Desk().keysDown.count(virtualKey) != 0;
}

// A key whose message is posted (queued) reaches GetKeyState with that message.
void SetHeld(int virtualKey, bool down, bool queued = false)
{
    // keysDown follows the desktop at once, whether or not the message is queued. Held, and with
    // it the modifier logic and MouseKeys, therefore sees the state as of this event.
    if (down)
        Desk().keysDown.insert(virtualKey);
    else
        Desk().keysDown.erase(virtualKey);
    if (queued)
        Win32Layer::SetAsyncKeyDown(virtualKey, down);
    else
        Win32Layer::SetKeyDown(virtualKey, down);
}

// A generic modifier stays held while either side is.
void SetModifierHeld(int generic, int left, int right)
{
    const bool down = Held(left) || Held(right);
    // With both Shift keys held, letting the left one go leaves Held(0xA1) true, so 0x10 does not
    // change; it is released with the right one.
    if (down != Held(generic))
        SetHeld(generic, down, true);
}

WPARAM MouseKeys()
{
    WPARAM keys = Desk().buttonsDown;
    if (Held(0x10))
        keys |= MK_SHIFT;
    if (Held(0x11))
        keys |= MK_CONTROL;
    return keys;
}

void PostUnits(HWND window, const std::u16string& units)
{
    // A character outside the basic plane arrives as two WM_CHAR messages, one for each surrogate,
    // in order. The 1 is the repeat count.
    for (char16_t unit : units)
        PostMessageW(window, WM_CHAR, WPARAM(unit), 1);
}

// Updates the key state, then posts the key message and, for some presses, a character message.
// The order matters: the earlier state must be read before SetHeld changes it, and the Alt and
// Ctrl tests must see the state after.
void OnKey(const SDL_KeyboardEvent& event)
{
    Win32Layer::Internal::KeyCode key{};
    if (!Win32Layer::Internal::MapKey(event.keysym.scancode, &key))
        return;
    HWND window = WindowOf(event.windowID);
    if (!window)
        return;
    const bool pressed = event.type == SDL_KEYDOWN;
    const int sided = Win32Layer::Internal::SidedKey(event.keysym.scancode);
    // The generic code of a modifier may be held by its other side, so it proves nothing about
    // this key. With left Shift down, a first press of right Shift finds Held(0x10) true, but
    // event.repeat is 0 and the key counts as newly pressed.
    const bool wasDown = Held(key.virtualKey) && (sided == 0 || event.repeat);
    if (sided) {
        // The side is recorded first, since the generic codes are worked out from the sides. The
        // calls for modifiers this event did not touch find nothing to change.
        SetHeld(sided, pressed, true);
        SetModifierHeld(0x10, 0xA0, 0xA1);
        SetModifierHeld(0x11, 0xA2, 0xA3);
        SetModifierHeld(0x12, 0xA4, 0xA5);
    } else {
        SetHeld(key.virtualKey, pressed, true);
    }
    // When Alt itself is released, its state is already cleared above; the second half still
    // counts it, so that the release goes out as WM_SYSKEYUP.
    const bool alt = Held(0x12) || (!pressed && key.virtualKey == 0x12);
    const bool system = (alt && !Held(0x11)) || key.virtualKey == 0x79; // Alt without Ctrl, or F10
    // The key message's lParam: repeat count 1 in the low word, the scan code in bits 16 to 23,
    // then the flags below. A first press of A (scan code 0x1E) gives 0x001E0001, and its release,
    // with bits 30 and 31 set, 0xC01E0001.
    uint32_t bits = 1u | (uint32_t(key.scanCode & 0xFF) << 16);
    if (key.extended)
        bits |= 1u << 24;
    // Follows Alt and not the choice of message: F10 alone is a system key with this bit clear.
    if (alt)
        bits |= 1u << 29;
    if (!pressed || event.repeat || wasDown)
        bits |= 1u << 30;
    if (!pressed)
        bits |= 1u << 31;
    const UINT message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageW(window, message, WPARAM(key.virtualKey), LPARAM(bits));
    if (!pressed)
        return;
    // The characters SDL gives no text for, as TranslateMessage makes them.
    char16_t unit = 0;
    // Ctrl with a letter gives its control character, so Ctrl+C is 'C' - 'A' + 1 = 3. Ordinary
    // characters come through OnText, which drops control characters, so none of these arrives
    // twice.
    switch (key.virtualKey) {
    case 0x0D: unit = u'\r'; break;
    case 0x08: unit = u'\b'; break;
    case 0x09: unit = u'\t'; break;
    case 0x1B: unit = 0x1B; break;
    default:
        if (Held(0x11) && !alt && key.virtualKey >= 'A' && key.virtualKey <= 'Z')
            unit = char16_t(key.virtualKey - 'A' + 1);
        break;
    }
    if (unit)
        PostMessageW(window, system ? WM_SYSCHAR : WM_CHAR, WPARAM(unit), LPARAM(bits & 0x7FFFFFFFu));
}

void OnText(const SDL_TextInputEvent& event)
{
    HWND window = WindowOf(event.windowID);
    if (!window)
        return;
    std::u16string units = ConvertToString16(event.text);
    std::erase_if(units, [](char16_t unit) { return unit < 0x20 || unit == 0x7F; });
    if (units.empty())
        return;
    // Outside a composition, text is plain typing. Inside one, it is the input method's result and
    // goes through the input context instead.
    if (!Desk().composing) {
        PostUnits(window, units);
        return;
    }
    Desk().composing = false;
    // The context is filled before the messages are posted, so a window procedure that asks for
    // the result string on WM_IME_COMPOSITION finds it there.
    Win32Layer::SetImeComposition(window, u"", {}, 0);
    Win32Layer::SetImeResult(window, units);
    PostMessageW(window, WM_IME_COMPOSITION, WPARAM(units.back()), LPARAM(GCS_RESULTSTR));
    PostMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
}

void OnEditing(const SDL_TextEditingEvent& event)
{
    HWND window = WindowOf(event.windowID);
    if (!window)
        return;
    const std::u16string units = ConvertToString16(event.text);
    // Empty text means the composition went away without a result. If none was begun, the event
    // says nothing and no message is posted.
    if (units.empty()) {
        if (Desk().composing) {
            Desk().composing = false;
            Win32Layer::SetImeComposition(window, u"", {}, 0);
            PostMessageW(window, WM_IME_COMPOSITION, 0, LPARAM(GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS));
            PostMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        return;
    }
    if (!Desk().composing) {
        // The start message is posted once per composition, ahead of its first WM_IME_COMPOSITION.
        Desk().composing = true;
        PostMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    // SDL counts the cursor in code points; the input context counts UTF-16 units.
    int32_t cursor = 0;
    // For an "a", an emoji stored as D83D DE00, and a "b", start 2 counts the "a" and the lead
    // unit and leaves the loop at unit 2. A start past the end stops at the text's length.
    for (int32_t points = 0; cursor < int32_t(units.size()) && points < event.start; ++cursor) {
        const char16_t unit = units[size_t(cursor)];
        if (unit < 0xDC00 || unit > 0xDFFF) // a trail unit ends a point already counted
            ++points;
    }
    // Steps over a trail unit so that the cursor never splits a pair; in the example above it
    // moves from 2 to 3, just before the "b".
    while (cursor < int32_t(units.size()) && units[size_t(cursor)] >= 0xDC00 && units[size_t(cursor)] <= 0xDFFF)
        ++cursor;
    // One attribute per UTF-16 unit, all marked as input not yet converted.
    Win32Layer::SetImeComposition(window, units, std::vector<uint8_t>(units.size(), ATTR_INPUT), cursor);
    PostMessageW(window, WM_IME_COMPOSITION, WPARAM(units.back()), LPARAM(GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS));
}

// Takes client coordinates, as SDL reports them, and records the pointer in screen coordinates. It
// runs inside Handle, where DesktopCursorMoved does nothing, so the real pointer is not warped in
// answer to its own movement.
void MovePointer(HWND window, int32_t x, int32_t y)
{
    const RECT client = ClientOnScreen(window);
    SetCursorPos(client.left + x, client.top + y);
}

void OnMotion(const SDL_MouseMotionEvent& event)
{
    HWND window = WindowOf(event.windowID);
    if (!window)
        return;
    // The position is recorded before WM_SETCURSOR is sent, since the window procedure runs during
    // that call and may ask where the pointer is.
    MovePointer(window, event.x, event.y);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(int(HTCLIENT), int(WM_MOUSEMOVE)));
    PostMessageW(window, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(event.x, event.y));
}

void OnButton(const SDL_MouseButtonEvent& event)
{
    HWND window = WindowOf(event.windowID);
    if (!window)
        return;
    // What differs between the three buttons: their messages, their bit in the mouse messages'
    // wParam and their virtual key.
    struct Button
    {
        UINT down, up, doubled;
        uint32_t bit; // MK_
        int key;      // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
    };
    static const Button kLeft{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, 0x01};
    static const Button kRight{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, 0x02};
    static const Button kMiddle{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, 0x04};
    const Button* button = event.button == SDL_BUTTON_LEFT    ? &kLeft
                           : event.button == SDL_BUTTON_RIGHT ? &kRight
                           : event.button == SDL_BUTTON_MIDDLE ? &kMiddle
                                                               : nullptr;
    if (!button)
        return;
    const UINT down = button->down, up = button->up, doubled = button->doubled;
    const uint32_t bit = button->bit;
    const int key = button->key;
    const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
    // Changed before MouseKeys is read below, so a press carries its own bit and a release does
    // not: the left button pressed with Shift gives MK_LBUTTON | MK_SHIFT, its release MK_SHIFT
    // alone.
    if (pressed)
        Desk().buttonsDown |= bit;
    else
        Desk().buttonsDown &= ~bit;
    SetHeld(key, pressed);
    MovePointer(window, event.x, event.y);
    UINT message = pressed ? down : up;
    // Only a press with a click count of exactly 2 becomes a double click, and only for window
    // classes that ask for it; a third quick click counts 3 and is an ordinary press.
    if (pressed && event.clicks == 2 && (Win32Layer::Internal::WindowClassStyle(window) & CS_DBLCLKS))
        message = doubled;
    PostMessageW(window, message, MouseKeys(), MAKELPARAM(event.x, event.y));
}

void OnWheel(const SDL_MouseWheelEvent& event)
{
    HWND window = WindowOf(event.windowID);
    // Purely horizontal scrolling has y = 0 and posts nothing.
    if (!window || event.y == 0)
        return;
    // SDL reports flipped (natural) scrolling with the sign turned round; this turns it back.
    int32_t notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    POINT point{};
    GetCursorPos(&point);
    // Windows counts 120 to a notch, so y = -2 puts -240 in the high word. Unlike the other mouse
    // messages, this one carries screen coordinates.
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys()), notches * 120), MAKELPARAM(point.x, point.y));
}

// Reads display 0 only. If a query fails, the size or work area set earlier stays.
void ReadScreen()
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        Win32Layer::SetScreenSize(mode.w, mode.h);
    SDL_Rect usable{};
    // SDL gives a position and size, a RECT its edges: y = 30 with h = 1050 makes bottom 1080.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        Win32Layer::SetWorkArea(RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h});
}

// Releases everything recorded as down. Once the focus is lost, the key-up events go elsewhere,
// and without this the keys would seem held for good.
void LetKeysGo()
{
    // A copy, because SetHeld erases from keysDown, which would invalidate the iteration.
    const std::set<int> held = Desk().keysDown;
    for (int key : held)
        SetHeld(key, false);
    Desk().buttonsDown = 0;
}

void OnWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = nullptr;
    SDL_Window* sdl = SDL_GetWindowFromID(event.windowID);
    // Searched here rather than with WindowOf, whose fallback to the first window would apply a
    // move or close of an unknown window to the wrong one.
    for (const auto& [handle, desktop] : Desk().windows) {
        if (desktop == sdl)
            window = handle;
    }
    if (!window)
        return;
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const RECT client = ClientOnScreen(window);
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
        // SDL may only be reporting what DesktopPlaced asked for; a position that already matches
        // the record needs no second change. The size below is compared for the same reason.
        if (event.data1 != client.left || event.data2 != client.top) {
            // SDL gives the client area's corner, SetWindowPos takes the outer one. A 1 by 1
            // client rectangle is grown by the frame to find it: with a frame of 8 on the left and
            // 31 on top, client 100,100 gives 92,69.
            RECT rect{event.data1, event.data2, event.data1 + 1, event.data2 + 1};
            AdjustWindowRectEx(&rect, style, 0, exStyle);
            SetWindowPos(window, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 != client.right - client.left || event.data2 != client.bottom - client.top) {
            RECT rect{0, 0, event.data1, event.data2};
            AdjustWindowRectEx(&rect, style, 0, exStyle);
            SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                         SWP_NOMOVE | SWP_NOZORDER);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!IsIconic(window))
            ShowWindow(window, SW_MINIMIZE);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!IsZoomed(window))
            ShowWindow(window, SW_SHOWMAXIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (IsIconic(window) || IsZoomed(window))
            ShowWindow(window, SW_RESTORE);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(window, nullptr, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The foreground and active windows are set first, so that a window procedure asking for
        // them during the messages below already gets this window.
        SetForegroundWindow(window);
        SetActiveWindow(window);
        SendMessageW(window, WM_ACTIVATEAPP, 1, 0);
        SendMessageW(window, WM_NCACTIVATE, 1, 0);
        // The high word tells the window whether it is minimized as it becomes active.
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(int(WA_ACTIVE), IsIconic(window) ? 1 : 0), 0);
        SendMessageW(window, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys go up before the window hears that it is inactive, so no handler of those messages
        // sees a key still held.
        LetKeysGo();
        SendMessageW(window, WM_NCACTIVATE, 0, 0);
        SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(window, WM_ACTIVATEAPP, 0, 0);
        SendMessageW(window, WM_KILLFOCUS, 0, 0);
        // Cleared only if still this window's: a handler of the messages above may have made
        // another window active or foreground.
        if (GetActiveWindow() == window)
            SetActiveWindow(nullptr);
        if (GetForegroundWindow() == window)
            Win32Layer::Internal::LoseForeground();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Posted, not sent, so the program closes the window from its own message loop and not in
        // the middle of this event.
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        Win32Layer::MouseLeft(window);
        break;
    default:
        break;
    }
}

void OnClipboard()
{
    std::u16string text;
    // Text that DesktopClipboardSet put there itself is not reported as a change, so it is not
    // imported back.
    if (Win32Layer::Internal::DesktopClipboardChanged(&text))
        Win32Layer::Internal::ImportClipboardText(text, true);
}

void OnDisplay()
{
    ReadScreen();
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    // The handles are copied first, since a window procedure answering WM_DISPLAYCHANGE may create
    // or destroy windows and so change the map.
    std::vector<HWND> windows;
    for (const auto& [window, desktop] : Desk().windows)
        windows.push_back(window);
    for (HWND window : windows)
        SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

void Handle(const SDL_Event& event)
{
    // Covers the whole event, including window procedures run by SendMessageW. Posted messages are
    // handled after it ends, so changes made in answer to those do reach the desktop.
    Applying applying;
    switch (event.type) {
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(event.key); break;
    case SDL_TEXTINPUT: OnText(event.text); break;
    case SDL_TEXTEDITING: OnEditing(event.edit); break;
    case SDL_MOUSEMOTION: OnMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButton(event.button); break;
    case SDL_MOUSEWHEEL: OnWheel(event.wheel); break;
    case SDL_CLIPBOARDUPDATE: OnClipboard(); break;
    case SDL_DISPLAYEVENT: OnDisplay(); break;
    default: break; // SDL_QUIT follows a close request, which WM_CLOSE already carries
    }
}

// The ids are Windows' stock cursor numbers (IDC_IBEAM is 32513). Any other handle without pixels
// of its own shows as the arrow.
SDL_SystemCursor SystemCursor(uintptr_t id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

void ApplyCursor()
{
    DesktopState& d = Desk();
    // A null cursor hides the pointer just as cursorShown = false does; both must allow it before
    // anything is shown.
    const bool shown = d.cursorShown && d.cursor != nullptr;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    if (!shown)
        return;
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    const uint32_t* argb = nullptr;
    if (Win32Layer::Internal::CursorPixels(d.cursor, width, height, argb, hotX, hotY)) {
        // Made again when the handle changes or when the last attempt failed and left fileCursor
        // null.
        if (d.fileCursorHandle != d.cursor || !d.fileCursor) {
            if (d.fileCursor)
                SDL_FreeCursor(d.fileCursor);
            d.fileCursor = nullptr;
            d.fileCursorHandle = d.cursor;
            // The surface only borrows the pixels (rows of width * 4 bytes), and the cursor does
            // not need it once made, so it is freed at once.
            if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                    const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888)) {
                d.fileCursor = SDL_CreateColorCursor(surface, hotX, hotY);
                SDL_FreeSurface(surface);
            }
        }
        if (d.fileCursor)
            SDL_SetCursor(d.fileCursor);
        return;
    }
    const uintptr_t id = reinterpret_cast<uintptr_t>(d.cursor);
    // A reference into the map, so the cursor made here is kept for next time. A failed one stays
    // null and is tried again on the next call.
    SDL_Cursor*& cursor = d.cursors[id];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(SystemCursor(id));
    if (cursor)
        SDL_SetCursor(cursor);
}

// The file each presented frame goes to (QM_PRESENTED_FRAME), or null when frames are not noted.
const char* PresentedFramePath()
{
    const char* dump = std::getenv("QM_PRESENTED_FRAME");
    // A variable set to nothing counts as not set.
    return dump && *dump ? dump : nullptr;
}

// Writes the frame as a binary PPM when it differs from the frame written before.
void WriteFrame(const char* path, const uint8_t* pixels, uint32_t pitch, uint32_t width, uint32_t height)
{
    // One frame is remembered for the whole process, not one per window.
    static std::vector<uint8_t> last;
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are found by pitch, which may exceed width * 4; the padding is never read.
        const uint8_t* row = pixels + size_t(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            // Memory holds B, G, R, X and a PPM wants R, G, B, so bytes 10 20 30 become 30 20 10
            // and the fourth is dropped.
            rgb.push_back(row[x * 4 + 2]);
            rgb.push_back(row[x * 4 + 1]);
            rgb.push_back(row[x * 4 + 0]);
        }
    }
    if (rgb == last)
        return;
    const std::string partial = std::string(path) + ".part";
    // When the file cannot be opened, last keeps its old value, so the same frame is tried again
    // the next time it is shown.
    if (std::FILE* file = std::fopen(partial.c_str(), "wb")) {
        std::fprintf(file, "P6\n%u %u\n255\n", width, height);
        std::fwrite(rgb.data(), 1, rgb.size(), file);
        std::fclose(file);
        std::rename(partial.c_str(), path); // readers never see half a frame
        last = std::move(rgb);
    }
}

} // namespace

namespace Win32Layer {

bool StartDesktop(std::string* error)
{
    DesktopState& d = Desk();
    // A second start succeeds and changes nothing, so the thread stays that of the first.
    if (d.running)
        return true;
    // The program keeps its own SIGINT and SIGTERM handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Lets the click that brings the window to the front also arrive as a mouse event.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames blitted by the CPU go straight to the window (a renderer behind the window's
    // surface would make the window again, as an OpenGL one, under a new id).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    // From here on, calls on this thread count as active; the thread is fixed until the desktop is
    // started anew.
    d.running = true;
    d.thread = std::this_thread::get_id();
    d.cursorShown = true;
    d.cursor = LoadCursorW(nullptr, IDC_ARROW);
    // Whatever the clipboard holds at the start therefore counts as new at the first check.
    d.clipboardKnown = false;
    ReadScreen();
    // Without text input on, SDL sends none of the events OnText and OnEditing live on.
    SDL_StartTextInput();
    d.previousInput = Zo::Input::SetInputSource(&d.input);
    return true;
}

// Takes things down in the reverse of their dependence: the watch, the windows (with the going
// hook), the cursors, then the Vulkan library, and SDL's video last. Does nothing when the desktop
// is not running, so it may be called twice.
void StopDesktop()
{
    DesktopState& d = Desk();
    if (!d.running)
        return;
    // The watch ends before SDL closes the connection it watches.
    delete d.displayWatch;
    d.displayWatch = nullptr;
    for (auto& [window, desktop] : d.windows)
        DestroyDesktopWindow(window, desktop);
    d.windows.clear();
    for (auto& [id, cursor] : d.cursors)
        SDL_FreeCursor(cursor);
    d.cursors.clear();
    if (d.fileCursor)
        SDL_FreeCursor(d.fileCursor);
    d.fileCursor = nullptr;
    d.fileCursorHandle = nullptr;
    LetKeysGo();
    d.composing = false;
    d.running = false;
    // Gives the input library back the source it had before StartDesktop.
    Zo::Input::SetInputSource(d.previousInput);
    d.previousInput = nullptr;
    if (d.vulkanLoaded)
        SDL_Vulkan_UnloadLibrary();
    d.vulkanLoaded = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool IsDesktopRunning()
{
    return Desk().running;
}

void SetDesktopLogSink(DesktopLogSink sink)
{
    gLogSink.store(sink);
}

std::string DesktopDriver()
{
    const char* name = Desk().running ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

SDL_Window* GetDesktopWindow(HWND window)
{
    return DesktopWindowOf(window);
}

std::vector<std::string> VulkanSurfaceExtensions()
{
    DesktopState& d = Desk();
    if (!d.running || std::this_thread::get_id() != d.thread)
        return {};
    // A failed load is tried again on the next call; a successful one is kept until StopDesktop.
    if (!d.vulkanLoaded)
        d.vulkanLoaded = SDL_Vulkan_LoadLibrary(nullptr) == 0;
    unsigned count = 0;
    // Asked twice, as SDL requires: first for the count alone, then for the names to fill an array
    // of that size. The strings are copied out of SDL's memory into the result.
    if (!d.vulkanLoaded || !SDL_Vulkan_GetInstanceExtensions(nullptr, &count, nullptr))
        return {};
    std::vector<const char*> names(count);
    if (!SDL_Vulkan_GetInstanceExtensions(nullptr, &count, names.data()))
        return {};
    return std::vector<std::string>(names.begin(), names.begin() + count);
}

bool MakeVulkanSurface(void* instance, void* window, uint64_t* surface)
{
    DesktopState& d = Desk();
    SDL_Window* desktop =
        d.running && std::this_thread::get_id() == d.thread ? DesktopWindowOf(static_cast<HWND>(window)) : nullptr;
    // The Vulkan flag is tested because DesktopCreated falls back to a window without it. On every
    // failure *surface is left untouched.
    if (!desktop || !instance || !surface || !(SDL_GetWindowFlags(desktop) & SDL_WINDOW_VULKAN))
        return false;
    VkSurfaceKHR made{};
    if (!SDL_Vulkan_CreateSurface(desktop, static_cast<VkInstance>(instance), &made))
        return false;
    *surface = reinterpret_cast<uint64_t>(made);
    return true;
}

void SetDesktopWindowGoing(DesktopWindowGoing hook)
{
    Desk().going = hook;
}

bool PresentedFramesNoted()
{
    return PresentedFramePath() != nullptr;
}

void NotePresentedFrame(const void* pixels, uint32_t pitch, uint32_t width, uint32_t height)
{
    // A row must hold at least its pixels, so a width of 640 needs a pitch of 2560 or more;
    // otherwise WriteFrame would read past the rows.
    if (!pixels || width == 0 || height == 0 || pitch < width * 4)
        return;
    if (const char* dump = PresentedFramePath())
        WriteFrame(dump, static_cast<const uint8_t*>(pixels), pitch, width, height);
}

bool PresentPixels(void* window, const void* pixels, uint32_t pitch, uint32_t width, uint32_t height)
{
    DesktopState& d = Desk();
    SDL_Window* desktop =
        d.running && std::this_thread::get_id() == d.thread ? DesktopWindowOf(static_cast<HWND>(window)) : nullptr;
    if (!desktop || !pixels || width == 0 || height == 0 || pitch < width * 4)
        return false;
    // Noted before it is shown, so the file gets the frame even if the window then cannot take it.
    NotePresentedFrame(pixels, pitch, width, height);
    // Asked for at each frame and not kept, since SDL makes a window's surface invalid when the
    // window is resized.
    SDL_Surface* shown = SDL_GetWindowSurface(desktop);
    if (!shown)
        return false;
    // Wraps the caller's pixels without copying them. This format has no alpha, so the fourth byte
    // is ignored.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), int(width), int(height), 32,
                                                            int(pitch), SDL_PIXELFORMAT_RGB888);
    if (!frame)
        return false;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    // The scaled blit is used only when the sizes differ; a frame of the window's own size is
    // copied one to one.
    const bool same = shown->w == int(width) && shown->h == int(height);
    const int blitted =
        same ? SDL_BlitSurface(frame, nullptr, shown, nullptr) : SDL_BlitScaled(frame, nullptr, shown, nullptr);
    SDL_FreeSurface(frame);
    return blitted == 0 && SDL_UpdateWindowSurface(desktop) == 0;
}

} // namespace Win32Layer

namespace Win32Layer::Internal {

// Gives a top-level window its desktop window. Child windows get none, and the other functions
// here ignore them because DesktopWindowOf finds nothing.
void DesktopCreated(HWND window, bool topLevel)
{
    if (!Active() || !topLevel)
        return;
    const RECT client = ClientOnScreen(window);
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    const std::string title = ConvertToString8FromString16(GetTitle(window));
    // Created hidden; DesktopShown makes it visible when the record is shown.
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    // WS_CAPTION is two bits, one of them WS_BORDER, so both must be present: a window with only a
    // thin border stays borderless.
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    // An empty client area still asks for 1 by 1, as SDL windows need a size above zero.
    const int width = std::max<int>(client.right - client.left, 1);
    const int height = std::max<int>(client.bottom - client.top, 1);
    // Vulkan-capable where the driver offers it, for the Direct3D layer's swap chain.
    SDL_Window* desktop =
        SDL_CreateWindow(title.c_str(), client.left, client.top, width, height, flags | SDL_WINDOW_VULKAN);
    if (!desktop)
        desktop = SDL_CreateWindow(title.c_str(), client.left, client.top, width, height, flags);
    // If both attempts fail, no entry is made and the record lives on without a desktop window.
    if (desktop) {
        Desk().windows[window] = desktop;
        WatchDisplay(desktop);
    }
}

// Drops the windows and the input record but leaves SDL, the cursors and the display watch as they
// are, so new windows can be made at once.
void DesktopReset()
{
    DesktopState& d = Desk();
    for (auto& [window, desktop] : d.windows)
        DestroyDesktopWindow(window, desktop);
    d.windows.clear();
    d.keysDown.clear();
    d.buttonsDown = 0;
    d.composing = false;
}

void DesktopDestroyed(HWND window)
{
    // Does not use Active(), which is false while an event is handled: a window destroyed during
    // one must still lose its desktop window, or the map would keep a dead handle.
    if (!Desk().running || std::this_thread::get_id() != Desk().thread)
        return;
    if (SDL_Window* desktop = DesktopWindowOf(window)) {
        DestroyDesktopWindow(window, desktop);
        Desk().windows.erase(window);
    }
}

void DesktopShown(HWND window, int command)
{
    SDL_Window* desktop = Active() ? DesktopWindowOf(window) : nullptr;
    if (!desktop)
        return;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(desktop);
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(desktop);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(desktop);
        SDL_MaximizeWindow(desktop);
        break;
    default:
        // The remaining show commands make the window visible, and a restore follows only if it is
        // minimized or maximized.
        SDL_ShowWindow(desktop);
        if (SDL_GetWindowFlags(desktop) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(desktop);
        break;
    }
}

void DesktopTitled(HWND window)
{
    if (SDL_Window* desktop = Active() ? DesktopWindowOf(window) : nullptr)
        SDL_SetWindowTitle(desktop, ConvertToString8FromString16(GetTitle(window)).c_str());
}

void DesktopPlaced(HWND window)
{
    SDL_Window* desktop = Active() ? DesktopWindowOf(window) : nullptr;
    if (!desktop)
        return;
    const RECT client = ClientOnScreen(window);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(desktop, &x, &y);
    SDL_GetWindowSize(desktop, &width, &height);
    // Only real differences are sent on, which spares SDL requests and the events they would bring
    // back.
    if (x != client.left || y != client.top)
        SDL_SetWindowPosition(desktop, client.left, client.top);
    if (width != client.right - client.left || height != client.bottom - client.top)
        SDL_SetWindowSize(desktop, std::max<int>(client.right - client.left, 1),
                          std::max<int>(client.bottom - client.top, 1));
}

void DesktopStyled(HWND window)
{
    SDL_Window* desktop = Active() ? DesktopWindowOf(window) : nullptr;
    if (!desktop)
        return;
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    SDL_SetWindowBordered(desktop, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(desktop, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    // The pop-up frame is the full-screen one: the desktop's own full screen at its mode.
    const bool fullScreen = (style & WS_POPUP) != 0;
    const bool isFullScreen = (SDL_GetWindowFlags(desktop) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Switched only when the state differs, so a style change that leaves WS_POPUP alone does not
    // disturb the full screen.
    if (fullScreen != isFullScreen)
        SDL_SetWindowFullscreen(desktop, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopPump()
{
    DesktopState& d = Desk();
    // Messages sent while an event is handled run window procedures, which may pump in turn; the
    // nested call returns and the outer loop takes the remaining events.
    if (!d.running || d.pumping || std::this_thread::get_id() != d.thread)
        return;
    d.pumping = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    d.pumping = false;
}

void DesktopCursor(HCURSOR cursor)
{
    if (!Active())
        return;
    Desk().cursor = cursor;
    ApplyCursor();
}

void DesktopCursorShown(bool shown)
{
    if (!Active())
        return;
    Desk().cursorShown = shown;
    ApplyCursor();
}

// Moves the real pointer after the program moved its own. SDL wants window coordinates, so screen
// 500,400 with the client area at 100,50 becomes 400,350 in the first window.
void DesktopCursorMoved(int x, int y)
{
    if (!Active() || Desk().windows.empty())
        return;
    const auto& [window, desktop] = *Desk().windows.begin();
    const RECT client = ClientOnScreen(window);
    SDL_WarpMouseInWindow(desktop, x - client.left, y - client.top);
}

void DesktopCapture(bool captured)
{
    // While captured, SDL goes on reporting the mouse outside the window, as a drag needs.
    if (Active())
        SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

void DesktopClipboardSet(const std::u16string& text)
{
    if (!Active())
        return;
    SDL_SetClipboardText(ConvertToString8FromString16(text).c_str());
    // Remembered as seen, so that the clipboard event SDL raises for this text is not taken for
    // someone else's.
    Desk().clipboardSeen = text;
    Desk().clipboardKnown = true;
}

bool DesktopClipboardChanged(std::u16string* text)
{
    DesktopState& d = Desk();
    // Leaves out the applying test on purpose, as OnClipboard calls this while an event is
    // handled.
    if (!d.running || std::this_thread::get_id() != d.thread || !SDL_HasClipboardText())
        return false;
    char* utf8 = SDL_GetClipboardText();
    std::u16string now = ConvertToString16(utf8 ? utf8 : "");
    // SDL allocated the text, so SDL must free it, and only after the conversion above has read
    // it.
    SDL_free(utf8);
    if (d.clipboardKnown && now == d.clipboardSeen)
        return false;
    // Copied here before the text is moved out to the caller; a second call with the same
    // clipboard then answers false.
    d.clipboardSeen = now;
    d.clipboardKnown = true;
    *text = std::move(now);
    return true;
}

} // namespace Win32Layer::Internal

#pragma once
// The desktop back end of the window layer, over SDL2's video subsystem. While it runs, every
// top-level window that CreateWindowExW makes (on the thread that started the back end) gets
// a desktop window: showing, hiding, minimising, maximising, titles, places, sizes, frame and
// pop-up styles and the cursor go to it, and the pump that PeekMessageW runs first turns the
// desktop's events into the window messages a Windows program gets:
//   moves and size changes       WM_MOVE, WM_SIZE (the record's rectangles follow)
//   minimise, maximise, restore  WM_SIZE with SIZE_MINIMIZED / SIZE_MAXIMIZED / SIZE_RESTORED
//   focus                        WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS /
//                                WM_KILLFOCUS; the window is the active and foreground one
//                                while it has the focus (the keys held are let go on loss)
//   close button                 WM_CLOSE (posted); pointer leaving WM_MOUSELEAVE when tracked
//   exposed                      the window becomes invalid (WM_PAINT)
//   display changes              WM_DISPLAYCHANGE (the screen metrics follow)
//   keys                         WM_KEYDOWN / WM_KEYUP, WM_SYSKEYDOWN / WM_SYSKEYUP while Alt
//                                is held and for F10, with Windows' virtual-key codes, scan
//                                codes (set 1), the extended-key bit, the repeat count and the
//                                previous-state and transition bits; GetKeyState follows
//   text                         WM_CHAR per UTF-16 unit, also for Enter, Backspace, Tab,
//                                Escape and Ctrl+letter; composing text arrives as the input
//                                method's WM_IME_STARTCOMPOSITION / WM_IME_COMPOSITION /
//                                WM_IME_ENDCOMPOSITION with the composition in the window's
//                                input context
//   mouse                        WM_SETCURSOR (sent) and WM_MOUSEMOVE, the button messages
//                                (double clicks for CS_DBLCLKS classes), WM_MOUSEWHEEL (120 a
//                                notch, screen co-ordinates); GetCursorPos follows
//   clipboard                    the desktop's text is the clipboard's text both ways
// While it runs the core input library's source is the layer: its keys, mouse buttons
// (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) and pointer.
// The headless layer stays the record of every window: the calls answer from it as before.

#include "compat/win32/windows.h"

#include <string>

struct SDL_Window;

namespace Win32Layer {

// Starts SDL's video on the calling thread (the one that makes and pumps the windows); false
// with the reason when there is no display. Screen size and work area come from the desktop.
bool StartDesktop(std::string* error);
// Closes the desktop windows and stops SDL's video; the records stay.
void StopDesktop();
bool IsDesktopRunning();
// Where the back end's own lines go (the program's log); null: the standard error stream. While
// the back end runs on X, the connection to the display is watched: when the X server closes
// it, a line says so and the process ends at once with 1.
using DesktopLogSink = void (*)(const char* line);
void SetDesktopLogSink(DesktopLogSink sink);
// The video driver in use ("x11", "wayland", "offscreen"...); empty when not running.
std::string DesktopDriver();
// The desktop window behind a window, for the Direct3D layer's swap chain or blit; null
// when the window has none.
SDL_Window* GetDesktopWindow(HWND window);
// PresentPixels (DesktopPresent.h) shows frames in a desktop window.

} // namespace Win32Layer

#pragma once
// Shared inside the window layer: the call log, the resets of its parts and the desktop back
// end's side of the calls (DesktopWindows.cpp). Each Desktop* call does nothing while the
// back end is off, and nothing while the back end itself applies a change the desktop made
// (so a change never echoes back to the desktop).

#include "compat/win32/windows.h"

#include <string>

namespace Win32Layer::Internal {

void Log(std::string text);
void ResetClipboard();
void ResetImm();
void ResetFileDialogs();
void ResetCursors();
// A loaded cursor's pixels (ARGB) and hot spot, for the desktop; false for other handles.
bool CursorPixels(HCURSOR cursor, int32_t& width, int32_t& height, const uint32_t*& argb, int32_t& hotX,
                  int32_t& hotY);

// A window was made (a top-level window of CreateWindowExW gets a desktop window), or is
// going away.
void DesktopCreated(HWND window, bool topLevel);
// Closes every desktop window (the layer's Reset); the back end keeps running.
void DesktopReset();
void DesktopDestroyed(HWND window);
// The record changed: shown, hidden, minimised...; title; place or size; styles.
void DesktopShown(HWND window, int command);
void DesktopTitled(HWND window);
void DesktopPlaced(HWND window);
void DesktopStyled(HWND window);
// Turns the desktop's waiting events into window messages (the calling thread must be the
// one that started the back end; other threads get nothing).
void DesktopPump();
void DesktopCursor(HCURSOR cursor);
void DesktopCursorShown(bool shown);
void DesktopCursorMoved(int x, int y);
void DesktopCapture(bool captured);
// The clipboard's text went to the desktop's clipboard; the desktop's text when another
// program changed it since we last looked (false otherwise).
void DesktopClipboardSet(const std::u16string& text);
bool DesktopClipboardChanged(std::u16string* text);
// The clipboard takes text from another program (viewers are told when notify is set);
// false while the clipboard is open.
bool ImportClipboardText(const std::u16string& text, bool notify);
// Another program's window became the foreground one (null: no window of ours is).
void LoseForeground();
// The style bits of the window's class (CS_DBLCLKS...); 0 for an unknown window.
UINT WindowClassStyle(HWND window);

} // namespace Win32Layer::Internal

#pragma once
// Controls of the headless window layer, for tests: scripted failures, what a window holds,
// the fake environment (keys, system settings, leave tracking), the clipboard and the input
// contexts, and the calls made.

#include "compat/win32/windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Win32Layer {

// No windows or classes, empty queues, the default environment, an empty clipboard and
// viewer chain, no input contexts, no scripted failure, an empty call log.
void Reset();
// The next CreateWindowHeadless or CreateWindowExW fails and returns null.
void FailNextCreate();
// The window's title, whether it is invalid (a paint is due).
std::u16string GetTitle(HWND window);
bool IsInvalid(HWND window);
// Messages waiting in the calling thread's queue (paints not counted), and the messages.
size_t QueuedCount();
std::vector<MSG> QueuedMessages();
// The calls made since the last Reset, in order, e.g. "ShowWindow(1)". A window's program
// makes some every frame: the log keeps the newest calls only (past kCallLogLimit the oldest
// half goes).
inline constexpr size_t kCallLogLimit = 4096;
std::vector<std::string> CallLog();
bool IsClassRegistered(const char16_t* className);

// --- console (ConsoleLayer.cpp) ---
// Standard output's handle names this descriptor from now on (a negative one: standard
// output again).
void SetConsoleOutput(int descriptor);
// The ANSI sequence SetConsoleTextAttribute writes for the attributes.
std::string ConsoleColourSequence(uint16_t attributes);

// --- environment ---
// GetKeyState and GetAsyncKeyState report the key held.
void SetKeyDown(int virtualKey, bool down);
// GetAsyncKeyState reports the key held at once; GetKeyState only once the key message posted
// for it is taken off the queue, as the window procedure that reads it gets that message.
void SetAsyncKeyDown(int virtualKey, bool down);
// The value behind a SPI_GET* action (wheel lines, trails, shadow, sonar, screen saver).
void SetSystemParameter(UINT getAction, int32_t value);
int32_t GetSystemParameter(UINT getAction);
// What GetDoubleClickTime answers (500 after Reset).
void SetDoubleClickTime(UINT milliseconds);
// SystemParametersInfoW fails for the action (get or set) while set.
void FailSystemParameter(UINT action, bool fail);
void SetWorkArea(const RECT& area);
// The primary screen's size (GetSystemMetrics, the monitor rectangle).
void SetScreenSize(int32_t width, int32_t height);
// The display adapters and, per adapter, the state flags of its monitors (by default one
// adapter with one monitor attached to the desktop).
void SetDisplayMonitors(const std::vector<std::vector<DWORD>>& monitorStatesPerAdapter);
// The physical size every monitor reports in millimetres (0 allowed; 510 x 287 by default).
void SetMonitorPhysicalSize(int widthMm, int heightMm);
// While set, CreateDCW fails.
void FailCreateDC(bool fail);
// Display contexts created and not yet deleted.
size_t OpenDisplayContexts();
// Without it TrackMouseEvent fails.
void SetTrackMouseEventAvailable(bool available);
bool IsLeaveTracked(HWND window);
// The pointer leaves a tracked window: tracking ends and WM_MOUSELEAVE is posted.
void MouseLeft(HWND window);
HCURSOR GetCurrentCursor();
DWORD GetExecutionState();
bool HasTimer(HWND window, uintptr_t id);

// --- clipboard (ClipboardLayer.cpp) ---
// Another program copies the text: the clipboard holds it alone and the viewers are told.
// False while the clipboard is open.
bool CopyFromOtherProgram(const std::u16string& text);
// The text the clipboard holds (empty without CF_UNICODETEXT).
std::u16string ClipboardText();
// The next call of that kind fails.
void FailNextOpenClipboard();
void FailNextSetClipboardData();
void FailNextGlobalAlloc();
bool IsClipboardOpen();
// Blocks from GlobalAlloc not yet freed or taken by the clipboard.
size_t LiveGlobalBlocks();
// The head of the viewer chain.
HWND ClipboardViewer();

// --- input method (ImmLayer.cpp): one input context per window ---
struct ImeCandidates
{
    DWORD style = 1; // IME_CAND_READ
    std::vector<std::u16string> texts;
    DWORD selection = 0;
};
struct ImeNotification
{
    DWORD action, index, value;
};
// A window has an input context unless told otherwise.
void SetImeContextAvailable(HWND window, bool available);
// What ImmGetCompositionStringW gives out: composition text and attributes (one byte per
// character), cursor, and result text.
void SetImeComposition(HWND window, const std::u16string& text, const std::vector<uint8_t>& attributes, int32_t cursor);
void SetImeResult(HWND window, const std::u16string& text);
// The candidate list of that index (0 to 31).
void SetImeCandidates(HWND window, DWORD index, const ImeCandidates& candidates);
bool GetImeOpen(HWND window);
void SetImeOpen(HWND window, bool open);
// The text last given by ImmSetCompositionStringW; the next such call fails.
std::u16string GetImeSetString(HWND window);
void FailNextImeSetString();
// ImmNotifyIME calls, in order; contexts taken and not released.
std::vector<ImeNotification> ImeNotifications();
int32_t ImeContextsHeld();

// --- common file dialogs (CommonDialogLayer.cpp) ---
// The answer of the next dialogs: a path, or a cancel. Until one is set (after Reset), a
// dialog asks the person through the desktop's file chooser while the desktop runs (the
// program QM_FILE_CHOOSER names, else zenity; DesktopFileChooser.h) and cancels otherwise.
void SetFileDialogAnswer(const std::u16string& path);
void SetFileDialogCancel();
// The chooser program the dialogs run, desktop or not, until an answer is set (empty: the
// desktop's, while it runs). Reset forgets it.
void SetFileChooserProgram(const std::string& program);
// Whether the dialog has its shell view child (default yes).
void SetFileDialogShellView(bool present);
// The last request as the dialog saw it, and what the hook did to the dialog.
struct FileDialogRecord
{
    bool save = false;
    DWORD flags = 0;
    std::vector<std::u16string> filter; // description, pattern, description, pattern...
    std::u16string defaultExtension;
    std::u16string initialFile;
    bool hooked = false;
    RECT dialogBefore{};
    RECT dialogAfter{};
    std::vector<WPARAM> viewCommands; // WM_COMMAND ids the shell view received
};
// False before the first dialog since Reset.
bool LastFileDialog(FileDialogRecord& out);

// --- cursor files (CursorFiles.cpp) ---
// The pixels of a loaded cursor (ARGB, rows top to bottom) and its hot spot; false for a
// handle that is no loaded cursor.
bool GetCursorImage(HCURSOR cursor, int32_t& width, int32_t& height, std::vector<uint32_t>& argb, int32_t& hotX,
                    int32_t& hotY);
// Cursors loaded and not destroyed.
size_t LoadedCursorCount();
// The next LoadImageW of a cursor fails.
void FailNextCursorLoad();
// Reads a cursor file's bytes as LoadImageW reads the file; null when they are no cursor.
HCURSOR LoadCursorFromBytes(const uint8_t* bytes, size_t size);

} // namespace Win32Layer

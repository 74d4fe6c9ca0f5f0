#pragma once
// What the libraries below the shell ask of the main window, the object of the App service
// table's main-window slot (GetMainWindow()). The shell's main window has this interface as
// its first and only base, so the slot's object is one of these.

#include "app/kernel/AppServiceTables.h"

struct HWND__;
struct HCURSOR__;

class IMainWindow
{
public:
    virtual ~IMainWindow() = default;
    // The window of the compat window layer (null before it is made).
    virtual HWND__* GetHandle() const = 0;
    // Shows or hides the system cursor over the window.
    virtual void ShowCursor(bool show) { (void)show; }
    // The cursor the window shows (null: none), applied on the window's thread.
    virtual void SetCursorHandle(HCURSOR__* cursor) { (void)cursor; }
    // Whether the window shows full screen, and a switch between full screen and windowed
    // mode asked of it (a window that cannot switch ignores it).
    virtual bool IsFullScreen() const { return false; }
    virtual void RequestToggleFullScreen() {}
};

// The main window of the service table, or null while there is none.
inline IMainWindow* MainWindowInterface() { return static_cast<IMainWindow*>(GetMainWindow()); }

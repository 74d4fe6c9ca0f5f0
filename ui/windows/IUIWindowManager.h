#pragma once
// The UI window manager as the game client reaches it: the main window's area, the cursor in
// UI coordinates, and whether the focus is on the root window (no text field or dialog has
// it). Published in the client's neighbour table once the window layer exists.

class IUIWindowManager
{
public:
    // left, top, right, bottom in UI coordinates.
    virtual void GetMainWindowArea(float area[4]) = 0;
    virtual void GetCursorPosition(float& x, float& y) = 0;
    virtual bool IsFocusOnRootWindow() = 0;

protected:
    ~IUIWindowManager() = default;
};

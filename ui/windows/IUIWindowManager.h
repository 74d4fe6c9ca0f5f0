#pragma once
// The UI window manager as the game client reaches it: the main window's area, the cursor in
// UI coordinates, and whether the focus is on the root window (no text field or dialog has
// it). Published in the client's neighbour table once the window layer exists.

#include <cstdint>
#include <string>

class IUIWindowManager
{
public:
    // left, top, right, bottom in UI coordinates.
    virtual void GetMainWindowArea(float area[4]) = 0;
    virtual void GetCursorPosition(float& x, float& y) = 0;
    virtual bool IsFocusOnRootWindow() = 0;
    // The UI's main window, or null.
    virtual class IUIWindow* GetMainWindow() { return nullptr; }
    // Mouse capture for a window on or off.
    virtual void CaptureMouse(class IUIWindow* window, bool capture) { (void)window, (void)capture; }
    // Moves the system cursor to the point (whole pixels of the main window).
    virtual void WarpCursor(int x, int y) { (void)x, (void)y; }
    // A UI material instance from the layer's pool (one reference, the caller's), or null.
    virtual class IUIMaterial* TakeMaterial() { return nullptr; }
    // Gives the keyboard focus (kind 0: the keyboard) to the window.
    virtual void SetFocus(class IUIWindow* window, int32_t kind) { (void)window, (void)kind; }
    // The window under a point of UI coordinates, or null.
    virtual class IUIWindow* FindWindowAt(float x, float y) { return (void)x, (void)y, nullptr; }
    // A raw input position (canvas pixels) in UI coordinates.
    virtual void ConvertRawPosition(int32_t x, int32_t y, float& outX, float& outY)
    {
        outX = float(x);
        outY = float(y);
    }
    // A generated creation name of the kind (the layer's name generator, made on first use);
    // false when none could be made.
    virtual bool GenerateName(uint32_t kind, std::u16string& name) { return (void)kind, (void)name, false; }

protected:
    ~IUIWindowManager() = default;
};

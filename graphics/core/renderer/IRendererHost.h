#pragma once
// What the renderer needs of the main window and the application framework. The graphics
// system's start-up hands the renderer an adapter over the real ones; without a host the
// window counts as drawable, the framework as idle, and the mouse is not mapped.

#include <cstdint>

struct RendererRect
{
    int32_t mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
};

class IRendererHost
{
public:
    virtual void* GetWindowHandle() = 0;
    // False while the window cannot be drawn to (minimised, covered by another full screen).
    virtual bool IsDrawable() = 0;
    // True while the application framework's busy counter is above zero.
    virtual bool IsBusy() = 0;
    // The cursor in screen coordinates and the client rectangle on the screen.
    virtual bool GetCursorPosition(int32_t& x, int32_t& y) = 0;
    virtual bool GetClientScreenRect(RendererRect& rect) = 0;
    virtual void GetDesktopSize(uint32_t& width, uint32_t& height) = 0;
    virtual void SetWindowMode(bool fullScreen, uint32_t width, uint32_t height) = 0;
    virtual void PlaceWindow(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t adapter) = 0;

protected:
    ~IRendererHost() = default;
};

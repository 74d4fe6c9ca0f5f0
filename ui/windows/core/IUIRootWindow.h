#pragma once
// What the window helpers ask of the UI's root window (the window manager's main window): the
// mouse-over refresh and the UI clock. The root implements it; the helpers find it through the
// window manager, so they need nothing of the root's own library.

namespace Zo::AxlWin {

class IUIRootWindow
{
public:
    // Looks again which window is under the mouse; post: on the next message turn.
    virtual void RefreshMouseOver(bool post) = 0;
    // The UI clock's seconds.
    virtual double GetClockSeconds() const = 0;

protected:
    ~IUIRootWindow() = default;
};

} // namespace Zo::AxlWin

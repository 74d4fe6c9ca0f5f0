#pragma once
// The handler base of the standard controls: a window whose HandleMessage calls one
// operation per message type with the message's parameters (x and y as floats). Every
// operation here returns false or does nothing; messages without an operation (Paint,
// PropertyChanged, StateChanged and every other type) and a HitTest the operation leaves
// unhandled go to the window base's handler. Attached, ComputeArea and ApplyTransform count
// as not handled whatever their operation answers.

#include <cstdint>

#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

class WinHandlerBase : public Window
{
public:
    bool HandleMessage(WinMessage& message) override;

    virtual bool OnPreviewKeyDown(uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnPreviewKeyUp(uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnKeyDown(uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnKeyUp(uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnChar(uint32_t, char16_t) { return false; }
    // x, y, p3 (the button), p2 (modifiers and held buttons).
    virtual bool OnMouseDown(float, float, uint32_t, uint32_t) { return false; }
    virtual bool OnMouseUp(float, float, uint32_t, uint32_t) { return false; }
    virtual bool OnMouseMove(float, float, uint32_t) { return false; }
    // x, y, p2, p3 (the wheel delta).
    virtual bool OnMouseWheel(float, float, uint32_t, int32_t) { return false; }
    virtual bool OnFocusChanged(uint32_t, IWindow*) { return false; }
    // p0 (0: the natural size), p3 (float[2] out).
    virtual bool GetPreferredSize(uint32_t, float*) { return false; }
    virtual bool OnCaptureChanged(uint32_t, IWindow*) { return false; }
    virtual bool OnUpdate() { return false; }
    virtual bool OnAttached() { return false; }
    virtual bool OnDetached() { return false; }
    // x, y, p3 (bool out); false: the window base's hit test runs.
    virtual bool OnHitTest(float, float, bool*) { return false; }
    virtual bool OnComputeArea(WinRect*) { return false; }
    virtual bool OnApplyTransform(WinTransform*) { return false; }
    virtual bool OnCommand(IWindow*, uint32_t) { return false; }
    virtual bool OnToggleCommand(IWindow*, uint32_t, WinMessage&) { return false; }
    virtual bool OnInput24(uint32_t, uint32_t) { return false; }
    virtual bool OnInput25(uint32_t, uint32_t) { return false; }
    virtual bool OnGainedFocus(uint32_t, IWindow*) { return false; }
    virtual bool OnLostFocus(uint32_t, IWindow*) { return false; }
};

} // namespace Zo::AxlWin

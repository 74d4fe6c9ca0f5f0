/*
 * Unpacks a message's parameter slots into typed arguments and calls the virtual operation for its
 * type. A false answer from an operation ends here without reaching Window::HandleMessage, except
 * for a hit test. An override that also wants the window's own handling has to call it itself.
 */
#include "ui/controls/framework/WinHandlerBase.h"

namespace Zo::AxlWin {

bool WinHandlerBase::HandleMessage(WinMessage& m)
{
    switch (m.mType)
    {
    case kMsgPreviewKeyDown:
        return OnPreviewKeyDown(m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgPreviewKeyUp:
        return OnPreviewKeyUp(m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgKeyDown:
        return OnKeyDown(m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgKeyUp:
        return OnKeyUp(m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgChar:
        // Only the low 16 bits of slot 1 are kept, so 0x10041 arrives as 0x0041.
        return OnChar(m.GetUInt(0), static_cast<char16_t>(m.GetUInt(1) & 0xFFFFu));
    case kMsgMouseDown:
        // The button in slot 3 goes before the modifiers in slot 2; both are uint32_t, so swapping
        // them would still compile.
        return OnMouseDown(m.GetFloat(0), m.GetFloat(1), m.GetUInt(3), m.GetUInt(2));
    case kMsgMouseUp:
        return OnMouseUp(m.GetFloat(0), m.GetFloat(1), m.GetUInt(3), m.GetUInt(2));
    case kMsgMouseMove:
        return OnMouseMove(m.GetFloat(0), m.GetFloat(1), m.GetUInt(2));
    case kMsgMouseWheel:
        return OnMouseWheel(m.GetFloat(0), m.GetFloat(1), m.GetUInt(2), m.GetInt(3));
    case kMsgFocusChanged:
        return OnFocusChanged(m.GetUInt(0), WindowParam(m, 3));
    case kMsgPreferredSize:
        return GetPreferredSize(m.GetUInt(0), m.Get<float>(3));
    case kMsgCaptureChanged:
        return OnCaptureChanged(m.GetUInt(0), WindowParam(m, 3));
    case kMsgUpdate:
        return OnUpdate();
    // The operation's answer is dropped here, whereas Detached passes its own on.
    case kMsgAttached:
        OnAttached();
        return false;
    case kMsgDetached:
        return OnDetached();
    case kMsgHitTest:
        // True skips the window's hit test, so the operation must then have written its result
        // through the bool pointer itself.
        if (OnHitTest(m.GetFloat(0), m.GetFloat(1), m.Get<bool>(3)))
            return true;
        return Window::HandleMessage(m);
    case kMsgComputeArea:
        OnComputeArea(m.Get<WinRect>(3));
        return false;
    case kMsgApplyTransform:
        OnApplyTransform(m.Get<WinTransform>(3));
        return false;
    case kMsgCommand:
        return OnCommand(m.mpSource, m.GetUInt(0));
    case kMsgToggleCommand:
        return OnToggleCommand(m.mpSource, m.GetUInt(0), m);
    case kMsgInput24:
        return OnInput24(m.GetUInt(0), m.GetUInt(1));
    case kMsgInput25:
        return OnInput25(m.GetUInt(0), m.GetUInt(1));
    case kMsgGainedFocus:
        return OnGainedFocus(m.GetUInt(0), WindowParam(m, 3));
    case kMsgLostFocus:
        return OnLostFocus(m.GetUInt(0), WindowParam(m, 3));
    default:
        return Window::HandleMessage(m);
    }
}

} // namespace Zo::AxlWin

#include "ui/windows/root/UIWinProcBridge.h"

#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

sUIMessage cUIWinProcBridge::Translate(const WinMessage& message, IUIWindow* view)
{
    sUIMessage out;
    out.mpWindow = view;
    out.mType = message.mType;
    out.mControl = message.mpSource ? message.mpSource->GetControlID() : 0;
    if (message.mpSource && message.mpSource == message.mpTarget)
        out.mpSender = view;
    // A focus change goes to the window that lost the focus and to the one that took it, naming
    // the latter: the view's window is the sender when the focus went to it.
    if (message.mType == kMsgFocusChanged && message.mpTarget && WindowParam(message, 3) == message.mpTarget)
        out.mpSender = view;
    switch (message.mType)
    {
    case kMsgMouseDown:
    case kMsgMouseUp:
    case kMsgMouseMove:
    case kMsgMouseWheel:
        out.mX = message.GetFloat(0);
        out.mY = message.GetFloat(1);
        out.mModifiers = message.GetUInt(2);
        out.mButton = message.GetUInt(3);
        if (message.mType == kMsgMouseWheel)
            out.mValue = message.GetInt(3);
        break;
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgChar:
        out.mKey = message.GetUInt(0);
        out.mModifiers = message.GetUInt(1);
        break;
    default:
        out.mValue = message.GetInt(0);
        break;
    }
    return out;
}

bool cUIWinProcBridge::HandleMessage(WinMessage& message)
{
    // The base keeps the window the bridge was added to; those messages are the bridge's own.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    return mpProcedure && mpProcedure->HandleUIMessage(mpView, Translate(message, mpView));
}

} // namespace Zo::AxlWin

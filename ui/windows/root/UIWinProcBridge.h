#pragma once
// cUIWinProcBridge: a window procedure of the layer's UI (IUIWinProc) on a framework window:
// the window's input reaches the procedure as UI messages of the same types, the mouse's with
// its position, modifiers and button, every other type with its first parameter as the value,
// and the window the procedure was given (its view) as the message's window; the view is the
// sender too when the message comes from its window or, for a focus change, when the focus
// went to it. The view that adds the procedure owns the bridge. Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/windows/IUIWindow.h"

namespace Zo::AxlWin {

class cUIWinProcBridge final : public WinProcBase
{
public:
    cUIWinProcBridge(IUIWinProc* procedure, IUIWindow* view) : mpProcedure(procedure), mpView(view) {}

    uint32_t GetEventMask() override { return kMaskInput | kMaskFocus | kMaskCustom; }
    bool HandleMessage(WinMessage& message) override;
    IUIWinProc* GetProcedure() const { return mpProcedure; }

    // The UI message of a framework message for the view.
    static sUIMessage Translate(const WinMessage& message, IUIWindow* view);

private:
    IUIWinProc* mpProcedure;
    IUIWindow* mpView;
};

} // namespace Zo::AxlWin

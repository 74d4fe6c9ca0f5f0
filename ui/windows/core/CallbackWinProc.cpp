/*
 * Forwards a window's messages to a plain function and returns that function's answer as the
 * handled result.
 */
#include "ui/windows/core/CallbackWinProc.h"

#include "ui/controls/framework/WinClassFactory.h"

using namespace Zo::AxlWin;

void* cCallbackWinProc::AsInterface(uint32_t id)
{
    if (id == kClassId)
        return this;
    return WinProcBase::AsInterface(id);
}

bool cCallbackWinProc::HandleMessage(WinMessage& message)
{
    // These two go to the base even when no callback is set, and the callback never sees them.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (!mpCallback)
        return false;
    // The owner window is preferred; the message's target only stands in while the procedure has
    // no owner.
    IWindow* window = GetOwnerWindow() ? GetOwnerWindow() : message.mpTarget;
    return mpCallback(window, message, mpUserData);
}

void AttachCallbackWinProc(IWindow* window, UIWindowCallback callback, uint32_t eventMask, int32_t priority,
                           void* userData)
{
    if (!window || !callback)
        return;
    // The tag keeps its trailing blank.
    auto* procedure = NewAllocated<cCallbackWinProc>("OV_UI/cCallbackWinProc ", GetAllocator(), callback, eventMask,
                                                     priority, userData);
    if (procedure)
        window->AddWinProc(procedure);
}

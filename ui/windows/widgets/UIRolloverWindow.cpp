/*
 * Answers interface queries; each case casts to its own base first, because the bases can lie at
 * different addresses and the caller gets an untyped pointer.
 */
#include "ui/windows/widgets/UIRolloverWindow.h"

namespace OV::UI {

void* UIRolloverWindow::AsInterface(uint32_t id)
{
    switch (id) {
    case kIID_UIRolloverWindow:
        return static_cast<IUIRolloverWindow*>(this);
    case kCID_UIRolloverWindow:
    case Zo::AxlWin::kIID_IWinProc:
        return static_cast<Zo::AxlWin::IWinProc*>(this);
    case Zo::AxlWin::kIID_RefCounted:
        return static_cast<Zo::AxlWin::ISerializable*>(this);
    default:
        return nullptr;
    }
}

} // namespace OV::UI

#include "ui/windows/widgets/UIRolloverWindow.h"

namespace OV::UI {

namespace {
constexpr uint32_t kIID_WinProc = 0x2F009DD0u;
constexpr uint32_t kIID_Serializable = 0xEE3F516Eu;
} // namespace

void* UIRolloverWindow::AsInterface(uint32_t id)
{
    switch (id) {
    case kIID_UIRolloverWindow:
        return static_cast<IUIRolloverWindow*>(this);
    case kCID_UIRolloverWindow:
    case kIID_WinProc:
        return static_cast<Zo::AxlWin::IWinProc*>(this);
    case kIID_Serializable:
        return static_cast<Zo::AxlWin::ISerializable*>(this);
    default:
        return nullptr;
    }
}

} // namespace OV::UI

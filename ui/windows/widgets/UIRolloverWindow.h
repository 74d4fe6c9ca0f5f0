#pragma once
// UIRolloverWindow: the base of the editor's rollover popups: a rollover that also offers a
// small window interface through which editor code shows, hides, unloads and reaches the
// popup's window without knowing the rollover type. Showing and the editor's own operation
// are the editor UI's (each popup implements them).

#include "ui/windows/widgets/UIRollover.h"

#include <cstdint>

namespace OV::UI {

inline constexpr uint32_t kIID_UIRolloverWindow = 0x01786BB8;
inline constexpr uint32_t kCID_UIRolloverWindow = 0xAE9CB0FA;

class IUIRolloverWindow
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Shows or hides the popup's window (the editor side's).
    virtual void ShowPopup(bool show) = 0;
    virtual bool UnloadPopup() = 0;
    // The editor side's own operation.
    virtual void EditorOperation() = 0;
    // The popup's window in the loaded layout, or null.
    virtual Zo::AxlWin::IWindow* GetPopupWindow() = 0;

protected:
    virtual ~IUIRolloverWindow() = default;
};

class UIRolloverWindow : public UIRollover, public IUIRolloverWindow
{
public:
    int32_t AddRef() override { return UIRollover::AddRef(); }
    int32_t Release() override { return UIRollover::Release(); }
    // The interface for 0x01786BB8; the object for its class, the serializable view and the
    // win-proc id; null for anything else.
    void* AsInterface(uint32_t id) override;
    bool UnloadPopup() override { return Unload(); }
    Zo::AxlWin::IWindow* GetPopupWindow() override { return GetWindow(); }
};

} // namespace OV::UI

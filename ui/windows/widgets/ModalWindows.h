#pragma once
// Modal windows: DoModal makes a window modal through the window manager's modal stack and
// EndModal ends it with a result; the caller hears begin and end through its callback object.
// While a window is modal, cDoModalWinProc on it swallows keyboard input, and Esc or Enter
// press the button the "UI" list names for the key (the modal window's first, then the main
// window's). Focus goes back to the window that had it before, when it still can.
//
// Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/controls/framework/WindowManager.h"

#include <cstdint>

namespace OV::UI {

// The "UI" list's control-id lists of the buttons Esc and Enter press.
inline constexpr uint32_t kPropertyEscButtons = 0x08AE332A;
inline constexpr uint32_t kPropertyEnterButtons = 0x98051D6D;
inline constexpr uint32_t kKeyEscape = 27;
inline constexpr uint32_t kKeyEnter = 13;
// The layer window modal windows without a parent join.
inline constexpr uint32_t kLayerMessageBoxes = 0x05B598F7;

// The win proc on a modal window: key downs (Esc and Enter run PressModalButtonForKey), key
// ups and characters are consumed; mouse and everything else pass.
class cDoModalWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr int32_t kPriority = int32_t(0x80000000u);
    static constexpr uint32_t kEventMask = 0x41;

    int32_t GetPriority() override { return kPriority; }
    uint32_t GetEventMask() override { return kEventMask; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
};

// What the window manager tells: begin and end reach the caller's callback, the focus moves
// in and back, and the win proc comes and goes. Destroys itself at the end.
class cModalCallbackProxy final : public Zo::AxlWin::IModalCallback
{
public:
    cModalCallbackProxy(Zo::AxlWin::IModalCallback* callback, Zo::AxlWin::IWindow* previousFocus);
    ~cModalCallbackProxy() override;
    cModalCallbackProxy(const cModalCallbackProxy&) = delete;
    cModalCallbackProxy& operator=(const cModalCallbackProxy&) = delete;

    void OnModalBegin(Zo::AxlWin::Window* window) override;
    void OnModalEnd(Zo::AxlWin::Window* window, int32_t result) override;

private:
    Zo::AxlWin::IModalCallback* mpCallback;
    Zo::AxlWin::IWindow* mpPreviousFocus;
    cDoModalWinProc* mpWinProc = nullptr;
};

// False for no window or no window manager. A window without a parent joins the message-box
// layer; with centre it is centred in its parent.
bool DoModal(Zo::AxlWin::IWindow* window, Zo::AxlWin::IModalCallback* callback, bool centre);
// Ends the window's modality with the result; with remove its parent lets it go.
void EndModal(Zo::AxlWin::IWindow* window, int32_t result, bool remove);
// Esc (27) or Enter (13): true when the pressed button lay in the topmost modal window.
bool PressModalButtonForKey(uint32_t key);

} // namespace OV::UI

#pragma once
// cSettingsPanel: one page of the game settings screen. A panel loads its own layout (not
// attached: the screen places its root window into the page container), lets the screen see
// the messages of its root window, and answers Close, HandleUIMessage and Revert; the base
// does nothing more. cSettingsOwner is what a panel knows of the screen: it binds the screen's
// message handling to a window and takes it away again.
//
// Main thread only.

#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace Zo::AxlWin {
class IWindow;
struct WinMessage;
} // namespace Zo::AxlWin

namespace Zo::Messaging {
class MessageServer;
}

namespace OV::UI {

// The layout type and group of the settings screen and its pages.
inline constexpr uint32_t kSettingsLayoutType = 0x0510A95B;
inline constexpr uint32_t kSettingsLayoutGroup = 0x40464100;

class cSettingsOwner
{
public:
    // The screen sees the window's messages (once per window; a second bind does nothing).
    virtual void BindWindow(Zo::AxlWin::IWindow* window) = 0;
    virtual void UnbindWindow(Zo::AxlWin::IWindow* window) = 0;

protected:
    ~cSettingsOwner() = default;
};

class cSettingsPanel
{
public:
    cSettingsPanel() = default;
    virtual ~cSettingsPanel() = default;
    cSettingsPanel(const cSettingsPanel&) = delete;
    cSettingsPanel& operator=(const cSettingsPanel&) = delete;

    // Loads the layout of the key (not attached), binds the owner to the root window.
    virtual bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId);
    // Unloads the layout at once.
    virtual void Close();
    // The base handles nothing and answers true (the pages override it).
    virtual bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message);
    // Puts back what the page changed since it opened (the base: nothing).
    virtual void Revert() {}

    Zo::AxlWin::IWindow* GetRoot() const;
    uint32_t GetRootId() const { return mRootId; }
    Zo::AxlWin::UILayout& GetLayout() { return mLayout; }
    // A window of the page's layout (recursive), null when absent.
    Zo::AxlWin::IWindow* Find(uint32_t controlId) const;

protected:
    cSettingsOwner* mpOwner = nullptr;
    Zo::AxlWin::UILayout mLayout;
    uint32_t mRootId = 0;
};

// Small helpers the pages share.
// The checked bit (state flag 4) of a window; false for null.
bool IsChecked(const Zo::AxlWin::IWindow* window);
// Sets or clears the checked bit; nothing for null.
void SetChecked(Zo::AxlWin::IWindow* window, bool checked);
// Sets or clears flags of a window; nothing for null.
void SetWindowFlags(Zo::AxlWin::IWindow* window, uint32_t mask, bool on);
// The App's message server, else the process's.
Zo::Messaging::MessageServer* SettingsMessageServer();
// Sends the message at once through the program-wide message server, without parameters.
void SendSettingsMessage(uint32_t messageId);
// Configuration option by id through the configuration manager (0 and nothing without one).
int32_t GetConfigOption(uint32_t id);
void SetConfigOption(uint32_t id, int32_t value);
// The App's boolean property; false when absent.
bool GetAppBool(uint32_t id);

} // namespace OV::UI

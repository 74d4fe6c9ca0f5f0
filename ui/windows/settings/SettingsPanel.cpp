/*
 * Loads a page's layout, ties its root window to the owner and undoes both on close; the free
 * functions below give pages access to window state, options, messages and App properties without
 * null checks of their own. Window lookups search the loaded layout, so they belong between Init
 * and Close.
 */
#include "ui/windows/settings/SettingsPanel.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/root/MainWin.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace OV::UI {

using namespace Zo::AxlWin;

bool cSettingsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    mpOwner = owner;
    mRootId = rootId;
    // A failed load returns before anything is bound, though the owner and root id are already
    // stored. A layout that loads without the root window still counts as success.
    if (!mLayout.Load(layout, false, 0))
        return false;
    if (IWindow* root = GetRoot(); root && owner)
        owner->BindWindow(root);
    return true;
}

void cSettingsPanel::Close()
{
    // Unbinding comes first because GetRoot searches the layout, which is gone after Unload.
    if (IWindow* root = GetRoot(); root && mpOwner)
        mpOwner->UnbindWindow(root);
    mLayout.Unload(true);
}

bool cSettingsPanel::HandleUIMessage(IWindow*, WinMessage&)
{
    return true;
}

IWindow* cSettingsPanel::GetRoot() const
{
    return mLayout.FindWindowByID(mRootId, true);
}

IWindow* cSettingsPanel::Find(uint32_t controlId) const
{
    return mLayout.FindWindowByID(controlId, true);
}

Zo::Messaging::MessageServer* SettingsMessageServer()
{
    return MainWin::Server();
}

bool IsChecked(const IWindow* window)
{
    return window && (window->GetState() & 4u) != 0;
}

void SetChecked(IWindow* window, bool checked)
{
    // Only bit 4 changes: state 1 becomes 5 when checked and 1 again when cleared.
    if (window)
        window->SetState(checked ? window->GetState() | 4u : window->GetState() & ~4u);
}

void SetWindowFlags(IWindow* window, uint32_t mask, bool on)
{
    if (window)
        window->SetFlags(mask, on);
}

void SendSettingsMessage(uint32_t messageId)
{
    if (Zo::Messaging::MessageServer* server = SettingsMessageServer())
        server->Send(messageId, nullptr);
}

int32_t GetConfigOption(uint32_t id)
{
    ConfigManager* config = GetConfigManager();
    return config ? config->GetOption(id) : 0;
}

void SetConfigOption(uint32_t id, int32_t value)
{
    if (ConfigManager* config = GetConfigManager())
        config->SetOption(id, value);
}

bool GetAppBool(uint32_t id)
{
    bool value = false;
    return cPropertyList::GetBool(gAppServiceTable.mAppPropertyList, id, value) && value;
}

} // namespace OV::UI

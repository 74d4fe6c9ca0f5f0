/*
 * Turns this frame's key and trigger state into calls on the HUD and the chat screen. Each action
 * has a form that takes the objects it works on and a short form that looks them up and forwards.
 * The presses it reads last until the trigger-set manager's next Update, so the key handlers must
 * run before that.
 */
#include "client/input/HotKeys.h"

#include "client/game/GameplaySettings.h"
#include "client/input/TriggerSetManager.h"

#include "app/kernel/NeighbourServices.h"
#include "ui/flash/IGameHudControls.h"
#include "ui/flash/IGameUI.h"

namespace {

IGameHudControls* Hud()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetHudControls() : nullptr;
}

} // namespace

bool HandleMenuKey(cTriggerSetManager& triggers, IGameHudControls& hud)
{
    if (!triggers.WasKeyPressed(kKeyEscape))
        return false;
    // One press does one thing: closing the panels does not open the main panel in the same frame.
    if (hud.IsMenuPanelOpen())
        hud.CloseMenuPanels();
    else
        hud.OpenMenuPanel(IGameHudControls::kMenuPanelMain);
    return true;
}

void HandleMenuKey()
{
    cTriggerSetManager* triggers = cTriggerSetManager::GetCurrent();
    IGameHudControls* hud = Hud();
    if (triggers && hud)
        HandleMenuKey(*triggers, *hud);
}

uint32_t HandleChatKeys(cTriggerSetManager& triggers, IChatUI& chat)
{
    // The search stops at the first hit: if 0x10000022 and 0x10000009 fire in one frame, the chat
    // gets 0x10000022.
    for (const uint32_t trigger : kChatTriggers)
    {
        if (triggers.IsTriggerPressed(trigger))
        {
            chat.HandleChatTrigger(trigger);
            return trigger;
        }
    }
    return 0;
}

void HandleChatKeys()
{
    cTriggerSetManager* triggers = cTriggerSetManager::GetCurrent();
    IGameUI* ui = gNeighbourServices.mGameUI;
    IChatUI* chat = ui ? ui->GetChatUI() : nullptr;
    if (triggers && chat)
        HandleChatKeys(*triggers, *chat);
}

void ApplyCameraSensitivities(bool apply, IGameHudControls& hud)
{
    // Without apply nothing is sent, not even defaults.
    if (!apply)
        return;
    const cCameraSettings& camera = GetCameraSettings();
    hud.SetRotationSensitivities(camera.mTarnRotateSensitivity, camera.mTarnRotateMouseSensitivity);
    hud.SetZoomSensitivities(camera.mTarnZoomSensitivity, camera.mTarnZoomWheelSensitivity);
    hud.SetTranslationSensitivity(camera.mTarnTranslateSensitivity);
}

void ApplyCameraSensitivities(bool apply)
{
    if (IGameHudControls* hud = Hud())
        ApplyCameraSensitivities(apply, *hud);
}

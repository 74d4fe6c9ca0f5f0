#pragma once
// The game UI's HUD as the game client reaches it: the camera controls that take the camera
// sensitivities, and the in-game menu's two panels.

#include <cstdint>

class IGameHudControls
{
public:
    // The main panel of the in-game menu.
    static constexpr int32_t kMenuPanelMain = 7;

    // The two rotation controls (keys, mouse), the zoom control (keys, wheel) and the
    // translation control.
    virtual void SetRotationSensitivities(float keys, float mouse) = 0;
    virtual void SetZoomSensitivities(float keys, float wheel) = 0;
    virtual void SetTranslationSensitivity(float value) = 0;
    // Whether either menu panel is open; open one; close both.
    virtual bool IsMenuPanelOpen() = 0;
    virtual void OpenMenuPanel(int32_t panel) = 0;
    virtual void CloseMenuPanels() = 0;

protected:
    ~IGameHudControls() = default;
};

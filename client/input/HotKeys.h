#pragma once
// The hot keys the game screens run every frame, and the camera sensitivities handed to the
// HUD. The forms without arguments use the current trigger-set manager and the published game
// UI, and do nothing while either is missing.

#include <cstdint>

class cTriggerSetManager;
class IGameHudControls;
class IChatUI;

inline constexpr uint32_t kKeyEscape = 27;
// The chat triggers, in the order they are offered.
inline constexpr uint32_t kChatTriggers[3] = {0x10000008, 0x10000022, 0x10000009};

// Escape pressed this frame with focus: closes the menu panels when either is open, else opens
// the main panel. True when it acted.
bool HandleMenuKey(cTriggerSetManager& triggers, IGameHudControls& hud);
void HandleMenuKey();
// Hands the first chat trigger pressed this frame to the chat screen; the trigger, or 0.
uint32_t HandleChatKeys(cTriggerSetManager& triggers, IChatUI& chat);
void HandleChatKeys();
// With apply, passes the camera settings' rotation, zoom and translation sensitivities to the
// HUD's camera controls.
void ApplyCameraSensitivities(bool apply, IGameHudControls& hud);
void ApplyCameraSensitivities(bool apply);

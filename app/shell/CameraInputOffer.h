#pragma once
// Window input a game mode did not use, offered to the current camera controller of the mode
// manager's cameras (ICameraInput, a cross-cast of the camera manager): keys with their
// modifiers, mouse events with the state word of the modifiers and the held buttons. False
// where the manager offers no camera input or the controller did not take the event.

#include "app/shell/GameAppMode.h"

#include <cstdint>

class ICameraManager;

// heldButtons: the state bits of the mouse buttons held (ICameraInput::ButtonBit).
bool OfferToCamera(ICameraManager* cameras, const cInputEvent& event, uint32_t heldButtons);

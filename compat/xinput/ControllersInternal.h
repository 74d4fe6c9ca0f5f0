#pragma once
// Inside the controller layer: the calls answered by the game-pad back end while it runs.

#include "compat/xinput/XInput.h"

namespace XInputLayer::Internal {

bool PadsActive();
uint32_t PadState(uint32_t userIndex, XINPUT_STATE* state);
uint32_t PadVibration(uint32_t userIndex, const XINPUT_VIBRATION& vibration);
bool PadConnected(uint32_t userIndex);
XINPUT_VIBRATION PadLastVibration(uint32_t userIndex);

} // namespace XInputLayer::Internal

#pragma once
// The game-pad back end of the controller layer, over SDL2's game controllers. While it runs,
// the controller calls answer from the pads plugged in (the scripted slots rest): the first
// four game controllers take the user slots in the order they were connected, a pad pulled
// out frees its slot (ERROR_DEVICE_NOT_CONNECTED) and the next one plugged in takes the
// lowest free slot. A state reads as XInput numbers it:
//   buttons     the XINPUT_GAMEPAD_* bits of the d-pad, Start, Back, the stick clicks, the
//               shoulders and A, B, X, Y
//   sticks      -32768..32767 with up positive (SDL's down-positive Y axes turned round:
//               -y, the top value kept at 32767)
//   triggers    0..255 from SDL's 0..32767 (rounded to nearest)
// with a packet number that changes whenever the state does. Dead zones stay the reader's, as
// with XInput. Vibration goes to the pad's rumble (kept for the longest time SDL allows) and
// is remembered for XInputLayer::GetVibration.

#include <string>

namespace XInputLayer {

// Starts SDL's game-controller subsystem; false with the reason when it cannot start.
bool StartControllers(std::string* error);
// Closes the pads and stops the subsystem; the controller calls answer from the scripts again.
void StopControllers();
bool ControllersRunning();

} // namespace XInputLayer

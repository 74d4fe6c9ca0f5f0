#pragma once
// Controls of the headless controller layer, for tests and tools: which library files
// exist, which exports they lack, what each user slot holds over time, and the calls made.

#include "compat/xinput/XInput.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace XInputLayer {

// Back to the start-up state: library "xinput1_3.dll" present with every export, all four
// slots empty, no script, no vibration, an empty call log, the monotonic clock.
void Reset();

// The library file names that exist (the rest are absent).
void SetPresentLibraries(std::initializer_list<const char*> fileNames);
// An export that the present libraries lack (e.g. "XInputGetState").
void HideExport(const char* exportName);

// The tick source that chooses scripted states (milliseconds, wrapping at 2^32); null
// restores the monotonic clock.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);

// Plugs a controller into a slot (or pulls it out) with its capability subtype.
void SetConnected(uint32_t userIndex, bool connected, uint8_t subType = XINPUT_DEVSUBTYPE_GAMEPAD);
// From tick fromTick on (until a later entry), the slot reports this pad. Each entry gets
// its own packet number, so the reader sees a change whenever a new entry takes over.
void Script(uint32_t userIndex, uint32_t fromTick, const XINPUT_GAMEPAD& pad);
// Drops the slot's script (the pad reads all zero).
void ClearScript(uint32_t userIndex);

// The last vibration set for a slot.
XINPUT_VIBRATION GetVibration(uint32_t userIndex);

// The calls made since the last Reset, in order, e.g. "XInputGetState(0)". The game polls
// every slot each frame: the log keeps the newest calls only (past kCallLogLimit the
// oldest half goes).
inline constexpr size_t kCallLogLimit = 4096;
std::vector<std::string> CallLog();
void ClearCallLog();

} // namespace XInputLayer

#pragma once
// "nAudio", the client's sounds: each call posts one sound command of the game's sound system
// with its typed parameters; without a sound system nothing happens and "StartSound" gives
// voice 0. "StartSoundAtPosition" with fewer than four arguments starts the sound unpositioned.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* ClientAudioEntries(uint32_t* count);

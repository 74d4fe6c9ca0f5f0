#pragma once
// "nInputManager": the game's input triggers as the game client's trigger-set manager reports
// them (pressed this frame, held) and the mouse wheel's movement this frame (an integer);
// false and 0 while the game client has installed none.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* InputManagerEntries(uint32_t* count);

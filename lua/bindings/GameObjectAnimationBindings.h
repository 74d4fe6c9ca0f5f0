#pragma once
// "nGameObject", what an object looks like: effects in its 16 numbered slots, the base and
// overlay animation states, the states its creature animation record names for death, aggro
// and idle moments, the override move state, the graphics state and visibility. Changes are
// announced through the game-server messages (effects as server events, and only for an object
// whose network component has flag bit 0).
//
// A state argument given as a light userdata is the state id itself; anything else is turned
// into text and hashed (FNV-1 of the lower-cased text), so "Idle" and "idle" are one state.
// nil has no text: it is state 0. Effects are asset ids, resolved through the catalog; an id the
// catalog does not know is no effect and takes no slot.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* GameObjectAnimationEntries(uint32_t* count);
// Enters the entries in the simulator's "nGameObject" table.
void AddGameObjectAnimationNamespace();
